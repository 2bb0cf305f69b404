// The adventure's run state: blueprints, refreshes, skills, building tags, a battle merged into the run
// totals, and the adventure save written, checked and read back, its picture paths kept inside the game's
// folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/io/var_serializer.h"
#include "engine/scene/scene_tree.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "scenes/screens/stat_portrait.h"
#include "services/adventure_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// The fixture wires a real GameManager, FileManager, RNG and AdventureManager together without the
// rest of the game. The tests write to adventure.run or gm, call the manager, and read the outcome
// back from the same fields. The save tests build on it, and load what they saved into further
// managers that share these files and random streams.
class AdventureRunTest : public ::testing::Test {
protected:
    // A fixed seed makes each test draw the same values on every run, whatever order the tests run
    // in.
    void SetUp() override { rng->set_seed(77); }

    // Builds one hero's battle record with the keys the merge reads. The alive value is a number
    // rather than a flag: the battle test passes 0 to 3, and only 0 counts as a lost hero.
    Dictionary hero_stat(const std::string& name, int64_t alive, int64_t kills, int64_t assists,
                         double damage) {
        return Dictionary{
            {StringName(keys::HERO_ID), name + " WARRIOR_CLASS_NAME"},
            {StringName(keys::HERO_NAME), name},
            {StringName(keys::CHARACTER_CLASS), std::string("WARRIOR_CLASS_NAME")},
            {StringName(keys::CHARACTER_TEXTURE), std::string("assets/characters/heroes/warrior.png")},
            {StringName(keys::ALIVE), alive},
            {StringName(keys::ENEMIES_KILLED), kills},
            {StringName(keys::KILL_ASSISTS), assists},
            {StringName(keys::DAMAGE_DEALT), damage}};
    }
    // Entries stand in the order the battles were merged, so 0 is the first battle. The caller
    // must know that entry i exists, since nothing here checks it.
    Dictionary map_history_entry(int64_t i) const {
        return adventure.run.adventure_stats.get(StringName("map_history")).as_array()[i].as_dictionary();
    }
    // Looks up an entry by the hero's name, not by the hero id, which is why heroes of one name
    // come back as one entry.
    Dictionary mvp(const std::string& name) const {
        return adventure.run.adventure_stats.get(StringName("mvp_data"))
            .as_dictionary()
            .get(StringName(name))
            .as_dictionary();
    }

    // The order of these members matters: C++ builds them from top to bottom and destroys them in
    // reverse. The folder must come before the file manager, and gm, files and rng before the
    // adventure manager that receives them.
    TempUserDir dir;
    FileManager files;
    GameManager gm{&files};
    // The game's random streams, shared with the runs as the composition root shares them.
    std::shared_ptr<RNG> rng = std::make_shared<RNG>();
    // The manager holds the same RNG object as the test, so seeding it here steers the draws, and
    // its stream position and base seed can be read back afterwards.
    AdventureManager adventure{&gm, &files, rng};
};

// Ten draws must give ten different keys, and the run must list them in the order drawn. The
// eleventh call returns an empty text, which callers have to take as "none left".
TEST_F(AdventureRunTest, BlueprintsAreDrawnUntilAllTenAreOwnedAndThenNothingMoreIsDrawn) {
    std::vector<std::string> drawn;
    for (int i = 0; i < 10; ++i) {
        const std::string key = adventure.random_building_unlock();
        ASSERT_FALSE(key.empty());
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), key), 0) << "drawn twice: " << key;
        drawn.push_back(key);
        // The count has already dropped when the call returns: 9 remain after the first draw (i =
        // 0) and 0 after the tenth (i = 9).
        EXPECT_EQ(adventure.get_available_blueprints(), 9 - i);
    }
    EXPECT_EQ(adventure.run.current_blueprints, drawn);
    // The stream position is compared as well as the result, because a number used up for nothing
    // would shift the later draws of this stream for the same seed.
    const uint64_t before = rng->stream_position(RNG::ADVENTURE);
    EXPECT_EQ(adventure.random_building_unlock(), "");
    EXPECT_EQ(rng->stream_position(RNG::ADVENTURE), before) << "a full set draws nothing";
    EXPECT_EQ(adventure.run.current_blueprints.size(), 10u);
}

