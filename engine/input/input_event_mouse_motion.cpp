/*
 * Builds mouse motion events and their log text.
 */
#include "engine/input/input_event_mouse_motion.h"

#include <fmt/format.h>

namespace engine {

std::shared_ptr<InputEventMouseMotion> InputEventMouseMotion::make(Vector2 position, Vector2 relative,
                                                                   uint32_t button_mask) {
    auto e = std::make_shared<InputEventMouseMotion>();
    e->position = position;
    // Equal until set_position moves position alone. Modifiers are not a parameter and stay at
    // KEY_MOD_NONE unless the caller sets them.
    e->global_position = position;
    e->relative = relative;
    e->button_mask = button_mask;
    return e;
}

std::string InputEventMouseMotion::as_text() const {
    return fmt::format("MouseMotion to ({}, {}) by ({}, {})", position.x, position.y, relative.x, relative.y);
}

} // namespace engine
