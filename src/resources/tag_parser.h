#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"

namespace game {

// The tag-string grammar of abilities, passives, weaknesses and resistances.
//
// A tag dictionary maps tag names (StringName keys, case-sensitive, in the order they first appear) to
// an int64 when the written value is a whole number, else to the value text; a bare tag has the value 1.
// Actions of one ability are groups in parentheses separated by exactly "),".
//
// Parsing is meant for load time. The cached_* operations parse each distinct text once for the life
// of the process and hand every caller the same shared dictionaries: treat them as read-only and
// duplicate() before changing one.
class TagParser {
public:
    // Renumbered repeats of the exact key "aura" in a flat tag text start at "aura2".
    static constexpr int64_t FIRST_AURA_NUMBER = 2;

    static engine::Dictionary parse_tags(std::string_view tag_string);
    static engine::Array parse_tag_blocks(std::string_view tag_string);
    static engine::Array parse_animation_names(std::string_view tag_string);
    // The same into `names`, in the room it has when nobody else holds it (else into a new list).
    static void parse_animation_names_into(engine::Array& names, std::string_view tag_string);
    // Holds each value text of tags as an interned name (the same text, compared and hashed alike),
    // so the copies a unit's tags go into with every cast never copy a long text.
    static void intern_text_values(engine::Dictionary& tags);

    // Shared parse results keyed by the text itself.
    static engine::Dictionary cached_tags(std::string_view tag_string);
    static engine::Array cached_tag_blocks(std::string_view tag_string);
    // The shared empty list of tag blocks (of a unit without the action), read-only like the others.
    static engine::Array no_tag_blocks();
    // Makes `own` a deep copy of the shared tags of the text, in the room it has when nobody else
    // holds it (else in a new dictionary): tags the unit changes as its own.
    static void copy_cached_tags(engine::Dictionary& own, std::string_view tag_string);
    // Number of distinct texts held by the caches (diagnostics and tests).
    static size_t cache_size();

    // Numeric reading of a tag value as the formulas use it: integers and floats as they are, bools as
    // 0/1, text parsed as a decimal number. Text that is no finite number counts as 0.
    static double number(const engine::Variant& value);
    // number() of the entry under key, or fallback when the key is absent.
    static double number(const engine::Dictionary& tags, const engine::StringName& key,
                         double fallback = 0.0);

    // A number as a count or size: truncated toward zero and clamped to [lo, hi], so a value authored
    // far out of range (a mod's "repeat:1e300") stays a usable whole number.
    static int64_t to_whole(double value, int64_t lo, int64_t hi);
    // to_whole() of the entry under key, or fallback when the key is absent.
    static int64_t whole_number(const engine::Dictionary& tags, const engine::StringName& key,
                                int64_t fallback, int64_t lo, int64_t hi);
};

} // namespace game
