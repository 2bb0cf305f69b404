// The node map played by simulated input in the game built through its composition root: a new
// chart from its scene name, picking and entering nodes, travel by day and through a night with its
// rations and fatigue, camps, the counters' announced changes, and nodes that cannot be entered twice.
#include "node_map_test_support.h"

#include <algorithm>

#include "engine/core/log_capture.h"
#include "engine/ui/color_rect.h"
#include "interfaces/battle_results_interface.h"
#include "scenes/managers/character_manager.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/stats_screen.h"
#include "services/adventure_manager.h"

namespace game {
namespace {

using engine::Vector2;

TEST_F(NodeMapGameTest, ANewChartOpensFromItsSceneName) {
    GameMap* m = open_map();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->map_data.size(), 12u);
    EXPECT_EQ(m->rows_passed, 0);
    // One icon per node on a path and the final battle; row 0 is available, nothing else.
    int64_t on_paths = 0;
    for (const MapGenerator::Row& row : m->map_data)
        for (const engine::Ref<MapNode>& node : row)
            if (!node->next_nodes.empty() || node->type == MapNode::FINAL_BATTLE) ++on_paths;
    EXPECT_EQ(int64_t(m->icons().size()), on_paths);
    for (MapIcon* icon : m->icons())
        EXPECT_EQ(icon->is_available(), icon->mapnode()->row == 0) << icon->get_name();
    EXPECT_GT(m->path_lines()->get_child_count(), 0);
    EXPECT_EQ(m->rations_counter()->get_text(), std::to_string(gm->run().rations));
    EXPECT_EQ(m->fatigue_counter()->get_text(), std::to_string(gm->run().fatigue));
    EXPECT_TRUE(m->enter_button()->is_disabled()) << "nothing picked yet";
    ASSERT_TRUE(state()->stored_map()) << "the chart is stored as it is made";
    EXPECT_EQ(state()->stored_map()->icon_availability.size(), m->icons().size());
    EXPECT_FALSE(gm->run().party_array.is_empty()) << "a new chart's party";
    EXPECT_NE(m->hud(), nullptr);
}

TEST_F(NodeMapGameTest, PickingMovesNothingAndOnlyAvailableIconsCanBePicked) {
    GameMap* m = open_map();
    ASSERT_NE(m, nullptr);
    MapIcon* locked = unavailable_icon(m);
    press_icon(m, locked);
    EXPECT_FALSE(m->last_map_selected) << "an unavailable icon cannot be picked";
    EXPECT_FALSE(locked->mapnode()->selected);
    MapIcon* first = available_icon(m, 0);
    press_icon(m, first);
    EXPECT_EQ(m->last_map_selected.get(), first->mapnode().get());
    EXPECT_TRUE(first->mapnode()->selected);
    EXPECT_EQ(first->look(), MapIcon::SELECTED);
    EXPECT_FALSE(m->enter_button()->is_disabled());
    EXPECT_EQ(m->party_marker()->get_position(), Vector2(0, GameMap::START_Y))
        << "a pick does not move the party";
    // Pressing the picked icon again does nothing.
    const engine::Array stored_before = state()->stored_map()->chart.duplicate(true);
    press_icon(m, first);
    EXPECT_EQ(m->last_map_selected.get(), first->mapnode().get());
    EXPECT_EQ(first->look(), MapIcon::SELECTED);
    EXPECT_EQ(state()->stored_map()->chart, stored_before);
    // Another pick deselects the first.
    MapIcon* second = nullptr;
    for (MapIcon* icon : m->icons())
        if (icon != first && icon->is_available()) second = icon;
    ASSERT_NE(second, nullptr) << "row 0 holds two starting battles at least";
    press_icon(m, second);
    EXPECT_FALSE(first->mapnode()->selected);
    EXPECT_EQ(first->look(), MapIcon::AVAILABLE);
    EXPECT_EQ(second->look(), MapIcon::SELECTED);
    // The stored chart knows the pick.
    const MapGenerator::Chart stored = MapGenerator::dict_array_to_map(state()->stored_map()->chart);
    EXPECT_TRUE(stored[0][size_t(second->mapnode()->column)]->selected);
    EXPECT_FALSE(stored[0][size_t(first->mapnode()->column)]->selected);
}

TEST_F(NodeMapGameTest, TheFirstStepGoesByDayEveryLaterOneThroughANightAndAFinishedNodeStaysFinished) {
    GameMap* m = open_map();
    ASSERT_NE(m, nullptr);
    party_of(4);
    gm->run().rations = 20;
    gm->run().fatigue = 0;
    // Chance meetings finish at once, so the steps show the travel alone.
    m->debug = MapNode::CHANCE_MEETING;
    MapIcon* first = available_icon(m, 0);
    press_icon(m, first);
    press_enter(m);
    EXPECT_TRUE(m->travelling());
    EXPECT_TRUE(m->enter_button()->is_disabled());
    harness->advance_seconds(GameMap::TRAVEL_TIME / 2);
    EXPECT_FLOAT_EQ(m->night_overlay()->get_modulate().a, 0.0f) << "the first step is by day";
    ASSERT_TRUE(wait_until_settled(m));
    EXPECT_EQ(m->party_marker()->get_global_position(), first->get_global_position());
    EXPECT_EQ(m->rows_passed, 1);
    EXPECT_EQ(gm->run().rations, 20) << "no night, no meal";
    // Only the finished node's next nodes are available, and it cannot be entered again.
    for (MapIcon* icon : m->icons())
        EXPECT_EQ(icon->is_available(), first->mapnode()->leads_to(icon->mapnode().get()))
            << icon->get_name();
    EXPECT_TRUE(m->enter_button()->is_disabled());
    press_enter(m);
    EXPECT_FALSE(m->travelling()) << "the enter button waits for a new pick";
    EXPECT_EQ(m->rows_passed, 1);

    // The second step: half way at sundown, a night, and on by day.
    MapIcon* second = available_icon(m);
    ASSERT_NE(second, nullptr);
    const Vector2 from = m->party_marker()->get_global_position();
    press_icon(m, second);
    press_enter(m);
    harness->advance_seconds(GameMap::TRAVEL_TIME + 0.1);
    EXPECT_FLOAT_EQ(m->night_overlay()->get_modulate().a, 1.0f) << "night falls on the way";
    EXPECT_GT(m->campfire()->get_modulate().a, 0.99f);
    EXPECT_EQ(m->party_marker()->get_global_position(), (from + second->get_global_position()) * 0.5f);
    ASSERT_TRUE(wait_until_settled(m));
    EXPECT_FLOAT_EQ(m->night_overlay()->get_modulate().a, 0.0f) << "and lifts on the day leg";
    EXPECT_EQ(m->party_marker()->get_global_position(), second->get_global_position());
    EXPECT_EQ(gm->run().rations, 16) << "four heroes ate four rations";
    EXPECT_EQ(m->rations_counter()->get_text(), "16");
    EXPECT_EQ(gm->run().fatigue, 0);
    EXPECT_EQ(m->rows_passed, 2);
}

// A night: the party eats one ration a hero; short of food it tires, fed it rests one step.
TEST_F(NodeMapGameTest, ANightFeedsOrTiresTheParty) {
    struct Case {
        int64_t heroes, rations, fatigue;
        int64_t rations_after, fatigue_after;
        std::string change_end; // what the change label counts down to
    };
    const Case cases[] = {
        {4, 3, 0, 0, 1, "-1"},
        {4, 9, 2, 5, 1, "0"},
        {4, 12, 0, 8, 0, "0"},
        {2, 2, 3, 0, 2, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heroes) + " heroes, " + std::to_string(c.rations) +
                     " rations, fatigue " + std::to_string(c.fatigue));
        state()->reset();
        party_of(c.heroes);
        gm->run().rations = c.rations;
        gm->run().fatigue = c.fatigue;
        GameMap* m = open_map();
        ASSERT_NE(m, nullptr);
        m->debug = MapNode::CHANCE_MEETING;
        // The first step by day, then the night on the second.
        press_icon(m, available_icon(m, 0));
        press_enter(m);
        ASSERT_TRUE(wait_until_settled(m));
        press_icon(m, available_icon(m));
        press_enter(m);
        // At the night's meal the change label has slid in and counts the change down.
        ASSERT_TRUE(wait_for([m] { return m->rations_changing; }, GameMap::TRAVEL_TIME + 1.0));
        harness->advance_seconds(GameMap::SLIDE_SECONDS + 0.05);
        EXPECT_EQ(m->rations_change_label()->get_text(), std::to_string(-c.heroes));
        ASSERT_TRUE(wait_for([m] { return !m->rations_changing; }, 5.0));
        EXPECT_EQ(m->rations_change_label()->get_text(), c.change_end);
        ASSERT_TRUE(wait_until_settled(m));
        EXPECT_EQ(gm->run().rations, c.rations_after);
        EXPECT_EQ(m->rations_counter()->get_text(), std::to_string(c.rations_after));
        EXPECT_EQ(gm->run().fatigue, c.fatigue_after);
        EXPECT_EQ(m->fatigue_counter()->get_text(), std::to_string(c.fatigue_after));
        const bool red = m->rations_counter()->get_modulate().g < 0.1f;
        EXPECT_EQ(red, c.rations_after == 0) << "an empty larder shows dark red";
    }
}

