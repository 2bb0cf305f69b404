#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/command_line.h"

namespace engine {

class SceneTree;

// The game's process: SDL, the window (or an off-screen surface headless), the render server, the
// audio server, the scene tree and the main loop.
//
// One frame: SDL events become engine input events (pushed to the tree), the tree steps by the frame's
// delta (1/N s with --fixed-fps N, else the real time since the last frame, at most MAX_FRAME_DELTA),
// the tree is drawn and presented. The loop ends after --frames N frames, after --seconds S of
// loop time, when the tree asks to quit, or when the window is closed (close_requested is emitted
// first). --seed N, or --fixed-fps alone, also seeds the process-wide generator (N, else DEFAULT_SEED)
// so that fixed-rate runs repeat exactly. Scenes come from SceneRegistry::get_singleton(), which the game
// fills before run().
class App {
public:
    static constexpr const char* TITLE = "Rowguard";
    static constexpr int WINDOW_WIDTH = 1440;
    static constexpr int WINDOW_HEIGHT = 810;
    static constexpr double MAX_FRAME_DELTA = 0.25;
    // Seed of the process-wide generator in --fixed-fps runs without --seed.
    static constexpr uint64_t DEFAULT_SEED = 0;
    static constexpr int EXIT_CODE_OK = 0;
    static constexpr int EXIT_CODE_ERROR = 1;
    static constexpr int EXIT_CODE_USAGE = 2;

    struct Summary {
        int64_t frames = 0;
        double seconds = 0.0; // loop time (sum of the frame deltas)
        bool headless = false;
        std::string scene;
        std::string screenshot; // written file, empty when none
    };

    // The scene shown when no --scene is given (empty: an empty canvas).
    void set_default_scene(std::string path) { default_scene_ = std::move(path); }
    const std::string& get_default_scene() const { return default_scene_; }
    // Hooks the game sets: the --seed value (when given), the --store value, and a call once the tree
    // exists, before the first scene is made (services go there).
    void set_seed_hook(std::function<void(uint64_t)> hook) { seed_hook_ = std::move(hook); }
    void set_store_hook(std::function<void(const std::string&)> hook) { store_hook_ = std::move(hook); }
    void set_tree_hook(std::function<void(SceneTree&)> hook) { tree_hook_ = std::move(hook); }

    // Parses argv and runs: the exit code of the process. A bad command line prints the error and
    // the usage on stderr and gives EXIT_CODE_USAGE; --help prints the usage on stdout and gives
    // EXIT_CODE_OK.
    int main(int argc, char** argv);
    int main(const std::vector<std::string>& args);
    int run(const CommandLine& command_line);

    // What the last run() did.
    const Summary& get_summary() const { return summary_; }
    // "Rowguard ran 300 frames (5.0 s) headless, scene scenes/screens/test_gallery"
    static std::string describe(const Summary& summary);

private:
    int loop(const CommandLine& command_line, SceneTree& tree);

    std::string default_scene_;
    std::function<void(uint64_t)> seed_hook_;
    std::function<void(const std::string&)> store_hook_;
    std::function<void(SceneTree&)> tree_hook_;
    Summary summary_;
};

} // namespace engine
