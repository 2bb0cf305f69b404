// The hero-unlock table: which achievement or skill earns which class.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "resources/hero_unlock_table.h"
#include "resources/keys/profile_keys.h"

namespace game {
namespace {

// One expected row. The flag tells whether the tag is looked for among achievements or among
// skills. The array below is sized by ROW_COUNT, so a new table row needs one here as well: a
// short list would still compile and end in null pointers.
struct Expected {
    const char* tag;
    bool achievement;
    const char* char_name;
};

// The table as the design gives it, row by row.
const Expected EXPECTED[HeroUnlockTable::ROW_COUNT] = {
    {"map_1_quest1", true, "DUELIST_CLASS_NAME"},
    {"map_2_quest1", true, "PEASANT_CLASS_NAME"},
    {"map_3_quest1", true, "HERBALIST_CLASS_NAME"},
    {"map_4_quest1", true, "PRIEST_CLASS_NAME"},
    {"map_5_quest1", true, "ARTIFICER_CLASS_NAME"},
    {"map_7_quest1", true, "LUMBERJACK_CLASS_NAME"},
    {"map_8_quest1", true, "MONK_CLASS_NAME"},
    {"map_9_quest1", true, "BARKEEP_CLASS_NAME"},
    {"map_10_quest1", true, "WITCH_CLASS_NAME"},
    {"map_11_quest1", true, "TAX_COLLECTOR_CLASS_NAME"},
    {"unlock_bard", false, "BARD_CLASS_NAME"},
    {"unlock_druid", false, "DRUID_CLASS_NAME"},
    {"unlock_paladin", false, "PALADIN_CLASS_NAME"},
    {"unlock_knight", false, "KNIGHT_CLASS_NAME"},
    {"unlock_merc", false, "MERCENARY_CLASS_NAME"},
    {"unlock_brawler", false, "BRAWLER_CLASS_NAME"},
    {"unlock_barbarian", false, "BARBARIAN_CLASS_NAME"},
    {"unlock_battlemage", false, "BATTLEMAGE_CLASS_NAME"},
    {"unlock_samurai", false, "SAMURAI_CLASS_NAME"},
    {"unlock_swashbuckler", false, "SWASHBUCKLER_CLASS_NAME"},
    {"unlock_smith", false, "SMITH_CLASS_NAME"},
    {"unlock_sorcerer", false, "SORCERER_CLASS_NAME"},
    {"unlock_gunslinger", false, "GUNSLINGER_CLASS_NAME"},
    {"unlock_guardian", false, "GUARDIAN_CLASS_NAME"},
    {"unlock_shield_mage", false, "SHIELD_MAGE_CLASS_NAME"},
    {"unlock_valkyries", false, "SUN_VALKYRIE_CLASS_NAME"},
    {"unlock_valkyries", false, "MOON_VALKYRIE_CLASS_NAME"},
    {"unlock_construct", false, "CONSTRUCT_CLASS_NAME"},
    {"unlock_firestarter", false, "FIRESTARTER_CLASS_NAME"},
    {"unlock_fisherman", false, "FISHERMAN_CLASS_NAME"},
    {"unlock_gambler", false, "GAMBLER_CLASS_NAME"},
    {"unlock_geomancer", false, "GEOMANCER_CLASS_NAME"},
    {"unlock_necromancer", false, "NECROMANCER_CLASS_NAME"},
    {"unlock_northman", false, "NORTHMAN_CLASS_NAME"},
    {"unlock_tamer", false, "TAMER_CLASS_NAME"},
    {"unlock_tideborn", false, "TIDEBORN_CLASS_NAME"},
    {"unlock_tinker", false, "TINKER_CLASS_NAME"},
};

// Builds a profile with at most one unlocked achievement; an empty tag gives a profile with none.
// Both lists are present either way.
engine::Dictionary achievements_with(const std::string& tag) {
    engine::Array unlocked;
    if (!tag.empty()) unlocked.push_back(engine::Variant(tag));
    return engine::Dictionary{{keys::achievements::LOCKED, engine::Array()},
                              {keys::achievements::UNLOCKED, unlocked}};
}

// The classes a profile has earned, in table order.
std::vector<std::string> earned(const engine::Dictionary& achievements, const engine::Dictionary& skills) {
    // Rows are visited in table order and a class is added per matching row, so two rows sharing a
    // tag give two entries.
    std::vector<std::string> out;
    for (const HeroUnlockTable::Row& row : HeroUnlockTable::ROWS)
        if (HeroUnlockTable::holds(row, achievements, skills)) out.emplace_back(row.char_name);
    return out;
}

// Tries the rows one at a time, with a profile that holds nothing but that row's tag, so another
// class showing up points to a wrong tag.
TEST(HeroUnlockTable, EachOfTheThirtySevenRowsUnlocksItsOwnClassAndNoOther) {
    for (size_t i = 0; i < HeroUnlockTable::ROW_COUNT; ++i) {
        const Expected& e = EXPECTED[i];
        SCOPED_TRACE(e.tag);
        // The skill amount does not matter, 0 included.
        const engine::Dictionary skills =
            e.achievement ? engine::Dictionary() : engine::Dictionary{{e.tag, int64_t{0}}};
        // The side the row does not use stays empty, so the match can come from the right side
        // alone.
        const std::vector<std::string> got = earned(achievements_with(e.achievement ? e.tag : ""), skills);
        // Collects the classes that share the tag, usually one. For unlock_valkyries it is
        // SUN_VALKYRIE and then MOON_VALKYRIE; the comparison is ordered, so both tables must list
        // them the same way round.
        std::vector<std::string> want;
        for (const Expected& other : EXPECTED)
            if (std::string(other.tag) == e.tag) want.emplace_back(other.char_name);
        EXPECT_EQ(got, want);
        EXPECT_NE(std::find(got.begin(), got.end(), std::string(e.char_name)), got.end());
        // The same tag on the other side decides nothing: a skill named like a quest does not count.
        const engine::Dictionary crossed_skills =
            e.achievement ? engine::Dictionary{{e.tag, int64_t{1}}} : engine::Dictionary();
        // Swaps the sides: map_1_quest1 as a skill, or unlock_bard as an achievement, must earn
        // nothing.
        EXPECT_TRUE(earned(achievements_with(e.achievement ? "" : e.tag), crossed_skills).empty());
    }
}

TEST(HeroUnlockTable, ANewProfileEarnsNothingAndTheStartingClassesAreInNoRow) {
    EXPECT_TRUE(earned(achievements_with(""), engine::Dictionary()).empty());
    std::set<std::string> classes;
    for (const HeroUnlockTable::Row& row : HeroUnlockTable::ROWS) {
        classes.emplace(row.char_name);
        // Starting classes need no unlocking, so a row for one of them would be a mistake in the
        // table.
        for (std::string_view start : HeroUnlockTable::STARTING_CLASSES)
            EXPECT_NE(row.char_name, start);
    }
    // A set drops duplicates, so matching sizes mean that no class is listed twice, even where two
    // rows share a tag.
    EXPECT_EQ(classes.size(), HeroUnlockTable::ROW_COUNT);
}

// The unlocked entry here is a plain string equal to the tag itself, so a check that compared or
// searched text without testing for a list would wrongly unlock the class.
TEST(HeroUnlockTable, AnAchievementListThatIsNotAListUnlocksNothing) {
    const engine::Dictionary broken{{keys::achievements::UNLOCKED, "map_1_quest1"}};
    EXPECT_FALSE(HeroUnlockTable::check_hero_unlock("", "map_1_quest1", broken, engine::Dictionary()));
    // A profile with no unlocked entry at all gets the same answer as one with a malformed entry.
    EXPECT_FALSE(
        HeroUnlockTable::check_hero_unlock("", "map_1_quest1", engine::Dictionary(), engine::Dictionary()));
}

} // namespace
} // namespace game