// Adding 0 or -3 leaves the counter at 0, so a negative amount cannot take refreshes away. After
// adding 2, two spends succeed and the third returns false.
TEST_F(AdventureRunTest, FreeRefreshesIgnoreNothingToAddAndStopAtZero) {
    adventure.add_free_refreshes(0);
    adventure.add_free_refreshes(-3);
    EXPECT_EQ(adventure.run.free_refreshes, 0);
    EXPECT_FALSE(adventure.spend_free_refresh());
    EXPECT_EQ(adventure.run.free_refreshes, 0);
    adventure.add_free_refreshes(2);
    EXPECT_TRUE(adventure.spend_free_refresh());
    EXPECT_TRUE(adventure.spend_free_refresh());
    EXPECT_FALSE(adventure.spend_free_refresh());
}

// The two sources combine differently. Unlocking boost_str twice gives 5 + 5 = 10, while
// building_item, unlocked at 2 and tagged at 1, merges to 1 rather than 3.
TEST_F(AdventureRunTest, SkillsAddUpAndABuildingTagReplacesTheSkillOfItsName) {
    adventure.unlock_skill("building_item", 2, "first");
    adventure.unlock_skill("boost_str", 5, "STR_DESC");
    adventure.unlock_skill("boost_str", 5, "another text");
    adventure.set_building_tag("building_item", 1);
    const Dictionary merged = adventure.merge_building_tags();
    EXPECT_EQ(merged.get(StringName("building_item")).as_int(), 1) << "the building's amount, not the sum";
    EXPECT_EQ(merged.get(StringName("boost_str")).as_int(), 10);
    // The skill list keeps its own amount next to the text, apart from adventure_skills, so an
    // unlock has to update both.
    const Dictionary listed = adventure.run.skill_list.get(StringName("boost_str")).as_dictionary();
    EXPECT_EQ(listed.get(StringName("skill_amount")).as_int(), 10);
    EXPECT_EQ(listed.get(StringName("skill_description")).as_string(), "STR_DESC") << "the first text stays";
    // Taking away: an unknown skill is ignored, and an entry at 0 goes.
    adventure.remove_skill("unknown", 3);
    // The amount goes 10 - 4 = 6, then 6 - 6 = 0, where the key itself disappears. Code that asks
    // has() therefore never sees a skill with amount 0 left over from a removal like this.
    adventure.remove_skill("boost_str", 4);
    EXPECT_EQ(adventure.run.adventure_skills.get(StringName("boost_str")).as_int(), 6);
    adventure.remove_skill("boost_str", 6);
    EXPECT_FALSE(adventure.run.adventure_skills.has(StringName("boost_str")));
}

TEST_F(AdventureRunTest, TheShopCouponWorksAtOnce) {
    // Cleared first, so that the true value checked below can only come from the unlock.
    gm.run().every_other_item = false;
    adventure.unlock_skill("key_shop_coupon", 1, "COUPON");
    EXPECT_EQ(gm.progress().active_skill_tags.get(StringName("key_shop_coupon")).as_int(), 1);
    EXPECT_TRUE(gm.run().every_other_item);
    adventure.unlock_skill("boost_dex", 3, "DEX");
    EXPECT_FALSE(gm.progress().active_skill_tags.has(StringName("boost_dex")))
        << "other skills wait for the next battle";
}

// A value must exceed a bound to reach the next tier: 20 is still tier 0 and 21 is tier 1. The
// same holds at 50, 100, 250 and 500.
TEST_F(AdventureRunTest, LootTiersFollowStrictBounds) {
    struct Case {
        int64_t value, tier;
    };
    // Apart from the starting 0, the cases come in pairs on both sides of a bound, so swapping a
    // strict comparison for an inclusive one fails here.
    for (const Case& c : {Case{0, 0}, Case{20, 0}, Case{21, 1}, Case{50, 1}, Case{51, 2}, Case{100, 2},
                          Case{101, 3}, Case{250, 3}, Case{251, 4}, Case{500, 4}, Case{501, 5}})
        EXPECT_EQ(AdventureManager::loot_tier(c.value), c.tier) << c.value;
}

