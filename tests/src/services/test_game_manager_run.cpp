// Run services: skill tags, slow motion, hero death, the run reset, scene entry, the statistics merge.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "game_state_test_support.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"

namespace game::testing {
namespace {

// Adds a running manager with a camera and a hero to the shared fixture. The fakes write into one
// common call log, so tests can check the order of calls across different objects.
class RunTest : public GameStateTest {
protected:
    void SetUp() override {
        // The base setup and start() come first because the lines below use the tree and the
        // manager.
        GameStateTest::SetUp();
        start();
        // The tree takes ownership of the node, and add_child() hands back a plain pointer for the
        // test to use.
        camera = tree->get_root()->add_child(std::make_unique<FakeCamera>(&calls));
        gm->register_camera(camera);
        hero = tree->get_root()->add_child(std::make_unique<engine::Node>("Hero"));
    }
    // Runs frames until the time scale has been back at rest for a while; returns the lowest scale.
    double run_slow_motion(int max_frames = 120) {
        // Begins with the scale before the first step, so a dip applied at once by the triggering
        // call is included even if the first frame already raises it.
        double lowest = tree->get_time_scale();
        // Runs the full number of frames without stopping early. Callers rely on that: when it
        // returns, the dip should be over and the scale back at the engine speed.
        for (int i = 0; i < max_frames; ++i) {
            tree->step(FRAME);
            lowest = std::min(lowest, tree->get_time_scale());
        }
        return lowest;
    }
    // Borrowed pointers; the tree owns both nodes. A test that destroys one must stop using its
    // pointer.
    FakeCamera* camera = nullptr;
    engine::Node* hero = nullptr;
};

// A tag's total is the sum of levels times value over the unlocked nodes with that skill name,
// plus the infinite levels of the same name. The test also covers when the totals are recomputed
// and that the dictionary itself stays the same object.
TEST_F(RunTest, SkillTagsSumUnlockedNodesAndInfiniteLevels) {
    gm->unlock_skill(1, "Node A", "reroll", 1, 1);
    gm->unlock_skill(2, "Node B", "reroll", 1, 2);
    gm->unlock_skill(2, "Node B", "reroll", 1, 2); // once
    gm->unlock_skill(3, "Node C", "", 1, 50);      // no name counts nothing
    gm->progress().infinite_skill_levels.set("all_stats_up", int64_t{4});
    gm->progress().infinite_skill_levels.set("ult_speed_up", int64_t{0});
    // The infinite levels were written straight into the dictionary, which does not trigger a
    // rebuild, so one is asked for here.
    gm->rebuild_skill_tags_from_saved_skills();
    // The nameless node is unlocked like the others; it just produces no tag.
    EXPECT_EQ(gm->progress().unlocked_skills.size(), 3);
    EXPECT_EQ(gm->progress().skill_tags.get("reroll"), engine::Variant(int64_t{3}));
    EXPECT_EQ(gm->progress().skill_tags.get("all_stats_up"), engine::Variant(int64_t{4}));
    // A level of 0 leaves no entry at all, so has() can be used to ask whether a bonus exists.
    EXPECT_FALSE(gm->progress().skill_tags.has("ult_speed_up"));
    EXPECT_FALSE(gm->progress().skill_tags.has(""));
    const engine::Dictionary active = gm->build_active_skill_tags();
    // skill_tags already contains the infinite levels. Adding them again while building the active
    // tags would give 8 instead of 4.
    EXPECT_EQ(active.get("all_stats_up"), engine::Variant(int64_t{4})) << "counted once";
    EXPECT_FALSE(active.is_same(gm->progress().skill_tags));

    // Copying a Dictionary shares its contents, so this stands for another part of the game that
    // keeps hold of the tags.
    const engine::Dictionary held = gm->progress().skill_tags;
    // Locking node 1 takes its 1 away from the 3 and leaves 2. The rebuild must refill the
    // existing dictionary; assigning a new one would leave holders with stale totals.
    gm->lock_skill(1);
    EXPECT_EQ(held.get("reroll"), engine::Variant(int64_t{2})) << "emptied in place, holders see it";
    // An update of a locked node does nothing; of an unlocked one waits for the next rebuild.
    gm->update_saved_skill(1, "Node A", "reroll", 1, 9);
    EXPECT_FALSE(gm->progress().saved_skill_dict.has(int64_t{1}));
    gm->update_saved_skill(2, "Node B", "reroll", 2, 5);
    EXPECT_EQ(gm->progress().skill_tags.get("reroll"), engine::Variant(int64_t{2}));
    gm->rebuild_skill_tags_from_saved_skills();
    // The updated node counts 2 levels of 5, which makes 10, and node 1 remains locked.
    EXPECT_EQ(gm->progress().skill_tags.get("reroll"), engine::Variant(int64_t{10}));
    // Huge stored numbers saturate instead of overflowing.
    gm->unlock_skill(4, "Node D", "coins", std::numeric_limits<int64_t>::max(), 3);
    // The largest 64-bit integer times 3 does not fit, and signed overflow is undefined in C++, so
    // the product has to be limited to the maximum.
    EXPECT_EQ(gm->progress().skill_tags.get("coins"), engine::Variant(std::numeric_limits<int64_t>::max()));
}

// The repair takes names and values from the node list, while which nodes are unlocked comes from
// the saved progress: 7 was unlocked above and 8 was not.
TEST_F(RunTest, RepairRebuildsTheSaveFromTheNodesOnce) {
    gm->unlock_skill(7, "old", "reroll", 1, 1);
    gm->progress().needs_skill_rebuild = true;
    const std::vector<GameManager::SkillNodeInfo> nodes{{7, false, "Keen Eye", "evasion_up", 3},
                                                        {8, false, "Locked", "phys_block_up", 2},
                                                        {9, true, "Blank", "", 0}};
    gm->repair_skill_save_from_nodes(nodes);
    EXPECT_FALSE(gm->progress().needs_skill_rebuild);
    EXPECT_EQ(gm->progress().saved_skill_dict.size(), 2) << "locked nodes get entries, blank ones none";
    // Node 7 keeps its single level but takes the new skill and value, 1 * 3 = 3, and the old
    // reroll entry disappears.
    EXPECT_EQ(gm->progress().skill_tags.get("evasion_up"), engine::Variant(int64_t{3}));
    // Node 8 has a saved entry, but an entry alone grants nothing while the node is locked.
    EXPECT_FALSE(gm->progress().skill_tags.has("phys_block_up"));
    EXPECT_FALSE(gm->progress().skill_tags.has("reroll"));
    // The first call cleared the flag, so this different list must be ignored.
    gm->repair_skill_save_from_nodes({{7, false, "Keen Eye", "other", 1}});
    EXPECT_EQ(gm->progress().saved_skill_dict.size(), 2) << "runs only while a rebuild is needed";
}

// The new ultimate is counted before the depth of the dip is chosen. Starting from 0, 2 and 3
// therefore tests counts of 1, 3 and 4.
TEST_F(RunTest, UltimateSlowMotionByRecentUltimates) {
    struct Case {
        double recent_before;
        double expected_low;
    };
    // One recent ultimate dips to 0.4, three to 0.84; from four on there is no dip.
    for (const Case& c : {Case{0.0, 0.4}, Case{2.0, 0.84}, Case{3.0, 1.0}}) {
        // Set afresh for each case, because the previous round raised the count and the frames
        // that were run may have lowered it again.
        gm->battle().recent_ults = c.recent_before;
        // While this flag is set, a trigger is ignored, so it must be clear for the case to take
        // effect.
        gm->battle().char_ulting = false;
        gm->trigger_ultimate_slowdown(hero);
        EXPECT_NEAR(run_slow_motion(), c.expected_low, 1e-9) << c.recent_before;
        // Compared exactly, not within a tolerance: a small rounding remainder would leave the
        // game running slightly off speed from then on.
        EXPECT_EQ(tree->get_time_scale(), gm->battle().engine_speed) << "ends exactly at engine_speed";
        gm->finished_ultimate();
    }
    // The zoom argument is the earlier count plus 2, so 0, 2 and 3 give 2, 4 and 5. The last case
    // zooms although it has no dip.
    EXPECT_EQ(calls, (CallLog{"camera:zoom_on_character(Hero, 2)", "camera:zoom_on_character(Hero, 4)",
                              "camera:zoom_on_character(Hero, 5)"}));
}

TEST_F(RunTest, UltimateSlowMotionLastsThreeTimesItsDuration) {
    gm->trigger_ultimate_slowdown(hero);
    // 0.2 s down, 0.2 s held, 0.2 s up, in engine time that the dip itself slows.
    double engine_time = 0.0;
    int frames_run = 0;
    // The cap of 200 frames keeps a slow motion that does not end from hanging the test; the sum
    // checked below would then be far off.
    while (frames_run < 200) {
        tree->step(FRAME);
        ++frames_run;
        // Each frame adds its length times the current scale, which measures time as the game sees
        // it. In real time the effect lasts longer, because the dip slows its own clock.
        engine_time += FRAME * tree->get_time_scale();
        // The scale can still be at 1.0 in the first frames, before the dip has begun, so the end
        // is accepted only after the second frame.
        if (tree->get_time_scale() == 1.0 && frames_run > 2) break;
    }
    EXPECT_NEAR(engine_time, 0.6, 0.05);
}

// Covers the lock between overlapping ultimates and the choices of the ULTIMATE_VFX setting. The
// second trigger changes neither the count nor the call log, and finished_ultimate() ends the
// lock.
TEST_F(RunTest, AnUltimateDuringAnotherGetsNoEmphasis) {
    gm->trigger_ultimate_slowdown(hero);
    gm->trigger_ultimate_slowdown(hero);
    EXPECT_EQ(gm->battle().recent_ults, 1.0);
    EXPECT_EQ(calls.size(), 1u);
    gm->finished_ultimate();
    EXPECT_FALSE(gm->battle().char_ulting);

    calls.clear();
    gm->settings().set(keys::setting::ULTIMATE_VFX, int64_t{1});
    gm->trigger_ultimate_slowdown(hero);
    EXPECT_TRUE(calls.empty()) << "slow motion only";
    EXPECT_LT(run_slow_motion(), 1.0);
    gm->finished_ultimate();
    gm->settings().set(keys::setting::ULTIMATE_VFX, int64_t{3});
    // Cleared so that the 1.0 checked below can only come from the trigger that follows.
    gm->battle().recent_ults = 0.0;
    gm->trigger_ultimate_slowdown(hero);
    EXPECT_EQ(gm->battle().recent_ults, 1.0) << "still counted";
    EXPECT_EQ(run_slow_motion(), 1.0);
    EXPECT_TRUE(calls.empty());
    // finished_ultimate() has not been called for the last trigger, so the lock is still on here.
    // Without this release, an ultimate cut off by leaving the battle would block later ones.
    gm->entered_scene(GameManager::TRAVERSE_SCENE);
    EXPECT_FALSE(gm->battle().char_ulting) << "the route screen ends the lock";
}

TEST_F(RunTest, RecentUltimatesDecayOneStepEvery151Ticks) {
    gm->battle().recent_ults = 2.0;
    for (int i = 0; i < 150; ++i)
        tree->step(GameManager::DEFAULT_GAME_SPEED / 60.0);
    EXPECT_EQ(gm->battle().recent_ults, 2.0);
    tree->step(1.0 / 60.0);
    EXPECT_EQ(gm->battle().recent_ults, 1.0);
    EXPECT_EQ(gm->battle().ult_reset_timer, 0);
}

// With two heroes still active, a death costs supply and shows effects but does not end the
// battle. The second half repeats it with both effects switched off.
TEST_F(RunTest, HeroDeathWithHeroesLeftShakesAndDips) {
    auto* director = tree->get_root()->add_child(std::make_unique<FakeCharacterManager>(&calls));
    director->active_heroes = 2;
    gm->register_character_manager(director);
    gm->resources().supply_current = 3;
    gm->resources().supply_max = 6;
    // With this map modifier set, the death lowers the supply maximum as well as the current
    // supply: 6 becomes 5 while 3 becomes 2.
    gm->run().active_map_mods.set("starters_only", int64_t{1});
    int ended = 0;
    gm->battle_ended.connect([&] { ++ended; });
    gm->hero_died(hero);
    EXPECT_EQ(gm->resources().supply_current, 2);
    EXPECT_EQ(gm->resources().supply_max, 5);
    // Read before any frame has run, so the dip must be applied at once and not on the next step.
    EXPECT_EQ(tree->get_time_scale(), 0.3);
    EXPECT_EQ(calls, (CallLog{"camera:add_trauma(0.5)"}));
    run_slow_motion(200);
    EXPECT_EQ(tree->get_time_scale(), 1.0);
    EXPECT_EQ(ended, 0);

    gm->settings().set(keys::setting::DISABLE_SLOW_MO, true);
    gm->settings().set(keys::setting::DISABLE_SCREEN_SHAKE, true);
    calls.clear();
    gm->hero_died(hero);
    EXPECT_EQ(tree->get_time_scale(), 1.0);
    EXPECT_TRUE(calls.empty());
}

// The same death is reported twice, first in the debug room and then outside it, to show that only
// the second ends the run.
TEST_F(RunTest, TheLastHeroLosesTheRunExceptInTheDebugRoom) {
    auto* audio = tree->get_root()->add_child(std::make_unique<FakeAudioManager>(&calls));
    auto* battle_hud = tree->get_root()->add_child(std::make_unique<FakeHud>(&calls));
    gm->set_audio_manager(audio);
    gm->register_hud(battle_hud);
    int ended = 0;
    gm->battle_ended.connect([&] { ++ended; });
    gm->resources().supply_current = 1;
    gm->run().game_active = true;

    gm->dev().debug_room = true;
    gm->hero_died(hero);
    // The debug room still gives back the supply; only the loss and its effects are left out.
    EXPECT_EQ(gm->resources().supply_current, 0);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(calls.empty());

    gm->dev().debug_room = false;
    gm->settings().set(keys::setting::DISABLE_SLOW_MO, true); // the lost run dips anyway
    gm->hero_died(hero);
    // Exactly one signal over both deaths, so the one in the debug room added none.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(gm->run().game_active);
    // A lost run dips deeper than a normal hero death, to 0.25 instead of 0.3.
    EXPECT_EQ(tree->get_time_scale(), 0.25);
    // The order is part of the check: shake, zoom, music, and then the game over screen.
    EXPECT_EQ(calls, (CallLog{"camera:add_trauma(0.5)", "camera:zoom_on_character(Hero, 1)",
                              "audio_manager:play_music(Game Over)", "hud:show_game_over"}));
    run_slow_motion(200);
    EXPECT_EQ(tree->get_time_scale(), 1.0);
}

// The shakes go to the first registered camera still in the scene tree: a screen's camera that left
// the tree or was freed is passed over, and with none the shake
// goes nowhere.
TEST_F(RunTest, ShakesGoToTheFirstRegisteredCameraStillOnShow) {
    // A log of its own makes it possible to tell which of the two cameras received a shake.
    CallLog second_calls;
    auto* second = tree->get_root()->add_child(std::make_unique<FakeCamera>(&second_calls));
    gm->register_camera(second);
    // Registered twice on purpose. When this camera's turn comes, it must be shaken once, not once
    // per registration.
    gm->register_camera(second);
    gm->screen_shake(0.25);
    EXPECT_EQ(calls, (CallLog{"camera:add_trauma(0.25)"}));
    EXPECT_TRUE(second_calls.empty());

    // remove_child() hands ownership back, so the camera is still alive but outside the tree. It
    // is first in the list and has to be skipped.
    std::unique_ptr<engine::Node> away = tree->get_root()->remove_child(camera);
    gm->screen_shake(0.5);
    ASSERT_EQ(second_calls.size(), 1u);
    EXPECT_NE(second_calls[0].find("add_trauma(0.5)"), std::string::npos);
    // Now the camera is destroyed while the manager may still list it, so the manager must notice
    // freed nodes instead of following a dangling pointer.
    away.reset();
    camera = nullptr;
    // queue_free() only marks the node; the step that follows carries out the deletion.
    second->queue_free();
    tree->step(FRAME);
    calls.clear();
    second_calls.clear();
    gm->screen_shake(0.75);
    EXPECT_EQ(gm->current_camera(), nullptr);
    EXPECT_TRUE(calls.empty());
}

// Zero and negative targets are raised to MIN_ENGINE_SPEED, since a scale of 0 would freeze time
// and with it everything that waits for time to pass. NaN and infinity have no sensible nearest
// value and fall back to 1.0.
TEST_F(RunTest, EngineSpeedNeverReachesZero) {
    struct Case {
        double target;
        double expected;
    };
    for (const Case& c : {Case{0.5, 0.5}, Case{2.0, 2.0}, Case{0.0, GameManager::MIN_ENGINE_SPEED},
                          Case{-3.0, GameManager::MIN_ENGINE_SPEED}, Case{std::nan(""), 1.0},
                          Case{std::numeric_limits<double>::infinity(), 1.0}}) {
        gm->change_engine_speed(c.target);
        EXPECT_EQ(gm->battle().engine_speed, c.expected) << c.target;
        // The stored speed and the tree's actual scale are separate values and must agree after
        // each change.
        EXPECT_EQ(tree->get_time_scale(), c.expected) << c.target;
    }
    // Slow motion returns to the changed engine speed.
    gm->change_engine_speed(2.0);
    gm->trigger_ultimate_slowdown(hero);
    run_slow_motion();
    EXPECT_EQ(tree->get_time_scale(), 2.0);
}

// Gives many fields unusual values, restarts, and sorts them into those that are reset, those that
// survive, and the autoplay settings that are saved into the loadout.
TEST_F(RunTest, RestartResetsTheRunSilently) {
    auto* adventure = tree->get_root()->add_child(std::make_unique<FakeAdventureManager>(&calls));
    auto* store = tree->get_root()->add_child(std::make_unique<FakeStore>(&calls));
    gm->set_adventure_manager(adventure);
    gm->set_steam_manager(store);
    int coin_signals = 0;
    gm->coins_changed.connect([&](int64_t) { ++coin_signals; });
    // Shares its contents with the live party array. It becomes empty only if the reset clears
    // that array instead of assigning a new one.
    const engine::Array party = gm->run().party_array;
    gm->run().party_array.push_back(engine::Dictionary{{keys::LEVEL, int64_t{3}}});
    gm->resources().coins = 500;
    gm->resources().supply_max = 30;
    gm->battle().game_speed = 4;
    gm->run().owned_consumables = {true, true, true};
    gm->run().temp_events.set("wave_reached", 9.0);
    gm->progress().events.set("mob_killed", 9.0);
    gm->progress().active_skill_tags.set("reroll", int64_t{1});
    gm->run().turbo_mode = true;
    gm->run().current_map = 3;
    gm->resources().magic_power = 40;
    gm->run().every_other_item = false;
    gm->battle().char_ulting = true;
    gm->setup().loadouts[0] = GameManager::make_default_loadout();
    gm->setup().autoplay_settings.set(keys::autoplay::AUTO_HERO, true);
    gm->restart_game();
    EXPECT_EQ(gm->resources().coins, 0);
    EXPECT_EQ(gm->resources().supply_max, 10);
    EXPECT_EQ(gm->battle().game_speed, 1);
    // The coins went from 500 to 0 without a signal, so listeners are not told about a reset and
    // must refresh by other means.
    EXPECT_EQ(coin_signals, 0);
    EXPECT_TRUE(party.is_empty()) << "cleared in place";
    EXPECT_TRUE(gm->run().temp_events.is_empty());
    // Profile-wide event totals outlive the run, while the per-run temp_events are emptied.
    EXPECT_EQ(gm->progress().events.get("mob_killed"), engine::Variant(9.0));
    EXPECT_TRUE(gm->progress().active_skill_tags.is_empty());
    EXPECT_EQ(gm->run().owned_consumables, (std::array<bool, 3>{false, false, false}));
    // Turbo mode, the current map and magic power are not touched by the restart, so code that
    // starts a new run must set them itself where it needs other values.
    EXPECT_TRUE(gm->run().turbo_mode);
    EXPECT_EQ(gm->run().current_map, 3);
    EXPECT_EQ(gm->resources().magic_power, 40);
    EXPECT_TRUE(gm->run().every_other_item);
    EXPECT_FALSE(gm->battle().char_ulting);
    EXPECT_EQ(calls, (CallLog{"adventure_manager:reset", "steam_manager:clear_battle_leaderboard"}));
    // The current autoplay settings are written into loadout 0, so a switch changed during the run
    // is there the next time.
    const engine::Dictionary stored =
        gm->setup().loadouts[0].as_dictionary().get(keys::profile::AUTOPLAY_SETTINGS).as_dictionary();
    EXPECT_EQ(stored.get(keys::autoplay::AUTO_HERO), engine::Variant(true));
    EXPECT_FALSE(stored.is_same(gm->setup().autoplay_settings)) << "a deep copy";
    EXPECT_TRUE(gm->setup().loadouts[1].as_dictionary().is_empty()) << "an empty loadout stays empty";
}

// The idle-buy switches a run that is not idle turns off: a second suspension before the run's end
// keeps the first values, the reset brings them back into the loadout, and a refused Load resumes them.
TEST_F(RunTest, SuspendedIdleBuySwitchesComeBackAtTheRunsEnd) {
    gm->setup().loadouts[0] = GameManager::make_default_loadout();
    gm->setup().selected_loadout = 0;
    gm->setup().autoplay_settings.set(keys::autoplay::AUTO_HERO, true);
    gm->setup().autoplay_settings.set(keys::autoplay::AUTO_ITEM, false);
    gm->suspend_idle_buy_switches();
    // The fallback is the opposite of the expected value: if the key were missing, get() would
    // return true and the check would fail.
    EXPECT_FALSE(gm->setup().autoplay_settings.get(keys::autoplay::AUTO_HERO, true).as_bool());
    // The switches are already off now. Saving their values again would record false as the
    // player's choice and lose the true from before.
    gm->suspend_idle_buy_switches();
    // The switches have to be restored before the loadout is stored. The other way round, the
    // suspended false would be saved for good.
    gm->restart_game();
    const engine::Dictionary stored =
        gm->setup().loadouts[0].as_dictionary().get(keys::profile::AUTOPLAY_SETTINGS).as_dictionary();
    EXPECT_TRUE(stored.get(keys::autoplay::AUTO_HERO, false).as_bool()) << "the first values came back";
    EXPECT_FALSE(stored.get(keys::autoplay::AUTO_ITEM, true).as_bool());
    EXPECT_TRUE(gm->setup().autoplay_settings.get(keys::autoplay::AUTO_HERO, false).as_bool());

    gm->suspend_idle_buy_switches();
    gm->resume_idle_buy_switches();
    EXPECT_TRUE(gm->setup().autoplay_settings.get(keys::autoplay::AUTO_HERO, false).as_bool())
        << "a refused Load gives them back";
    // The player's own change after resuming. If the remembered values were still around, the
    // restart would turn the switch back on.
    gm->setup().autoplay_settings.set(keys::autoplay::AUTO_HERO, false);
    gm->restart_game();
    EXPECT_FALSE(gm->setup().autoplay_settings.get(keys::autoplay::AUTO_HERO, true).as_bool())
        << "nothing is left to come back";
}

// Only entering the battle scene starts a battle, and only the route screen ends it. The main menu
// in between changes nothing and sends no signal.
TEST_F(RunTest, EnteringScenes) {
    std::vector<std::string> seen;
    gm->entered_battle.connect([&] { seen.push_back("entered_battle"); });
    gm->left_battle.connect([&] { seen.push_back("left_battle"); });
    gm->entered_scene(GameManager::BATTLE_SCENE);
    EXPECT_TRUE(gm->battle().in_battle);
    gm->entered_scene(GameManager::MAIN_MENU_SCENE);
    EXPECT_TRUE(gm->battle().in_battle);
    gm->battle().char_ulting = true;
    gm->entered_scene(GameManager::TRAVERSE_SCENE);
    EXPECT_FALSE(gm->battle().in_battle);
    EXPECT_EQ(seen, (std::vector<std::string>{"entered_battle", "left_battle"}));
}

// Holds each kind of field the merge treats differently: numbers that add up, values that are
// replaced, a nested dictionary of special statistics, and hero_dict, which is left out of the
// stored totals.
engine::Dictionary stat_entry(const char* id, int64_t kills, double damage) {
    return engine::Dictionary{{keys::HERO_ID, id},
                              {"kills", kills},
                              {keys::DAMAGE_DEALT, damage},
                              {keys::ALIVE, int64_t{0}},
                              {keys::START_LVL, int64_t{3}},
                              {keys::SPECIAL_STATS, engine::Dictionary{{"bounties_claimed", int64_t{1}}}},
                              {keys::HERO_NAME, "Algyn"},
                              {"hero_dict", engine::Dictionary{{keys::LEVEL, int64_t{3}}}}};
}

// The second argument decides whether the merge is stored or is only a preview. The test covers
// both, then the rule for each field, and finally numbers of mixed types.
TEST_F(RunTest, MergingStoresAddsAndPreviewsLeaveTotalsAlone) {
    engine::Array battle{stat_entry("a", 2, 10.5), stat_entry("b", 1, 1.0),
                         engine::Dictionary{{"kills", int64_t{9}}}};
    engine::Array merged = gm->merge_battle_into_adventure(battle, true);
    ASSERT_EQ(merged.size(), 2) << "an entry without hero_id is skipped";
    // The record of the last battle keeps the three entries as given, including the one without an
    // id.
    EXPECT_EQ(gm->run().recent_battle_stats.size(), 3);
    EXPECT_FALSE(gm->run().adventure_stats[0].as_dictionary().has("hero_dict"));
    EXPECT_TRUE(battle[0].as_dictionary().has("hero_dict")) << "the given entries are unchanged";
    // Changes the entry that was handed in. If the totals shared it, their kills would jump to 100
    // as well.
    battle[0].as_dictionary().set("kills", int64_t{100});
    EXPECT_EQ(gm->run().adventure_stats[0].as_dictionary().get("kills"), engine::Variant(int64_t{2}))
        << "stored as a copy";
    // Puts the entry back, so the previews below work with the original numbers.
    battle[0].as_dictionary().set("kills", int64_t{2});

    // A deep copy, because a plain one would share its entries with the totals and change along
    // with them, and the comparison would then prove nothing.
    const engine::Array before = gm->run().adventure_stats.duplicate(true);
    for (int i = 0; i < 3; ++i)
        gm->merge_battle_into_adventure(battle, false);
    EXPECT_EQ(gm->run().adventure_stats, before) << "previews change nothing";

    engine::Dictionary second = stat_entry("a", 3, 2.0);
    second.set(keys::ALIVE, int64_t{1});
    second.set(keys::START_LVL, int64_t{7});
    second.set(keys::HERO_NAME, "Renamed");
    second.set(keys::SPECIAL_STATS,
               engine::Dictionary{{"bounties_claimed", int64_t{2}}, {keys::CLOSE_CALLS, 1.5}});
    merged = gm->merge_battle_into_adventure(engine::Array{second}, true);
    const engine::Dictionary a = gm->run().adventure_stats[0].as_dictionary();
    // 2 + 3 = 5 kills, and in the next check 10.5 + 2.0 = 12.5 damage.
    EXPECT_EQ(a.get("kills"), engine::Variant(int64_t{5}));
    EXPECT_EQ(a.get(keys::DAMAGE_DEALT), engine::Variant(12.5));
    EXPECT_EQ(a.get(keys::ALIVE), engine::Variant(int64_t{1}));
    // Replaced, not added: a sum would be 3 + 7 = 10.
    EXPECT_EQ(a.get(keys::START_LVL), engine::Variant(int64_t{7}));
    EXPECT_EQ(a.get(keys::HERO_NAME), engine::Variant("Renamed"));
    // The nested statistics are merged key by key. 1 + 2 = 3 for a key both sides have, and close
    // calls, new in this battle, are taken over as they are.
    EXPECT_EQ(a.get(keys::SPECIAL_STATS).as_dictionary().get("bounties_claimed"),
              engine::Variant(int64_t{3}));
    EXPECT_EQ(a.get(keys::SPECIAL_STATS).as_dictionary().get(keys::CLOSE_CALLS), engine::Variant(1.5));
    // The last battle's record is replaced with each stored merge, not extended.
    EXPECT_EQ(gm->run().recent_battle_stats.size(), 1);

    // Mixed kinds: an integer onto a float starts from 0, a float onto an integer adds as floats.
    engine::Dictionary mixed{{keys::HERO_ID, "a"}, {"kills", 0.5}, {keys::DAMAGE_DEALT, int64_t{4}}};
    gm->merge_battle_into_adventure(engine::Array{mixed}, true);
    const engine::Dictionary m = gm->run().adventure_stats[0].as_dictionary();
    // 5 kills plus 0.5 is 5.5, while the integer 4 damage does not join the 12.5 already there and
    // ends up as 4.
    EXPECT_EQ(m.get("kills"), engine::Variant(5.5));
    EXPECT_EQ(m.get(keys::DAMAGE_DEALT), engine::Variant(int64_t{4}));
    // Adding twice with storing counts twice.
    gm->merge_battle_into_adventure(engine::Array{stat_entry("b", 1, 1.0)}, true);
    gm->merge_battle_into_adventure(engine::Array{stat_entry("b", 1, 1.0)}, true);
    // 1 from the first stored merge and 1 from each of these two make 3, so the three previews
    // added nothing.
    EXPECT_EQ(gm->run().adventure_stats[1].as_dictionary().get("kills"), engine::Variant(int64_t{3}));
}

// Slot 0 is the potion, 1 the bomb and 2 the contract. Each use goes to the character manager
// first, then the HUD is told that the slot is empty.
TEST_F(RunTest, ConsumablesGoThroughTheDirectorAndTheHud) {
    auto* director = tree->get_root()->add_child(std::make_unique<FakeCharacterManager>(&calls));
    auto* battle_hud = tree->get_root()->add_child(std::make_unique<FakeHud>(&calls));
    gm->register_character_manager(director);
    gm->register_hud(battle_hud);
    gm->run().owned_consumables = {true, true, true};
    gm->use_consumable(1);
    gm->use_consumable(0);
    gm->use_consumable(2);
    EXPECT_EQ(calls, (CallLog{"character_manager:used_bomb", "hud:update_consumable(1, false)",
                              "character_manager:used_potion", "hud:update_consumable(0, false)",
                              "character_manager:used_contract", "hud:update_consumable(2, false)"}));
    EXPECT_EQ(gm->run().owned_consumables, (std::array<bool, 3>{false, false, false}));
    engine::LogCapture log;
    // There are only slots 0 to 2, so 3 has to be refused with an error before it is used as an
    // index.
    gm->use_consumable(3);
    EXPECT_EQ(log.error_count(), 1u);
}

TEST_F(RunTest, AchievementsRationsAndBossPhases) {
    files->flush_saves();
    EXPECT_FALSE(gm->get_achievement_status("ACH_1"));
    gm->unlock_achievement("ACH_1", 50);
    gm->unlock_achievement("ACH_1", 50);
    EXPECT_TRUE(gm->get_achievement_status("ACH_1"));
    // The second unlock of the same achievement must not add another entry.
    EXPECT_EQ(gm->progress().achievements.get(keys::achievements::UNLOCKED).as_array().size(), 1);
    EXPECT_EQ(gm->progress().skill_points, 0) << "the tracker pays the points itself";

    std::vector<int64_t> rations;
    gm->rations_changed.connect([&](int64_t v) { rations.push_back(v); });
    gm->change_rations(-25);
    gm->change_fatigue(3);
    // The signal carries the resulting amount, not the change of -25. It may be negative, so this
    // call does not stop at 0, and changing the fatigue sends no further rations signal.
    EXPECT_EQ(rations, std::vector<int64_t>{-5});
    EXPECT_EQ(gm->run().fatigue, 3);
    gm->run().rations = 2;
    gm->run().party_array = engine::Array{engine::Dictionary(), engine::Dictionary(), engine::Dictionary()};
    gm->consume_rations();
    // Three party members share 2 rations, and the stock ends at 0 instead of going below it.
    EXPECT_EQ(gm->run().rations, 0);

    std::vector<int64_t> phases;
    gm->final_boss_phase_change.connect([&](int64_t p) { phases.push_back(p); });
    gm->final_boss_phase_increase();
    gm->final_boss_phase_increase();
    // The phase is raised before the signal is sent, so the first listener call gets 1 and not 0.
    EXPECT_EQ(phases, (std::vector<int64_t>{1, 2}));
}

} // namespace
} // namespace game::testing
