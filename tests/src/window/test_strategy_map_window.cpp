// The strategy map in a real window on a virtual X server, opened as a developer opens it
// (`--scene strategy_map --seed 7`): a real right click from xdotool on a cell sends the hero there, and
// it walks the path to that cell; a real left click on the home castle opens the building window. The
// last frame is written as a picture. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "common/window_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/nodes2d/tile_map_layer.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "scenes/objects/overworld_unit.h"
#include "scenes/objects/pan_zoom_camera.h"
#include "scenes/objects/path_arrow.h"
#include "scenes/screens/building_menu.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/strategy_map.h"
#include "tile_world/grid_utils.h"

namespace game {
namespace {

using engine::Vector2;
using engine::Vector2i;

class MapClicks {
public:
    MapClicks(const std::string& display, std::string walk_shot)
        : walk_shot_(std::move(walk_shot)), window_(display) {}

    void frame(engine::SceneTree& tree) {
        ++frame_;
        if (frame_ > 60 * 50 && step_ != DONE) {
            failure = "the script did not finish (step " + std::to_string(int(step_)) + ")";
            tree.quit(1);
            return;
        }
        if (frame_ < wait_until_ || Clock::now() < next_click_) return;
        if (pending_button_ != 0) {
            window_.xdo("click " + std::to_string(pending_button_));
            pending_button_ = 0;
            wait_until_ = frame_ + 20;
            next_click_ = Clock::now() + std::chrono::milliseconds(400);
            return;
        }
        auto* map = dynamic_cast<StrategyMap*>(tree.get_current_scene());
        switch (step_) {
            case WAIT: {
                if (map == nullptr || map->hero() == nullptr || !window_.find()) return;
                // The roamers keep away from this walk.
                for (const engine::WeakRef<OverworldEnemy>& e : map->enemies)
                    if (OverworldEnemy* enemy = e.get()) enemy->queue_free();
                map->enemies.clear();
                start = map->hero()->grid_position;
                target = pick_target(*map);
                if (target == Vector2i(-1, -1)) return fail(tree, "no cell to walk to near the hero");
                click(on_screen(*map, target), 3);
                break;
            }
            case WALKING:
                // The order shows at once as the path arrow; the hero then walks it.
                ordered = map->hero()->moving || map->hero()->grid_position == target;
                arrow_cells = map->arrow()->get_cell_count();
                if (!ordered) return fail(tree, "the right click gave the hero no order");
                // The window as it shows the walk under way: the picture of the frame drawn last.
                walk_shot_saved =
                    engine::RenderServer::get_singleton()->save_screenshot(walk_shot_) == engine::OK;
                break;
            case ARRIVED:
                if (map->hero()->grid_position != target || map->hero()->moving) return; // still walking
                arrived = true;
                click(on_screen(*map, map->home_castle), 1);
                break;
            case WINDOW: {
                HUD* hud = map->hud();
                window_opened =
                    hud != nullptr && hud->building_menu() != nullptr && hud->building_menu()->is_open();
                tree.quit(0);
                break;
            }
            case DONE:
                return;
        }
        step_ = static_cast<Step>(step_ + 1);
        wait_until_ = frame_ + 10;
        next_click_ = Clock::now() + std::chrono::milliseconds(150);
    }

    Vector2i start{-1, -1}, target{-1, -1};
    bool ordered = false, arrived = false, window_opened = false, walk_shot_saved = false;
    int arrow_cells = 0;
    std::string failure;

private:
    enum Step { WAIT, WALKING, ARRIVED, WINDOW, DONE };
    using Clock = std::chrono::steady_clock;

    void fail(engine::SceneTree& tree, const std::string& why) {
        failure = why;
        step_ = DONE;
        tree.quit(1);
    }
    // A cell four to six steps away, on the screen as it stands.
    static Vector2i pick_target(const StrategyMap& map) {
        const Vector2i from = map.hero()->grid_position;
        for (int r = 6; r >= 3; --r)
            for (const Vector2i& d :
                 {Vector2i(r, 0), Vector2i(-r, 0), Vector2i(0, r), Vector2i(0, -r), Vector2i(r, 1)}) {
                const Vector2i c = from + d;
                if (c.x < 0 || c.y < 0 || c.x >= map.width() || c.y >= map.height()) continue;
                const GridUtils::Cells path = GridUtils::fastest_path(
                    from, c, map.width(), map.height(), map.passability_mask(), map.move_cost());
                if (path.size() >= 4 && path.size() <= 9) return c;
            }
        return Vector2i(-1, -1);
    }
    static Vector2 on_screen(const StrategyMap& map, Vector2i cell) {
        return map.world_layer()->get_canvas_transform().xform(
            Vector2(cell.x * 16.0f + 8, cell.y * 16.0f + 8));
    }
    void click(Vector2 canvas, int button) {
        window_.move_to(canvas);
        pending_button_ = button;
    }

    std::string walk_shot_;
    GameWindow window_;
    Clock::time_point next_click_ = Clock::now();
    int64_t frame_ = 0, wait_until_ = 0;
    int pending_button_ = 0;
    Step step_ = WAIT;
};

TEST(StrategyMapWindow, ARealRightClickSendsTheHeroAlongItsPath) {
    if (!have("Xvfb") || !have("xdotool") || !have("xdpyinfo")) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    const std::string shot = user.file("strategy_map_window.png");
    const std::string walk = user.file("strategy_map_walk.png");
    // The game's own texts in English (the game's services load them as the binary's do).
    engine::TranslationServer::singleton().set_locale("en");
    MapClicks script(display.name(), walk);
    const int code = run_game_window(
        display, StrategyMap::SHORT_PATH,
        {"--seed", "7", "--fixed-fps", "60", "--seconds", "50", "--screenshot", shot},
        [](engine::SceneTree&, GameServices& services) {
            for (const engine::Variant& lesson : services.game_manager()->progress().tutorial.keys())
                services.game_manager()->progress().tutorial.set(lesson, true);
        },
        [&script](engine::SceneTree& tree, GameServices&) { script.frame(tree); });
    EXPECT_EQ(code, 0) << script.failure;
    EXPECT_TRUE(script.failure.empty()) << script.failure;
    EXPECT_TRUE(script.ordered);
    EXPECT_GT(script.arrow_cells, 0) << "the planned path was drawn";
    EXPECT_TRUE(script.arrived) << "the hero walked from " << script.start.x << "," << script.start.y
                                << " to " << script.target.x << "," << script.target.y;
    EXPECT_TRUE(script.window_opened) << "a left click on the castle opens its building window";
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(script.walk_shot_saved);
    // Kept for a look: ROWGUARD_SCREENSHOT_DIR names a folder to copy the pictures to.
    if (const char* keep = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        for (const std::string& picture : {shot, walk})
            if (std::filesystem::exists(picture))
                std::filesystem::copy_file(
                    picture, std::filesystem::path(keep) / std::filesystem::path(picture).filename(),
                    std::filesystem::copy_options::overwrite_existing);
}

} // namespace
} // namespace game
