// The route screen in the whole game: a new run's first step, a loaded run's step with its saved cards,
// a chosen card handed to the battle, the final step with its boss and its loop, and the free items of
// the buildings.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "adventure_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/core/log_capture.h"
#include "resources/adventure_building.h"
#include "resources/difficulty_names.h"
#include "resources/record_loader.h"
#include "scenes/managers/item_manager.h"
#include "scenes/objects/route_map.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/pause_menu.h"
#include "scenes/screens/stats_screen.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

class RouteScreenTest : public AdventureGameTest {};

TEST_F(RouteScreenTest, ANewRunShowsItsFirstStepWithThreeCardsAndThreeBlueprints) {
    start_run();
    TraverseScreen* screen = route();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->step_shown);
    EXPECT_EQ(screen->current_battle, 0);
    EXPECT_EQ(adventure->run.current_blueprints.size(), 3u);
    EXPECT_FALSE(adventure->run.just_started) << "the step has been shown";
    ASSERT_EQ(screen->current_buttons.size(), 3u);
    std::set<int64_t> maps;
    for (TraverseOption* card : screen->current_buttons) {
        // Rolled from 1 to 5 (a card's own modifier may raise its battle, not its name).
        bool named = false;
        for (int64_t d = 1; d <= 5; ++d)
            named |= card->saved_diff == DifficultyNames::name_of(d).name;
        EXPECT_TRUE(named) << card->saved_diff;
        ASSERT_TRUE(card->map_resource);
        maps.insert(card->map_resource->map_id);
        EXPECT_TRUE(card->is_visible_in_tree());
    }
    EXPECT_EQ(maps.size(), 3u) << "three different maps";
    // The step's cards are saved with the run.
    EXPECT_EQ(adventure->run.saved_maps, shown_cards());
    const Dictionary save = written_save();
    ASSERT_FALSE(save.is_empty());
    EXPECT_EQ(save.get(StringName("saved_maps")).as_array(), shown_cards());
    EXPECT_EQ(save.get(StringName("current_battle")).as_int(), 0);
    EXPECT_EQ(save.get(StringName("latest_seed")).as_int(), 4);
    // The HUD is the route screen's, in its between-battles form.
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->items_button()->is_visible_in_tree());
    // The route screen hands the HUD it made the heroes the run may hire: with nothing built yet, the
    // base classes, which its tavern offers.
    const std::vector<std::string> allowed =
        AdventureBuilding::allowed_heroes({}, screen->base_allowed_heroes);
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(hud->get_possible_heroes(), allowed);
    hud->update_heroes({allowed.front()});
    screen->check_allowed_heroes(false);
    EXPECT_EQ(hud->get_possible_heroes(), allowed) << "the route screen's check reaches the run's HUD";
}

// A card places its lines once more on the frame after they are made (their fonts are ready then),
// and no more: a shown step leaves no work waiting from one frame to the next.
TEST_F(RouteScreenTest, AShownStepsCardsSettleAndAskForNoWorkEveryFrame) {
    start_run();
    TraverseScreen* screen = route();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->current_buttons.size(), 3u);
    harness->advance_frames(3);
    for (int frame = 0; frame < 5; ++frame) {
        harness->advance_frames(1);
        EXPECT_EQ(engine::DeferredQueue::global().pending(), 0u) << "after frame " << frame;
    }
}

TEST_F(RouteScreenTest, TheMainMenusLoadReturnsToTheSavedStepWithTheSameCardsAndNoNewDraw) {
    start_run(6);
    adventure->run.current_battle = 4;
    adventure->run.adventure_difficulty = 6;
    adventure->save_adventure();
    const Dictionary saved = written_save();
    const Array cards = saved.get(StringName("saved_maps")).as_array();
    ASSERT_EQ(cards.size(), 3);

    services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
    ASSERT_TRUE(wait_for([&] {
        return dynamic_cast<MainMenu*>(harness->get_scene()) && !services->fade_manager()->is_fading();
    }));
    auto* menu = dynamic_cast<MainMenu*>(harness->get_scene());
    ASSERT_FALSE(menu->load_button->is_disabled()) << "a saved adventure can be loaded";
    click(menu->load_button);
    const uint64_t after_load = services->rng().stream_position(RNG::ADVENTURE);
    TraverseScreen* screen = shown_route();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->current_battle, 4) << "a load does not advance the route";
    EXPECT_EQ(shown_cards(), cards);
    EXPECT_EQ(services->rng().stream_position(RNG::ADVENTURE), after_load)
        << "the saved cards come back undrawn";
    EXPECT_EQ(gm->run().game_mode, GameManager::ADVENTURE);
    EXPECT_EQ(gm->run().party_array.size(), 5);
}

