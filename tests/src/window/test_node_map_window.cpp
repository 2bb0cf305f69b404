// The node map in a real window on a virtual X server, opened as a developer opens it
// (`--scene node_map --seed 7`): a real left click from xdotool on a node the party can reach picks
// it, a real click on the enter button sends the party there, and the party's banner arrives on the
// node. The frame of the walk under way and the last frame are written as pictures. Skipped where
// Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/io_test_support.h"
#include "common/window_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/map_icon.h"
#include "scenes/screens/game_map.h"

namespace game {
namespace {

using engine::Vector2;

// A script driven from the game's own frames: frame() runs once per frame, and each step checks
// what the previous click did before giving the next one. A step that returns early is tried again
// on the next frame, and one that breaks out of the switch moves the script on. The test reads the
// public members once the game has ended.
class NodeMapClicks {
public:
    NodeMapClicks(const std::string& display, std::string travel_shot)
        : travel_shot_(std::move(travel_shot)), window_(display) {}

    void frame(engine::SceneTree& tree) {
        ++frame_;
        // 2400 frames are 40 s of game time at the fixed 60 frames a second. The step number in
        // the message tells which stage hung.
        if (frame_ > 60 * 40 && step_ != DONE) {
            failure = "the script did not finish (step " + std::to_string(int(step_)) + ")";
            tree.quit(1);
            return;
        }
        // Both clocks must have run out. The pointer events come from another process in real
        // time, so counting frames alone would let a fast frame loop look for a result before the
        // click has arrived.
        if (frame_ < wait_until_ || Clock::now() < next_click_) return;
        // The second half of click(): the pointer was moved on an earlier frame and the button
        // goes down now. With the move made in frame 100, the press comes at frame 110 at the
        // earliest, and the next step looks at its result from frame 130 on. step_ has already
        // advanced by then.
        if (pending_click_) {
            window_.xdo("click 1");
            pending_click_ = false;
            wait_until_ = frame_ + 20;
            next_click_ = Clock::now() + std::chrono::milliseconds(400);
            return;
        }
        auto* map = dynamic_cast<GameMap*>(tree.get_current_scene());
        switch (step_) {
            case WAIT: {
                // The window is searched for only once the map has its icons, and it must be found
                // before the first pointer move. Until then the script stays in WAIT.
                if (map == nullptr || map->icons().empty() || !window_.find()) return;
                // Nothing but the travel: the node opens nothing.
                map->debug = MapNode::CHANCE_MEETING;
                // The first available icon in list order is kept, and later ones don't replace it.
                for (MapIcon* icon : map->icons())
                    if (icon->is_available() && target == nullptr) target = icon;
                if (target == nullptr) return fail(tree, "no node the party can reach");
                click(map->screen_position_of(target->mapnode().get()));
                break;
            }
            case PICKED: {
                // Compares identity, not contents: the map must hold the very node object that the
                // clicked icon stands for.
                picked = map->last_map_selected.get() == target->mapnode().get();
                if (!picked) return fail(tree, "the click on the node picked nothing");
                const engine::Rect2 r = map->enter_button()->get_global_rect();
                click(r.position + r.size * 0.5f);
                break;
            }
            case TRAVELLING:
                // Runs again on each frame until the marker has covered 40% of the distance from
                // (0, START_Y) to the target: for a target 200 away the picture is taken once the
                // marker is 80 or more from the start. The party must still be travelling on each
                // of these frames.
                started = map->travelling();
                if (!started) return fail(tree, "the enter button sent the party nowhere");
                // Half way or so.
                if ((map->party_marker()->get_global_position() - Vector2(0, GameMap::START_Y)).length() <
                    (target->get_global_position() - Vector2(0, GameMap::START_Y)).length() * 0.4f)
                    return;
                // The window as the party walks: the picture of the frame drawn last.
                travel_shot_saved =
                    engine::RenderServer::get_singleton()->save_screenshot(travel_shot_) == engine::OK;
                break;
            case ARRIVED:
                if (map->travelling()) return; // still walking
                // Exact equality, with no tolerance: the walk has to end on the node's own
                // position, not just near it.
                arrived = map->party_marker()->get_global_position() == target->get_global_position();
                rows_passed = map->rows_passed;
                tree.quit(0);
                break;
            // Returns instead of breaking, so that frames still arriving after the end don't push
            // step_ past the last enumerator.
            case DONE:
                return;
        }
        // Relies on the enumerators standing in script order without gaps.
        step_ = static_cast<Step>(step_ + 1);
        wait_until_ = frame_ + 10;
        next_click_ = Clock::now() + std::chrono::milliseconds(150);
    }

    MapIcon* target = nullptr;
    // The defaults are the failing values, so a game that ends before the script gets there fails
    // the expectations.
    bool picked = false, started = false, arrived = false, travel_shot_saved = false;
    int64_t rows_passed = 0;
    std::string failure;

private:
    enum Step { WAIT, PICKED, TRAVELLING, ARRIVED, DONE };
    using Clock = std::chrono::steady_clock;

    // Sets DONE itself; callers return straight after it, which skips the advance at the end of
    // frame().
    void fail(engine::SceneTree& tree, const std::string& why) {
        failure = why;
        step_ = DONE;
        tree.quit(1);
    }
    // Only moves the pointer. The press follows from frame() after a pause, so the game can see
    // the pointer over the control first.
    void click(Vector2 canvas) {
        window_.move_to(canvas);
        pending_click_ = true;
    }

    std::string travel_shot_;
    GameWindow window_;
    Clock::time_point next_click_ = Clock::now();
    int64_t frame_ = 0, wait_until_ = 0;
    bool pending_click_ = false;
    Step step_ = WAIT;
};

TEST(NodeMapWindow, ARealClickOnAReachableNodeSendsThePartyThere) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    const std::string shot = user.file("node_map_window.png");
    const std::string travel = user.file("node_map_travel.png");
    engine::TranslationServer::singleton().set_locale("en");
    NodeMapClicks script(display.name(), travel);
    const int code = run_game_window(
        display, GameMap::SHORT_PATH,
        {"--seed", "7", "--fixed-fps", "60", "--seconds", "40", "--screenshot", shot},
        [](engine::SceneTree&, GameServices& services) {
            // Marks each lesson as already seen before the map opens, so that no lesson gets in
            // the way of the clicks.
            for (const engine::Variant& lesson : services.game_manager()->progress().tutorial.keys())
                services.game_manager()->progress().tutorial.set(lesson, true);
        },
        [&script](engine::SceneTree& tree, GameServices&) { script.frame(tree); });
    EXPECT_EQ(code, 0) << script.failure;
    EXPECT_TRUE(script.failure.empty()) << script.failure;
    EXPECT_TRUE(script.picked) << "a real click picks the node";
    EXPECT_TRUE(script.started) << "a real click on the enter button sets out";
    EXPECT_TRUE(script.arrived) << "the party's banner stands on the node";
    // The target is one step away, so a single walk must count exactly one row.
    EXPECT_EQ(script.rows_passed, 1);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(script.travel_shot_saved);
    // Both pictures lie in the temporary user folder and are copied out only on request. Without
    // overwrite_existing, copy_file would throw on a second run into the same folder.
    if (const char* keep = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        for (const std::string& picture : {shot, travel})
            if (std::filesystem::exists(picture))
                std::filesystem::copy_file(
                    picture, std::filesystem::path(keep) / std::filesystem::path(picture).filename(),
                    std::filesystem::copy_options::overwrite_existing);
}

} // namespace
} // namespace game
