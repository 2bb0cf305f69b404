// The road of one run in the game built through its composition root, with every real screen: the
// main menu's Play, map 1 and Start on the party screen, the battle with its HUD, a hero hired in the
// tavern, Escape twice to the pause menu, Main Menu and Yes, the battle's statistics screen, and its
// Continue back to the main menu with the run reset. Battle and endless mode alike.
#include <gtest/gtest.h>

#include <string>

#include "common/game_root_test_support.h"
#include "engine/ui/control.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/pause_menu.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/tavern.h"
#include "services/fade_manager.h"

namespace game {
namespace {

class RoadGameTest : public GameRootTest {
protected:
    void finish_fade() {
        for (int i = 0; i < 240 && services->fade_manager()->is_fading(); ++i)
            harness->advance_frames(1);
        harness->advance_frames(2);
    }
    void escape() {
        harness->press_action(engine::StringName("escape"));
        harness->advance_frames(1);
    }
    template <class T> T* find(std::string_view name) const {
        return dynamic_cast<T*>(harness->tree().get_root()->find_child(name, true));
    }
    std::string scene_path() const {
        engine::Node* scene = harness->get_scene();
        return scene != nullptr ? scene->get_scene_file_path() : "<none>";
    }
};

TEST_F(RoadGameTest, FromTheMainMenuThroughABattleAndItsStatisticsBackToTheMenu) {
    // Battle mode on map 1, then the endless map the first quest opens.
    for (const bool endless : {false, true}) {
        SCOPED_TRACE(endless ? "endless" : "battle");
        if (endless) gm->unlock_achievement("map_1_quest3", 0);
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        gm->session().game_opened = true; // the intro was seen
        services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
        finish_fade();
        auto* menu = dynamic_cast<MainMenu*>(harness->get_scene());
        ASSERT_NE(menu, nullptr);

        click(menu->play_button);
        finish_fade();
        auto* party = dynamic_cast<PartyScreen*>(harness->get_scene());
        ASSERT_NE(party, nullptr) << "Play leads to the party screen";
        // The endless map's button shows once a third quest is done.
        click(find<engine::Control>(endless ? "MapButton99" : "MapButton1"));
        ASSERT_FALSE(party->parts().start_button->is_disabled());
        click(party->parts().start_button);
        finish_fade();
        harness->advance_seconds(2.0);
        auto* battle = dynamic_cast<BattleScene*>(harness->get_scene());
        ASSERT_NE(battle, nullptr) << "Start leads into the battle";
        EXPECT_EQ(gm->run().game_mode, endless ? GameManager::ENDLESS : GameManager::BATTLE);
        HUD* hud = services->run_hud();
        ASSERT_NE(hud, nullptr) << "the battle has its HUD";

        // Hire a hero in the tavern.
        click(hud->hire_button());
        harness->advance_seconds(1.0);
        ASSERT_TRUE(hud->showing_tavern);
        auto* tavern = dynamic_cast<Tavern*>(hud->tavern());
        ASSERT_NE(tavern, nullptr) << "the HUD slides the real tavern";
        const size_t heroes_before = battle->director()->heroes().size();
        PurchaseButton* card = tavern->buttons[0];
        gm->set_coin_balance(engine::Variant(card->price), true);
        click(card->hire_button);
        harness->advance_frames(2);
        EXPECT_EQ(battle->director()->heroes().size(), heroes_before + 1)
            << "the hired hero enters the battle";

        // Escape shuts the tavern, then opens the pause menu.
        escape();
        harness->advance_seconds(0.6);
        EXPECT_FALSE(hud->showing_tavern);
        escape();
        auto* pause = find<PauseMenu>("PauseMenu");
        ASSERT_NE(pause, nullptr) << "Escape in battle opens the pause menu";
        click(pause->main_menu_button);
        click(pause->confirm_window->get_node_as<engine::Control>("YesButton"));
        harness->advance_frames(5);

        // The battle's statistics, then the main menu with the run reset.
        auto* results = dynamic_cast<BattleResults*>(
            harness->tree().get_first_node_in_group(engine::StringName(BattleResultsInterface::GROUP)));
        ASSERT_NE(results, nullptr);
        StatsScreen* stats = results->screen();
        ASSERT_NE(stats, nullptr) << "leaving the run shows the battle's statistics";
        harness->advance_seconds(3.0);
        click(stats->parts().continue_button);
        harness->advance_seconds(1.0);
        finish_fade();
        EXPECT_EQ(scene_path(), GameManager::MAIN_MENU_SCENE);
        EXPECT_FALSE(gm->battle().in_battle);
        EXPECT_FALSE(gm->run().game_active);
        EXPECT_TRUE(gm->run().party_array.is_empty()) << "the run is reset";
        EXPECT_EQ(gm->resources().coins, 0);
    }
}

} // namespace
} // namespace game
