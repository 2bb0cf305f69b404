/*
 * Gives by-slot access to a building record's three numbered upgrades, copies whole records, and
 * turns tag texts into dictionaries. The slot readers return references into the record itself, so
 * a result holds only while that record lives and the field is left unchanged. The cost and effect
 * texts they return are in the form parse_tags reads; parse_tags is static and touches no record.
 */
#include "resources/building.h"

#include <charconv>

#include "engine/core/string_utils.h"
#include "engine/core/variant.h"

namespace game {

namespace {

// The slot readers return by reference, so their fallback must outlive the call; a temporary
// string would leave the caller with a dangling reference. Any slot other than 0, 1 or 2, negative
// ones included, ends up here.
const std::string& empty_text() {
    static const std::string empty;
    return empty;
}

} // namespace

const std::string& Building::upgrade_name(int64_t slot) const {
    return slot == 0   ? upgrade_one_name
           : slot == 1 ? upgrade_two_name
           : slot == 2 ? upgrade_three_name
                       : empty_text();
}
const std::string& Building::upgrade_sprite(int64_t slot) const {
    return slot == 0   ? upgrade_one_sprite
           : slot == 1 ? upgrade_two_sprite
           : slot == 2 ? upgrade_three_sprite
                       : empty_text();
}
const std::string& Building::upgrade_description(int64_t slot) const {
    return slot == 0   ? upgrade_one_description
           : slot == 1 ? upgrade_two_description
           : slot == 2 ? upgrade_three_description
                       : empty_text();
}
const std::string& Building::upgrade_cost(int64_t slot) const {
    return slot == 0   ? upgrade_one_cost
           : slot == 1 ? upgrade_two_cost
           : slot == 2 ? upgrade_three_cost
                       : empty_text();
}
const std::string& Building::upgrade_effect(int64_t slot) const {
    return slot == 0   ? upgrade_one_effect
           : slot == 1 ? upgrade_two_effect
           : slot == 2 ? upgrade_three_effect
                       : empty_text();
}

// Copies field by field, so a field added to the class must be added here too, or the copy
// silently keeps that field's default. The fields are strings and one integer, so later changes to
// the copy do not reach the source.
engine::Ref<Building> Building::duplicate() const {
    auto copy = engine::make_ref<Building>();
    copy->associated_map_type = associated_map_type;
    copy->building_name = building_name;
    copy->building_sprite = building_sprite;
    copy->default_effect = default_effect;
    copy->building_description = building_description;
    copy->first_time_capture_effect = first_time_capture_effect;
    copy->upgrade_one_name = upgrade_one_name;
    copy->upgrade_one_sprite = upgrade_one_sprite;
    copy->upgrade_one_description = upgrade_one_description;
    copy->upgrade_one_cost = upgrade_one_cost;
    copy->upgrade_one_effect = upgrade_one_effect;
    copy->upgrade_two_name = upgrade_two_name;
    copy->upgrade_two_sprite = upgrade_two_sprite;
    copy->upgrade_two_description = upgrade_two_description;
    copy->upgrade_two_cost = upgrade_two_cost;
    copy->upgrade_two_effect = upgrade_two_effect;
    copy->upgrade_three_name = upgrade_three_name;
    copy->upgrade_three_sprite = upgrade_three_sprite;
    copy->upgrade_three_description = upgrade_three_description;
    copy->upgrade_three_cost = upgrade_three_cost;
    copy->upgrade_three_effect = upgrade_three_effect;
    return copy;
}

engine::Dictionary Building::parse_tags(std::string_view text) {
    engine::Dictionary out;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string entry = engine::strip_edges(text.substr(0, comma));
        // With no comma left, the substr above has taken the whole rest, and the empty view ends
        // the loop. Without this case npos + 1 would wrap to 0 and the same entry would be read
        // forever.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (entry.empty()) continue;
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            out.set(entry, int64_t{1});
            continue;
        }
        // Only the first colon splits, so "a:b:c" gives key "a" and value "b:c". Both sides are
        // trimmed again, which lets "coins : 5" match "coins:5".
        const std::string key = engine::strip_edges(std::string_view(entry).substr(0, colon));
        const std::string value = engine::strip_edges(std::string_view(entry).substr(colon + 1));
        int64_t amount = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), amount);
        // The end check rejects numbers with a tail: "5x" parses 5 but stops before the x, so it
        // stays text. from_chars takes a minus sign but no plus sign, and reports an error for a
        // number too large for 64 bits, which therefore stays text as well.
        if (ec == std::errc() && end == value.data() + value.size() && !value.empty())
            out.set(key, amount);
        else
            out.set(key, std::string(value));
    }
    return out;
}

} // namespace game
