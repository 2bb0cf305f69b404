#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/weak_ref.h"

namespace engine {
struct CommandLine;
class Node;
class SceneRegistry;
class SceneTree;
class ScopedGlobalRng;
} // namespace engine

namespace game {

class AdventureManager;
class GameManager;
class GameServices;
class TraverseScreen;

// One whole adventure played without a window and without a player: the game's services built
// through the composition root, the party screen's adventure start, and then, frame by frame, what a
// player would do on each screen, done by autoplay: skip the intro, build what it can afford, choose a
// route card, let the battle play by itself, continue from the statistics, take the first card of each
// reward pick, and at the last step fight the final boss. The command line's --adventure and the
// whole-adventure tests share it.
class AdventureSession {
public:
    struct Options {
        uint64_t seed = 1;
        int fixed_fps = 60;
        // The game speed index of the battles (1 to 5).
        int64_t speed_index = 5;
        // Safety limit in seconds of game-loop time.
        double max_seconds = 4.0 * 3600.0;
        std::string store_backend = "fake";
        // Builds the first affordable building into the first empty slot before each card.
        bool build = true;
        // Takes a loop instead of the final boss the first time the route reaches its last step.
        bool loop_once = false;
        // A test seam: no battle of the route plays more waves than this (0: as the card says).
        int64_t wave_limit = 0;
        // A test seam: the starting heroes are made again at this level (0: as the party screen made
        // them).
        double party_level = 0.0;
    };

    // One route step as it was played.
    struct Step {
        engine::Dictionary record;
        bool complete = false;
    };

    static constexpr int EXIT_BAD_INPUT = 2;
    static constexpr int EXIT_FAILED = 1;

    explicit AdventureSession(Options options);
    ~AdventureSession();
    AdventureSession(const AdventureSession&) = delete;
    AdventureSession& operator=(const AdventureSession&) = delete;

    // Opens the party screen and starts an adventure there.
    bool start(std::string& error);
    // Plays until the run is over (won or lost) or the time limit.
    void run();
    void step_frame();
    bool is_over() const { return !outcome_.empty(); }
    // "won", "lost", "time_limit" or "" while running.
    const std::string& outcome() const { return outcome_; }

    // Each finished step as one JSON line, and the run's summary as JSON.
    std::vector<std::string> step_lines() const;
    std::string summary_json() const;
    const std::vector<Step>& steps() const { return steps_; }

    // Called after every frame (tests look at the screens here).
    std::function<void(AdventureSession&)> on_frame;
    // Each finished step's line as it is finished.
    std::function<void(const std::string&)> on_step;

    engine::SceneTree& tree() { return *tree_; }
    GameServices& services() { return *services_; }
    GameManager* game_manager() const;
    AdventureManager* adventure() const;
    int64_t frames() const { return frames_; }
    double seconds() const { return seconds_; }
    // Battles fought, final battle included.
    int64_t battles() const { return battles_; }

private:
    void drive_party_screen();
    void drive_route_screen(TraverseScreen& screen);
    void drive_reward_screen(engine::Node& screen);
    void drive_battle();
    void drive_statistics();
    void finish_step();
    engine::Dictionary step_outcome() const;

    Options options_;
    std::unique_ptr<engine::ScopedGlobalRng> cosmetic_;
    std::unique_ptr<engine::SceneRegistry> registry_;
    std::unique_ptr<engine::SceneTree> tree_;
    std::unique_ptr<GameServices> services_;
    std::vector<Step> steps_;
    std::string outcome_;
    int64_t frames_ = 0;
    double seconds_ = 0.0;
    int64_t battles_ = 0;
    bool started_ = false;
    bool looped_ = false;
    int64_t last_pick_frame_ = -1000;
    // The route screen the last card was chosen on: the step ends when another one shows its step.
    engine::WeakRef<engine::Node> picked_on_;
    bool picked_ = false;
    // The run's totals as the last statistics screen showed them.
    engine::Dictionary final_totals_;
};

// `rowguard --adventure ...`: plays the adventure the command line describes and prints one JSON line
// per route step and the run's summary on stdout, progress on stderr. Returns the process exit code.
int run_adventure_command(const engine::CommandLine& command_line);

} // namespace game