TEST_F(RouteScreenTest, AChosenCardSavesTheStepAndHandsItsBattleOn) {
    for (const int64_t refreshes : {int64_t{0}, int64_t{2}}) {
        SCOPED_TRACE(refreshes);
        start_run(8);
        adventure->run.free_refreshes = refreshes;
        TraverseScreen* screen = route();
        ASSERT_NE(screen, nullptr);
        TraverseOption* card = screen->current_buttons[1];
        const Dictionary chosen = card->to_dict();
        click(card);
        EXPECT_FALSE(card->active);
        // The save holds the step as it was offered.
        const Dictionary save = written_save();
        EXPECT_EQ(save.get(StringName("saved_maps")).as_array(), shown_cards());
        EXPECT_EQ(save.get(StringName("current_battle")).as_int(), 0);
        EXPECT_EQ(adventure->run.free_refreshes, refreshes == 0 ? 1 : 2) << "at least one free refresh";
        EXPECT_DOUBLE_EQ(gm->run().difficulty_mod, 1.08);
        EXPECT_EQ(adventure->run.latest_supply_up, chosen.get(StringName("supply_up")).as_int());
        // 1.5 seconds later the battle takes the card's values.
        harness->advance_seconds(1.6);
        EXPECT_EQ(adventure->run.waves_override, chosen.get(StringName("waves")).as_int());
        EXPECT_EQ(adventure->run.current_difficulty, chosen.get(StringName("difficulty")).as_int());
        EXPECT_EQ(gm->run().current_map, chosen.get(StringName("map_id")).as_int());
        EXPECT_EQ(gm->run().active_map_mods, card->mod_tags);
        EXPECT_EQ(adventure->run.current_map_rewards.size(), card->rolled_rewards.size());
        for (size_t i = 0; i < card->rolled_rewards.size(); ++i)
            EXPECT_EQ(adventure->run.current_map_rewards[i]->this_reward_amount,
                      card->rolled_rewards[i].amount);
        ASSERT_TRUE(wait_for([&] {
            return dynamic_cast<BattleScene*>(harness->get_scene()) != nullptr && gm->battle().in_battle &&
                   !services->fade_manager()->is_fading();
        }));
    }
}

