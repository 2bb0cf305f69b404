// The road of one run through the front end, in battle and endless mode: main menu -> Play -> (the
// party screen, a stand-in that sets up map 1 as the real one will) -> the battle scene -> Escape ->
// the pause menu, opened from the registry as the HUD opens it -> Main Menu -> Yes -> (the statistics
// screen, a stand-in) -> the main menu, with the run reset. The HUD here is a stand-in that does what
// the real one is asked to: it is the bottom window, opens the pause menu on Escape, resumes on
// `pause_menu_closed` and shows the statistics on `return_to_menu`.

#include "battle_cli.h"
#include "common/game_fakes.h"
#include "engine/ui/control.h"
#include "menus_test_support.h"
#include "scenes/objects/audio_button.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/menu_support.h"
#include "scenes/screens/pause_menu.h"

namespace game::testing {
namespace {

// The HUD's Escape: the pause menu from the registry, which resumes the battle when it closes and
// shows the statistics when the run is given up.
void open_pause_menu(engine::Node& hud, FadeManager& fade, std::string_view stats_scene) {
    std::unique_ptr<engine::Node> made =
        hud.get_tree()->get_scene_registry().instantiate(PauseMenuInterface::PATH);
    auto* menu = dynamic_cast<PauseMenuInterface*>(made.get());
    if (menu == nullptr) return;
    menu->pause_menu_closed.connect(&hud, [&hud] { hud.get_tree()->set_paused(false); });
    menu->return_to_menu.connect(&hud, [&fade, stats_scene] { fade.fade_to_scene(stats_scene); });
    hud.add_child(std::move(made));
}

class FrontEndRoadTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // The party screen's part of the road: a run on map 1 with the default party, then the battle.
        registry.unregister_scene(MainMenu::PARTY_SCENE);
        registry.register_scene(std::string(MainMenu::PARTY_SCENE), [this] {
            auto node = std::make_unique<engine::Node>("PartyScreen");
            party_screen_built = true;
            return node;
        });
    }
    void start_run_from_party_screen(GameManager::GameMode mode) {
        gm->run().game_mode = mode;
        gm->run().current_map = 1;
        gm->run().party_array = BattleSession::default_party(gm->heroes());
        gm->set_coin_balance(GameManager::START_COINS);
        gm->run().game_active = true;
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        services->fade_manager()->fade_to_scene(GameManager::BATTLE_SCENE);
        finish_fade();
    }
    bool party_screen_built = false;
};

TEST_F(FrontEndRoadTest, FromTheMenuIntoABattleAndBackWithTheRunReset) {
    for (GameManager::GameMode mode : {GameManager::BATTLE, GameManager::ENDLESS}) {
        SCOPED_TRACE(int(mode));
        party_screen_built = false;
        MainMenu* menu = open_menu();
        ASSERT_NE(menu, nullptr);
        click(menu->play_button);
        finish_fade();
        ASSERT_TRUE(party_screen_built);
        ASSERT_EQ(scene_path(), MainMenu::PARTY_SCENE);

        start_run_from_party_screen(mode);
        ASSERT_EQ(scene_path(), GameManager::BATTLE_SCENE);
        EXPECT_TRUE(gm->battle().in_battle);
        harness->advance_seconds(1.0);
        auto* hud = harness->get_scene()->add_child(std::make_unique<FakeWindow>("Hud", nullptr));
        hud->set_process_mode(engine::Node::PROCESS_MODE_ALWAYS);
        FadeManager* fade = services->fade_manager();
        hud->on_escape = [hud, fade] { open_pause_menu(*hud, *fade, STATS_SCENE); };
        gm->set_only_window(hud);

        escape();
        auto* pause = find<PauseMenu>("PauseMenu");
        ASSERT_NE(pause, nullptr) << "Escape in battle opens the pause menu";
        EXPECT_TRUE(harness->tree().is_paused());
        // Escape closes it and the battle goes on; Escape again brings it back.
        escape();
        harness->advance_frames(1);
        EXPECT_EQ(find<PauseMenu>("PauseMenu"), nullptr);
        EXPECT_FALSE(harness->tree().is_paused());
        escape();
        pause = find<PauseMenu>("PauseMenu");
        ASSERT_NE(pause, nullptr);

        click(pause->main_menu_button);
        click(pause->confirm_window->get_node_as<engine::Control>("YesButton"));
        finish_fade();
        EXPECT_EQ(scene_path(), STATS_SCENE);
        EXPECT_TRUE(gm->run().game_active) << "the run is still there while its statistics show";

        // The statistics screen's continue leads to the main menu.
        harness->tree().set_paused(false);
        services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
        finish_fade();
        EXPECT_EQ(scene_path(), GameManager::MAIN_MENU_SCENE);
        EXPECT_FALSE(gm->run().game_active);
        EXPECT_FALSE(gm->battle().in_battle);
        EXPECT_TRUE(gm->run().party_array.is_empty());
        EXPECT_EQ(gm->resources().coins, 0);
        EXPECT_TRUE(gm->session().windows_open.empty());
    }
}

} // namespace
} // namespace game::testing
