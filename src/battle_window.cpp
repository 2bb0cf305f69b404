#include "battle_window.h"

#include <cstdio>
#include <memory>

#include "battle_cli.h"
#include "engine/app/app.h"
#include "engine/app/command_line.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "run_profile.h"

namespace game {

namespace {

int refuse(const std::string& message) {
    std::fprintf(stderr, "rowguard: %s\n", message.c_str());
    return BattleWindow::EXIT_BAD_INPUT;
}

} // namespace

int BattleWindow::run(const std::vector<std::string>& args, const engine::CommandLine& cl,
                      const TreeHook& on_tree) {
    // The same battle the headless command plays: one reading of the command line, one start.
    BattleSession::Options options;
    std::string error;
    if (!BattleSession::options_from(cl, options, error)) return refuse(error);
    // A player is there to press Continue on the real statistics screen.
    options.statistics_screen = true;
    // With --profile the battle plays on a copy of that profile in a folder of its own; without, on
    // the player's own profile.
    std::unique_ptr<RunProfile> profile_copy;
    if (!cl.profile.empty()) {
        profile_copy = std::make_unique<RunProfile>();
        if (!profile_copy->use_copy_of(cl.profile, error)) return refuse(error);
    }

    engine::App app;
    std::unique_ptr<BattleSession> session;
    bool started = false;
    app.set_tree_hook([&](engine::SceneTree& tree) {
        session = std::make_unique<BattleSession>(options, tree);
        if (on_tree) on_tree(tree, session->services());
        started = session->start(error);
        if (!started) tree.quit(EXIT_BAD_INPUT);
    });
    // The session enters the battle scene itself; the window opens on nothing else.
    app.set_default_scene("");
    const int code = app.main(args);
    session.reset();
    if (!started && !error.empty()) return refuse(error);
    return code;
}

} // namespace game