TEST_F(NodeMapGameTest, ACampFeedsAndRestsTheParty) {
    struct Case {
        int64_t heroes, fatigue, rations_gained, fatigue_after;
    };
    const Case cases[] = {{3, 2, 4, 1}, {3, 0, 4, 0}, {4, 1, 6, 0}, {1, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heroes) + " heroes, fatigue " + std::to_string(c.fatigue));
        EXPECT_EQ(GameMap::camp_rations(c.heroes), c.rations_gained);
        state()->reset();
        party_of(c.heroes);
        gm->run().rations = 10;
        gm->run().fatigue = c.fatigue;
        GameMap* m = open_map();
        ASSERT_NE(m, nullptr);
        m->debug = MapNode::CAMP;
        press_icon(m, available_icon(m, 0));
        press_enter(m);
        ASSERT_TRUE(wait_until_settled(m));
        harness->advance_seconds(2.0);
        EXPECT_EQ(gm->run().rations, 10 + c.rations_gained);
        EXPECT_EQ(gm->run().fatigue, c.fatigue_after);
        EXPECT_EQ(m->fatigue_counter()->get_text(), std::to_string(c.fatigue_after));
        EXPECT_EQ(m->rows_passed, 1) << "the camp is finished";
    }
}

TEST_F(NodeMapGameTest, ARationsChangeCountsForAsLongAsItsSize) {
    struct Case {
        int64_t amount;
        double seconds;
    };
    for (const Case& c : {Case{-25, 2.5}, Case{-5, 2.0}, Case{-40, 3.0}, Case{5, 2.0}, Case{0, 2.0}})
        EXPECT_DOUBLE_EQ(GameMap::rations_change_seconds(c.amount), c.seconds) << c.amount;
    // On the screen: slide in, count for 2.5 s, then done.
    GameMap* m = open_map();
    ASSERT_NE(m, nullptr);
    gm->run().rations = 40;
    m->current_rations = 40;
    m->start_task(m->change_rations(-25));
    harness->advance_seconds(GameMap::SLIDE_SECONDS + 2.4);
    EXPECT_TRUE(m->rations_changing) << "still counting after 2.4 s";
    harness->advance_seconds(0.2);
    EXPECT_FALSE(m->rations_changing);
    EXPECT_EQ(m->rations_counter()->get_text(), "15");
}

