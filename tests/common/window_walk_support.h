#pragma once

// A player's walk through the game in a real window, as steps run from the game's own frames. A step
// first waits until what the last input should have done has happened (`landed`: the scene, window or
// state it expects) and then gives the next real input (`act`); a step with `again` stays for another
// round while that holds. A step that does not land within its time stops the game and names itself.
// A walk derives from WindowWalk, adds its steps and keeps what they saw.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/window_test_support.h"
#include "engine/core/rect2.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/base_button.h"
#include "engine/ui/control.h"
#include "game_services.h"
#include "services/fade_manager.h"
#include "services/game_manager.h"

namespace game {

class WindowWalk {
public:
    // Screenshots go to ROWGUARD_SCREENSHOT_DIR, named "<shot_prefix>_<name>.png"; step_frames is the
    // game time (in frames) any one step may take to land.
    WindowWalk(std::string display, std::string shot_prefix, int64_t step_frames)
        : window_(std::move(display)), shot_prefix_(std::move(shot_prefix)), step_frames_(step_frames) {
        const char* dir = std::getenv("ROWGUARD_SCREENSHOT_DIR");
        shot_dir_ = dir != nullptr ? dir : "";
    }
    virtual ~WindowWalk() = default;
    WindowWalk(const WindowWalk&) = delete;
    WindowWalk& operator=(const WindowWalk&) = delete;

    void frame(engine::SceneTree& tree, GameServices& services) {
        tree_ = &tree;
        services_ = &services;
        ++frame_;
        if (done_) return;
        if (step_ >= steps_.size()) {
            done_ = true;
            tree.quit(0);
            return;
        }
        const Step& step = steps_[step_];
        if (frame_ - step_started_ > step_frames_)
            return fail("did not land within " + std::to_string(step_frames_ / 60) +
                        " s: " + (why_.empty() ? "no reason given" : why_));
        why_.clear();
        if (!step.landed()) return;
        if (!failure.empty()) return;
        step.act();
        if (!failure.empty()) return;
        settle_rect_ = engine::Rect2();
        settle_count_ = 0;
        step_started_ = frame_;
        if (step.again && step.again()) return;
        reached.push_back(step.name);
        ++step_;
    }

    bool finished() const { return done_ && failure.empty() && step_ >= steps_.size(); }
    // The step the walk stands at.
    std::string at() const {
        return step_ < steps_.size() ? steps_[step_].name + " (" + why_ + ")" : "the end";
    }
    // The steps taken, one a line, for a test's trace.
    std::string road() const {
        std::string out;
        for (const std::string& step : reached)
            out += "\n  " + step;
        return out;
    }

    std::string failure;
    std::vector<std::string> reached;
    std::vector<std::string> screenshots;

protected:
    void add(std::string name, std::function<bool()> landed, std::function<void()> act,
             std::function<bool()> again = nullptr) {
        steps_.push_back(Step{std::move(name), std::move(landed), std::move(act), std::move(again)});
    }

    GameManager* gm() const { return services_->game_manager(); }
    engine::Node* scene() const { return tree_->get_current_scene(); }
    bool fading() const { return services_->fade_manager()->is_fading(); }

    // Why the current step has not landed yet (reported if it never does); false to keep waiting.
    bool wait(const std::string& why) {
        why_ = why;
        return false;
    }
    // A control ready for a click: shown, enabled when a button, and standing still.
    bool settled(const engine::Control* control, const std::string& what) {
        if (control == nullptr) return wait("no " + what);
        if (!control->is_visible_in_tree()) return wait(what + " is hidden");
        if (const auto* button = dynamic_cast<const engine::BaseButton*>(control);
            button && button->is_disabled())
            return wait(what + " is disabled");
        return standing_still(control, what);
    }
    // A control no slide moves any more: the same place for a few frames in a row.
    bool standing_still(const engine::Control* control, const std::string& what) {
        if (control == nullptr) return wait("no " + what);
        const engine::Rect2 r = control->get_global_rect();
        if (r.position == settle_rect_.position && r.size == settle_rect_.size) {
            ++settle_count_;
        } else {
            settle_rect_ = r;
            settle_count_ = 0;
        }
        if (settle_count_ < 10) return wait(what + " is still moving");
        return true;
    }
    void click(const engine::Control* control, const std::string& what) {
        if (!window_.click_on(control)) fail("could not click " + what + " (no control or no window)");
    }
    void fail(const std::string& why) {
        failure = "step \"" + (step_ < steps_.size() ? steps_[step_].name : std::string("?")) + "\" " + why;
        done_ = true;
        if (tree_ != nullptr) tree_->quit(1);
    }
    void screenshot(const std::string& name) {
        if (shot_dir_.empty()) return;
        const std::string path = shot_dir_ + "/" + shot_prefix_ + "_" + name + ".png";
        if (window_.screenshot(path)) screenshots.push_back(path);
    }

    GameWindow window_;
    GameServices* services_ = nullptr;
    engine::SceneTree* tree_ = nullptr;

private:
    struct Step {
        std::string name;
        std::function<bool()> landed;
        std::function<void()> act;
        std::function<bool()> again;
    };

    std::string shot_prefix_;
    int64_t step_frames_;
    std::string shot_dir_;
    std::vector<Step> steps_;
    size_t step_ = 0;
    int64_t frame_ = 0, step_started_ = 0;
    std::string why_;
    engine::Rect2 settle_rect_;
    int settle_count_ = 0;
    bool done_ = false;
};

// Plays the game in a real window on the display as the game binary starts it (its texts, then its
// scenes, seed 3 and services through the composition root, at the main menu, 60 frames a second, at
// most `seconds` of game time) with every lesson seen, so that no lesson panel takes the pointer, and
// the walk stepping on each frame; set_up runs once the services stand. The game's exit code.
inline int play_walk(const VirtualDisplay& display, WindowWalk& walk, int seconds,
                     const std::function<void(GameServices&)>& set_up = nullptr) {
    engine::TranslationServer::singleton().load_folder(
        engine::path::join(engine::path::data_dir(), "translations"));
    return run_game_window(
        display, std::string(GameManager::MAIN_MENU_SCENE),
        {"--seed", "3", "--fixed-fps", "60", "--seconds", std::to_string(seconds)},
        [&set_up](engine::SceneTree&, GameServices& services) {
            GameManager* gm = services.game_manager();
            for (const engine::Variant& lesson : gm->progress().tutorial.keys())
                gm->progress().tutorial.set(lesson, true);
            if (set_up) set_up(services);
        },
        [&walk](engine::SceneTree& tree, GameServices& services) { walk.frame(tree, services); });
}

} // namespace game
