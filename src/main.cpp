// Rowguard entry point: loads the game's texts, registers its scenes, reads the command line and starts
// the game: one battle (headless or in the window), one adventure played by itself, or the main menu.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adventure_cli.h"
#include "battle_cli.h"
#include "battle_window.h"
#include "engine/app/app.h"
#include "engine/app/command_line.h"
#include "engine/core/log.h"
#include "engine/io/path.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "services/game_manager.h"

namespace {
// The game's messages, in the user folder, written anew at each start.
constexpr const char* LOG_FILE = "rowguard.log";

bool environment_has(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0;
}

// A display a window can be seen on: an X or Wayland session, or a video driver chosen by name other
// than the invisible ones.
bool has_visible_display() {
    if (environment_has("DISPLAY") || environment_has("WAYLAND_DISPLAY")) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && *driver != 0 && std::string_view(driver) != "dummy" &&
           std::string_view(driver) != "offscreen";
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<engine::CommandLine> cl = engine::CommandLine::parse(args, error);
    if (!cl) {
        std::fprintf(stderr, "rowguard: %s\n%s", error.c_str(), engine::CommandLine::usage().c_str());
        return engine::App::EXIT_CODE_USAGE;
    }
    if (cl->help) {
        std::fputs(engine::CommandLine::usage().c_str(), stdout);
        return engine::App::EXIT_CODE_OK;
    }

    // The game's messages are shown on stdout only when asked; else a game with a window keeps them in
    // its log file (a battle or an adventure from the command line, whose user folder is a scratch
    // one, keeps none).
    engine::set_print_to_stdout(cl->verbose);
    if (cl->battle.empty() && !cl->adventure)
        if (const std::string dir = engine::path::user_dir(); !dir.empty())
            engine::set_log_file(engine::path::join(dir, LOG_FILE));

    game::GameServices::register_scenes(engine::SceneRegistry::get_singleton());

    // --adventure plays a whole adventure route by autoplay, without a window.
    if (cl->adventure) return game::run_adventure_command(*cl);
    // --battle plays one whole battle: headless, or without a display, through to its summary; with
    // one in the window.
    if (!cl->battle.empty()) {
        const bool display = environment_has("DISPLAY") || environment_has("WAYLAND_DISPLAY");
        if (cl->headless || !display) return game::run_battle_command(*cl);
        return game::BattleWindow::run(args, *cl);
    }
    // The main menu in a window nobody can see would run until killed: say so instead.
    if (!cl->headless && !cl->frames && !cl->seconds && !has_visible_display()) {
        std::fputs("rowguard: there is no display to open the game's window on (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set). Start the game from a desktop session, or play a demo battle "
                   "without a window: rowguard --battle 1 --headless\n",
                   stderr);
        return engine::App::EXIT_CODE_ERROR;
    }

    engine::App app;
    game::GameServices::Options options = game::GameServices::options_from(*cl);
    app.set_seed_hook([&](uint64_t seed) { options.seed = seed; });
    app.set_store_hook([&](const std::string& backend) { options.store_backend = backend; });
    // The services live at the root of the tree for the whole run.
    std::unique_ptr<game::GameServices> services;
    app.set_tree_hook(
        [&](engine::SceneTree& tree) { services = std::make_unique<game::GameServices>(tree, options); });
    // The game opens at its main menu.
    app.set_default_scene(std::string(game::GameManager::MAIN_MENU_SCENE));
    return app.run(*cl);
}
