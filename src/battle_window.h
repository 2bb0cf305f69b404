#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
struct CommandLine;
class SceneTree;
} // namespace engine

namespace game {

class GameServices;

// `rowguard --battle MAP ...` with a display: the battle opens in the game's window, on its stage,
// for the player to watch and touch (drag heroes between spawn points, collect pickups, change the
// speed). It starts as the headless battle does (BattleSession::options_from and start: the same
// party, supply, autoplay and spells for the same flags) and plays on the player's own profile until
// the window is closed (or --seconds/--frames). A bad map, mode, speed, party file or spell prints the
// error and gives exit code 2.
struct BattleWindow {
    static constexpr int EXIT_BAD_INPUT = 2;
    // Called once the services stand, before the battle's run is set up and its scene is made (the
    // window test drives the pointer from here).
    using TreeHook = std::function<void(engine::SceneTree&, GameServices&)>;
    // args: the command line without the program's name.
    static int run(const std::vector<std::string>& args, const engine::CommandLine& command_line,
                   const TreeHook& on_tree = {});
};

} // namespace game