TEST_F(AdventureRunTest, ABattleJoinsTheTotalsTheHistoryAndTheMvpEntries) {
    // The map id and the difficulty are not part of the summary. The merge takes them from the two
    // run states, so both must still describe the battle just fought when it is called.
    gm.run().current_map = 3;
    adventure.run.adventure_difficulty = 4;
    // Some totals have other names than their summary keys: wave_reached feeds waves_cleared,
    // item_bought feeds items_acquired, and skill_gems_collected feeds gems_collected.
    const Dictionary summary{{StringName("map_name"), std::string("Lost Caverns")},
                             {StringName("success"), true},
                             {StringName("wave_reached"), int64_t{7}},
                             {StringName("kills"), int64_t{40}},
                             {StringName(keys::DAMAGE_DEALT), 1200.5},
                             {StringName("item_bought"), int64_t{2}},
                             {StringName("highest_hero_level"), 12.0},
                             {StringName("coins_collected"), 300.0},
                             {StringName("skill_gems_collected"), 33.0}};
    // Two heroes of one name share an entry; only the one who died counts as lost.
    const Array heroes{hero_stat("Ana", 1, 5, 2, 100.0), hero_stat("Ana", 2, 3, 1, 50.0),
                       hero_stat("Bo", 3, 1, 0, 10.0), hero_stat("", 0, 4, 4, 1.0)};
    adventure.merge_battle_results_into_adventure(summary, heroes);
    // This is a reference to the live totals, not a copy, so the checks after the second merge see
    // its results too.
    const Dictionary& t = adventure.run.adventure_stats;
    EXPECT_EQ(t.get(StringName("waves_cleared")).as_int(), 7);
    EXPECT_EQ(t.get(StringName("kills")).as_int(), 40);
    EXPECT_DOUBLE_EQ(t.get(StringName(keys::DAMAGE_DEALT)).as_float(), 1200.5);
    EXPECT_EQ(t.get(StringName("items_acquired")).as_int(), 2);
    EXPECT_EQ(t.get(StringName("gems_collected")).as_int(), 33);
    const Dictionary entry = map_history_entry(0);
    EXPECT_EQ(entry.get(StringName("map_id")).as_int(), 3);
    // The alive values are 1, 2, 3 and 0, so exactly one hero is lost.
    EXPECT_EQ(entry.get(StringName("heroes_lost")).as_int(), 1);
    EXPECT_EQ(entry.get(StringName("difficulty")).as_int(), 4);
    // Both Ana records add up: kills 5 + 3 = 8 and assists 2 + 1 = 3.
    EXPECT_EQ(mvp("Ana").get(StringName("kills")).as_int(), 8);
    EXPECT_EQ(mvp("Ana").get(StringName("assists")).as_int(), 3);
    EXPECT_EQ(mvp("Unknown").get(StringName("kills")).as_int(), 4) << "a nameless hero counts as Unknown";
    // A second battle: the highest level never goes down, the history grows, an empty summary counts 0.
    adventure.merge_battle_results_into_adventure(Dictionary{{StringName("highest_hero_level"), 3.0}},
                                                  Array{hero_stat("Bo", 0, 2, 0, 5.0)});
    // The level is kept as a maximum while the kills are summed: 12 against 3 stays 12.
    EXPECT_DOUBLE_EQ(t.get(StringName("highest_level")).as_float(), 12.0);
    EXPECT_EQ(t.get(StringName("map_history")).as_array().size(), 2);
    EXPECT_EQ(map_history_entry(1).get(StringName("map_name")).as_string(), "");
    // Entries carry on across battles: Bo has 1 kill from the first and 2 from the second.
    EXPECT_EQ(mvp("Bo").get(StringName("kills")).as_int(), 3);
    // The order is Ana, Bo, Unknown. Updating Bo in the second battle adds to the entry in place
    // and must not move it.
    const Array order = t.get(StringName("mvp_data")).as_dictionary().keys();
    EXPECT_EQ(order[0].as_string(), "Ana") << "entries keep the order in which names first appeared";
}

