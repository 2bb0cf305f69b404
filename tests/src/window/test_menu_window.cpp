// The main menu in a real window on a virtual X server, driven by real pointer events from xdotool.
// The saved settings ask for a 1366x768 window (not a whole multiple of the 480x270 canvas, so the
// canvas sits letterboxed at a whole scale): the first opening of the menu puts the window at that
// size, a first click skips the intro, and each later click lands on the control it aims at: the
// settings window opens, its Full screen box takes the window to full screen, Close (reading Discard)
// leaves it so and the reopened window shows it ticked, unticking brings back the saved size, the
// window closes, the credits open and close, and Play leads to the party screen.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "common/window_test_support.h"
#include "engine/app/app.h"
#include "engine/os/display.h"
#include "engine/render/render_server.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/check_box.h"
#include "game_services.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/screens/credits_screen.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/settings_menu.h"
#include "services/game_manager.h"

namespace game {
namespace {

class MenuPointerScript {
public:
    // resolution: the saved "resolution"; the window stands at its size made to fit the desktop.
    MenuPointerScript(std::string display, int64_t resolution)
        : window_(std::move(display)), resolution_(resolution) {}

    void frame(engine::SceneTree& tree) {
        ++frame_;
        if (frame_ > 60 * 80 && step_ != Step::DONE) {
            failure = "the script did not finish (at step " + std::to_string(int(step_)) + ")";
            tree.quit(1);
            return;
        }
        if (frame_ < wait_until_) return;
        auto* menu = dynamic_cast<MainMenu*>(tree.get_current_scene());
        engine::Node* root = tree.get_root();
        switch (step_) {
            case Step::WAIT_FOR_WINDOW: {
                if (menu == nullptr || !window_.find()) break;
                const engine::Vector2i output = engine::RenderServer::get_singleton()->get_output_size();
                if (output != MainMenu::windowed_size(resolution_)) break;
                window_size = engine::Display::get_window_size();
                output_size = output;
                next(Step::SKIP_INTRO, 10);
                break;
            }
            case Step::SKIP_INTRO:
                // Over Play: the first click only ends the intro.
                click_on(menu->play_button);
                next(Step::CHECK_INTRO, 20);
                break;
            case Step::CHECK_INTRO:
                intro_skipped =
                    services_->game_manager()->session().game_opened &&
                    menu->anim_player->get_current_animation_position() >= MainMenu::INTRO_DONE - 1e-6;
                still_on_menu_after_skip = tree.get_current_scene() == menu;
                click_on(menu->settings_button);
                next(Step::CHECK_SETTINGS, 20);
                break;
            case Step::CHECK_SETTINGS: {
                auto* settings = dynamic_cast<SettingsMenu*>(root->find_child("SettingsMenu", true));
                settings_opened = settings != nullptr;
                if (settings == nullptr) return fail(tree, "Settings did not open its window");
                // Full screen at once, from the box the saved settings left unticked.
                click_on(settings->parts().display.full_screen_mode);
                next(Step::CHECK_FULLSCREEN, 30);
                break;
            }
            case Step::CHECK_FULLSCREEN: {
                went_fullscreen = engine::Display::is_fullscreen();
                auto* settings = dynamic_cast<SettingsMenu*>(root->find_child("SettingsMenu", true));
                if (settings == nullptr) return fail(tree, "the settings window went away");
                // Not applied: Close says it discards, and the window stays full screen until the next
                // start while the saved key still says windowed.
                close_said_discard =
                    settings->parts().close_button->get_tr_key() == SettingsMenu::DISCARD_KEY;
                // Escape, the key of Close: the full-screen picture reaches past the unmanaged window,
                // where a click at the foot of the screen would not land.
                window_.key("Escape");
                next(Step::REOPEN_SETTINGS, 20);
                break;
            }
            case Step::REOPEN_SETTINGS:
                if (root->find_child("SettingsMenu", true) != nullptr)
                    return fail(tree, "Close left the window");
                click_on(menu->settings_button);
                next(Step::CHECK_REOPENED, 20);
                break;
            case Step::CHECK_REOPENED: {
                auto* settings = dynamic_cast<SettingsMenu*>(root->find_child("SettingsMenu", true));
                if (settings == nullptr) return fail(tree, "Settings did not open again");
                // The box shows the window as it is, not the saved key.
                box_showed_real_mode = settings->parts().display.full_screen_mode->is_pressed() ==
                                       engine::Display::is_fullscreen();
                reopened_says_close = settings->parts().close_button->get_tr_key() == SettingsMenu::CLOSE_KEY;
                click_on(settings->parts().display.full_screen_mode);
                next(Step::CHECK_WINDOWED, 30);
                break;
            }
            case Step::CHECK_WINDOWED: {
                back_windowed = !engine::Display::is_fullscreen();
                windowed_size = engine::Display::get_window_size();
                auto* settings = dynamic_cast<SettingsMenu*>(root->find_child("SettingsMenu", true));
                if (settings == nullptr) return fail(tree, "the settings window went away");
                click_on(settings->parts().close_button);
                next(Step::CHECK_SETTINGS_CLOSED, 20);
                break;
            }
            case Step::CHECK_SETTINGS_CLOSED:
                settings_closed = root->find_child("SettingsMenu", true) == nullptr;
                click_on(menu->credits_button);
                next(Step::CHECK_CREDITS, 20);
                break;
            case Step::CHECK_CREDITS: {
                auto* credits = dynamic_cast<CreditsScreen*>(root->find_child("CreditsScreen", true));
                credits_opened = credits != nullptr;
                if (credits == nullptr) return fail(tree, "Credits did not open");
                click_on(credits->close_button);
                next(Step::CHECK_CREDITS_CLOSED, 20);
                break;
            }
            case Step::CHECK_CREDITS_CLOSED:
                credits_closed = root->find_child("CreditsScreen", true) == nullptr;
                click_on(menu->play_button);
                next(Step::CHECK_PLAY, 60);
                break;
            case Step::CHECK_PLAY: {
                engine::Node* scene = tree.get_current_scene();
                scene_after_play = scene != nullptr ? scene->get_scene_file_path() : "";
                step_ = Step::DONE;
                tree.quit(0);
                break;
            }
            case Step::DONE:
                break;
        }
    }

