// The strategy map's carry-over state: the save slot it writes and reads, hostile slots, and which
// battle takes the map's run as its adventure.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/core/variant.h"
#include "resources/keys/unit_keys.h"
#include "services/save_system.h"
#include "services/strategy_map_state.h"
#include "tile_world/map_data.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;
using engine::Vector2i;

// Builds a slot that read_slot accepts whole, new on each call, so a test may change its copy
// freely. The parts agree with each other: the map is 6 wide, the hero at (3, 3) and the enemy at
// (4, 1) lie inside it, and (2, 2) is at once the town, the point of interest and the enemy's
// target.
Dictionary good_payload() {
    auto map = engine::make_ref<MapData>(6, 5, 1);
    map->fill_all_empty();
    map->set_cell(0, 2, 2, 0, Vector2i(9, 14), MapData::TOWN, 0);
    return Dictionary{{"version", int64_t{1}},
                      {"timestamp", 1.5},
                      {"mapdata", map->to_dict()},
                      {"party_array", Array{Dictionary{{keys::HERO_NAME, "Algyn"}}}},
                      {"difficulty", int64_t{7}},
                      {keys::STATS, Array{Dictionary{{keys::HERO_ID, "Algyn"}}}},
                      {"points_of_interest",
                       Dictionary{{Vector2i(2, 2), Dictionary{{"point_owner", int64_t{1}},
                                                              {"upgrades", Array{true, false, false}}}}}},
                      {"hero_cell", Vector2i(3, 3)},
                      {"enemies", Array{Dictionary{{"cell", Vector2i(4, 1)},
                                                   {"wave_size", int64_t{4}},
                                                   {"target_location", Vector2i(2, 2)}}}}};
}

TEST(StrategyMapStateTest, AGoodSlotReadsWhole) {
    const std::optional<StrategyMapState::Slot> slot = StrategyMapState::read_slot(good_payload());
    // An assertion rather than an expectation, since the lines below dereference the optional.
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->map->width, 6);
    EXPECT_EQ(slot->party.size(), 1);
    EXPECT_EQ(slot->difficulty, 7);
    EXPECT_EQ(slot->hero_cell, Vector2i(3, 3));
    ASSERT_EQ(slot->enemies.size(), 1);
    EXPECT_EQ(slot->enemies[0].as_dictionary().get("target_location"), Variant(Vector2i(2, 2)));
    EXPECT_EQ(slot->points_of_interest.get(Vector2i(2, 2)).as_dictionary().get("point_owner"),
              Variant(int64_t{1}));
}

// One way to spoil a good slot. change edits the payload in place, check looks at what read_slot
// made of it, and log is a piece of the message that must appear.
struct HostileSlot {
    // Also becomes the last part of the test's name, so it must be unique and hold only characters
    // GoogleTest allows there.
    const char* name;
    std::function<void(Dictionary&)> change;
    std::function<void(const StrategyMapState::Slot&)> check; // empty: the slot is refused
    // Empty when no message is asked for; never null, because the test reads its first character.
    const char* log;
};

class HostileSlotTest : public ::testing::TestWithParam<HostileSlot> {};

TEST_P(HostileSlotTest, IsRefusedOrRepaired) {
    const HostileSlot& c = GetParam();
    Dictionary payload = good_payload();
    c.change(payload);
    // Opened after the change is made, so it holds what read_slot itself reports.
    engine::LogCapture log;
    const std::optional<StrategyMapState::Slot> slot = StrategyMapState::read_slot(payload);
    // An empty function converts to false, so this works both ways: a case without a check must
    // give no slot, and a case with one must give a slot.
    EXPECT_EQ(slot.has_value(), bool(c.check)) << c.name;
    if (slot && c.check) c.check(*slot);
    if (c.log[0] != '\0') {
        // The case does not say how serious the message is; an error and a warning both count.
        EXPECT_TRUE(log.has_error(c.log) || log.has_warning(c.log)) << c.name;
    }
}

