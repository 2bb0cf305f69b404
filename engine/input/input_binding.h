#pragma once

#include <cstdint>

#include "engine/input/keys.h"

namespace engine {

// One physical trigger of a named action: a key or a mouse button, with the modifiers that must be
// held for it to match (the event may hold more, unless the match is exact).
struct InputBinding {
    enum Kind : uint8_t { KEY, MOUSE_BUTTON };

    Kind kind = KEY;
    int32_t code = 0; // a Key or a MouseButton, after kind
    uint32_t modifiers = KEY_MOD_NONE;

    static constexpr InputBinding key(Key k, uint32_t mods = KEY_MOD_NONE) { return {KEY, k, mods}; }
    static constexpr InputBinding mouse_button(MouseButton b, uint32_t mods = KEY_MOD_NONE) {
        return {MOUSE_BUTTON, b, mods};
    }

    // True when the event modifiers satisfy this binding: equal for an exact match, else a superset.
    constexpr bool modifiers_match(uint32_t event_modifiers, bool exact) const {
        return exact ? event_modifiers == modifiers : (event_modifiers & modifiers) == modifiers;
    }

    constexpr bool operator==(const InputBinding& o) const {
        return kind == o.kind && code == o.code && modifiers == o.modifiers;
    }
};

} // namespace engine
