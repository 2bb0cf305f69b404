#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/control.h"

namespace engine {
class Label;
}

namespace game {

class FpsGraph;

// The performance overlay: the current frame rate, the last frame's duration, the longest and the
// average of the last HISTORY_SIZE frames, and the graph of the frame rate sampled once a second. A
// screen's layout may place it anywhere; the developer switch puts it over every screen. It counts
// the frame step the per-frame callback receives, so slow motion stretches what it shows.
class PerformanceDetails : public engine::Control {
public:
    static constexpr size_t HISTORY_SIZE = 100;
    static constexpr double SAMPLE_SECONDS = 1.0;
    static constexpr float WIDTH = 100.0f;
    static constexpr float LINE_HEIGHT = 9.0f;
    static constexpr float GRAPH_HEIGHT = 24.0f;

    explicit PerformanceDetails(std::string name = "PerformanceDetails");
    const char* get_class_name() const override { return "PerformanceDetails"; }

    // Frame durations in milliseconds and frame-rate samples, oldest first.
    std::vector<double> frame_time_history;
    std::vector<double> fps_history;
    double fps_update_timer = 0.0;
    // The engine's frames-per-second figure (the scene tree's, unless replaced).
    std::function<double()> frames_per_second;

    // One frame of `delta` seconds: the history, the sample clock and the four texts.
    void record_frame(double delta);

    double longest_frame() const;
    double average_frame() const;
    // At most two decimals and " ms": 16.666 -> "16.67 ms", 20.0 -> "20 ms".
    static std::string milliseconds_text(double ms);

    engine::Label* fps_label = nullptr;
    engine::Label* frame_time_label = nullptr;
    engine::Label* longest_label = nullptr;
    engine::Label* average_label = nullptr;
    FpsGraph* graph = nullptr;

protected:
    void _ready() override;
    void _process(double delta) override;
};

} // namespace game