// The first three cases spoil the world itself and the whole slot is refused. The others leave the
// world intact, and read_slot drops or resets just the bad parts.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileSlotTest,
    ::testing::Values(
        HostileSlot{"NoWorld", [](Dictionary& p) { p.erase("mapdata"); }, {}, "holds no world"},
        HostileSlot{
            "WorldNotADictionary", [](Dictionary& p) { p.set("mapdata", Array{1}); }, {}, "holds no world"},
        HostileSlot{"WorldWithoutWidth",
                    [](Dictionary& p) { p.get("mapdata").as_dictionary().erase("width"); },
                    {},
                    "world cannot be loaded"},
        HostileSlot{"PointsOutsideTheWorld",
                    [](Dictionary& p) {
                        // The edit reaches the payload because as_dictionary gives a handle on the
                        // stored dictionary, not a copy of it. (40, 40) lies outside the 6-wide
                        // map, and the text key below is no cell at all, so of three points one
                        // remains.
                        p.get("points_of_interest").as_dictionary().set(Vector2i(40, 40), Dictionary());
                        p.get("points_of_interest").as_dictionary().set("x", Dictionary());
                    },
                    [](const StrategyMapState::Slot& s) { EXPECT_EQ(s.points_of_interest.size(), 1); },
                    "a point the world cannot have"},
        HostileSlot{"PointOfABadOwner",
                    [](Dictionary& p) {
                        // Replaces the good record at (2, 2) by one with an owner out of range and
                        // no upgrades.
                        p.get("points_of_interest")
                            .as_dictionary()
                            .set(Vector2i(2, 2), Dictionary{{"point_owner", 9}});
                    },
                    [](const StrategyMapState::Slot& s) {
                        const Dictionary point = s.points_of_interest.get(Vector2i(2, 2)).as_dictionary();
                        // The point is kept and its owner reset to -1; the upgrades it lacked are
                        // filled in as three times false.
                        EXPECT_EQ(point.get("point_owner"), Variant(int64_t{-1}));
                        EXPECT_EQ(point.get("upgrades"), Variant(Array{false, false, false}));
                    },
                    ""},
        HostileSlot{"HeroOutsideTheWorld", [](Dictionary& p) { p.set("hero_cell", Vector2i(-3, 900)); },
                    [](const StrategyMapState::Slot& s) { EXPECT_EQ(s.hero_cell, Vector2i(0, 0)); }, ""},
        HostileSlot{"EnemiesOutsideOrBroken",
                    [](Dictionary& p) {
                        // Shares the payload's own array, so the entries pushed here need no set()
                        // to take effect.
                        Array enemies = p.get("enemies").as_array();
                        enemies.push_back(Dictionary{{"cell", Vector2i(99, 0)}});
                        enemies.push_back("raider");
                        // Its cell is inside the map, so this enemy is kept and its fields are
                        // repaired one by one: the wave size of text becomes 4, the target at x -1
                        // becomes (0, 0), and the number among the buffs is dropped.
                        enemies.push_back(Dictionary{{"cell", Vector2i(1, 1)},
                                                     {"wave_size", "many"},
                                                     {"target_location", Vector2i(-1, 2)},
                                                     {"buffs", Array{"strong", 4}}});
                    },
                    [](const StrategyMapState::Slot& s) {
                        // Four entries went in, the good one and three more. The one at x 99 and
                        // the plain text are dropped, which leaves the repaired enemy at index 1.
                        ASSERT_EQ(s.enemies.size(), 2);
                        const Dictionary e = s.enemies[1].as_dictionary();
                        EXPECT_EQ(e.get("wave_size"), Variant(int64_t{4}));
                        EXPECT_EQ(e.get("target_location"), Variant(Vector2i(0, 0)));
                        EXPECT_EQ(e.get("buffs"), Variant(Array{"strong"}));
                    },
                    "an enemy outside the world"},
        HostileSlot{"ThousandsOfEnemies",
                    [](Dictionary& p) {
                        Array many;
                        // Each of these enemies is acceptable alone, even with all of them on one
                        // cell, so the limit on their number is the only thing that shortens the
                        // list.
                        for (int i = 0; i < 5000; ++i)
                            many.push_back(Dictionary{{"cell", Vector2i(1, 1)}});
                        p.set("enemies", many);
                    },
                    [](const StrategyMapState::Slot& s) {
                        EXPECT_EQ(s.enemies.size(), StrategyMapState::MAX_ENEMIES);
                    },
                    "more than 512 enemies"},
        HostileSlot{"DifficultyOfText", [](Dictionary& p) { p.set("difficulty", "hard"); },
                    [](const StrategyMapState::Slot& s) { EXPECT_EQ(s.difficulty, 0); }, ""},
        HostileSlot{"PartyOfNonHeroes",
                    [](Dictionary& p) {
                        // The number and the text are dropped. The empty dictionary stays, so a
                        // party member need not have any field to be kept.
                        p.set("party_array", Array{1, Dictionary(), "x"});
                    },
                    [](const StrategyMapState::Slot& s) { EXPECT_EQ(s.party.size(), 1); },
                    "not a dictionary"}),
    [](const ::testing::TestParamInfo<HostileSlot>& info) { return std::string(info.param.name); });

// take_battle is given a number that tells one battle from another. The first to ask while a
// battle is pending gets the state, and the state remembers that number: 11 is answered the same
// way twice, while 90 gets nothing.
TEST(StrategyMapStateTest, OnlyTheBattleTheMapStartedTakesItsRun) {
    StrategyMapState state;
    EXPECT_EQ(state.take_battle(10), nullptr) << "no battle pending";
    // The question from 10 above came before this and left no claim behind, so 11 can take the
    // battle.
    state.battle_pending = true;
    EXPECT_EQ(state.take_battle(11), &state);
    EXPECT_EQ(state.take_battle(11), &state) << "asked again while the scene is made";
    EXPECT_TRUE(state.map_battle_running());
    // A battle made later (the map's was left another way) is not the map's.
    EXPECT_EQ(state.take_battle(90), nullptr);
    // Asking is not a plain query: the call with 90 also ended the run that 11 had taken.
    EXPECT_FALSE(state.map_battle_running());
    EXPECT_EQ(state.waves_override(), StrategyMapState::BATTLE_WAVES);
    state.delete_adventure_data(); // a lost battle of the map deletes nothing
}

TEST(StrategyMapStateTest, TheSlotStoresNoLiveBuildings) {
    TempUserDir dir;
    SaveSystem saves;
    // The building is a null value, so the checks below ask whether the key is there and not what
    // it holds.
    const Dictionary points{{Vector2i(1, 1), Dictionary{{"building", Variant()}, {"point_owner", 1}}}};
    // Dictionaries are shared handles, so the records inside have to be copied as well as the
    // outer dictionary. Otherwise erasing the building would also take it from points.
    const Dictionary stripped = StrategyMapState::points_without_buildings(points);
    EXPECT_FALSE(stripped.get(Vector2i(1, 1)).as_dictionary().has("building"));
    EXPECT_TRUE(points.get(Vector2i(1, 1)).as_dictionary().has("building"))
        << "the screen's own records keep it";
    // A slot name outside letters, digits, "_" and "-" is refused.
    engine::LogCapture log;
    EXPECT_FALSE(
        saves.save_game("../escape", Dictionary(), Array(), 0, Array(), Dictionary(), Vector2i(), Array()));
    EXPECT_TRUE(saves.load_game("a/b").is_empty());
    EXPECT_TRUE(log.has_error("Invalid save slot name"));
}

} // namespace
} // namespace game
