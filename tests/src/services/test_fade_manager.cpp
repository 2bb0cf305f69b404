// Scene fades: the steps in order with their log lines, input blocked while fading, unknown scenes,
// reloads and the fade before quitting.

#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/ui/gui_manager.h"
#include "game_state_test_support.h"
#include "services/fade_manager.h"

namespace game::testing {
namespace {

// The scene builders and signal handlers set up here write into one shared list, calls, so a test
// can compare the order of building, switching and entering a battle in a single check. Each test
// starts with no current scene.
class FadeTest : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        start();
        // The tree owns the manager from here on; fade is a borrowed pointer that is good while
        // the node stays in the tree.
        fade = tree->get_root()->add_child(std::make_unique<FadeManager>());
        fade->set_game_manager(gm);
        for (std::string_view path : {GameManager::BATTLE_SCENE, GameManager::MAIN_MENU_SCENE}) {
            // The builder runs long after this loop has ended, so path is captured by value; a
            // reference to the loop variable would dangle.
            registry.register_scene(std::string(path), [this, path] {
                calls.push_back("build " + std::string(path));
                return std::make_unique<engine::Node>("Screen");
            });
        }
        // The handlers read the scene path at the moment the signal fires, which shows on which
        // side of the scene change it came.
        fade->switched.connect([this] { calls.push_back(std::string("switched, scene ") + scene_path()); });
        gm->entered_battle.connect([this] {
            calls.push_back(std::string("entered_battle, scene ") + scene_path() + ", fade " +
                            fade->get_animation_player()->get_assigned_animation().str());
        });
    }
    std::string scene_path() const {
        engine::Node* scene = tree->get_current_scene();
        return scene != nullptr ? scene->get_scene_file_path() : "<none>";
    }
    bool input_blocked() const {
        return fade->get_fade_rect()->get_mouse_filter() == engine::Control::MOUSE_FILTER_STOP;
    }
    // Runs frames until the fade is over; returns the frames it took.
    int finish(int max_frames = 200) {
        // Gives up after max_frames, so a fade that never ends makes a test fail instead of
        // hanging it.
        int count = 0;
        while (fade->is_fading() && count < max_frames) {
            tree->step(FRAME);
            ++count;
        }
        return count;
    }
    FadeManager* fade = nullptr;
    engine::LogCapture quiet;
};

TEST_F(FadeTest, FadeToSceneRunsItsStepsInOrder) {
    engine::LogCapture log;
    EXPECT_FALSE(input_blocked()) << "starts letting input through";
    fade->fade_to_scene(GameManager::BATTLE_SCENE);
    EXPECT_TRUE(input_blocked());
    EXPECT_TRUE(calls.empty()) << "returns at the first wait";
    const int frames_taken = finish();
    EXPECT_GT(frames_taken, 2);
    EXPECT_FALSE(input_blocked());
    EXPECT_TRUE(gm->battle().in_battle);
    EXPECT_EQ(calls, (CallLog{"switched, scene <none>", "build scenes/screens/battle_scene",
                              "entered_battle, scene scenes/screens/battle_scene, fade fade_out"}));
    EXPECT_EQ(log.prints(), (std::vector<std::string>{
                                "FadeManager.fade_to_scene called with path: scenes/screens/battle_scene",
                                "Scene exists: true", "Playing fade_out", "fade_out finished",
                                "Changing scene to: scenes/screens/battle_scene",
                                "change_scene_to_file result: 0", "Current scene after change: Screen",
                                "Calling GameManager.entered_scene", "Playing fade_in", "fade_in finished"}));
    EXPECT_EQ(fade->get_fade_rect()->get_modulate().a, 0.0f) << "uncovered";
    EXPECT_EQ(log.error_count(), 0u);
}

TEST_F(FadeTest, TheCoverStopsThePointerWhileFading) {
    engine::GuiManager& gui = engine::GuiManager::get(*tree);
    const engine::Vector2 middle(240.0f, 135.0f);
    EXPECT_NE(gui.control_at(middle), fade->get_fade_rect());
    fade->fade_to_scene(GameManager::MAIN_MENU_SCENE);
    // The pointer is tested through the GUI's own hit test while the fade still runs, not by
    // reading the filter value.
    frames(3);
    EXPECT_EQ(gui.control_at(middle), fade->get_fade_rect()) << "the cover takes the pointer";
    finish();
    EXPECT_NE(gui.control_at(middle), fade->get_fade_rect());
}

