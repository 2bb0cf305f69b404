// The developers' tools in a real window on a virtual X server, started as the game binary starts
// them: the trailer's ascension sequence played to its end in full screen, the combination bench's
// pages and a preview chosen with real clicks, and the way into the debug room with real clicks (the
// main menu's Debug control, the spawn menu, a choice, Spawn, a boss, Save Antiheroes), with the
// frame-rate overlay over it. Skipped where Xvfb or xdotool is missing. With ROWGUARD_SCREENSHOT_DIR
// set, pictures of the window are kept there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "common/window_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/os/display.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/label.h"
#include "engine/ui/v_box_container.h"
#include "resources/keys/setting_keys.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/performance_details.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/combination_bench.h"
#include "scenes/screens/debug_room_overlay.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/trailer_scene.h"
#include "services/antihero_store.h"
#include "services/fade_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

// Three tests run the game against a virtual display and steer it from a callback that
// run_game_window calls with the scene tree as frames go by. A first callback puts progress and
// settings in place, and the second counts frames, waits for a state to be reached, clicks or
// reads, and ends the run with tree.quit. What it saw is kept in locals, or in a DebugRoomWalk for
// the longest script, and is checked after the run has returned. The display, the temporary user
// folder and the script object therefore have to outlive the run.
constexpr int64_t RESOLUTION = 5; // 1280 x 720

// An unset variable gives an empty string, since a std::string must not be built from a null
// pointer. Callers take empty to mean that no pictures are kept.
std::string screenshot_dir() {
    const char* dir = std::getenv("ROWGUARD_SCREENSHOT_DIR");
    return dir != nullptr ? dir : "";
}

// Marks as seen the lessons that already have an entry in the tutorial progress and adds no new
// keys. The parameters are those of the setup callback, so it can be passed to run_game_window
// directly or called from a wider setup.
void all_lessons_seen(engine::SceneTree&, GameServices& services) {
    GameManager* gm = services.game_manager();
    for (const engine::Variant& lesson : gm->progress().tutorial.keys())
        gm->progress().tutorial.set(lesson, true);
}

TEST(DeveloperWindow, TheTrailersAscensionSequencePlaysToItsEndInFullScreen) {
    // Checked before the display is constructed, so a machine without the tools reports a skip and
    // not a failed start.
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    GameWindow window(display.name());
    bool full_screen = false;
    bool finished = false;
    size_t pairs = 0;
    int64_t frame = 0;
    std::vector<std::string> shots;
    const int code =
        run_game_window(display, TrailerScene::SHORT_NAME,
                        {"--scene", TrailerScene::SHORT_NAME, "--trailer", "ascensions", "--fixed-fps", "60",
                         "--seconds", "40"},
                        all_lessons_seen, [&](engine::SceneTree& tree, GameServices&) {
                            // Counted before the scene check, so frames spent in another scene
                            // count too.
                            ++frame;
                            auto* trailer = dynamic_cast<TrailerScene*>(tree.get_current_scene());
                            if (trailer == nullptr) return;
                            // Latched: once full screen has been seen, a later frame cannot clear
                            // it, so the check does not depend on the mode at the last frame.
                            full_screen = full_screen || engine::Display::is_fullscreen();
                            // Frame 360 is six seconds in at the fixed 60 frames a second. The
                            // equality allows a single try, and a picture that cannot be taken
                            // does not fail the test. The window is looked for only when a picture
                            // is wanted.
                            if (frame == 60 * 6 && !screenshot_dir().empty() && window.find()) {
                                const std::string path = screenshot_dir() + "/trailer_ascensions.png";
                                if (window.screenshot(path)) shots.push_back(path);
                            }
                            // The pair count is copied here, while the scene is at hand. A run
                            // stopped by the --seconds limit never gets here and leaves finished
                            // false, which the assertion after the run reports.
                            if (trailer->finished) {
                                finished = true;
                                pairs = trailer->pair_marks.size();
                                tree.quit(0);
                            }
                        });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(full_screen) << "the trailer takes the whole screen";
    ASSERT_TRUE(finished) << "the sequence did not end in 40 s of game time";
    EXPECT_EQ(pairs, static_cast<size_t>(TrailerScene::ASCENSIONS));
    for (const std::string& shot : shots)
        std::printf("screenshot: %s\n", shot.c_str());
}

