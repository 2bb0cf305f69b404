/*
 * Builds drag events for a moving finger and prints them for logs.
 */
#include "engine/input/input_event_screen_drag.h"

#include <fmt/format.h>

namespace engine {

std::shared_ptr<InputEventScreenDrag> InputEventScreenDrag::make(int index, Vector2 position,
                                                                 Vector2 relative) {
    auto e = std::make_shared<InputEventScreenDrag>();
    e->index = index;
    e->position = position;
    e->relative = relative;
    return e;
}

// The new position comes before the motion that led to it: "ScreenDrag 0 to (5, 4) by (2, 0)"
// started at (3, 4).
std::string InputEventScreenDrag::as_text() const {
    return fmt::format("ScreenDrag {} to ({}, {}) by ({}, {})", index, position.x, position.y, relative.x,
                       relative.y);
}

} // namespace engine