TEST_F(NodeMapGameTest, TheGameStatesAnnouncedChangesShowAsChanges) {
    GameMap* m = open_map();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->current_rations, 20);
    // A gain of 5 announced while 20 are shown.
    gm->change_rations(5);
    harness->advance_seconds(GameMap::SLIDE_SECONDS + 0.05);
    EXPECT_EQ(m->rations_change_label()->get_text(), "+5");
    ASSERT_TRUE(wait_for([m] { return !m->rations_changing; }, 5.0));
    EXPECT_EQ(gm->run().rations, 25);
    EXPECT_EQ(m->rations_counter()->get_text(), "25");
    // A total of -5 announced while 25 are shown: a change of -30, floored at 0 and written back.
    gm->change_rations(-30);
    harness->advance_seconds(GameMap::SLIDE_SECONDS + 0.05);
    EXPECT_EQ(m->rations_change_label()->get_text(), "-30");
    ASSERT_TRUE(wait_for([m] { return !m->rations_changing; }, 5.0));
    EXPECT_EQ(gm->run().rations, 0);
    EXPECT_EQ(m->rations_counter()->get_text(), "0");
    // Two announced changes at once queue; the counter ends at the last announced total.
    gm->change_rations(7);
    gm->change_rations(-3);
    harness->advance_seconds(0.1);
    ASSERT_TRUE(wait_for([m] { return !m->rations_changing; }, 12.0));
    harness->advance_seconds(0.1);
    ASSERT_TRUE(wait_for([m] { return !m->rations_changing; }, 12.0));
    EXPECT_EQ(gm->run().rations, 4);
    EXPECT_EQ(m->rations_counter()->get_text(), "4");
    // Fatigue the same way.
    gm->change_fatigue(2);
    harness->advance_seconds(GameMap::SLIDE_SECONDS + GameMap::FATIGUE_SECONDS + 0.1);
    EXPECT_EQ(gm->run().fatigue, 2);
    EXPECT_EQ(m->fatigue_counter()->get_text(), "2");
}

