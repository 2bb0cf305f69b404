// The base in a real window on a virtual X server, opened as a developer opens it (`--scene base`):
// a real click on a construct button chooses a building, a real click on a grass cell places it there,
// and a real press that moves eight pixels drags the view and places nothing. The last frame is
// written as a picture. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/io_test_support.h"
#include "common/window_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/nodes2d/tile_map_layer.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "resources/hero_gen.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/build_button.h"
#include "scenes/objects/building_scene.h"
#include "scenes/objects/pan_zoom_camera.h"
#include "scenes/screens/base_screen.h"
#include "services/adventure_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Vector2;
using engine::Vector2i;

// Walks through the steps one at a time, called once per frame. Each step first checks what the
// previous step's input did in the game, then sends the next input, so a result is read only after
// the game has had frames to handle it.
class BaseClicks {
public:
    explicit BaseClicks(const std::string& display) : window_(display) {}

    // A `break` in the switch reaches the shared tail, which moves on to the next step; a `return`
    // keeps the current step and tries it again on a later frame.
    void frame(engine::SceneTree& tree) {
        ++frame_;
        // The cap is 1800 frames, thirty seconds at 60 frames a second. DONE is exempt, so an
        // outcome already reached is not overwritten while the tree shuts down.
        if (frame_ > 60 * 30 && step_ != DONE) return fail(tree, "the script did not finish");
        // Both gates must open: a number of frames for the game and half a second of real time for
        // the X server. Frames may run faster than the wall clock, so a frame count alone would
        // not give the events time to arrive.
        if (frame_ < wait_until_ || Clock::now() < next_step_) return;
        auto* base = dynamic_cast<BaseScreen*>(tree.get_current_scene());
        switch (step_) {
            case WAIT: {
                // The window is searched for last, once the base and its Village button exist.
                // Later steps use `base` without a null check, so the base must stay the current
                // scene until the script ends.
                if (base == nullptr || base->build_button_for("Village") == nullptr || !window_.find())
                    return;
                cell = grass_cell(*base);
                if (!cell) return fail(tree, "no grass on the screen");
                if (!window_.click_on(base->build_button_for("Village")->button))
                    return fail(tree, "no window to click in");
                break;
            }
            case CHOSEN:
                chosen = base->placing();
                if (!chosen) return patience(tree, "the click on the construct button chose nothing");
                window_.click_pixel(window_.to_pixel(base->screen_position_of(*cell)));
                break;
            case PLACED: {
                // Looks the cell up again in the base and compares the building's name, so some
                // other building on that cell would not count.
                const BuildingScene* building = base->building_at(*cell);
                placed = building != nullptr && building->building_resource->building_name == "Village";
                if (!placed) return patience(tree, "the click on the cell placed nothing");
                // Chooses a Village a second time so that a building is in hand during the drag:
                // only then could a drag mistaken for a click place something. The next step
                // notices if this click had no effect.
                window_.click_on(base->build_button_for("Village")->button);
                break;
            }
            case PRESSED: {
                if (!base->placing()) return patience(tree, "the second click chose nothing");
                // The first cell now holds a building and `grass_cell` skips such cells, so this
                // one is different.
                other = grass_cell(*base);
                if (!other) return fail(tree, "no more grass on the screen");
                camera_x = base->camera()->get_position().x;
                const Vector2 from = window_.to_pixel(base->screen_position_of(*other));
                // The eight pixels are added in screen coordinates, before the conversion to
                // window pixels.
                const Vector2 to = window_.to_pixel(base->screen_position_of(*other) + Vector2(8, 0));
                // Press, move and release go out as one xdotool command, which fixes their order.
                // The 0.2 second sleep leaves the button down after the move, so the game can see
                // the motion while it is still held.
                window_.xdo("mousemove --window " + window_.id() + " " + std::to_string(int(from.x)) + " " +
                            std::to_string(int(from.y)) + " mousedown 1 mousemove --window " + window_.id() +
                            " " + std::to_string(int(to.x)) + " " + std::to_string(int(to.y)) +
                            " sleep 0.2 mouseup 1");
                break;
            }
            case DRAGGED:
                // Four things must hold: the cell is still empty, the first village is the only
                // building, the choice is still in hand, and the camera went left. The pointer
                // moves right and pulls the view along, so the camera's x falls below the value
                // saved before the press.
                dragged = base->building_at(*other) == nullptr && base->current_buildings.size() == 1 &&
                          base->placing() && base->camera()->get_position().x < camera_x;
                tree.quit(0);
                break;
            case DONE:
                return;
        }
        // Relies on the steps being declared in the order they run; DRAGGED plus one is DONE,
        // which ends the script.
        step_ = static_cast<Step>(step_ + 1);
        waited_ = 0;
        wait_until_ = frame_ + 20;
        next_step_ = Clock::now() + std::chrono::milliseconds(500);
    }

