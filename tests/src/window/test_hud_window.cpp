// The battle HUD in a real window on a virtual X server: real pointer clicks from xdotool step the
// game speed up with the left button and down with the right one, and open and shut the tavern with
// the hire button, which pauses the battle while it is open. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "battle_window.h"
#include "common/io_test_support.h"
#include "common/window_test_support.h"
#include "engine/app/command_line.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/texture_button.h"
#include "game_services.h"
#include "scenes/managers/character_manager.h"
#include "scenes/screens/hud.h"
#include "services/game_manager.h"

namespace game {
namespace {

engine::Vector2 centre(const engine::Control* c) {
    const engine::Rect2 r = c->get_global_rect();
    return r.position + r.size * 0.5f;
}

// One click a step, each checked some frames later, from the game's own frames.
class HudClicks {
public:
    explicit HudClicks(const std::string& display) : window_(display) {}

    void frame(engine::SceneTree& tree, GameManager& gm, const GameServices& services) {
        ++frame_;
        if (frame_ > 60 * 110 && step_ != DONE) {
            failure = "the battle never got going";
            tree.quit(1);
            return;
        }
        // xdotool and the X server take real time, however fast the frames go.
        if (frame_ < wait_until_ || Clock::now() < next_click_) return;
        // Each click is a move to the control, then the press a little later.
        if (pending_button_ != 0) {
            window_.xdo("click " + std::to_string(pending_button_));
            pending_button_ = 0;
            wait_until_ = frame_ + 30;
            next_click_ = Clock::now() + std::chrono::milliseconds(500);
            return;
        }
        HUD* hud = services.run_hud();
        auto* director = dynamic_cast<CharacterManager*>(
            tree.get_first_node_in_group(engine::StringName(CharacterManager::GROUP)));
        switch (step_) {
            case WAIT:
                if (hud == nullptr || director == nullptr || !director->map_started) return;
                if (!window_.find()) {
                    failure = "no window";
                    tree.quit(1);
                    return;
                }
                speed_before = gm.battle().game_speed;
                click(centre(hud->speed_button()), 1);
                break;
            case FASTER:
                speed_after_left = gm.battle().game_speed;
                click(centre(hud->speed_button()), 3);
                break;
            case SLOWER:
                speed_after_right = gm.battle().game_speed;
                click(centre(hud->hire_button()), 1);
                break;
            case OPEN:
                tavern_opened = hud->showing_tavern;
                paused_while_open = tree.is_paused();
                click(centre(hud->hire_button()), 1);
                break;
            case SHUT:
                tavern_shut = !hud->showing_tavern;
                running_after = !tree.is_paused();
                tree.quit(0);
                break;
            case DONE:
                return;
        }
        step_ = static_cast<Step>(step_ + 1);
        wait_until_ = frame_ + 10;
        next_click_ = Clock::now() + std::chrono::milliseconds(150);
    }

    int64_t speed_before = -1, speed_after_left = -1, speed_after_right = -1;
    bool tavern_opened = false, paused_while_open = false, tavern_shut = false, running_after = false;
    std::string failure;

private:
    enum Step { WAIT, FASTER, SLOWER, OPEN, SHUT, DONE };
    void click(engine::Vector2 at, int button) {
        window_.move_to(at);
        pending_button_ = button;
    }

    using Clock = std::chrono::steady_clock;
    GameWindow window_;
    Clock::time_point next_click_ = Clock::now();
    int64_t frame_ = 0, wait_until_ = 0;
    int pending_button_ = 0;
    Step step_ = WAIT;
};

TEST(HudWindow, SpeedStepsAndTheTavernAnswerRealClicks) {
    if (!have("Xvfb") || !have("xdotool") || !have("xdpyinfo")) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    HudClicks script(display.name());
    const int code = run_battle_window(display, [&script](engine::SceneTree& tree, GameServices& services) {
        script.frame(tree, *services.game_manager(), services);
    });
    EXPECT_EQ(code, 0) << script.failure;
    EXPECT_TRUE(script.failure.empty()) << script.failure;
    EXPECT_EQ(script.speed_before, 1);
    EXPECT_EQ(script.speed_after_left, 2) << "a left click is one step faster";
    EXPECT_EQ(script.speed_after_right, 1) << "a right click is one step slower";
    EXPECT_TRUE(script.tavern_opened);
    EXPECT_TRUE(script.paused_while_open) << "the battle stands still while the tavern is open";
    EXPECT_TRUE(script.tavern_shut);
    EXPECT_TRUE(script.running_after);
}

} // namespace
} // namespace game
