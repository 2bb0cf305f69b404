/*
 * Turns the readout's frame-rate history into a chain of straight lines and paints it. The drawing
 * asks for a redraw each frame and computes the lines afresh, so no copy of the samples is held
 * here.
 */
#include "scenes/objects/fps_graph.h"

#include <algorithm>

#include "engine/nodes2d/canvas_drawer.h"
#include "scenes/objects/performance_details.h"

namespace game {

FpsGraph::FpsGraph(std::string name) : engine::Control(std::move(name)) {
    // Mouse input goes past the graph to whatever lies beneath it.
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

std::vector<FpsGraph::Segment> FpsGraph::segments(const std::vector<double>& samples, engine::Vector2 size,
                                                  double max_fps) {
    std::vector<Segment> out;
    if (samples.size() < 2) return out;
    const double spacing = static_cast<double>(size.x) / static_cast<double>(samples.size());
    auto y_of = [&](double sample) {
        // With max_fps 120 and a height of 40, a sample of 60 gives ratio 0.5 and y 20. A max_fps
        // of zero or less puts each sample on the bottom edge.
        const double ratio = max_fps > 0.0 ? std::clamp(sample / max_fps, 0.0, 1.0) : 0.0;
        return static_cast<float>(size.y * (1.0 - ratio));
    };
    out.reserve(samples.size() - 1);
    for (size_t i = 0; i + 1 < samples.size(); ++i)
        out.push_back({{static_cast<float>(static_cast<double>(i) * spacing), y_of(samples[i])},
                       {static_cast<float>(static_cast<double>(i + 1) * spacing), y_of(samples[i + 1])}});
    return out;
}

void FpsGraph::_ready() {
    set_process(true);
}

void FpsGraph::_process(double /*delta*/) {
    queue_redraw();
}

void FpsGraph::_draw(engine::CanvasDrawer& drawer) {
    if (readout == nullptr) return;
    for (const Segment& s : segments(readout->fps_history, get_size(), max_display_fps))
        drawer.draw_line(s.from, s.to, LINE_COLOR, LINE_WIDTH);
}

} // namespace game
