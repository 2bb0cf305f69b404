// One battle from set-up to its results in every mode, played headless through the composition root:
// Battle mode up to the last boss and its departure, Endless in turbo to wave 300 and its game over,
// and the two kinds of adventure battle with the adventure's run state filled in by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "game_services.h"
#include "interfaces/adventure_battle_interface.h"
#include "interfaces/battle_results_interface.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/screens/battle_scene.h"
#include "services/adventure_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::StringName;

engine::Array party_of(int count, int level) {
    static const char* classes[] = {"knight", "warrior", "ranger",  "wizard",
                                    "cleric", "rogue",   "paladin", "druid"};
    engine::Array party;
    for (int i = 0; i < count; ++i)
        party.append(engine::Dictionary{{StringName(keys::HERO_CLASS), classes[i % 8]},
                                        {StringName(keys::LEVEL), level}});
    return party;
}

TEST(BattleRoads, BattleModeRunsToTheLastBossWhoseDepartureWinsTheMapOnce) {
    TempUserDir dir;
    BattleSession::Options o;
    o.seed = 4;
    o.speed_index = 5;
    o.party = party_of(8, 40);
    o.max_seconds = 3 * 3600.0;
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    s.game_manager()->dev().hero_invuln = true; // the party lasts until the last boss
    bool last_boss_seen = false;
    s.on_frame = [&](BattleSession& b) {
        // Every two seconds the field is struck: mobs and bosses fall, the last boss loses a tenth of
        // its health until it reaches the quarter at which it leaves.
        const bool strike = b.frames() % 120 == 0;
        for (Mob* m : std::vector<Mob*>(b.director()->mobs())) {
            if (m->is_final_boss) last_boss_seen = true;
            if (!strike || !m->active) continue;
            m->change_health(m->is_final_boss ? m->current_health - 0.1 * m->max_health : 0.0);
        }
    };
    s.run();
    ASSERT_EQ(s.end_reason(), "results");
    CharacterManager* d = s.director();
    EXPECT_TRUE(last_boss_seen);
    EXPECT_GE(d->current_wave(), 101);
    EXPECT_EQ(d->end_flow().end_flows_run(), 1);
    EXPECT_EQ(s.results_shown(), 1);
    EXPECT_EQ(s.game_overs(), 0);
    const engine::Dictionary summary = s.summary();
    EXPECT_TRUE(summary.get(StringName("success"), false).as_bool());
    EXPECT_EQ(summary.get(StringName("wave_reached"), 0).as_int(), d->current_wave());
    EXPECT_EQ(summary.get(StringName("item_bought"), 0).as_int(), 1);
    EXPECT_GT(summary.get(StringName("kills"), 0).as_int(), 100);
    // The party is written back: every hero that stood on the field.
    EXPECT_EQ(s.game_manager()->run().party_array.size(), 8);
    // A second flash of the leaving animation does not run the end flow again.
    s.game_manager()->screen_flash.emit(true);
    for (int i = 0; i < 600; ++i)
        s.step_frame();
    EXPECT_EQ(d->end_flow().end_flows_run(), 1);
    EXPECT_EQ(s.results_shown(), 1);
}

TEST(BattleRoads, EndlessInTurboReachesWave300ThenAWipedPartyGivesOneGameOver) {
    TempUserDir dir;
    BattleSession::Options o;
    o.seed = 8;
    o.mode = GameManager::ENDLESS;
    o.turbo = true;
    o.speed_index = 5;
    o.party = party_of(8, 40);
    o.stop_at_wave = 300;
    o.max_seconds = 6 * 3600.0;
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    GameManager* gm = s.game_manager();
    gm->dev().hero_invuln = true;
    // Autoplay picks the idols, so every blueprint becomes an idol at once.
    gm->run().idle_mode = true;
    gm->setup().autoplay_settings.set(StringName(keys::autoplay::AUTO_IDOL), true);
    int64_t largest_boss_group = 0;
    s.on_frame = [&](BattleSession& b) {
        CharacterManager* d = b.director();
        int64_t bosses = 0;
        for (const Mob* m : d->mobs())
            bosses += m->is_boss && m->active ? 1 : 0;
        largest_boss_group = std::max(largest_boss_group, bosses);
        // Turbo growth soon outruns any party: twice a second the field is struck down, so the
        // waves keep coming at the pace of their placing.
        if (b.frames() % 30 == 0)
            for (Mob* m : std::vector<Mob*>(d->mobs()))
                if (m->active) m->change_health(0.0);
    };
    s.run();
    ASSERT_EQ(s.end_reason(), "wave_limit");
    CharacterManager* d = s.director();
    EXPECT_EQ(d->current_wave(), 300);
    EXPECT_GT(d->waves().endless_teleports(), 10);
    EXPECT_GT(d->waves().bosses_beaten(), 10);
    EXPECT_GE(largest_boss_group, 2);
    EXPECT_GT(d->idols().added_automatically(), 0);
    EXPECT_EQ(d->idols().waiting(), 0);
    EXPECT_EQ(s.game_overs(), 0);
    // Injected damage wipes the party: one game over, however long the field runs on.
    gm->dev().hero_invuln = false;
    s.on_frame = nullptr;
    for (int frame = 0; frame < 600; ++frame) {
        for (Hero* h : std::vector<Hero*>(d->heroes()))
            if (h->active) h->change_health(0.0);
        s.step_frame();
    }
    EXPECT_EQ(s.game_overs(), 1);
    EXPECT_FALSE(gm->run().game_active);
    EXPECT_EQ(d->end_flow().end_flows_run(), 0);
}