// The bench in a window: every pair built, the pages captured from the real frame into the user
// folder, then two classes chosen with real clicks on their toggles preview their ascended class.
TEST(DeveloperWindow, TheBenchSavesItsPagesAndPreviewsAPairClickedOnItsToggles) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    GameWindow window(display.name());
    // Both keys are needed: the saved resolution describes a window, so full screen is turned off
    // along with it.
    const auto windowed = [](engine::SceneTree& tree, GameServices& services) {
        all_lessons_seen(tree, services);
        services.game_manager()->settings().set(keys::setting::FULLSCREEN_MODE, false);
        services.game_manager()->settings().set(keys::setting::RESOLUTION, RESOLUTION);
    };
    size_t pages = 0;
    std::string preview;
    std::vector<std::string> shots;
    int step = 0;
    int64_t frame = 0;
    int64_t wait_until = 0;
    const int code =
        run_game_window(display, CombinationBench::SHORT_NAME,
                        {"--scene", CombinationBench::SHORT_NAME, "--fixed-fps", "60", "--seconds", "60"},
                        windowed, [&](engine::SceneTree& tree, GameServices&) {
                            ++frame;
                            auto* bench = dynamic_cast<CombinationBench*>(tree.get_current_scene());
                            // Holds the script until the last click has had its frames. If the
                            // first click falls on frame 500, the second comes at frame 520 and
                            // the preview is read at frame 550.
                            if (bench == nullptr || frame < wait_until) return;
                            switch (step) {
                                case 0: // the capture has run and the toggles are offered
                                    // Eight toggles are the least that makes index 7 valid for the
                                    // second click. A return without a new step tries the same
                                    // step again on the next frame.
                                    if (bench->capture_running || bench->saved_pages.empty() ||
                                        bench->fixed_toggles.size() < 8 || !window.find())
                                        return;
                                    pages = bench->saved_pages.size();
                                    window.click_on(bench->fixed_toggles[0]);
                                    ++step;
                                    wait_until = frame + 20;
                                    return;
                                case 1:
                                    window.click_on(bench->fixed_toggles[7]);
                                    ++step;
                                    wait_until = frame + 30;
                                    return;
                                default:
                                    // The text is read before the tree is told to quit. It stays
                                    // empty if the script never comes this far, and the check
                                    // after the run fails on that.
                                    preview = bench->preview_label->get_text();
                                    if (!screenshot_dir().empty()) {
                                        const std::string path =
                                            screenshot_dir() + "/combination_bench_preview.png";
                                        if (window.screenshot(path)) shots.push_back(path);
                                    }
                                    tree.quit(0);
                            }
                        });
    EXPECT_EQ(code, 0);
    const std::string folder =
        engine::path::join(engine::path::user_dir(), CombinationBench::SCREENSHOT_FOLDER);
    EXPECT_GT(pages, 100u) << "903 rows take many pages";
    // Pages are numbered from zero, so 120 saved pages would be checked at screen0.png and
    // screen119.png. The temporary user folder must still exist at this point.
    for (size_t k : {size_t{0}, pages - 1}) {
        const std::string page = engine::path::join(folder, "screen" + std::to_string(k) + ".png");
        EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
        EXPECT_GT(std::filesystem::file_size(page), 1000u) << page << " holds a picture of the rows";
    }
    EXPECT_FALSE(preview.empty()) << "the two clicked classes were previewed";
    for (const std::string& shot : shots)
        std::printf("screenshot: %s\n", shot.c_str());
}

// Main menu, Debug, Spawn Hero, the third hero, Spawn, Spawn Boss, Spawn, Save Antiheroes: each click
// a real one, each waiting for the last to land.
class DebugRoomWalk {
public:
    explicit DebugRoomWalk(std::string display) : window_(std::move(display)) {}