    void set_services(GameServices* services) { services_ = services; }

    std::string failure;
    engine::Vector2i window_size;
    engine::Vector2i output_size;
    bool intro_skipped = false;
    bool still_on_menu_after_skip = false;
    bool settings_opened = false;
    bool went_fullscreen = false;
    bool back_windowed = false;
    bool close_said_discard = false;
    bool box_showed_real_mode = false;
    bool reopened_says_close = false;
    engine::Vector2i windowed_size;
    bool settings_closed = false;
    bool credits_opened = false;
    bool credits_closed = false;
    std::string scene_after_play;

private:
    enum class Step {
        WAIT_FOR_WINDOW,
        SKIP_INTRO,
        CHECK_INTRO,
        CHECK_SETTINGS,
        CHECK_FULLSCREEN,
        REOPEN_SETTINGS,
        CHECK_REOPENED,
        CHECK_WINDOWED,
        CHECK_SETTINGS_CLOSED,
        CHECK_CREDITS,
        CHECK_CREDITS_CLOSED,
        CHECK_PLAY,
        DONE
    };
    void next(Step step, int frames) {
        step_ = step;
        wait_until_ = frame_ + frames;
    }
    void fail(engine::SceneTree& tree, const std::string& why) {
        failure = why;
        step_ = Step::DONE;
        tree.quit(1);
    }
    // A real click at the middle of the control, at the pixel the game draws it at: with no window
    // manager on the virtual server a full-screen window keeps its size there while the game draws
    // at the screen's, so the window's own size would not tell.
    void click_on(engine::Control* control) {
        const engine::Vector2 canvas = control->get_global_rect().get_center();
        window_.click_pixel(engine::RenderServer::get_singleton()->get_viewport().canvas_to_output(canvas));
    }

