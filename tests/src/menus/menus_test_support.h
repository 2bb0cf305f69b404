#pragma once

// The front-end screens in a whole game built through the composition root (fake store client, a user
// folder of its own), driven as a player drives them: clicks at the centre of a control, Escape, keys.
// The screens other areas build (party screen, route screen, statistics) are stand-ins here until they
// exist.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/io_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/core/log_capture.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/store/store_factory.h"
#include "engine/testing/harness.h"
#include "engine/ui/control.h"
#include "game_services.h"
#include "scenes/screens/main_menu.h"
#include "services/fade_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game::testing {

class MenusTest : public ::testing::Test {
protected:
    static constexpr std::string_view STATS_SCENE = "scenes/screens/stats_screen";

    static void SetUpTestSuite() {
        // The game's own texts, as the binary loads them.
        engine::TranslationServer::singleton().load_folder(
            engine::path::join(engine::path::data_dir(), "translations"));
    }
    void SetUp() override {
        engine::TranslationServer::singleton().set_locale("en");
        GameServices::register_scenes(registry);
        stand_in(MainMenu::PARTY_SCENE, "PartyScreen");
        stand_in(GameManager::TRAVERSE_SCENE, "RouteScreen");
        stand_in(STATS_SCENE, "StatsScreen");
        start_game();
    }
    void TearDown() override { stop_game(); }

    void stand_in(std::string_view path, const char* name) {
        if (registry.has_scene(path)) return;
        registry.register_scene(std::string(path), [name] { return std::make_unique<engine::Node>(name); });
    }
    void start_game() {
        engine::testing::Harness::Options options;
        options.registry = &registry;
        harness = std::make_unique<engine::testing::Harness>(options);
        services = std::make_unique<GameServices>(
            harness->tree(), GameServices::Options{std::string(engine::StoreFactory::FAKE)});
        harness->advance_frames(1);
        gm = services->game_manager();
        ASSERT_NE(gm, nullptr);
    }
    void stop_game() {
        if (gm != nullptr && services && services->file_manager()) services->file_manager()->flush_saves();
        harness.reset();
        services.reset();
        engine::DeferredQueue::global().clear();
        gm = nullptr;
    }
    // Quits and starts again on the same user folder: the profile and the settings come from disk.
    void restart() {
        stop_game();
        start_game();
    }

    // Opens the main menu as the game does (through the fade), past its intro when skip_intro.
    MainMenu* open_menu(bool skip_intro = true) {
        if (skip_intro) gm->session().game_opened = true;
        services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
        finish_fade();
        return dynamic_cast<MainMenu*>(harness->get_scene());
    }
    void finish_fade(int max_frames = 120) {
        for (int i = 0; i < max_frames && services->fade_manager()->is_fading(); ++i)
            harness->advance_frames(1);
        harness->advance_frames(2);
    }
    std::string scene_path() const {
        engine::Node* scene = harness->get_scene();
        return scene != nullptr ? scene->get_scene_file_path() : "<none>";
    }
    // A click at the middle of the control's rectangle on the canvas.
    void click(engine::Control* control) {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->is_visible_in_tree()) << control->get_name() << " is hidden";
        harness->click(control->get_global_rect().get_center());
    }
    template <class T> T* find(std::string_view name) const {
        return dynamic_cast<T*>(harness->tree().get_root()->find_child(name, true));
    }
    void escape() {
        harness->press_action(engine::StringName("escape"));
        harness->release_action(engine::StringName("escape"));
    }

    TempUserDir user_dir;
    engine::LogCapture quiet;
    engine::SceneRegistry registry;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<GameServices> services;
    GameManager* gm = nullptr;
};

} // namespace game::testing
