/*
 * Builds mouse button events, prints them for logs and tests them against bindings; wheel notches
 * take the same path.
 */
#include "engine/input/input_event_mouse_button.h"

#include <fmt/format.h>

namespace engine {

std::shared_ptr<InputEventMouseButton> InputEventMouseButton::make(MouseButton button, bool pressed,
                                                                   Vector2 position, bool double_click) {
    auto e = std::make_shared<InputEventMouseButton>();
    e->button_index = button;
    e->pressed = pressed;
    e->position = position;
    // Both positions start equal. Factor, button_mask and modifiers keep their defaults here, so a
    // caller sets them on the result, as the touch emulation in Input does for button_mask.
    e->global_position = position;
    e->double_click = double_click;
    return e;
}

std::string InputEventMouseButton::as_text() const {
    return fmt::format("MouseButton {} {} at ({}, {}){}", static_cast<int>(button_index),
                       pressed ? "pressed" : "released", position.x, position.y,
                       double_click ? " double-click" : "");
}

// The pressed state plays no part, so a release can match the same binding as its press.
bool InputEventMouseButton::matches_binding(const InputBinding& binding, bool exact_match) const {
    return binding.kind == InputBinding::MOUSE_BUTTON && binding.code == button_index &&
           binding.modifiers_match(modifiers, exact_match);
}

} // namespace engine