    // Called once a frame. It refreshes what it borrows from the tree and services, applies the
    // time limit and the wait, then tries the current step. A step that is not ready returns
    // without calling next and is tried again on the following frame.
    void frame(engine::SceneTree& tree, GameServices& services) {
        tree_ = &tree;
        gm_ = services.game_manager();
        fading_ = services.fade_manager()->is_fading();
        ++frame_;
        // After success or failure further frames do nothing, so the results and the first failure
        // text stay as they were.
        if (done) return;
        // 3600 frames are 60 seconds at the fixed rate, less than the 90 seconds the run is given,
        // so a stuck walk ends here with its step number in the message.
        if (frame_ > 60 * 60) return fail("the walk did not end at step " + std::to_string(step_));
        if (frame_ < wait_until_) return;
        auto* menu = dynamic_cast<MainMenu*>(tree.get_current_scene());
        switch (step_) {
            case 0: // a click on the empty sky skips the menu's intro
                if (menu == nullptr || !window_.find()) return;
                // The point is given in canvas units and turned into window pixels before the
                // click.
                window_.click_pixel(window_.to_pixel(engine::Vector2(400.0f, 40.0f)));
                return next(30);
            case 1: // the menu stands complete in its window, at the saved size
                // The window's width has to match the saved size before the button is aimed at.
                // Until all of these hold, the step just waits.
                if (menu == nullptr || gm_ == nullptr || !gm_->session().game_opened || !window_.find() ||
                    window_.width() != MainMenu::resolution_size(RESOLUTION).x)
                    return;
                // By now the menu is complete, so a hidden button is a failure at once and not
                // something to wait for.
                if (!menu->debug_button->is_visible_in_tree()) return fail("the menu shows no Debug control");
                shot("menu");
                window_.click_on(menu->debug_button);
                return next(30);
            case 2: { // the debug room with its overlay
                // Looked up again each frame until the room is ready, then kept: the later steps
                // use this pointer without another lookup, so the overlay has to stay alive until
                // the walk ends.
                overlay_ = dynamic_cast<DebugRoomOverlay*>(tree.get_root()->find_child("DebugRoomOverlay"));
                if (dynamic_cast<BattleScene*>(tree.get_current_scene()) == nullptr || fading_ ||
                    overlay_ == nullptr)
                    return;
                window_.click_on(overlay_->spawn_menu[0]);
                return next(20);
            }
            case 3: // the panel offers the heroes
                if (!overlay_->spawn_panel->is_visible_in_tree()) return fail("Spawn Hero opened no panel");
                // Children count from zero, so index 2 is the third hero, and the same number is
                // expected back as the chosen target.
                window_.click_on(dynamic_cast<engine::Control*>(overlay_->choices->get_child(2)));
                return next(20);
            case 4:
                // Read before Spawn is clicked, so it records what the click on the list did by
                // itself.
                chosen = overlay_->current_spawn_target;
                window_.click_on(overlay_->spawn_button);
                return next(30);
            case 5: // then a boss: the panel now offers the bosses
                // No entry of the list is clicked for the boss; the next step goes straight to
                // Spawn.
                window_.click_on(overlay_->spawn_menu[2]);
                return next(20);
            case 6:
                window_.click_on(overlay_->spawn_button);
                return next(30);
            case 7: // and the hero kept as the antihero team
                window_.click_on(overlay_->action_menu[0]);
                return next(30);
            case 8: {
                // A missing manager leaves both counts at zero, so the test fails on its
                // expectations and not on a null pointer.
                auto* director = dynamic_cast<CharacterManager*>(
                    tree.get_first_node_in_group(engine::StringName(CharacterManager::GROUP)));
                heroes = director != nullptr ? director->heroes().size() : 0;
                // Sidekicks are left out, so a boss that brings two of them still counts as one.
                if (director != nullptr)
                    for (const Mob* mob : director->mobs())
                        if (mob->is_boss && !mob->sidekick) ++bosses;
                // This is the team held in memory; the test checks the stored file separately.
                antiheroes = gm_ != nullptr ? gm_->dev().antihero_array.size() : 0;
                if (auto* overlay =
                        dynamic_cast<PerformanceDetails*>(tree.get_root()->find_child("PerformanceDetails")))
                    fps_text = overlay->fps_label->get_text();
                shot("debug_room");
                done = true;
                tree.quit(0);
                return;
            }
        }
    }