// Each field is first given a value a fresh run would not have, so a field that reset() skipped
// would show.
TEST_F(AdventureRunTest, ResetForgetsTheRunButKeepsTheLoadMark) {
    adventure.run.current_battle = 5;
    adventure.run.loops = 2;
    // Loading sets this mark. It has to survive reset(), or whoever reads it later could not tell
    // a loaded run from a new one.
    adventure.run.just_loaded = true;
    adventure.run.current_loot.set(3, int64_t{90});
    adventure.run.current_map_rewards.push_back(engine::make_ref<MapReward>());
    adventure.reset();
    EXPECT_EQ(adventure.run.current_battle, 0);
    EXPECT_EQ(adventure.run.loops, 0) << "a new run counts its loops from 0";
    EXPECT_TRUE(adventure.run.just_loaded);
    EXPECT_EQ(adventure.current_loot(), AdventureManager::default_loot());
    EXPECT_TRUE(adventure.run.current_map_rewards.empty());
    EXPECT_EQ(adventure.run.adventure_stats, AdventureManager::fresh_totals());
}

// --- the save --------------------------------------------------------------------------------------

class AdventureSaveTest : public AdventureRunTest {
protected:
    // A run with something in every saved field.
    void fill_run() {
        // The values differ from a fresh run's, so a field lost on the way through the file does
        // not pass by matching its default.
        AdventureRun& r = adventure.run;
        r.adventure_difficulty = 6;
        r.current_difficulty = 8;
        r.waves_override = 9;
        r.wave_count = 31;
        r.free_refreshes = 2;
        r.current_blueprints = {"inn", "mine"};
        r.current_asc_kills = 12.5;
        r.asc_kills_needed = 420;
        // The buildings are keyed by a whole number, not a text, so the file format has to bring
        // back the key's type as well.
        r.current_buildings =
            Dictionary{{int64_t{0}, Dictionary{{StringName("building_tag"), std::string("inn")},
                                               {StringName("level"), int64_t{2}}}}};
        // The same item twice is intended: the list keeps duplicates, and a save that merged them
        // would lose an item.
        r.item_array = {"Fine Weapons", "Fine Weapons"};
        r.current_battle = 4;
        // Going through unlock_skill fills both the skill list and adventure_skills, which are
        // saved under separate keys.
        adventure.unlock_skill("boost_str", 5, "STR_DESC");
        r.latest_seed = 991;
        r.latest_hero_index = 17;
        // A colour is an engine type rather than a plain number or text, so this entry also covers
        // how such values are written and read.
        r.saved_maps = Array{Dictionary{{StringName("map_id"), int64_t{2}},
                                        {StringName("saved_color"), engine::Color(0.5f, 0.25f, 0.0f, 1.0f)}}};
        r.tavern_dict = Dictionary{{StringName("reroll_cost"), int64_t{14}}};
        r.loops = 1;
        r.current_magic_settings = Dictionary{{StringName("version"), int64_t{1}}};
        r.adventure_stats.set(StringName("kills"), int64_t{99});
        gm.run().party_array = Array{
            Dictionary{{StringName(keys::HERO_NAME), std::string("Ana")}, {StringName(keys::LEVEL), 7.0}}};
        gm.run().adventure_stats = Array{Dictionary{{StringName(keys::HERO_ID), std::string("Ana WARRIOR")}}};
        gm.resources().coins = 777;
        gm.resources().supply_current = 3;
        gm.resources().supply_max = 14;
        gm.run().difficulty_mod = 1.24;
        gm.resources().wood = 12;
        gm.resources().ore = 4;
    }
    // Writes the run through the save service and reads it back as the main menu's Load does.
    Dictionary save_and_read() {
        // Saving leaves the file to the save service's batch. The flush forces the write now, so
        // that the read below finds this run on disk.
        adventure.save_adventure();
        files.flush_saves();
        return files.load_adventure_data();
    }
};

