/*
 * Builds touch events and prints them for logs.
 */
#include "engine/input/input_event_screen_touch.h"

#include <fmt/format.h>

namespace engine {

// double_tap is not a parameter and stays false; a caller sets it on the result, as the touch
// emulation in Input does.
std::shared_ptr<InputEventScreenTouch> InputEventScreenTouch::make(int index, bool pressed,
                                                                   Vector2 position) {
    auto e = std::make_shared<InputEventScreenTouch>();
    e->index = index;
    e->pressed = pressed;
    e->position = position;
    return e;
}

std::string InputEventScreenTouch::as_text() const {
    return fmt::format("ScreenTouch {} {} at ({}, {})", index, pressed ? "pressed" : "released", position.x,
                       position.y);
}

} // namespace engine
