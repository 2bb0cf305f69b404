// Rowguard entry point: loads the game's texts, registers its scenes, starts the game's services and
// runs the app.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adventure_cli.h"
#include "battle_cli.h"
#include "battle_window.h"
#include "engine/app/app.h"
#include "engine/app/command_line.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "services/game_manager.h"

int main(int argc, char** argv) {
    // A bad translation file is reported and skipped; the keys it held show as themselves.
    engine::TranslationServer::singleton().load_folder(
        engine::path::join(engine::path::data_dir(), "translations"));
    game::GameServices::register_scenes(engine::SceneRegistry::get_singleton());

    // --battle plays one whole battle; headless it runs without a window as fast as it can.
    {
        std::vector<std::string> args(argv + 1, argv + argc);
        std::string error;
        const std::optional<engine::CommandLine> cl = engine::CommandLine::parse(args, error);
        // --adventure plays a whole adventure route by autoplay, without a window.
        if (cl && cl->adventure && !cl->help) return game::run_adventure_command(*cl);
        if (cl && !cl->battle.empty() && !cl->help) {
            // Headless, or without a display, the battle runs through to its summary; with one it
            // opens in the window.
            const bool display =
                std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
            if (cl->headless || !display) return game::run_battle_command(*cl);
            return game::BattleWindow::run(args, *cl);
        }
    }

    engine::App app;
    app.set_seed_hook(&game::GameServices::seed);
    game::GameServices::Options options;
    app.set_store_hook([&](const std::string& backend) { options.store_backend = backend; });
    // The services live at the root of the tree for the whole run.
    std::unique_ptr<game::GameServices> services;
    app.set_tree_hook(
        [&](engine::SceneTree& tree) { services = std::make_unique<game::GameServices>(tree, options); });
    // The game opens at its main menu.
    app.set_default_scene(std::string(game::GameManager::MAIN_MENU_SCENE));
    return app.main(argc, argv);
}
