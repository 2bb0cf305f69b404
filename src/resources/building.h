#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"

namespace game {

// What a building site of the strategy map shows, pays and offers, one record per tile type: its
// name, picture and description, what it pays each resource tick while the player holds it, and three
// upgrades, each with a name, an overlay picture, a description, a cost and an effect. Effects and
// costs are tag texts: entries separated by commas, each "key:amount" or a key alone (amount 1).
class Building : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "Building"; }
    static constexpr const char* FOLDER = "resources/overworld_buildings";

    int64_t associated_map_type = 0;
    std::string building_name;
    std::string building_sprite;
    std::string default_effect;
    std::string building_description;
    std::string first_time_capture_effect;
    std::string upgrade_one_name;
    std::string upgrade_one_sprite;
    std::string upgrade_one_description;
    std::string upgrade_one_cost;
    std::string upgrade_one_effect;
    std::string upgrade_two_name;
    std::string upgrade_two_sprite;
    std::string upgrade_two_description;
    std::string upgrade_two_cost;
    std::string upgrade_two_effect;
    std::string upgrade_three_name;
    std::string upgrade_three_sprite;
    std::string upgrade_three_description;
    std::string upgrade_three_cost;
    std::string upgrade_three_effect;

    // An upgrade's texts by slot 0, 1 or 2 (empty for another slot).
    const std::string& upgrade_name(int64_t slot) const;
    const std::string& upgrade_sprite(int64_t slot) const;
    const std::string& upgrade_description(int64_t slot) const;
    const std::string& upgrade_cost(int64_t slot) const;
    const std::string& upgrade_effect(int64_t slot) const;

    // A copy, for the one building that shows it.
    engine::Ref<Building> duplicate() const;

    // The dictionary of a tag text, keys in order of first appearance: "coins:5, wood" gives
    // {"coins": 5, "wood": 1}. Entries are trimmed and empty ones skipped; a later entry of a key
    // replaces the earlier one. An amount that is not a whole number stays text (and pays nothing).
    static engine::Dictionary parse_tags(std::string_view text);
};

// A roaming enemy group of the strategy map: its look and the settings its dictionary carries.
class OverworldRoamer : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "OverworldRoamer"; }
    static constexpr const char* DEFAULT_PATH = "resources/overworld_roamers/ruin_raiders";

    std::string roamer_name;
    std::string roamer_texture;
    int64_t wave_size = 4;
    int64_t additional_difficulty = 0;
    int64_t specific_biome = -1;
    std::vector<std::string> buffs;
    std::vector<std::string> debuffs;
};

} // namespace game