TEST_F(FadeTest, AnUnknownSceneIsReportedAndTheOldScreenStays) {
    fade->fade_to_scene(GameManager::MAIN_MENU_SCENE);
    finish();
    engine::Node* old_scene = tree->get_current_scene();
    // Drops the entries of the first fade, so the list checked below belongs to the failed change
    // alone.
    calls.clear();
    engine::LogCapture log;
    fade->fade_to_scene("scenes/screens/nowhere");
    finish();
    EXPECT_EQ(tree->get_current_scene(), old_scene);
    EXPECT_FALSE(input_blocked()) << "input works again";
    EXPECT_FALSE(fade->is_fading());
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, "Scene exists: false"));
    const std::string expected = "Failed to change scene. Path: scenes/screens/nowhere Error: " +
                                 std::to_string(static_cast<int>(engine::ERR_CANT_OPEN));
    EXPECT_EQ(log.errors(), std::vector<std::string>{expected});
    // switched fires before the change is tried, so it comes even for an unknown scene and still
    // sees the old menu.
    EXPECT_EQ(calls, CallLog{"switched, scene scenes/screens/Main_Menu"});
    EXPECT_FALSE(log.contains(engine::LogKind::PRINT, "Calling GameManager.entered_scene"));
}

TEST_F(FadeTest, ReloadPassesThroughEnteredSceneAgain) {
    fade->reload_current_scene();
    EXPECT_FALSE(fade->is_fading()) << "no current scene: nothing";
    fade->fade_to_scene(GameManager::BATTLE_SCENE);
    finish();
    // Cleared by hand, so the flag can become true again only if the reload goes through the game
    // manager's scene entry.
    gm->battle().in_battle = false;
    fade->reload_current_scene();
    finish();
    EXPECT_TRUE(gm->battle().in_battle);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "build scenes/screens/battle_scene"), 2);
}

TEST_F(FadeTest, ASecondFadeWhileOneRunsIsIgnored) {
    fade->fade_to_scene(GameManager::BATTLE_SCENE);
    frames(1);
    engine::LogCapture log;
    fade->fade_to_scene(GameManager::MAIN_MENU_SCENE);
    // The dropped request is a warning, not a line in the game's own log.
    EXPECT_TRUE(log.has_warning(GameManager::MAIN_MENU_SCENE));
    // Checked before finish(), because the first fade goes on printing its own steps.
    EXPECT_TRUE(log.prints().empty());
    finish();
    EXPECT_EQ(scene_path(), "scenes/screens/battle_scene");
}

TEST_F(FadeTest, FadeToExitQuitsOnlyAfterTheFadeOut) {
    fade->fade_to_exit();
    EXPECT_TRUE(input_blocked());
    frames(2);
    EXPECT_FALSE(tree->is_quit_requested());
    // Two frames have already run, so a fade of N frames gives a count near N - 2; the tolerance
    // of three frames covers them.
    int count = 0;
    while (!tree->is_quit_requested() && count < 200) {
        tree->step(FRAME);
        ++count;
    }
    EXPECT_TRUE(tree->is_quit_requested());
    EXPECT_NEAR(count * FRAME, FadeManager::FADE_SECONDS, 3 * FRAME);
    // No fade in follows, so the screen is still fully covered when the quit is requested.
    EXPECT_EQ(fade->get_fade_rect()->get_modulate().a, 1.0f);
}

// With the tree paused, the fade must still advance its animation and change the scene, or
// finish() would run out of frames with no scene in place.
TEST_F(FadeTest, FadesRunWhileThePauseMenuHasPausedTheGame) {
    tree->set_paused(true);
    fade->fade_to_scene(GameManager::MAIN_MENU_SCENE);
    finish();
    EXPECT_EQ(scene_path(), "scenes/screens/Main_Menu");
}

} // namespace
} // namespace game::testing
