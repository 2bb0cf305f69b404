// The party screen in a real window on a virtual X server, at a window size that is not a whole
// multiple of the canvas: real pointer clicks from xdotool pick map 1 and press Start, and the game
// goes into the battle with the starting party. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "common/window_test_support.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "game_services.h"
#include "scenes/objects/audio_button.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/party_screen.h"
#include "services/game_manager.h"

namespace game {
namespace {

// At 1013x631 the 480x270 canvas fits twice, as 960x540, leaving 53 pixels across and 91 down. A
// click that ignored the scale or the bars would miss its control.
constexpr int WINDOW_WIDTH = 1013;
constexpr int WINDOW_HEIGHT = 631;

// Works through its steps from the game's frames. Breaking out of a case without calling next()
// keeps the step, so it is tried again on the following frame. What the game shows is stored in
// the public members for the test to compare.
class PartyClicks {
public:
    explicit PartyClicks(std::string display) : window_(std::move(display)) {}

    void frame(engine::SceneTree& tree, GameServices& services) {
        ++frame_;
        // 2400 frames, or 40 s of game time, which is less than the 60 s given to the game. The
        // script therefore gets to name the step it hangs on before the game's own time runs out.
        if (frame_ > 60 * 40 && step_ != Step::DONE) {
            failure = "the road did not finish (step " + std::to_string(int(step_)) + ")";
            tree.quit(1);
            return;
        }
        if (frame_ < wait_until_) return;
        auto* screen = dynamic_cast<PartyScreen*>(tree.get_current_scene());
        switch (step_) {
            case Step::RESIZE:
                if (screen == nullptr || !window_.find()) break;
                // xdotool asks the X server for the new size. The 30 frames that follow, half a
                // second of game time, give the game time to take it up before positions are
                // worked out.
                window_.xdo("windowsize " + window_.id() + " " + std::to_string(WINDOW_WIDTH) + " " +
                            std::to_string(WINDOW_HEIGHT));
                next(Step::PICK_MAP, 30);
                break;
            case Step::PICK_MAP: {
                if (screen == nullptr) break;
                // Looked up again after the resize and before the size is read, since the test
                // compares that size with the one asked for.
                window_.find();
                window_size = {window_.width(), window_.height()};
                click_at(tree, screen->get_node_or_null("UI/Root/BattleContent/MapList/MapButton1"));
                next(Step::START, 30);
                break;
            }
            case Step::START:
                if (screen == nullptr) break;
                // Read before Start is clicked, while the party screen is still the current scene.
                // It stays -1 when no map is picked, which the test can't mistake for map 1.
                picked_map = screen->current_map_resource ? screen->current_map_resource->map_id : -1;
                click_at(tree, screen->parts().start_button);
                next(Step::WAIT_FOR_BATTLE, 10);
                break;
            case Step::WAIT_FOR_BATTLE:
                // Has no frame count of its own: the wait lasts until the battle scene is current
                // or the overall limit strikes.
                if (dynamic_cast<BattleScene*>(tree.get_current_scene()) == nullptr) break;
                if (GameManager* gm = services.game_manager()) {
                    battle_map = gm->run().current_map;
                    party_size = gm->run().party_array.size();
                }
                in_battle = true;
                // Set directly rather than through next(), as nothing is left to wait for. DONE
                // also switches off the limit check above.
                step_ = Step::DONE;
                tree.quit(0);
                break;
            case Step::DONE:
                break;
        }
    }

    std::string failure;
    // The starting values differ from those the test expects, so a step that was never reached
    // can't pass unnoticed.
    std::pair<int, int> window_size{0, 0};
    int64_t picked_map = -1;
    int64_t battle_map = -1;
    int64_t party_size = 0;
    bool in_battle = false;

private:
    enum class Step { RESIZE, PICK_MAP, START, WAIT_FOR_BATTLE, DONE };

    // The pause counts from the current frame: next(step, 30) called in frame 100 lets the step
    // run from frame 130.
    void next(Step step, int frames) {
        step_ = step;
        wait_until_ = frame_ + frames;
    }
    // A click in the middle of a control, through the window's letterboxed canvas.
    void click_at(engine::SceneTree& tree, engine::Node* node) {
        // The cast also takes a path that found nothing: a null node stays null. A click that
        // could not be given ends the game with code 1.
        if (!window_.click_on(dynamic_cast<engine::Control*>(node))) {
            failure = "no control to click";
            tree.quit(1);
        }
    }

    GameWindow window_;
    int64_t frame_ = 0, wait_until_ = 0;
    Step step_ = Step::RESIZE;
};

TEST(PartyWindow, RealClicksPickMapOneAndStartTheBattleInAnOddSizedWindow) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    PartyClicks script(display.name());
    // No setup callback is passed, so the party screen opens on the state the services start with.
    const int code = run_game_window(
        display, PartyScreen::PATH, {"--fixed-fps", "60", "--seconds", "60"}, nullptr,
        [&script](engine::SceneTree& tree, GameServices& services) { script.frame(tree, services); });
    EXPECT_EQ(code, 0) << script.failure;
    EXPECT_TRUE(script.failure.empty()) << script.failure;
    EXPECT_EQ(script.window_size, std::make_pair(WINDOW_WIDTH, WINDOW_HEIGHT));
    EXPECT_EQ(script.picked_map, 1) << "the click landed on the map 1 button";
    EXPECT_TRUE(script.in_battle) << "the click landed on Start";
    EXPECT_EQ(script.battle_map, 1);
    EXPECT_EQ(script.party_size, 5);
}

} // namespace
} // namespace game