TEST(BattleRoads, AnAdventureRouteBattleCompletesAfterItsLastWaveAndLeadsToTheRoute) {
    TempUserDir dir;
    BattleSession::Options o;
    o.seed = 6;
    o.mode = GameManager::ADVENTURE;
    o.map = 2;
    o.speed_index = 5;
    o.party = party_of(8, 30);
    o.map_mods = engine::Dictionary{{StringName("extra_bosses"), int64_t{1}}};
    o.max_seconds = 3600.0;
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    // An adventure's battle works on the game's adventure service.
    AdventureManager& adventure = *s.services().adventure_manager();
    adventure.run.waves_override = 10;
    adventure.run.adventure_difficulty = 3;
    adventure.save_adventure();
    s.services().file_manager()->flush_saves();
    s.scene()->null_results().auto_finish = true;
    s.game_manager()->dev().hero_invuln = true;
    s.run();
    ASSERT_EQ(s.end_reason(), "results");
    CharacterManager* d = s.director();
    EXPECT_EQ(d->waves().total_waves(), 10);
    EXPECT_EQ(d->waves().boss_waves(), std::vector<int64_t>{8});
    EXPECT_EQ(d->current_wave(), 10);
    EXPECT_TRUE(d->end_flow().map_completed());
    EXPECT_TRUE(d->mobs().empty());
    EXPECT_TRUE(s.summary().get(StringName("success"), false).as_bool());
    EXPECT_EQ(d->end_flow().end_flows_run(), 1);
    // On to the route: the adventure grows harder by one; its save stays.
    EXPECT_EQ(adventure.run.adventure_difficulty, 4);
    EXPECT_TRUE(s.services().file_manager()->has_adventure_data());
    EXPECT_EQ(adventure.run.adventure_stats.get(StringName("map_history")).as_array().size(), 1);
    EXPECT_EQ(s.game_manager()->run().party_array.size(), 8);
}

TEST(BattleRoads, TheAdventureFinalBattleGoesThroughItsPhasesAndEndsTheAdventure) {
    TempUserDir dir;
    BattleSession::Options o;
    o.seed = 2;
    o.mode = GameManager::ADVENTURE;
    o.map = 5;
    o.final_battle = true;
    o.speed_index = 5;
    o.party = party_of(8, 60);
    o.max_seconds = 3 * 3600.0;
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    AdventureManager& adventure = *s.services().adventure_manager();
    adventure.save_adventure();
    s.services().file_manager()->flush_saves();
    s.scene()->null_results().auto_finish = true;
    s.game_manager()->dev().hero_invuln = true;
    std::vector<int64_t> phases;
    s.game_manager()->final_boss_phase_change.connect(s.director(), [&](int64_t p) { phases.push_back(p); });
    s.run();
    ASSERT_EQ(s.end_reason(), "results");
    EXPECT_EQ(phases, (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
    CharacterManager* d = s.director();
    EXPECT_TRUE(d->end_flow().map_completed());
    EXPECT_EQ(d->end_flow().end_flows_run(), 1);
    EXPECT_TRUE(s.summary().get(StringName("success"), false).as_bool());
    // A won final battle ends the adventure: its save is deleted and the run state starts afresh.
    EXPECT_FALSE(s.services().file_manager()->has_adventure_data());
    EXPECT_EQ(adventure.run.adventure_stats, AdventureManager::fresh_totals()) << "the run is over and reset";
}

} // namespace
} // namespace game
