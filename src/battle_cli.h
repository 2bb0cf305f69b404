#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"

namespace engine {
struct CommandLine;
class SceneRegistry;
class SceneTree;
class ScopedGlobalRng;
class AudioServer;
} // namespace engine

namespace game {

class AdventureBattleState;
class BattleScene;
class CharacterManager;
class GameManager;
class HeroGen;
class GameServices;
class NullBattleResults;

// One whole battle played without a window: the game's services built through the composition root,
// the battle scene, and a loop that steps the scene tree at a fixed frame rate (the battle's logic
// itself always advances in steps of 1/60 s). The command line's --battle and the whole-battle tests
// share it.
class BattleSession {
public:
    struct Options {
        int64_t map = 1;
        // GameManager::GameMode: 0 battle, 1 endless, 2 adventure.
        int64_t mode = 0;
        uint64_t seed = 1;
        // Seed of the process-wide (cosmetic) generator; unset: the same as seed.
        std::optional<uint64_t> cosmetic_seed;
        int64_t speed_index = 1;
        // Hero dictionaries; empty: the default party from HeroGen.
        engine::Array party;
        // Level of the default party.
        double party_level = DEFAULT_PARTY_LEVEL;
        // A JSON file with a list of hero dictionaries (read when party is empty).
        std::string party_file;
        // Drawing rate the tree is stepped at (the logic runs at 60 Hz whatever it is).
        int fixed_fps = 60;
        // The difficulty step (1 to 5; endless 1 to 10), added to the map's base difficulty.
        int64_t difficulty_step = 1;
        bool turbo = false;
        bool boss_rush = false;
        bool final_battle = false;
        // Map modifiers of the run (adventure route battles).
        engine::Dictionary map_mods;
        // Stops once this wave has started (0: play to the end).
        int64_t stop_at_wave = 0;
        // Safety limit in game seconds (engine time).
        double max_seconds = 6.0 * 3600.0;
        // Stops after this many drawn frames (unset: no limit).
        std::optional<int64_t> max_frames;
        // The store backend of the services.
        std::string store_backend = "fake";
        // Autoplay: the idle mode with every automatic action switched on.
        bool autoplay = false;
        // Spell tags the party starts with (as its spellbooks would give them).
        std::vector<std::string> spells;
        // The battle ends on the real statistics screen (else on the scene's record of its results).
        bool statistics_screen = false;
        // The frame-rate overlay over the battle (--perf-overlay).
        bool perf_overlay = false;
        // Runs on the battle scene before it enters the tree (tests plug in their services here).
        std::function<void(BattleScene&)> prepare_scene;
    };

    // One line of the per-wave digest: the battle's state as the wave begins.
    struct WaveDigest {
        int64_t wave = 0;
        // The battle's game time at the wave's start, in milliseconds.
        int64_t combat_msec = 0;
        // Units on the field (listed by the director).
        int64_t heroes = 0;
        int64_t mobs = 0;
        int64_t kills = 0;
        int64_t dead_mobs = 0;
        double coins = 0.0;
        int64_t skill_points = 0;
        double difficulty = 0.0;
        int64_t tier = 0;
        double health_sum = 0.0;
        int64_t status_count = 0;
        // The heroes' battle statistics, summed.
        double damage_dealt = 0.0;
        double damage_taken = 0.0;
        double healing_dealt = 0.0;
        double experience = 0.0;
        std::vector<uint64_t> draws; // per stream
        // "name value" pairs, the streams' positions under their seed names last.
        std::string to_string() const;
        bool operator==(const WaveDigest&) const = default;
    };

    // Hero classes of the default party: the eight basic classes, with a gambler who throws the dice
    // and a fisherman whose catches drop items, so a demo battle shows both.
    static const std::vector<std::string>& default_party_classes();
    // The default party: one hero of each default class at level, made by heroes on the STATS stream.
    static engine::Array default_party(const HeroGen& heroes, double level = DEFAULT_PARTY_LEVEL);
    static constexpr double DEFAULT_PARTY_LEVEL = 5.0;

    static constexpr int EXIT_BAD_INPUT = 2;
    static constexpr int EXIT_FAILED = 1;
    static constexpr int64_t MAX_PARTY = 50;
    static constexpr uint64_t PARTY_FILE_LIMIT = uint64_t{4} << 20;

    // Checks a party: a list of 1 to MAX_PARTY hero dictionaries whose classes the game knows and whose
    // every value fits the hero dictionary's field table (HeroGen::dictionary_fields). Each entry is
    // completed from a new hero of its class, so a short dictionary (just "hero_class") is a whole
    // hero. False with a message naming the entry, its hero and the field when one is unusable (and
    // nothing in party).
    static bool complete_party(const HeroGen& heroes, const engine::Array& given, engine::Array& party,
                               std::string& error);
    // Reads and checks a party file: a regular file of at most PARTY_FILE_LIMIT bytes (never waited
    // for, so a pipe is refused at once) holding such a list as JSON.
    static bool read_party_file(const HeroGen& heroes, const std::string& path, engine::Array& party,
                                std::string& error);