// Escape on the route screen opens the pause menu, whose "Save and Return to Menu" keeps the run: the
// main menu's Load brings the same step back with the same cards. Left from inside its battle, the run
// is given up and Load is no longer offered.
TEST_F(RouteScreenTest, ThePauseMenuSavesTheRouteForLoadAndLeavingItsBattleGivesTheRunUp) {
    start_run(10);
    ASSERT_NE(route(), nullptr);
    const Array cards = shown_cards();
    auto pause_menu = [&] {
        return dynamic_cast<PauseMenu*>(harness->tree().get_root()->find_child("PauseMenu", true));
    };
    auto to_menu = [&](const char* caption) {
        harness->press_key(engine::KEY_ESCAPE);
        if (!wait_for([&] { return pause_menu() != nullptr; })) return false;
        PauseMenu* menu = pause_menu();
        EXPECT_EQ(menu->main_menu_button->get_tr_key(), caption);
        click(menu->main_menu_button);
        engine::Control* window =
            menu->adventure_mode_in_menu ? menu->adventure_confirm_window : menu->confirm_window;
        click(window->get_node_as<engine::Control>("YesButton"));
        // A battle shows its statistics first; their Continue leads on.
        return wait_for([&] {
            auto* results = dynamic_cast<BattleResults*>(
                harness->tree().get_first_node_in_group(StringName(BattleResultsInterface::GROUP)));
            if (StatsScreen* stats = results != nullptr ? results->screen() : nullptr;
                stats != nullptr && !stats->parts().continue_button->is_disabled())
                click(stats->parts().continue_button);
            return dynamic_cast<MainMenu*>(harness->get_scene()) != nullptr &&
                   !services->fade_manager()->is_fading();
        });
    };
    ASSERT_TRUE(to_menu("Save and Return to Menu"));
    auto* menu = dynamic_cast<MainMenu*>(harness->get_scene());
    ASSERT_FALSE(menu->load_button->is_disabled()) << "the run was saved";
    click(menu->load_button);
    TraverseScreen* screen = shown_route();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->current_battle, 0);
    EXPECT_EQ(shown_cards(), cards) << "the step comes back as it was left";

    // Into the battle of a card, and out of it through the pause menu.
    click(screen->current_buttons[0]);
    ASSERT_TRUE(wait_for([&] {
        return dynamic_cast<BattleScene*>(harness->get_scene()) != nullptr && gm->battle().in_battle &&
               !services->fade_manager()->is_fading();
    }));
    ASSERT_TRUE(to_menu("PAUSE_MAIN_MENU"));
    services->file_manager()->flush_saves();
    EXPECT_FALSE(services->file_manager()->has_adventure_data()) << "a battle left half-way ends the run";
    EXPECT_TRUE(dynamic_cast<MainMenu*>(harness->get_scene())->load_button->is_disabled());
}

class RouteStepTest : public RouteScreenTest {
protected:
    // Leaves the step as a won battle does and opens the next route screen.
    TraverseScreen* come_back() {
        adventure->run.adventure_difficulty += 1;
        return open_route();
    }
};

TEST_F(RouteStepTest, TheLastStepOffersTheBossWithoutTheLastCardsModifiers) {
    start_run(10);
    adventure->run.current_battle = 8;
    adventure->run.adventure_difficulty = 11;
    // The last card's modifiers are still in force when the battle is won.
    gm->run().active_map_mods = Dictionary{{StringName("lethal_enemies"), int64_t{30}}};
    adventure->run.current_map_mods = gm->run().active_map_mods.duplicate(true);
    TraverseScreen* screen = come_back();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->current_battle, 9);
    EXPECT_TRUE(screen->parts().final_view->is_visible_in_tree());
    EXPECT_EQ(screen->boss_difficulty, 17) << "the screen's difficulty plus five";
    EXPECT_EQ(screen->parts().boss_label->get_tr_key(), "Punishing");
    for (TraverseOption* card : screen->parts().active_buttons)
        EXPECT_FALSE(card->is_visible_in_tree());
    click(screen->parts().boss_button);
    EXPECT_TRUE(gm->run().final_battle);
    EXPECT_EQ(gm->run().current_map, 5);
    EXPECT_EQ(adventure->run.current_difficulty, 17);
    EXPECT_TRUE(gm->run().active_map_mods.is_empty())
        << "the final battle is the same however the run got here";
    EXPECT_TRUE(adventure->run.current_map_mods.is_empty());
    ASSERT_TRUE(wait_for([&] { return dynamic_cast<BattleScene*>(harness->get_scene()) != nullptr; }));
}

TEST_F(RouteStepTest, ABossOfAStraightRunIsVicious) {
    start_run(12);
    adventure->run.current_battle = 8;
    adventure->run.adventure_difficulty = 10;
    TraverseScreen* screen = come_back();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->boss_difficulty, 16);
    EXPECT_EQ(screen->parts().boss_label->get_tr_key(), "Vicious");
}

