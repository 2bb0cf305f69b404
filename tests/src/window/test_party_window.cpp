// The party screen in a real window on a virtual X server, at a window size that is not a whole
// multiple of the canvas: real pointer clicks from xdotool pick map 1 and press Start, and the game
// goes into the battle with the starting party. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "engine/app/app.h"
#include "engine/render/canvas_viewport.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "game_services.h"
#include "scenes/objects/audio_button.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/party_screen.h"
#include "services/game_manager.h"
#include "common/window_test_support.h"

namespace game {
namespace {

constexpr int WINDOW_WIDTH = 1013;
constexpr int WINDOW_HEIGHT = 631;

class PartyClicks {
public:
    PartyClicks(std::string display, GameServices*& services) : display_(std::move(display)), services_(services) {}

    void frame(engine::SceneTree& tree) {
        ++frame_;
        if (frame_ > 60 * 40 && step_ != Step::DONE) {
            failure = "the road did not finish (step " + std::to_string(int(step_)) + ")";
            tree.quit(1);
            return;
        }
        if (frame_ < wait_until_) return;
        auto* screen = dynamic_cast<PartyScreen*>(tree.get_current_scene());
        switch (step_) {
        case Step::RESIZE:
            if (screen == nullptr || !find_game_window(display_, window_, width_, height_)) break;
            xdo("windowsize " + window_ + " " + std::to_string(WINDOW_WIDTH) + " " + std::to_string(WINDOW_HEIGHT));
            next(Step::PICK_MAP, 30);
            break;
        case Step::PICK_MAP: {
            if (screen == nullptr) break;
            find_game_window(display_, window_, width_, height_);
            window_size = {width_, height_};
            click_at(tree, screen->get_node_or_null("UI/Root/BattleContent/MapList/MapButton1"));
            next(Step::START, 30);
            break;
        }
        case Step::START:
            if (screen == nullptr) break;
            picked_map = screen->current_map_resource ? screen->current_map_resource->map_id : -1;
            click_at(tree, screen->start_button);
            next(Step::WAIT_FOR_BATTLE, 10);
            break;
        case Step::WAIT_FOR_BATTLE:
            if (dynamic_cast<BattleScene*>(tree.get_current_scene()) == nullptr) break;
            if (GameManager* gm = services_ != nullptr ? services_->game_manager() : nullptr) {
                battle_map = gm->current_map;
                party_size = gm->party_array.size();
            }
            in_battle = true;
            step_ = Step::DONE;
            tree.quit(0);
            break;
        case Step::DONE:
            break;
        }
    }

    std::string failure;
    std::pair<int, int> window_size{0, 0};
    int64_t picked_map = -1;
    int64_t battle_map = -1;
    int64_t party_size = 0;
    bool in_battle = false;

private:
    enum class Step { RESIZE, PICK_MAP, START, WAIT_FOR_BATTLE, DONE };

    void next(Step step, int frames) {
        step_ = step;
        wait_until_ = frame_ + frames;
    }
    void xdo(const std::string& args) {
        (void)std::system(("DISPLAY=" + display_ + " xdotool " + args + " >/dev/null 2>&1").c_str());
    }
    // A click in the middle of a control, through the window's letterboxed canvas.
    void click_at(engine::SceneTree& tree, engine::Node* node) {
        auto* control = dynamic_cast<engine::Control*>(node);
        if (control == nullptr) {
            failure = "no control to click";
            tree.quit(1);
            return;
        }
        const engine::Rect2 r = control->get_global_rect();
        const engine::CanvasViewport view = engine::CanvasViewport::compute(width_, height_, 480, 270);
        const engine::Vector2 p = view.canvas_to_output(r.position + r.size * 0.5f);
        xdo("mousemove --window " + window_ + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) +
            " click 1");
    }

    std::string display_;
    GameServices*& services_;
    std::string window_;
    int width_ = 0, height_ = 0;
    int64_t frame_ = 0, wait_until_ = 0;
    Step step_ = Step::RESIZE;
};

TEST(PartyWindow, RealClicksPickMapOneAndStartTheBattleInAnOddSizedWindow) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    display.make_current();

    GameServices::register_scenes(engine::SceneRegistry::get_singleton());
    engine::App app;
    GameServices::Options options;
    options.store_backend = "absent";
    std::unique_ptr<GameServices> services;
    GameServices* services_ptr = nullptr;
    PartyClicks script(display.name(), services_ptr);
    app.set_tree_hook([&](engine::SceneTree& tree) {
        services = std::make_unique<GameServices>(tree, options);
        services_ptr = services.get();
        tree.frame_started.connect([&script, &tree, pinned = false]() mutable {
            if (!pinned) keep_gl_drivers_loaded();
            pinned = true;
            script.frame(tree);
        });
    });
    app.set_default_scene(PartyScreen::PATH);
    const int code = app.main(std::vector<std::string>{"--fixed-fps", "60", "--seconds", "60"});
    services_ptr = nullptr;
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