    GameWindow window_;
    int64_t resolution_;
    GameServices* services_ = nullptr;
    int64_t frame_ = 0;
    int64_t wait_until_ = 0;
    Step step_ = Step::WAIT_FOR_WINDOW;
};

// The menu's walk on a virtual display of 1600 x 900, with the saved window size at `resolution`.
void walk_the_menu(int64_t resolution, MenuPointerScript& script, int& code) {
    testing::VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    engine::SceneRegistry& registry = engine::SceneRegistry::get_singleton();
    GameServices::register_scenes(registry);
    // The party screen is another area's; a stand-in until it is registered.
    if (!registry.has_scene(MainMenu::PARTY_SCENE))
        registry.register_scene(std::string(MainMenu::PARTY_SCENE),
                                [] { return std::make_unique<engine::Node>("PartyScreen"); });
    script = MenuPointerScript(display.name(), resolution);
    code = run_game_window(
        display, std::string(GameManager::MAIN_MENU_SCENE), {"--fixed-fps", "60", "--seconds", "90"},
        [&script, resolution](engine::SceneTree&, GameServices& services) {
            GameManager* gm = services.game_manager();
            gm->settings().set(keys::setting::FULLSCREEN_MODE, false);
            gm->settings().set(keys::setting::RESOLUTION, resolution);
            script.set_services(&services);
        },
        [&script](engine::SceneTree& tree, GameServices&) { script.frame(tree); });
}

TEST(MenuWindow, ClicksLandOnTheButtonsTheyAimAtInAWindowOfAnOddSize) {
    if (!testing::have_virtual_display_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    MenuPointerScript script("", 3); // 1366 x 768
    int code = -1;
    walk_the_menu(3, script, code);
    EXPECT_EQ(code, 0) << script.failure;
    EXPECT_TRUE(script.failure.empty()) << script.failure;
    EXPECT_EQ(script.window_size, engine::Vector2i(1366, 768)) << "the saved window size was put into effect";
    EXPECT_NE(script.output_size.x % 480, 0) << "the window is not a whole multiple of the canvas";
    EXPECT_TRUE(script.intro_skipped);
    EXPECT_TRUE(script.still_on_menu_after_skip) << "the skipping click pressed nothing";
    EXPECT_TRUE(script.settings_opened);
    EXPECT_TRUE(script.went_fullscreen) << "ticking Full screen acts at once";
    EXPECT_TRUE(script.close_said_discard) << "Close says it drops the unapplied change";
    EXPECT_TRUE(script.box_showed_real_mode) << "reopened, the box shows the window's real mode";
    EXPECT_TRUE(script.reopened_says_close);
    EXPECT_TRUE(script.back_windowed);
    EXPECT_EQ(script.windowed_size, engine::Vector2i(1366, 768)) << "unticking it brings back the saved size";
    EXPECT_TRUE(script.settings_closed);
    EXPECT_TRUE(script.credits_opened);
    EXPECT_TRUE(script.credits_closed);
    EXPECT_EQ(script.scene_after_play, MainMenu::PARTY_SCENE);
}

// A saved size larger than the desktop (1920 x 1080 on 1600 x 900) opens, and comes back after
// unticking Full screen, as the largest whole multiple of the canvas that fits: 1440 x 810.
TEST(MenuWindow, AWindowLargerThanTheDesktopIsFittedAtStartAndWhenFullScreenIsUnticked) {
    if (!testing::have_virtual_display_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    MenuPointerScript script("", 2);
    int code = -1;
    walk_the_menu(2, script, code);
    EXPECT_EQ(code, 0) << script.failure;
    EXPECT_TRUE(script.failure.empty()) << script.failure;
    EXPECT_EQ(script.window_size, engine::Vector2i(1440, 810)) << "the window fits the desktop at start";
    EXPECT_TRUE(script.went_fullscreen);
    EXPECT_TRUE(script.back_windowed);
    EXPECT_EQ(script.windowed_size, engine::Vector2i(1440, 810))
        << "unticking Full screen gives a window that fits the desktop";
}

} // namespace
} // namespace game