TEST_F(NodeMapGameTest, TheChartScrollsWithTheWheelAndByDraggingInsideItsEdges) {
    GameMap* m = open_map();
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->camera_target_y, 0.0f);
    harness->wheel(Vector2(240, 130), -2);
    EXPECT_FLOAT_EQ(m->camera_target_y, -2 * GameMap::SCROLL_SPEED) << "wheel up climbs the chart";
    harness->advance_seconds(2.0);
    EXPECT_NEAR(m->camera()->get_position().y, -50.0f, 1.0f);
    harness->wheel(Vector2(240, 130), 10);
    EXPECT_FLOAT_EQ(m->camera_target_y, 0.0f) << "the bottom edge holds";
    harness->advance_seconds(2.0);
    // A drag down the screen pulls the chart down: the camera climbs.
    harness->drag(Vector2(420, 80), Vector2(420, 200), 12);
    EXPECT_NEAR(m->camera_target_y, -120.0f, 2.0f);
    for (int i = 0; i < 5; ++i) {
        harness->advance_seconds(0.5);
        harness->drag(Vector2(420, 60), Vector2(420, 220), 12);
    }
    harness->advance_seconds(3.0);
    EXPECT_GE(m->camera()->get_position().y, -m->camera_edge_y) << "the top edge holds";
    EXPECT_FLOAT_EQ(m->camera_target_y, -m->camera_edge_y);
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST_F(NodeMapGameTest, ABattleNodeRunsARealBattleAndLeadsBackToTheChart) {
    GameMap* m = open_map();
    ASSERT_NE(m, nullptr);
    MapIcon* first = available_icon(m, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->mapnode()->type, MapNode::BATTLE) << "the chart starts with battles";
    const int64_t row = first->mapnode()->row, column = first->mapnode()->column;
    const int64_t biome = first->mapnode()->biome;
    press_icon(m, first);
    press_enter(m);
    ASSERT_TRUE(
        wait_for([this] { return services->fade_manager()->is_fading(); }, GameMap::TRAVEL_TIME + 1.0));
    EXPECT_EQ(gm->run().battles_entered, 1);
    EXPECT_EQ(gm->run().current_map, biome) << "the node's biome is the battle map";
    ASSERT_TRUE(state()->stored_map());
    EXPECT_EQ(state()->stored_map()->rows_passed, 1);
    finish_fade();
    auto* battle = dynamic_cast<BattleScene*>(harness->get_scene());
    ASSERT_NE(battle, nullptr) << "the battle scene runs the battle";
    CharacterManager* director = battle->director();
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(director->services().adventure, state()) << "the node map's run is the battle's adventure";
    EXPECT_EQ(gm->run().game_mode, GameManager::ADVENTURE);
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    hud->on_game_speed_pressed(HUD::MAX_STEP);
    for (int i = 0; i < 60 * 60 * 8 && !director->end_flow().battle_over(); ++i)
        harness->advance_frames(1);
    ASSERT_TRUE(director->end_flow().battle_over());
    EXPECT_EQ(director->battle_stats.get("wave_reached").as_int(), NodeMapState::BATTLE_WAVES);
    ASSERT_TRUE(director->battle_stats.get("success").as_bool()) << "the party won";
    auto* results = dynamic_cast<BattleResults*>(
        harness->tree().get_first_node_in_group(engine::StringName(BattleResultsInterface::GROUP)));
    ASSERT_NE(results, nullptr);
    ASSERT_NE(results->screen(), nullptr);
    harness->advance_seconds(3.0);
    click(results->screen()->parts().continue_button);
    harness->advance_seconds(1.0);
    finish_fade();
    GameMap* back = map();
    ASSERT_NE(back, nullptr) << "the battle leads back to the node map";
    EXPECT_EQ(back->rows_passed, 1);
    ASSERT_TRUE(back->last_map_selected);
    EXPECT_EQ(back->last_map_selected->row, row);
    EXPECT_EQ(back->last_map_selected->column, column);
    MapIcon* fought = back->icon_of(back->last_map_selected.get());
    ASSERT_NE(fought, nullptr);
    EXPECT_EQ(fought->look(), MapIcon::SELECTED);
    EXPECT_EQ(back->party_marker()->get_global_position(), fought->get_global_position())
        << "where it fought";
    for (MapIcon* icon : back->icons())
        EXPECT_EQ(icon->is_available(), back->last_map_selected->leads_to(icon->mapnode().get()));
    // The adventure's reward screen pays out what the battle dropped; the chart waits for it.
    AfterBattleScreen* rewards = reward_screen(back);
    ASSERT_NE(rewards, nullptr) << "the battle ends on the reward screen";
    EXPECT_FALSE(back->camera_unlocked);
    const int64_t coins = gm->resources().coins;
    const int64_t paid = rewards->total_coins;
    ASSERT_TRUE(leave_reward_screen(back));
    EXPECT_EQ(gm->resources().coins, coins + paid);
    // The reward screen's rations show as a change, and the chart unlocks.
    EXPECT_TRUE(back->rations_changing);
    ASSERT_TRUE(wait_for([back] { return !back->rations_changing; }, 5.0));
    EXPECT_EQ(back->rations_change_label()->get_text(), "0");
    EXPECT_TRUE(back->camera_unlocked);
    EXPECT_FALSE(gm->battle().in_battle);
    EXPECT_EQ(state()->wave_count(), NodeMapState::BATTLE_WAVES) << "the run counts the waves fought";
    // The party goes on from there: nothing of the battle covers the chart.
    ASSERT_NE(back->hud(), nullptr);
    EXPECT_FALSE(back->hud()->ui_block()->is_visible());
    press_icon(back, available_icon(back));
    EXPECT_FALSE(back->enter_button()->is_disabled());
}

