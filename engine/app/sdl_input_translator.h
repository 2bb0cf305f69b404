#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/vector2.h"
#include "engine/input/input_event.h"
#include "engine/render/canvas_viewport.h"

union SDL_Event;

namespace engine {

// Turns SDL events into the engine's input events. Pointer positions go from window pixels to
// canvas coordinates through the viewport of the render server (set_viewport before each frame);
// touches carry a finger index (0 for the first finger down, then the lowest free one). The mouse
// events SDL makes up from touches are dropped: Input does its own emulation.
class SdlInputTranslator {
public:
    struct Result {
        std::vector<InputEventPtr> events;
        bool close_requested = false; // the window's close button
        bool quit = false;            // SDL_QUIT
    };

    void set_viewport(const CanvasViewport& viewport) { viewport_ = viewport; }
    // The output size (window pixels) that touch coordinates, given as 0..1, are scaled to.
    void set_output_size(int width, int height);
    void translate(const SDL_Event& event, Result& out);

    int get_finger_count() const { return int(fingers_.size()); }

private:
    Vector2 to_canvas(float x, float y) const { return viewport_.output_to_canvas(Vector2(x, y)); }
    Vector2 finger_to_canvas(float nx, float ny) const;
    int finger_index(int64_t finger, bool allocate);

    CanvasViewport viewport_ = CanvasViewport::compute(480, 270, 480, 270);
    int output_width_ = 480;
    int output_height_ = 270;
    Vector2 mouse_;
    uint32_t button_mask_ = 0;
    std::map<int64_t, int> fingers_; // SDL finger id -> index
    std::map<int, Vector2> finger_positions_;
};

} // namespace engine
