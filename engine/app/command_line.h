#pragma once
// Command line of the game binary.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CommandLine {
    bool headless = false;
    bool help = false;
    int fixed_fps = 0;             // 0: real frame deltas
    std::optional<int64_t> frames; // quit after this many frames
    std::optional<double> seconds; // quit after this much (game-loop) time
    std::string scene;             // start scene path; empty: the game's first screen
    std::optional<uint64_t> seed;
    std::string screenshot; // PNG of the last frame
    std::string store = "local";
    // One whole battle (the game checks the values): map, mode, speed index and a party file.
    std::string battle;
    std::string mode;
    std::string speed;
    std::string party;
    // Autoplay plays the --battle by itself; --spells names the spellbooks its party starts with.
    bool autoplay = false;
    std::string spells;
    // One whole adventure route, played headless by autoplay.
    bool adventure = false;

    // Parses argv[1..]. On failure returns nullopt and sets `error` to a message for the player.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args, std::string& error);
    static std::string usage();
};

} // namespace engine