    // The battle a command line describes: every flag that concerns a battle, checked, into options
    // (the party file and the spells are read when the battle starts). False with the refusal. The
    // headless battle and the battle in a window both start from here, so each flag means the same
    // in both.
    static bool options_from(const engine::CommandLine& command_line, Options& options, std::string& error);

    // Builds the game's services on a scene tree of its own (the battle starts with start()).
    explicit BattleSession(Options options);
    // The same on a tree that someone else steps and draws (the game's window): the session makes
    // no tree, no scene registry (the process's is used) and no cosmetic generator of its own.
    BattleSession(Options options, engine::SceneTree& tree);
    ~BattleSession();

    // Sets up the run in the game state as the party screen starts one (mode, map, options, the skills,
    // the map's difficulty and the step's, the coins, the party with its supply, autoplay), enters the
    // battle scene and gives the party its spells. False with a message for a bad map, mode, difficulty
    // step, party or spell.
    bool start(std::string& error);
    // Autoplay as a player sets it up to play by itself: the idle mode with every automatic action on
    // and, unless the player has put the items in an order of their own, the spellbooks alone wanted
    // (one copy of each) and the other items switched off, so autoplay saves its coins for the books
    // (their price grows with the waves) and the spell panel gets spells for it to cast.
    static void set_up_autoplay(GameManager& gm);
    BattleSession(const BattleSession&) = delete;
    BattleSession& operator=(const BattleSession&) = delete;

    // Called after every frame (tests inject damage or read state here).
    std::function<void(BattleSession&)> on_frame;
    // Progress lines (one a wave); null: none.
    std::function<void(const std::string&)> on_progress;

    // Plays until the battle has ended (results shown or game over), the wave, time or frame limit, or
    // a stop request.
    void run();
    // Asks every running session to stop at its next frame (end reason "stopped"); safe to call from a
    // signal handler. The signal's number is kept for the caller (0: none).
    static void request_stop(int signal);
    static int stop_signal();
    static void clear_stop();
    // One drawn frame.
    void step_frame();
    bool is_over() const;
    // Why the run stopped: "results", "game_over", "wave_limit", "time_limit", "frame_limit", "stopped"
    // or "" while running.
    const std::string& end_reason() const { return end_reason_; }

    // The battle summary (the director's battle statistics once the end flow has built them).
    engine::Dictionary summary() const;
    // The summary as JSON with the keys in their order, plus the run's own keys: the outcome and the
    // battle's length in game seconds.
    std::string summary_json() const;
    const std::vector<WaveDigest>& wave_digests() const { return digests_; }
    // Every wave's digest as text, one line a wave.
    std::string digest_text() const;

    engine::SceneTree& tree() { return *tree_; }
    GameServices& services() { return *services_; }
    GameManager* game_manager() const;
    BattleScene* scene() const { return scene_; }
    CharacterManager* director() const;
    int64_t frames() const { return frames_; }
    double seconds() const { return seconds_; }
    int64_t game_overs() const;
    int64_t results_shown() const;

private:
    void record_wave();
    WaveDigest make_digest() const;

    Options options_;
    std::unique_ptr<engine::ScopedGlobalRng> cosmetic_;
    std::unique_ptr<engine::SceneRegistry> registry_;
    std::unique_ptr<engine::SceneTree> own_tree_;
    engine::SceneTree* tree_ = nullptr;
    std::unique_ptr<GameServices> services_;
    BattleScene* scene_ = nullptr;
    std::vector<WaveDigest> digests_;
    int64_t last_wave_ = 0;
    // The battle's game time when it ended (the statistics or the game over came), taken in the logic
    // frame it ended in, whatever the drawing rate; -1 while it goes on.
    int64_t end_msec_ = -1;
    int64_t frames_ = 0;
    double seconds_ = 0.0;
    std::string end_reason_;
};

// `rowguard --battle MAP ... --headless`: plays the battle the command line describes in a scratch user
// folder of its own (so it neither reads nor changes the player's files) and prints its summary as
// JSON on stdout and progress on stderr; --screenshot draws the last frame. SIGTERM and SIGINT end the
// battle at its next frame: what is pending is written, the scratch folder removed, and the process
// ends by that signal. Returns the process exit code: 0, 2 for a bad map, mode, speed, party file or
// spell, 1 when no scratch folder can be made or the screenshot cannot be written.
int run_battle_command(const engine::CommandLine& command_line);

} // namespace game
