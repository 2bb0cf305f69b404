// Whole seeded battles in the game built through its composition root, ending on the statistics
// screen: its lists hold the battle's heroes with their live combat logs, a cast can be inspected in the
// log, and Continue leads on to the main menu; a daily endless run shows today's board from the local
// store.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "common/whole_battle_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/testing/harness.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/tab_container.h"
#include "game_services.h"
#include "interfaces/battle_results_interface.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/damage_line.h"
#include "scenes/objects/leaderboard_line.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stat_line.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/damage_history.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/stats_screen.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game {
namespace {

using engine::StringName;
using engine::Vector2;

// Drives a whole battle to its statistics screen and reads that screen through its parts.
// WholeBattleTest supplies the battle, the harness and the play loop; this fixture fixes the way
// the game is opened and adds real mouse presses on the tabs. LostRunGame builds on it too.
class BattleStatsGame : public WholeBattleTest {
protected:
    // This hides the base's two-argument form, so tests choose only the store and share the second
    // argument, 4. The qualified call is needed, because the plain name would find this
    // one-argument method again.
    void open_game(std::string_view store) { WholeBattleTest::open_game(store, 4); }
    void press_tab(StatsScreen* s, int index) {
        // The tab's rectangle is relative to the tab container, so the container's global position
        // is added, and half the size moves the point to the middle. A container at (100, 50) with
        // a tab at (40, 0) sized 60 by 20 is pressed at (170, 60).
        const engine::Rect2 r = s->parts().tabs->get_tab_rect(index);
        harness->click(s->parts().tabs->get_global_position() + r.position + r.size / 2.0f);
    }
};

TEST_F(BattleStatsGame, AWonBattleEndsOnTheStatisticsScreenWhoseContinueLeadsToTheMainMenu) {
    open_game(engine::StoreFactory::FAKE);
    ASSERT_NE(start_battle(GameManager::BATTLE), nullptr);
    gm->dev().hero_invuln = true;
    // The assertion below looks for the screen again, so a play that stops without one fails there
    // and not on a null pointer.
    play([&] { return stats_screen() != nullptr; }, 60 * 60 * 60);
    StatsScreen* screen = stats_screen();
    ASSERT_NE(screen, nullptr) << "the battle ends on the real statistics screen";
    harness->advance_seconds(2.5);
    const engine::Dictionary summary = battle->director()->battle_stats;
    EXPECT_EQ(screen->parts().battle.result_label->get_text(), "Map Completed!");
    // The expected count comes from the director's own statistics and not from a fixed number, so
    // a change in balance does not break this check.
    EXPECT_EQ(screen->parts().battle.kills_label->get_text(),
              std::to_string(summary.get(StringName("kills"), 0).as_int()));
    EXPECT_EQ(screen->icons().size(), 8u);
    // One line per hero of the battle, each with its live combat log.
    const std::vector<StatLine*> lines = screen->battle_lines();
    ASSERT_EQ(lines.size(), 8u);
    // Sets make the comparison independent of the order of lines and party. They also fold equal
    // names into one, which is why the count of 8 lines is checked separately.
    std::set<std::string> names, party_names;
    int64_t kills = 0;
    for (StatLine* l : lines) {
        names.insert(l->hero_name);
        kills += l->figures.kills;
        EXPECT_TRUE(l->combat_log) << l->hero_name;
    }
    for (const engine::Variant& hero : gm->run().party_array)
        party_names.insert(hero.as_dictionary().get(StringName(keys::HERO_NAME), std::string()).as_string());
    EXPECT_EQ(names, party_names);
    EXPECT_GT(kills, 100);
    // The picture is written only when the variable is set, and its result is discarded, so a
    // failed save does not fail the test.
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/stats_screen_results.png");

    // The front-row knight's log: its last 30 seconds, and a cast inspected from the battle's reports.
    press_tab(screen, 1);
    // The hero is picked by figures, not by class: the line with the highest attacks_total wins.
    // The strict comparison keeps the earlier line on a tie, so totals of 5, 9, 9 choose the
    // second line. The size assertion above makes front() valid.
    StatLine* most_hit = lines.front();
    for (StatLine* l : lines)
        if (l->figures.attacks_total > most_hit->figures.attacks_total) most_hit = l;
    harness->click(centre(most_hit->parts().head.log_button));
    DamageHistory* viewer = screen->combat_log_window();
    ASSERT_NE(viewer, nullptr);
    ASSERT_FALSE(viewer->lines().empty());
    // A line qualifies when its cast id is above 0 and the director still holds a report for it.
    // The loop does not stop at a match, so the last such line is used; with none the pointer
    // stays null and the details step is passed over.
    DamageLine* with_cast = nullptr;
    for (DamageLine* l : viewer->lines())
        if (l->cast_id > 0 && battle->director()->ability_reports().count(l->cast_id) > 0) with_cast = l;
    if (with_cast != nullptr) {
        viewer->list_scroll->set_v_scroll(with_cast->get_position().y);
        harness->advance_frames(1);
        // The signal is emitted directly, so this step does not depend on the pointer hitting the
        // line.
        with_cast->get_details.emit(with_cast->cast_id);
        // A search with rfind from position 0 can match only at the very start, so a result of 0
        // means the key begins with this prefix.
        EXPECT_EQ(viewer->details_label->get_tr_key().rfind("Ability: ", 0), 0u);
    }
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/combat_log_battle.png");
    viewer->close();
    harness->advance_frames(1);

    // Continue: the run is over and the game fades to the main menu.
    harness->click(centre(screen->parts().continue_button));
    // The fade needs this time before the menu stands. The screen pointer is not used after the
    // click, since the screen goes with the battle.
    harness->advance_seconds(1.5);
    EXPECT_NE(harness->find_name("StandInMenu"), nullptr);
    EXPECT_TRUE(gm->run().party_array.is_empty());
    EXPECT_EQ(services->run_hud(), nullptr) << "the run's HUD goes with the run";
    EXPECT_EQ(harness->tree().get_first_node_in_group(StringName("difficulty_manager")), nullptr);
}

TEST_F(BattleStatsGame, ADailyEndlessRunEndsOnTodaysBoardFromTheLocalStore) {
    open_game(engine::StoreFactory::LOCAL);
    // The flag is set before the battle starts, so the whole run counts as a daily one.
    gm->run().daily_run = true;
    // As the daily run is set up, today's board is read: the player is not on it yet.
    SteamManager* steam = services->steam_manager();
    steam->download_top_today("", 100);
    // The answer is read some frames after the request. Finding the player absent now proves that
    // the row seen at the end was written by this run.
    harness->advance_frames(5);
    ASSERT_FALSE(steam->is_on_leaderboard);
    ASSERT_NE(start_battle(GameManager::ENDLESS), nullptr);
    gm->dev().hero_invuln = true;
    CharacterManager* d = battle->director();
    // The heroes cannot fall while the run climbs to wave 12. The protection is lifted afterwards,
    // so that the party can be brought down.
    play([&] { return d->current_wave() >= 12; }, 60 * 60 * 30);
    ASSERT_GE(d->current_wave(), 12);
    gm->dev().hero_invuln = false;
    party_falls();
    ASSERT_EQ(d->end_flow().game_over_shown(), 1);
    // The game-over screen's button opens the battle's statistics.
    StatsScreen* screen = leave_by_the_defeat_screen();
    ASSERT_NE(screen, nullptr) << "the defeat screen leads on to the statistics screen";
    harness->advance_seconds(2.0);
    EXPECT_FALSE(screen->parts().hero_icons->is_visible()) << "a daily run shows no hero icons";
    EXPECT_TRUE(screen->parts().leaderboard_box->is_visible());
    EXPECT_FALSE(screen->parts().loading_indicator->is_visible());
    ASSERT_EQ(screen->parts().leaderboard_rows->get_child_count(), 1);
    auto* row = dynamic_cast<LeaderboardLine*>(screen->parts().leaderboard_rows->get_child(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->player_rank, 1);
    // The row is compared with the director's wave at the end, not with 12, because the run may
    // have gone further before the party fell.
    EXPECT_EQ(row->wave_reached, d->current_wave());
    EXPECT_EQ(screen->parts().rank_label->get_text(), "1 / 1");
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/stats_screen_daily.png");
    harness->click(centre(screen->parts().continue_button));
    harness->advance_seconds(1.5);
    EXPECT_NE(harness->find_name("StandInMenu"), nullptr) << "Continue leads to the main menu";
    EXPECT_FALSE(gm->run().daily_run) << "the run is reset";
}

// A lost battle and a lost endless run show the HUD's defeat screen; its button opens the battle's
// statistics (once, however often it is asked), whose Continue leads to the main menu with the run
// reset.
class LostRunGame : public BattleStatsGame, public ::testing::WithParamInterface<GameManager::GameMode> {};

TEST_P(LostRunGame, TheDefeatScreenLeadsToTheStatisticsAndTheirContinueToTheMainMenu) {
    open_game(engine::StoreFactory::FAKE);
    ASSERT_NE(start_battle(GetParam()), nullptr);
    CharacterManager* d = battle->director();
    // The party can fall only once the map has started and heroes stand on it, so the test waits
    // for both.
    play([&] { return d->map_started && !d->heroes().empty(); }, 60 * 10);
    party_falls();
    ASSERT_EQ(d->end_flow().game_over_shown(), 1) << "the party fell";
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    // This is checked before the button is pressed; afterwards it could not tell a screen opened
    // by the button from one that had opened by itself.
    EXPECT_EQ(stats_screen(), nullptr) << "a lost battle waits on its defeat screen";
    StatsScreen* screen = leave_by_the_defeat_screen();
    ASSERT_NE(screen, nullptr) << "the defeat screen leads on to the statistics screen";
    EXPECT_NE(screen->parts().battle.result_label->get_text(), "Map Completed!");
    EXPECT_EQ(screen->battle_lines().size(), 8u) << "every fallen hero has its line";
    // The statistics are asked for a second time while they are already up. Both the counter and
    // the pointer are checked, because a replacement screen would still make stats_screen()
    // non-null.
    hud->show_stats();
    harness->advance_frames(2);
    // The battle hands out its results in a more general type; the counter is read from the
    // concrete class, hence the cast.
    auto* results = dynamic_cast<BattleResults*>(battle->results());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->shown(), 1) << "one statistics screen per battle";
    EXPECT_EQ(stats_screen(), screen);
    harness->advance_seconds(2.0);
    harness->click(centre(screen->parts().continue_button));
    harness->advance_seconds(1.5);
    EXPECT_NE(harness->find_name("StandInMenu"), nullptr) << "Continue leads to the main menu";
    EXPECT_TRUE(gm->run().party_array.is_empty()) << "the run is reset";
    EXPECT_FALSE(gm->run().game_active);
    EXPECT_EQ(services->run_hud(), nullptr) << "the run's HUD goes with it";
}

// Each test of LostRunGame runs once per listed mode, and GetParam() returns that mode. A further
// mode added here must also reach the defeat screen when its party falls.
INSTANTIATE_TEST_SUITE_P(BattleAndEndless, LostRunGame,
                         ::testing::Values(GameManager::BATTLE, GameManager::ENDLESS));

} // namespace
} // namespace game
