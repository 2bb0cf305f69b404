#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"

namespace game {

// Which achievement or skill-tree effect earns which hero class. The five starting classes are in no
// row. The main menu, the party screen and the tavern each go through the rows in this order and do
// their own thing with the answer, so earned classes always show in table order.
class HeroUnlockTable {
public:
    struct Row {
        std::string_view skill_tag; // a skill-tree effect; empty when an achievement decides
        std::string_view ach_tag;   // an achievement tag; empty when a skill decides
        std::string_view char_name; // the class key the row unlocks
    };
    static constexpr size_t ROW_COUNT = 37;
    static constexpr std::array<std::string_view, 5> STARTING_CLASSES{
        "WARRIOR_CLASS_NAME", "WIZARD_CLASS_NAME", "ROGUE_CLASS_NAME", "RANGER_CLASS_NAME",
        "CLERIC_CLASS_NAME"};
    static constexpr std::array<Row, ROW_COUNT> ROWS{{
        {"", "map_1_quest1", "DUELIST_CLASS_NAME"},
        {"", "map_2_quest1", "PEASANT_CLASS_NAME"},
        {"", "map_3_quest1", "HERBALIST_CLASS_NAME"},
        {"", "map_4_quest1", "PRIEST_CLASS_NAME"},
        {"", "map_5_quest1", "ARTIFICER_CLASS_NAME"},
        {"", "map_7_quest1", "LUMBERJACK_CLASS_NAME"},
        {"", "map_8_quest1", "MONK_CLASS_NAME"},
        {"", "map_9_quest1", "BARKEEP_CLASS_NAME"},
        {"", "map_10_quest1", "WITCH_CLASS_NAME"},
        {"", "map_11_quest1", "TAX_COLLECTOR_CLASS_NAME"},
        {"unlock_bard", "", "BARD_CLASS_NAME"},
        {"unlock_druid", "", "DRUID_CLASS_NAME"},
        {"unlock_paladin", "", "PALADIN_CLASS_NAME"},
        {"unlock_knight", "", "KNIGHT_CLASS_NAME"},
        {"unlock_merc", "", "MERCENARY_CLASS_NAME"},
        {"unlock_brawler", "", "BRAWLER_CLASS_NAME"},
        {"unlock_barbarian", "", "BARBARIAN_CLASS_NAME"},
        {"unlock_battlemage", "", "BATTLEMAGE_CLASS_NAME"},
        {"unlock_samurai", "", "SAMURAI_CLASS_NAME"},
        {"unlock_swashbuckler", "", "SWASHBUCKLER_CLASS_NAME"},
        {"unlock_smith", "", "SMITH_CLASS_NAME"},
        {"unlock_sorcerer", "", "SORCERER_CLASS_NAME"},
        {"unlock_gunslinger", "", "GUNSLINGER_CLASS_NAME"},
        {"unlock_guardian", "", "GUARDIAN_CLASS_NAME"},
        {"unlock_shield_mage", "", "SHIELD_MAGE_CLASS_NAME"},
        {"unlock_valkyries", "", "SUN_VALKYRIE_CLASS_NAME"},
        {"unlock_valkyries", "", "MOON_VALKYRIE_CLASS_NAME"},
        {"unlock_construct", "", "CONSTRUCT_CLASS_NAME"},
        {"unlock_firestarter", "", "FIRESTARTER_CLASS_NAME"},
        {"unlock_fisherman", "", "FISHERMAN_CLASS_NAME"},
        {"unlock_gambler", "", "GAMBLER_CLASS_NAME"},
        {"unlock_geomancer", "", "GEOMANCER_CLASS_NAME"},
        {"unlock_necromancer", "", "NECROMANCER_CLASS_NAME"},
        {"unlock_northman", "", "NORTHMAN_CLASS_NAME"},
        {"unlock_tamer", "", "TAMER_CLASS_NAME"},
        {"unlock_tideborn", "", "TIDEBORN_CLASS_NAME"},
        {"unlock_tinker", "", "TINKER_CLASS_NAME"},
    }};

    // One row: an achievement row holds when its tag is in the "Unlocked" list of achievements; a skill
    // row holds when skill_tags has its key, whatever the amount.
    static bool check_hero_unlock(std::string_view skill_tag, std::string_view ach_tag,
                                  const engine::Dictionary& achievements,
                                  const engine::Dictionary& skill_tags);
    static bool holds(const Row& row, const engine::Dictionary& achievements,
                      const engine::Dictionary& skill_tags) {
        return check_hero_unlock(row.skill_tag, row.ach_tag, achievements, skill_tags);
    }
    // The classes the player may hire: the five starting classes, then every class a row holds for, in
    // the table's order. Never the summon-only turret, which is in no row.
    static std::vector<std::string_view> unlocked_classes(const engine::Dictionary& achievements,
                                                          const engine::Dictionary& skill_tags);
    // True when the achievement tag is in the "Unlocked" list.
    static bool achievement_unlocked(const engine::Dictionary& achievements, std::string_view tag);
};

} // namespace game
