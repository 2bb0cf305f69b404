/*
 * Lets fmt print engine values by turning each into text and handing that to the inherited
 * string_view formatter, whose parse step also gives them the string format specs such as width
 * and alignment.
 */
#pragma once

#include <fmt/format.h>

#include "engine/core/string_name.h"
#include "engine/core/variant.h"

// fmt formatters for engine values, so they can be passed to push_error / print directly.

template <> struct fmt::formatter<engine::StringName> : fmt::formatter<std::string_view> {
    template <class Ctx> auto format(const engine::StringName& name, Ctx& ctx) const {
        return fmt::formatter<std::string_view>::format(std::string_view(name.str()), ctx);
    }
};

template <> struct fmt::formatter<engine::Variant> : fmt::formatter<std::string_view> {
    template <class Ctx> auto format(const engine::Variant& value, Ctx& ctx) const {
        // The string needs a name here because the base formatter only gets a view of it; it must
        // live until format has copied the characters out.
        std::string text = value.as_string();
        return fmt::formatter<std::string_view>::format(std::string_view(text), ctx);
    }
};

template <> struct fmt::formatter<engine::Vector2> : fmt::formatter<std::string_view> {
    template <class Ctx> auto format(const engine::Vector2& v, Ctx& ctx) const {
        // Going through a temporary Variant keeps one source for the text of a vector, so it reads
        // the same here as from Variant's stringify.
        std::string text = engine::Variant(v).stringify();
        return fmt::formatter<std::string_view>::format(std::string_view(text), ctx);
    }
};

template <> struct fmt::formatter<engine::Vector2i> : fmt::formatter<std::string_view> {
    template <class Ctx> auto format(const engine::Vector2i& v, Ctx& ctx) const {
        std::string text = engine::Variant(v).stringify();
        return fmt::formatter<std::string_view>::format(std::string_view(text), ctx);
    }
};
