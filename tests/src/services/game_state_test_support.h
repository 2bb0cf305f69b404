/*
 * Lets a test start, step, quit and restart the game's services in one process. start() builds a
 * tree holding the save service and the game state, frames() steps it, and stop() destroys it. The
 * user folder outlives stop(), so a restart meets the files saved before it.
 */
#pragma once

// A fresh user folder, scene tree, save service and game state per test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>

#include "../../common/game_fakes.h"
#include "../../common/io_test_support.h"
#include "common/record_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/core/log_capture.h"
#include "engine/i18n/translation_server.h"
#include "engine/input/input.h"
#include "engine/input/input_map.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/theme.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game::testing {

// Sets an environment variable while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied, because a later setenv may invalidate the pointer from getenv. An empty optional
        // means the variable was unset, which differs from set but empty.
        if (const char* old = getenv(name)) previous_ = std::string(old);
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (previous_) {
            setenv(name_.c_str(), previous_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    // A copy would restore the variable a second time.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

class GameStateTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    void SetUp() override {
        map.load_default();
        // The default theme is shared by the whole process, so its font is kept here and put back
        // in TearDown.
        theme_font_ = engine::Theme::get_project_default()->get_default_font();
    }
    void TearDown() override {
        stop();
        engine::TranslationServer::singleton().set_locale("en");
        engine::Theme::get_project_default()->set_default_font(theme_font_);
    }

    // Starts the process's services as the game does: the save service first, then the game state.
    void start() {
        tree = std::make_unique<engine::SceneTree>();
        tree->set_input(&input);
        tree->set_scene_registry(&registry);
        files = tree->get_root()->create_child<FileManager>();
        gm = tree->get_root()->add_child(std::make_unique<GameManager>(files));
        gm->set_records(shared_test_records());
    }
    // Quits: the save service writes what is pending as it leaves the tree.
    void stop() {
        tree.reset();
        // Cleared after the tree is gone, so calls queued while its nodes were destroyed do not
        // run in a later test.
        engine::DeferredQueue::global().clear();
        gm = nullptr;
        files = nullptr;
    }
    void restart() {
        stop();
        start();
    }
    void frames(int count, double delta = FRAME) {
        for (int i = 0; i < count; ++i)
            tree->step(delta);
    }

    TempUserDir dir;
    ScopedEnv locale_env{"LC_ALL", "en_US.UTF-8"};
    engine::InputMap map;
    engine::Input input{&map};
    engine::SceneRegistry registry;
    // Declared after the input and registry it points to, so it is destroyed before them.
    std::unique_ptr<engine::SceneTree> tree;
    FileManager* files = nullptr;
    GameManager* gm = nullptr;
    CallLog calls;

private:
    engine::Ref<engine::Font> theme_font_;
};

} // namespace game::testing
