#pragma once

#include <string_view>

#include "engine/core/string_name.h"

namespace game {

// The name last interned for a text: while the text asked for stays the same, it is compared with the
// kept name's rather than looked up in the shared table again.
struct KeptName {
    engine::StringName name;
    bool filled = false;
    const engine::StringName& of(std::string_view text) {
        if (!filled || name.str() != text) {
            name = engine::StringName(text);
            filled = true;
        }
        return name;
    }
};

} // namespace game