    bool done = false;
    std::string failure;
    // Minus one means that no choice was read, which keeps it apart from index 0, the first hero.
    int64_t chosen = -1;
    size_t heroes = 0;
    size_t bosses = 0;
    int64_t antiheroes = 0;
    std::string fps_text;
    std::vector<std::string> shots;

private:
    // Moves on one step and sets the earliest frame for it: next(30) on frame 100 lets the new
    // step act from frame 130.
    void next(int64_t frames) {
        ++step_;
        wait_until_ = frame_ + frames;
    }
    // Sets done as well, so done alone does not mean success; the test looks at the failure text
    // first. The exit code becomes 1.
    void fail(const std::string& why) {
        failure = why;
        done = true;
        if (tree_ != nullptr) tree_->quit(1);
    }
    // Does nothing without a picture folder, and lists only the pictures that were really taken.
    void shot(const std::string& name) {
        if (screenshot_dir().empty()) return;
        const std::string path = screenshot_dir() + "/debug_room_window_" + name + ".png";
        if (window_.screenshot(path)) shots.push_back(path);
    }

    GameWindow window_;
    engine::SceneTree* tree_ = nullptr;
    GameManager* gm_ = nullptr;
    DebugRoomOverlay* overlay_ = nullptr;
    bool fading_ = false;
    int64_t frame_ = 0;
    int64_t wait_until_ = 0;
    int step_ = 0;
};

TEST(DeveloperWindow, ADeveloperSpawnsAHeroInTheDebugRoomWithRealClicks) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    // A window of a saved size (a whole multiple of the canvas) rather than the full screen.
    const auto windowed = [](engine::SceneTree& tree, GameServices& services) {
        all_lessons_seen(tree, services);
        services.game_manager()->settings().set(keys::setting::FULLSCREEN_MODE, false);
        services.game_manager()->settings().set(keys::setting::RESOLUTION, RESOLUTION);
    };
    engine::TranslationServer::singleton().load_folder(
        engine::path::join(engine::path::data_dir(), "translations"));
    DebugRoomWalk walk(display.name());
    const int code = run_game_window(
        display, std::string(GameManager::MAIN_MENU_SCENE),
        {"--developer", "--perf-overlay", "--seed", "3", "--fixed-fps", "60", "--seconds", "90"}, windowed,
        [&walk](engine::SceneTree& tree, GameServices& services) { walk.frame(tree, services); });
    // Checked before done, because a failed walk is done too and its text says why. A run that
    // ended before the walk did is caught by the next line.
    ASSERT_TRUE(walk.failure.empty()) << walk.failure;
    ASSERT_TRUE(walk.done);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(walk.chosen, 2) << "the click chose the third hero of the list";
    EXPECT_EQ(walk.heroes, 1u) << "Spawn put the hero on the field";
    EXPECT_EQ(walk.bosses, 1u) << "after Spawn Boss, Spawn put a boss on the field";
    EXPECT_EQ(walk.antiheroes, 1) << "Save Antiheroes kept the hero on the field";
    EXPECT_TRUE(
        std::filesystem::is_regular_file(engine::path::join(engine::path::user_dir(), AntiheroStore::FILE)))
        << "the team went to its own store";
    EXPECT_EQ(walk.fps_text, "FPS: 60") << "the frame-rate overlay lies over the room";
    for (const std::string& shot : walk.shots)
        std::printf("screenshot: %s\n", shot.c_str());
}

} // namespace
} // namespace game