TEST_F(AdventureSaveTest, EveryKeyComesBackAfterAWriteAndALoad) {
    fill_run();
    const Dictionary written = adventure.build_save();
    // The key order is part of what is checked. The loop compares these 26 names with the first 26
    // positions of the save, so a new key placed among them shifts the rest and fails.
    static constexpr const char* ORDER[] = {"adventure_difficulty",
                                            "current_difficulty",
                                            "waves_override",
                                            "free_refreshes",
                                            "current_blueprints",
                                            "current_asc_kills",
                                            "asc_kills_needed",
                                            "current_buildings",
                                            "item_array",
                                            "party_array",
                                            "current_battle",
                                            "skill_list",
                                            "adventure_skills",
                                            "coins",
                                            "supply_current",
                                            "supply_max",
                                            "latest_seed",
                                            "latest_hero_index",
                                            "saved_maps",
                                            "difficulty_mod",
                                            "tavern_dict",
                                            "loops",
                                            "gamemanager_adv_stats",
                                            "adventure_stats",
                                            "wave_count",
                                            "magic_settings"};
    for (size_t i = 0; i < std::size(ORDER); ++i)
        EXPECT_EQ(written.key_at(static_cast<int64_t>(i)).as_string(), ORDER[i]) << "key " << i;
    const Dictionary read = save_and_read();
    ASSERT_FALSE(read.is_empty());
    EXPECT_EQ(read, written);

    // A fresh process: the run is back, the streams restart from the saved seed.
    GameManager gm2(&files);
    // A second pair of managers starts with none of the run's state, so what it holds after the
    // load came from the save. It shares the test's RNG, which lets the restored seed be checked
    // there.
    AdventureManager loaded(&gm2, &files, rng);
    int loaded_signals = 0;
    // Connected before the load because the signal fires during it, exactly once.
    loaded.loading_game.connect([&loaded_signals] { ++loaded_signals; });
    ASSERT_TRUE(loaded.load_adventure(read));
    EXPECT_EQ(loaded_signals, 1);
    // Building a save from the loaded run must give the same dictionary again, which covers the
    // fields that have no check of their own here.
    EXPECT_EQ(loaded.build_save(), written);
    EXPECT_TRUE(loaded.run.just_loaded);
    // SetUp seeded the RNG with 77, so 991 shows that loading reseeds it from latest_seed. The
    // hero name index follows latest_hero_index in the same way.
    EXPECT_EQ(rng->base_seed, 991);
    EXPECT_EQ(rng->hero_name_index, 17);
    EXPECT_EQ(gm2.resources().coins, 777);
    EXPECT_EQ(gm2.resources().wood, 12) << "the run's wood pays for buildings after a load too";
}

TEST_F(AdventureSaveTest, MissingOptionalKeysTakeTheirDefaults) {
    fill_run();
    struct Case {
        const char* key;
    };
    // These keys may be absent: validation still reports no problem and the load succeeds. Other
    // keys, such as party_array, are required.
    for (const char* key :
         {"free_refreshes", "gamemanager_adv_stats", "adventure_stats", "wave_count", "magic_settings"}) {
        SCOPED_TRACE(key);
        // Built anew for each key, so one key at a time is missing.
        Dictionary save = adventure.build_save();
        save.erase(Variant(key));
        EXPECT_TRUE(FileManager::adventure_save_problem(save).empty());
        GameManager g(&files);
        // Set before the load to show that a missing gamemanager_adv_stats leaves the list already
        // in the game manager alone instead of emptying it.
        g.run().adventure_stats = Array{Dictionary{{StringName(keys::HERO_ID), std::string("kept")}}};
        AdventureManager fresh(&g, &files, rng);
        ASSERT_TRUE(fresh.load_adventure(save));
        if (std::string(key) == "free_refreshes") {
            EXPECT_EQ(fresh.run.free_refreshes, 0);
        }
        if (std::string(key) == "adventure_stats") {
            EXPECT_EQ(fresh.run.adventure_stats, AdventureManager::fresh_totals());
        }
        if (std::string(key) == "wave_count") {
            EXPECT_EQ(fresh.run.wave_count, 0);
        }
        if (std::string(key) == "magic_settings") {
            EXPECT_TRUE(fresh.run.current_magic_settings.is_empty());
        }
        if (std::string(key) == "gamemanager_adv_stats") {
            EXPECT_EQ(g.run().adventure_stats[0].as_dictionary().get(StringName(keys::HERO_ID)).as_string(),
                      "kept");
        }
    }
}