// Loot waiting in the adventure's tiers when the party comes back to its chart is paid out by the
// reward screen, once; without loot the screen shows nothing to take and leads straight on.
TEST_F(NodeMapGameTest, TheChartsRewardScreenPaysTheWaitingLootOnce) {
    GameMap* m = open_map();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(state()->stored_map());
    EXPECT_EQ(reward_screen(m), nullptr) << "a new chart has no battle behind it";
    AdventureManager* adventure = services->adventure_manager();
    ASSERT_NE(adventure, nullptr);
    engine::Array loot = AdventureManager::default_loot();
    loot.set(0, int64_t{30});
    adventure->run.current_loot = loot;
    GameMap* back = open_map();
    ASSERT_NE(back, nullptr);
    AfterBattleScreen* rewards = reward_screen(back);
    ASSERT_NE(rewards, nullptr);
    EXPECT_FALSE(back->camera_unlocked);
    EXPECT_GE(rewards->total_coins, 30);
    const int64_t coins = gm->resources().coins;
    const int64_t paid = rewards->total_coins;
    ASSERT_TRUE(leave_reward_screen(back));
    EXPECT_EQ(gm->resources().coins, coins + paid);
    for (const engine::Variant& tier : adventure->current_loot())
        EXPECT_EQ(tier.as_int(), 0);
    ASSERT_TRUE(wait_for([back] { return !back->rations_changing; }, 5.0));
    EXPECT_TRUE(back->camera_unlocked);
    keep_picture("node_map_after_rewards");
}

TEST_F(NodeMapGameTest, ALostBattleEndsTheNodeMapsRun) {
    GameMap* m = open_map();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(state()->stored_map());
    state()->append_item("Fine Weapons");
    state()->battle_pending = true;
    ASSERT_EQ(services->battle_makers().adventure(), state()) << "the battle the map started is the run's";
    services->battle_makers().fade_to_scene(GameManager::MAIN_MENU_SCENE);
    EXPECT_FALSE(state()->stored_map()) << "the chart is gone";
    EXPECT_TRUE(state()->item_array().empty());
    EXPECT_FALSE(state()->map_battle_running());
    // A later battle is not the map's: it takes the adventure's run state, as any battle of the mode.
    EXPECT_NE(services->battle_makers().adventure(), state()) << "a later battle is not the map's";
}

} // namespace
} // namespace game
