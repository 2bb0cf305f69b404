#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/ui/control.h"

namespace game {

class PerformanceDetails;

// The frame-rate line graph of the performance overlay: the readout's samples, oldest on the left,
// 0 frames per second on the bottom edge and max_display_fps or more on the top edge. It reads the
// samples of the readout that holds it and is drawn again every frame.
class FpsGraph : public engine::Control {
public:
    static constexpr float LINE_WIDTH = 2.0f;
    static constexpr engine::Color LINE_COLOR{0.0f, 0.5f, 1.0f, 1.0f};

    struct Segment {
        engine::Vector2 from;
        engine::Vector2 to;
        bool operator==(const Segment&) const = default;
    };

    explicit FpsGraph(std::string name = "FpsGraph");
    const char* get_class_name() const override { return "FpsGraph"; }

    // The frame rate drawn at the top edge.
    double max_display_fps = 120.0;
    // The readout whose samples are drawn (its parent, set by the readout); none draws nothing.
    const PerformanceDetails* readout = nullptr;

    // One line between each two neighbouring samples in a box of `size`: the spacing is the width
    // divided by the number of samples, so the last sample stands one spacing short of the right edge.
    // Fewer than two samples give no line.
    static std::vector<Segment> segments(const std::vector<double>& samples, engine::Vector2 size,
                                         double max_fps);

protected:
    void _ready() override;
    void _process(double delta) override;
    void _draw(engine::CanvasDrawer& drawer) override;
};

} // namespace game