// A picture a save names (the run's best heroes keep their portraits' paths) is shown only from the
// game's or a mod's folder: a tampered save keeps its text, but gets the default picture and a warning
// naming the path.
TEST_F(AdventureSaveTest, PicturePathsFromASaveStayInsideTheGamesFolders) {
    fill_run();
    // The merge creates Ana's entry among the best heroes, which the cases below then point at
    // different pictures.
    adventure.merge_battle_results_into_adventure(Dictionary{{StringName("success"), true}},
                                                  Array{hero_stat("Ana", 1, 5, 2, 100.0)});
    struct Case {
        const char* path;
        bool shown;
    };
    const Case cases[] = {
        {"assets/characters/heroes/warrior.png", true},
        {"../../etc/passwd", false},
        {"assets/../../../../etc/passwd.png", false},
        {"/etc/hostname.png", false},
        {"res://../outside.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Dictionary save = adventure.build_save();
        // A deep copy keeps the edits of this pass out of the run's own totals. Each changed level
        // is then set back into its parent, up to the save itself.
        Dictionary totals = save.get(StringName("adventure_stats")).as_dictionary().duplicate(true);
        Dictionary best = totals.get(StringName("mvp_data")).as_dictionary();
        ASSERT_TRUE(best.has(StringName("Ana")));
        Dictionary ana = best.get(StringName("Ana")).as_dictionary();
        ana.set(StringName(keys::CHARACTER_TEXTURE), std::string(c.path));
        best.set(StringName("Ana"), ana);
        totals.set(StringName("mvp_data"), best);
        save.set(StringName("adventure_stats"), totals);
        GameManager g(&files);
        AdventureManager loaded(&g, &files, rng);
        ASSERT_TRUE(loaded.load_adventure(save));
        const Dictionary read = loaded.adventure_stats()
                                    .get(StringName("mvp_data"))
                                    .as_dictionary()
                                    .get(StringName("Ana"))
                                    .as_dictionary();
        // Loading does not judge the path. The decision falls when the portrait is requested, so
        // the stored text stays unchanged even for a refused picture.
        EXPECT_EQ(read.get(StringName(keys::CHARACTER_TEXTURE)).as_string(), c.path) << "kept as it stands";
        engine::LogCapture log;
        const engine::SceneTree tree; // the portrait comes from a tree's texture cache
        // A refused path gives an empty result. The warning must appear in exactly those cases, so
        // an accepted picture may not log it.
        EXPECT_EQ(static_cast<bool>(stat_portrait(*tree.get_root(), &g, read)), c.shown);
        EXPECT_EQ(log.has_warning(std::string("Refused the picture \"") + c.path + "\""), !c.shown);
    }
}

TEST_F(AdventureSaveTest, BadTypesAreRefusedTheBackupIsTriedAndTheMessageNamesTheKey) {
    fill_run();
    const Dictionary good = save_and_read();
    ASSERT_FALSE(good.is_empty());
    struct Case {
        const char* key;
        Variant value;
        const char* says;
    };
    // The type counts, not only the value: 4.0 is refused for current_battle although it has no
    // fraction. Lists are checked down to their elements, and a key that is present but nil is
    // refused like any other wrong type.
    const std::vector<Case> cases{
        {"coins", Variant(std::string("lots")), "\"coins\" is not a number"},
        {"current_battle", Variant(4.0), "\"current_battle\" is not a whole number"},
        {"item_array", Variant(Array{int64_t{3}}), "\"item_array\" is not a list of texts"},
        {"saved_maps", Variant(Array{std::string("card")}), "\"saved_maps\" is not a list of dictionaries"},
        {"magic_settings", Variant(int64_t{1}), "\"magic_settings\" is not a dictionary"},
        {"loops", Variant(), "\"loops\" is not a whole number"},
    };
    for (const Case& c : cases) {
        // Both files are written again in each pass, so no case depends on what the one before
        // left on disk.
        SCOPED_TRACE(c.key);
        // The main file goes bad while a good backup stands beside it.
        ASSERT_EQ(engine::store_var_file(dir.file("adventure.save.bak"), Variant(good)), engine::OK);
        Dictionary bad = good.duplicate(true);
        bad.set(Variant(c.key), c.value);
        ASSERT_EQ(engine::store_var_file(dir.file("adventure.save"), Variant(bad)), engine::OK);
        // A new capture for each case keeps an earlier case's warnings from satisfying these
        // checks.
        engine::LogCapture log;
        const Dictionary read = files.load_adventure_data();
        EXPECT_EQ(read, good) << "the backup stands in";
        EXPECT_TRUE(
            log.has_warning(std::string("Adventure save failed validation: ") + dir.file("adventure.save")));
        EXPECT_TRUE(log.has_warning(c.says));
        EXPECT_TRUE(log.has_warning("Loaded adventure backup because the main save was missing or invalid."));
    }
    // Without a good backup nothing is loaded, and Load says why.
    Dictionary bad = good.duplicate(true);
    // This time a required key is missing rather than mistyped, and the same bad data goes into
    // both files, so the backup cannot help.
    bad.erase(Variant("party_array"));
    ASSERT_EQ(engine::store_var_file(dir.file("adventure.save"), Variant(bad)), engine::OK);
    ASSERT_EQ(engine::store_var_file(dir.file("adventure.save.bak"), Variant(bad)), engine::OK);
    engine::LogCapture log;
    EXPECT_TRUE(files.load_adventure_data().is_empty());
    EXPECT_TRUE(log.has_warning("the key \"party_array\" is missing"));
    EXPECT_TRUE(log.has_warning("No valid adventure save or backup could be loaded."));
    // An empty dictionary is what a failed read returns. load_adventure refuses it with a false
    // result and its own warning, so a caller can pass the read result straight on.
    EXPECT_FALSE(adventure.load_adventure(Dictionary()));
    EXPECT_TRUE(log.has_warning(AdventureManager::LOAD_CANCELLED));
}

TEST_F(AdventureSaveTest, TheSaveHoldsNoLiveObjects) {
    fill_run();
    // A bare reference-counted object stands in for a combat log, which exists only in memory.
    auto log = engine::make_ref<engine::RefCounted>();
    gm.run().adventure_stats = Array{Dictionary{{StringName(keys::HERO_ID), std::string("Ana")},
                                                {StringName(keys::COMBAT_LOG), Variant(log)},
                                                {StringName("kills"), int64_t{3}}}};
    const Dictionary save = adventure.build_save();
    const Dictionary stat = save.get(StringName("gamemanager_adv_stats")).as_array()[0].as_dictionary();
    // The log reads as nil in the save while the plain kills value beside it is kept, so one live
    // object does not cost the whole record.
    EXPECT_TRUE(stat.get(StringName(keys::COMBAT_LOG)).is_nil());
    EXPECT_EQ(stat.get(StringName("kills")).as_int(), 3);
    // One reference is the local variable and the other is the run's own record. A third would
    // mean that the save keeps the log alive.
    EXPECT_EQ(log->get_reference_count(), 2) << "nothing of the save holds the log";
}

TEST_F(AdventureSaveTest, CoinsFromASaveFollowTheBalanceRules) {
    fill_run();
    struct Case {
        Variant coins;
        int64_t expect;
    };
    // Fractions are cut off (12.9 gives 12), and negative or not-a-number balances become 0. 1e300
    // lies far beyond a 64-bit integer, so it has to be capped before the conversion, which C++
    // leaves undefined for values out of range.
    for (const Case& c : {Case{Variant(12.9), 12}, Case{Variant(-5), 0}, Case{Variant(std::nan("")), 0},
                          Case{Variant(1e300), GameManager::COIN_HARD_CAP}}) {
        Dictionary save = adventure.build_save();
        save.set(StringName("coins"), c.coins);
        GameManager g(&files);
        AdventureManager fresh(&g, &files, rng);
        ASSERT_TRUE(fresh.load_adventure(save));
        EXPECT_EQ(g.resources().coins, c.expect) << c.coins.as_float();
    }
}

} // namespace
} // namespace game