TEST_F(RouteStepTest, TheLoopCountsItselfRaisesTheStakesAndRollsNewCards) {
    start_run(14);
    adventure->run.current_battle = 9;
    adventure->save_adventure();
    // A run loaded at its last step: its saved (hidden) cards are not offered again by the loop.
    const Dictionary saved = written_save();
    gm->restart_game();
    gm->run().game_mode = GameManager::ADVENTURE;
    ASSERT_TRUE(adventure->load_adventure(saved));
    TraverseScreen* screen = open_route();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->parts().final_view->is_visible_in_tree());
    const Array old_cards = adventure->run.saved_maps.duplicate(true);
    const double mod_before = gm->run().difficulty_mod;
    const int64_t difficulty_before = adventure->run.adventure_difficulty;
    click(screen->parts().loop_button);
    ASSERT_TRUE(wait_for(
        [&] {
            return screen->step_shown && screen->current_battle == 0 &&
                   !screen->parts().final_view->is_visible();
        },
        60 * 12));
    EXPECT_EQ(adventure->run.current_battle, 0);
    EXPECT_EQ(adventure->run.loops, 1);
    EXPECT_EQ(adventure->run.adventure_difficulty, difficulty_before + 1);
    EXPECT_DOUBLE_EQ(gm->run().difficulty_mod, mod_before * 1.25);
    EXPECT_NE(shown_cards(), old_cards) << "the loop rolls its own cards";
    EXPECT_EQ(written_save().get(StringName("loops")).as_int(), 1);
    EXPECT_TRUE(screen->parts().route_map->locations[0]->active);
}

TEST_F(RouteStepTest, TheExtraMapsJoinOnlyFromStepSevenOrAfterALoop) {
    std::set<int64_t> extra;
    for (const char* path : TraverseScreen::POSSIBLE_EXTRA_MAPS)
        extra.insert(services->records().load<AdventureMap>(path)->map_id);
    for (int64_t seed = 20; seed < 26; ++seed) {
        start_run(seed);
        for (TraverseOption* card : route()->current_buttons)
            EXPECT_EQ(extra.count(card->map_resource->map_id), 0u) << "step 0";
        adventure->run.current_battle = 6;
        TraverseScreen* screen = come_back();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->current_battle, 7);
    }
    // Over many steps 7 the extra maps do show.
    bool seen = false;
    for (int64_t seed = 30; seed < 40 && !seen; ++seed) {
        start_run(seed);
        adventure->run.current_battle = 6;
        come_back();
        for (TraverseOption* card : route()->current_buttons)
            seen |= extra.count(card->map_resource->map_id) > 0;
    }
    EXPECT_TRUE(seen);
}

TEST_F(RouteStepTest, TheMinesFreeItemsArriveOneAtATimeAndWrapAroundTheirPlaces) {
    start_run(16);
    gm->progress().active_skill_tags = Dictionary{{StringName("building_item"), int64_t{7}}};
    adventure->run.item_array = {};
    TraverseScreen* screen = come_back();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->free_items_shown, 7);
    ASSERT_NE(screen->parts().item_manager, nullptr);
    EXPECT_EQ(screen->parts().item_manager->get_item_names().size(), 7u);
    EXPECT_EQ(adventure->run.item_array.size(), 7u) << "the step's save holds them";
}

TEST_F(RouteStepTest, TheSupplyTheLastCardPromisedIsAddedOnTheReturn) {
    start_run(18);
    adventure->run.latest_supply_up = 3;
    const int64_t before = gm->resources().supply_max;
    come_back();
    EXPECT_EQ(gm->resources().supply_max, before + 3);
    EXPECT_EQ(adventure->run.latest_supply_up, 0);
}

TEST_F(RouteStepTest, TheRoutePictureLightsTheStepAndDimsTheRoadBehind) {
    start_run(19);
    adventure->run.current_battle = 3;
    TraverseScreen* screen = come_back();
    ASSERT_NE(screen, nullptr);
    harness->advance_seconds(3.0);
    RouteMap* map = screen->parts().route_map;
    EXPECT_TRUE(map->locations[4]->active);
    EXPECT_LT(map->locations[2]->get_modulate().a, 0.5f);
    EXPECT_LT(map->arrows[4]->get_modulate().a, 0.5f);
    EXPECT_GT(map->arrows[5]->get_modulate().a, 0.9f);
    map->active_location(40); // beyond the last place: nothing
    EXPECT_NEAR(route()->parts().route_map->get_position().y, -TraverseScreen::scroll_target(4), 0.5);
}

} // namespace
} // namespace game
