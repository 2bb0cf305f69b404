/*
 * Times frames and shows them as text and as a graph. _process hands each delta to record_frame,
 * which appends to the two capped histories and rewrites the four labels, while the FpsGraph child
 * holds a pointer back to this overlay as its readout. record_frame writes through labels made in
 * the constructor and can also be called directly, with a chosen delta and a replaced
 * frames_per_second.
 */
#include "scenes/objects/performance_details.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "engine/scene/scene_tree.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/theme.h"
#include "scenes/objects/fps_graph.h"

namespace game {

using engine::Vector2;

PerformanceDetails::PerformanceDetails(std::string name) : engine::Control(std::move(name)) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    engine::Ref<engine::Theme> theme = engine::make_ref<engine::Theme>();
    theme->set_default_font_size(8);
    set_theme(theme);
    // 4 * 9 + 24 + 4 = 64: the labels end at y 37, the graph runs from 38 to 62, and 2 pixels stay
    // free below.
    const float height = 4 * LINE_HEIGHT + GRAPH_HEIGHT + 4.0f;
    set_size(Vector2(WIDTH, height));
    auto* back = create_child<engine::ColorRect>("Back");
    back->set_color(engine::Color(0.0f, 0.0f, 0.0f, 0.55f));
    back->set_size(Vector2(WIDTH, height));
    back->set_mouse_filter(MOUSE_FILTER_IGNORE);
    engine::Label** labels[] = {&fps_label, &frame_time_label, &longest_label, &average_label};
    const char* names[] = {"Fps", "FrameTime", "Longest", "Average"};
    for (int i = 0; i < 4; ++i) {
        auto* label = create_child<engine::Label>(names[i]);
        label->set_position(Vector2(3.0f, 1.0f + LINE_HEIGHT * static_cast<float>(i)));
        label->set_size(Vector2(WIDTH - 6.0f, LINE_HEIGHT));
        label->set_mouse_filter(MOUSE_FILTER_IGNORE);
        *labels[i] = label;
    }
    graph = create_child<FpsGraph>();
    graph->set_position(Vector2(2.0f, 4 * LINE_HEIGHT + 2.0f));
    graph->set_size(Vector2(WIDTH - 4.0f, GRAPH_HEIGHT));
    graph->readout = this;
    // Asks for the tree at call time, not now; outside a tree the rate reads 0.
    frames_per_second = [this] {
        const engine::SceneTree* tree = get_tree();
        return tree != nullptr ? tree->get_frames_per_second() : 0.0;
    };
}

void PerformanceDetails::_ready() {
    set_process(true);
}

void PerformanceDetails::_process(double delta) {
    record_frame(delta);
}

void PerformanceDetails::record_frame(double delta) {
    // A NaN would stay in fps_update_timer for good and end the sampling, so a bad step counts as
    // a frame of no length.
    if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
    frame_time_history.push_back(delta * 1000.0);
    if (frame_time_history.size() > HISTORY_SIZE) frame_time_history.erase(frame_time_history.begin());
    fps_update_timer += delta;
    const double fps = frames_per_second ? frames_per_second() : 0.0;
    if (fps_update_timer >= SAMPLE_SECONDS) {
        // The excess over the second is not carried.
        fps_update_timer = 0.0;
        fps_history.push_back(fps);
        if (fps_history.size() > HISTORY_SIZE) fps_history.erase(fps_history.begin());
    }
    fps_label->set_text(fmt::format("FPS: {}", std::lround(fps)));
    frame_time_label->set_text("Frame: " + milliseconds_text(frame_time_history.back()));
    longest_label->set_text("Longest: " + milliseconds_text(longest_frame()));
    average_label->set_text("Average: " + milliseconds_text(average_frame()));
}

double PerformanceDetails::longest_frame() const {
    if (frame_time_history.empty()) return 0.0;
    return *std::max_element(frame_time_history.begin(), frame_time_history.end());
}

double PerformanceDetails::average_frame() const {
    if (frame_time_history.empty()) return 0.0;
    return std::accumulate(frame_time_history.begin(), frame_time_history.end(), 0.0) /
           static_cast<double>(frame_time_history.size());
}

std::string PerformanceDetails::milliseconds_text(double ms) {
    std::string text = fmt::format("{:.2f}", std::round(ms * 100.0) / 100.0);
    // 20.0 goes from "20.00" to "20." and then "20"; the point stops the loop before it eats the
    // zero of the 20.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    // A tiny negative value gets here as "-0": -0.001 rounds to -0.0, printed as "-0.00".
    if (text == "-0") text = "0";
    return text + " ms";
}

} // namespace game
