// The main menu resting in a real window on a virtual X server is not drawn again while nothing on it
// changes: a real pointer moved onto the Credits button (which shows the credits line) draws the
// frames that show it, and then the menu rests again.
#include <gtest/gtest.h>

#include <string>

#include "common/io_test_support.h"
#include "common/window_test_support.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/screens/main_menu.h"
#include "services/game_manager.h"

namespace game {
namespace {

TEST(IdleWindow, AMenuThatDoesNotChangeIsNotDrawnAgainButAHoverIs) {
    if (!testing::have_virtual_display_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    testing::VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    GameServices::register_scenes(engine::SceneRegistry::get_singleton());
    GameWindow window(display.name());
    // Frames drawn while resting, after the pointer came onto the button, and resting again.
    int64_t frame = 0, drawn_resting = 0, drawn_after_hover = 0, drawn_resting_again = 0;
    bool hovered = false;
    constexpr int64_t REST = 240, HOVER = 330, REST_AGAIN = 450, END = 540;
    const int code = run_game_window(
        display, std::string(GameManager::MAIN_MENU_SCENE), {"--fixed-fps", "60", "--seconds", "20"},
        [](engine::SceneTree&, GameServices& services) {
            services.game_manager()->settings().set(keys::setting::FULLSCREEN_MODE, false);
        },
        [&](engine::SceneTree& tree, GameServices&) {
            ++frame;
            // The previous frame's record.
            const bool drawn = !engine::RenderServer::get_singleton()->get_stats().unchanged;
            if (frame > REST && frame <= HOVER) drawn_resting += drawn;
            if (frame > HOVER && frame <= REST_AGAIN) drawn_after_hover += drawn;
            if (frame > REST_AGAIN && frame <= END) drawn_resting_again += drawn;
            auto* menu = dynamic_cast<MainMenu*>(tree.get_current_scene());
            if (frame == HOVER && menu != nullptr && window.find()) {
                const engine::Vector2 centre = menu->credits_button->get_global_rect().get_center();
                const engine::Vector2 pixel =
                    engine::RenderServer::get_singleton()->get_viewport().canvas_to_output(centre);
                window.xdo("mousemove --window " + window.id() + " " + std::to_string(int(pixel.x)) + " " +
                           std::to_string(int(pixel.y)));
                hovered = true;
            }
            if (frame == END) tree.quit(0);
        });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(hovered);
    EXPECT_EQ(drawn_resting, 0) << "a menu at rest is shown as it is";
    EXPECT_GE(drawn_after_hover, 1) << "the credits line that the hover shows is drawn";
    EXPECT_EQ(drawn_resting_again, 0);
}

} // namespace
} // namespace game