    // The test reads these after the run has ended, so they are plain values rather than pointers
    // into the scene.
    std::optional<Vector2i> cell, other;
    bool chosen = false, placed = false, dragged = false;
    float camera_x = 0.0f;
    std::string failure;

private:
    enum Step { WAIT, CHOSEN, PLACED, PRESSED, DRAGGED, DONE };
    using Clock = std::chrono::steady_clock;

    // A free grass cell in the open middle of the screen.
    static std::optional<Vector2i> grass_cell(const BaseScreen& base) {
        const auto& grass = BaseScreen::TARGET_TILES[AdventureBuilding::GRASS];
        for (const Vector2i c : base.tile_map()->get_used_cells()) {
            const Vector2 at = base.screen_position_of(c);
            // The bounds themselves are allowed: x = 200 passes and x = 199 does not. Cells with a
            // building are skipped, so a second search finds a new place.
            if (at.x < 200 || at.x > 420 || at.y < 60 || at.y > 220 || base.building_at(c) != nullptr)
                continue;
            if (std::find(grass.begin(), grass.end(), base.tile_map()->get_cell_atlas_coords(c)) !=
                grass.end())
                return c;
        }
        return std::nullopt;
    }
    // The window's events may take a few frames to arrive: a step waits up to two seconds of frames.
    void patience(engine::SceneTree& tree, const std::string& why) {
        // The count starts again at each new step. Calls 1 to 120 only wait; the 121st fails with
        // the given reason.
        if (++waited_ > 120) fail(tree, why);
    }
    // Callers return straight after this, so the shared tail does not push the step past DONE. The
    // exit code 1 makes the test print the reason.
    void fail(engine::SceneTree& tree, const std::string& why) {
        failure = why;
        step_ = DONE;
        tree.quit(1);
    }

    GameWindow window_;
    Clock::time_point next_step_ = Clock::now();
    // The first step is not tried before frame 60.
    int64_t frame_ = 0, wait_until_ = 60, waited_ = 0;
    Step step_ = WAIT;
};

TEST(BaseWindow, RealClicksPlaceABuildingAndARealDragOfEightPixelsPlacesNothing) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    const std::string shot = user.file("base_window.png");
    engine::TranslationServer::singleton().set_locale("en");
    BaseClicks script(display.name());
    const int code = run_game_window(
        display, BaseScreen::SHORT_PATH, {"--fixed-fps", "60", "--seconds", "30", "--screenshot", shot},
        [](engine::SceneTree&, GameServices& services) {
            GameManager* gm = services.game_manager();
            // Covers the lessons whose keys are already in the progress record.
            for (const engine::Variant& lesson : gm->progress().tutorial.keys())
                gm->progress().tutorial.set(lesson, true);
            // The drag check compares camera positions, so the view must not move for any reason
            // but the drag.
            gm->settings().set(engine::StringName(keys::setting::DISABLE_SCREEN_SHAKE), true);
            // A run under way with a party, every blueprint and the coins for two villages.
            gm->run().game_mode = GameManager::ADVENTURE;
            gm->run().party_array.push_back(
                gm->heroes().create_hero(5.0, false, gm->get_char_resource("WARRIOR_CLASS_NAME")));
            gm->set_coin_balance(engine::Variant(int64_t{1000}));
            AdventureManager* adventure = services.adventure_manager();
            for (std::string_view key : AdventureManager::all_blueprints)
                adventure->run.current_blueprints.emplace_back(key);
            adventure->mark_just_started();
        },
        [&script](engine::SceneTree& tree, GameServices&) { script.frame(tree); });
    // The exit code alone is not enough: the DRAGGED step quits with 0 even when `dragged` came
    // out false, so each flag is checked on its own.
    EXPECT_EQ(code, 0) << script.failure;
    EXPECT_TRUE(script.failure.empty()) << script.failure;
    EXPECT_TRUE(script.chosen) << "a real click on the construct button chooses the building";
    EXPECT_TRUE(script.placed) << "a real click on grass places it there";
    EXPECT_TRUE(script.dragged) << "a real press moved eight pixels drags the view and places nothing";
    EXPECT_TRUE(std::filesystem::exists(shot));
    // The picture is written to the temporary user directory; this variable names a place to keep
    // it. That directory must already exist, as `copy_file` does not create it.
    if (const char* keep = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        if (std::filesystem::exists(shot))
            std::filesystem::copy_file(shot, std::filesystem::path(keep) / "base_window.png",
                                       std::filesystem::copy_options::overwrite_existing);
}

} // namespace
} // namespace game
