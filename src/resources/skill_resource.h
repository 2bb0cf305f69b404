/*
 * Holds the data of one skill as plain public fields with defaults, shared through engine
 * references. The fields are independent of each other and nothing here validates them; the icon
 * lookup alone interprets one, using the type as an index into a fixed table of paths.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "resources/record_enums.h"

namespace game {

// One skill-tree node or adventure skill.
class SkillResource : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "SkillResource"; }

    // Icon of each skill type, by type value.
    static constexpr std::array<std::string_view, 12> skill_icons{
        "assets/sprites/status/buff.png",    "assets/sprites/status/melee.png",
        "assets/sprites/status/magic.png",   "assets/sprites/status/physical.png",
        "assets/sprites/status/heal.png",    "assets/sprites/status/shield.png",
        "assets/sprites/status/ranged.png",  "assets/sprites/status/haste.png",
        "assets/sprites/status/stunned.png", "assets/sprites/status/money_bags.png",
        "assets/sprites/status/party.png",   "assets/sprites/status/auto_crit.png"};

    std::string skill_name;
    // Doubles as the position in skill_icons, so the type values and the order of that table must
    // change together.
    int64_t skill_type = RecordEnums::GENERIC;
    engine::Color skill_color = engine::Color::black();
    std::string skill_description;
    bool hero_unlock = false;
    std::string skill_effect;
    std::string incompatible;
    int64_t skill_amount = 0;
    int64_t unlock_cost = 100;
    std::string special_art;
    bool keystone = false;
    bool stackable = false;
    // Counted references keep the listed skills alive as long as this record; records that list
    // each other would never be released.
    std::vector<engine::Ref<SkillResource>> mod_skills;
    std::string modifies;

    // The icon of this record's type; an out-of-range type gives the first icon.
    std::string_view get_skill_icon() const;
};

} // namespace game
