/*
 * Builds key events, prints them for logs and tests them against bindings.
 */
#include "engine/input/input_event_key.h"

#include <fmt/format.h>

namespace engine {

std::shared_ptr<InputEventKey> InputEventKey::make(Key keycode, bool pressed, uint32_t modifiers, bool echo) {
    auto e = std::make_shared<InputEventKey>();
    e->keycode = keycode;
    e->pressed = pressed;
    e->modifiers = modifiers;
    e->echo = echo;
    return e;
}

std::string InputEventKey::as_text() const {
    return fmt::format("Key {} {}{}", static_cast<int32_t>(keycode), pressed ? "pressed" : "released",
                       echo ? " (echo)" : "");
}

// The kind must agree because key and mouse button codes share one integer field. Without
// exact_match extra modifiers are accepted, so a Ctrl+S binding also takes Ctrl+Shift+S.
bool InputEventKey::matches_binding(const InputBinding& binding, bool exact_match) const {
    return binding.kind == InputBinding::KEY && binding.code == keycode &&
           binding.modifiers_match(modifiers, exact_match);
}

} // namespace engine
