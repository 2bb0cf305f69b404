#pragma once
// Command line of the game binary.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    // One whole battle: the map, its mode, the speed index and a party file (the parser checks the
    // values' form and range; the game reads the party file and checks the spells).
    std::string battle;
    std::string mode;
    std::string speed;
    std::string party;
    // The difficulty step of the run (the party screen's slider; the game checks the value) and a
    // profile to play on a copy of (skill tree, stat-ups, unlocks); the file itself is never written.
    std::string difficulty;
    std::string profile;
    // Autoplay plays the --battle by itself; --spells names the spellbooks its party starts with.
    bool autoplay = false;
    std::string spells;
    // One whole adventure route, played headless by autoplay.
    bool adventure = false;
    // The game's messages are shown on stdout too (else they go to its log file only).
    bool verbose = false;
    // Developer tools: the main menu's developer entry (the debug room), the frame-rate overlay on
    // every screen, and the sequence the trailer scene plays.
    bool developer = false;
    bool perf_overlay = false;
    std::string trailer;

    // What a flag takes after it.
    enum class Value {
        NONE,     // a switch
        WHOLE,    // a whole number inside [min, max]
        UNSIGNED, // a whole number from 0 to 2^64 - 1
        NUMBER,   // a finite number inside [min, max]
        TEXT,     // any text but the empty one
        CHOICE,   // one of the words of `choices`
        LIST,     // comma-separated words, none of them empty
    };
    // A checked value: the text as given, and its number for WHOLE, UNSIGNED and NUMBER.
    struct Parsed {
        std::string text;
        int64_t whole = 0;
        uint64_t unsigned_whole = 0;
        double number = 0.0;
    };
    // One flag: the one place that says what it takes, where it may be used and what the help says of
    // it. A new flag is one row of flags() (and its field above).
    struct Flag {
        std::string_view name = {};  // "--fixed-fps"
        std::string_view alias = {}; // "-h", or empty
        Value value = Value::NONE;
        std::string_view value_name = {}; // "N" in the help
        double min = 0.0;                 // WHOLE and NUMBER
        double max = 0.0;
        std::string_view choices = {}; // CHOICE: the words, separated by spaces
        // What the refusal of a bad value says the flag takes ("a whole number from 1 to 5"); empty:
        // said from the kind and range.
        std::string_view takes = {};
        // The flag is only valid beside one of these flags (space-separated); empty: anywhere.
        std::string_view needs = {};
        // The flag is refused beside any of these (space-separated).
        std::string_view excludes = {};
        std::string_view help = {};
        // Stores the checked value.
        void (*apply)(CommandLine& out, const Parsed& value) = nullptr;
    };
    static const std::vector<Flag>& flags();
    static const Flag* find_flag(std::string_view name);

    // Parses argv[1..]. On failure returns nullopt and sets `error` to a message for the player: an
    // unknown flag, a missing or bad value, a flag given twice, or a flag used where it does not
    // work (with the flag it needs or the one it cannot go with). "--flag=value" is the same as
    // "--flag value". With --help the other flags are only read, not checked against each other.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args, std::string& error);
    static std::string usage();
};

} // namespace engine
