#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/scene/node.h"
#include "interfaces/scene_groups.h"
#include "resources/adventure_map.h"
#include "resources/char_class.h"

namespace engine {
class CanvasLayer;
class Timer;
class TranslationServer;
} // namespace engine

namespace game {

class AdventureBattleInterface;
class DifficultyReadout;
class GameManager;
class RNG;
class RecordLoader;

// The battle's difficulty clock and the numbers that make enemies harder: the tier, which rises with
// time and kills (fixed per battle in an adventure), the mob and boss classes to spawn, a wave's mob
// quota and a new enemy's level. It lives at the root of the scene tree and outlives battle scenes,
// so an adventure's tier carries across the route. It shows its tier, the wave count and the battle's
// time at the top of the battle screen.
class DifficultyManager : public engine::Node {
public:
    const char* get_class_name() const override { return "DifficultyManager"; }

    static constexpr double CONSIDERATION_MAX_MULT = 2.0;
    static constexpr double CONSIDERED_PROGRESS_PORTION = 0.5;
    static constexpr double HERO_LEVEL_WEIGHT = 0.65;
    static constexpr double WAVE_LEVEL_WEIGHT = 0.35;
    static constexpr double WAVE_SEGMENT_EXPONENT = 1.35;
    static constexpr std::array<std::pair<double, double>, 6> WAVE_LEVELS{
        {{1, 3}, {100, 500}, {200, 10500}, {300, 50000}, {400, 250000}, {500, 1000000}}};
    static constexpr double POST_500_LEVEL_MULT = 1.18;
    static constexpr double POST_500_WAVE_STEP = 25.0;
    static constexpr double HERO_COUNT_BASELINE = 20.0;
    static constexpr double HERO_COUNT_MIN_MULT = 0.75;
    static constexpr double HERO_COUNT_MAX_MULT = 1.18;
    static constexpr double HERO_COUNT_EFFECT = 0.01;
    static constexpr double DIFF_TIMER_SEC = 2.0;
    static constexpr int64_t FIRST_TIER_SCROLL = 56;
    static constexpr int64_t TIER_SCROLL = 64;
    static constexpr int64_t SEGMENTS_AT_START = 23;
    // The readout's canvas layer: over the battle, under the HUD (10) and its tavern.
    static constexpr int READOUT_LAYER = 9;
    static constexpr std::array<std::string_view, 25> difficulty_names{
        "Relaxed",    "Very Easy", "Easy",      "Normal",  "Medium",     "Tricky",   "Challenge",
        "Hard",       "Harsh",     "Very Hard", "Brutal",  "Nightmare",  "Insane",   "Ferocious",
        "Savage",     "Vicious",   "Punishing", "Extreme", "Relentless", "Ruthless", "Overkill",
        "Impossible", "Godlike",   "Hell",      "Abyss"};
    enum SkipIncrementMode : int64_t { KEEP = 0, SET_TO_TIER = 1, SET_TO_PROGRESS = 2 };

    // The manager of the game state `game` (none: the first map's defaults), drawing from the game's
    // random streams `rng` (not owned; none handed over: each draw reports the fault), and loading its
    // maps and minions through `records`.
    explicit DifficultyManager(GameManager* game = nullptr, RNG* rng = nullptr,
                               RecordLoader* records = nullptr);

    // --- settings ---
    // One record per map index 0..11 (index -1 takes the last); after prepare_content, a map's entry
    // is loaded the first time a battle asks for it.
    mutable std::vector<engine::Ref<AdventureMap>> maps;
    // The record of the map at a map index (0 and 6 stand for maps 1 and 5); null outside 0 to 11.
    static engine::Ref<AdventureMap> map_record(RecordLoader& records, int64_t index);
    // Boss class name -> the mob classes waves draw while that boss lives (after prepare_content, a
    // boss's list is loaded the first time it is asked for).
    mutable std::unordered_map<std::string, std::vector<engine::Ref<CharClass>>> boss_spawns;
    AdventureBattleInterface* adventure = nullptr;
    // The game state: the map, mode and run the difficulty follows.
    GameManager* game_manager = nullptr;
    // The loader of the map and class records (a missing one is reported when a record is needed).
    RecordLoader* records = nullptr;
    // Loads every map and every boss's minions from the data folder.
    void load_content();
    // Sets the content up to be loaded as the battle uses it: one battle plays one map and meets a
    // few bosses, so it loads those records only.
    void prepare_content();

    // --- state ---
    int64_t difficulty = 1;
    int64_t difficulty_increment = 0;
    int64_t recent_kills = 0;
    int64_t max_enemies = 0;
    int64_t waves_left = 5;
    double snapshot_level = -1.0;
    double max_consideration_level = -1.0;
    int64_t scroll = 0;
    int64_t segments = SEGMENTS_AT_START;
    std::string tier_label = std::string(difficulty_names[0]);
    std::string wave_caption;
    int64_t wave_number_shown = 0;
    bool wave_number_visible = true;
    std::string time_text;

    void tick_difficulty();
    void raise_difficulty(int64_t amount);
    void skip_to_difficulty(int64_t target_tier, int64_t increment_mode = SET_TO_TIER);
    engine::Ref<CharClass> get_enemy(double hero_level, int64_t wave_type, std::string_view boss_name = "");
    engine::Ref<CharClass> get_boss(double hero_level);
    engine::Ref<CharClass> spawn_battle_boss(int64_t min_range, int64_t max_range);
    int64_t get_spawn_amount(int64_t hero_count, int64_t wave_type, int64_t current_wave);
    double get_enemy_level(int64_t wave_type, bool is_boss = false, int64_t current_wave = -1);
    void set_snapshot(double hero_level);
    void set_waves(int64_t new_waves);
    void new_wave(int64_t new_waves_left);
    void wave_beaten(int64_t total_beaten);
    void set_final_stage();
    void set_time(int64_t total_time);
    // The readout fades out.
    void battle_end();
    void set_speed_scale(double new_scale);
    static std::string format_time(int64_t total_time, const engine::TranslationServer& texts);
    double get_considered_level(double snapshot, double average) const;
    static double get_wave_based_level(double wave);
    static double get_hero_count_level_mult(double hero_count);
    static std::string tier_name(int64_t tier);
    static int64_t required_pos_for_tier(int64_t tier);
    const AdventureMap* current_map_record() const;

    void battle_started();
    void left_battle();
    void mob_defeated(const std::string& event_name);
    // Reads "numeric_difficulty": the tier's number instead of the strip's marker.
    void new_settings();
    // The readout at the top of the battle screen.
    DifficultyReadout* readout() const { return readout_; }

protected:
    void _enter_tree() override;

private:
    void increase_difficulty();
    // The readout shows the tier, the wave caption and count, and the time as they stand.
    void show_readout();
    GameManager* _gm() const;
    // The random streams, reported missing when none were handed over.
    RNG* _rng() const;
    engine::Timer* diff_timer_ = nullptr;
    engine::CanvasLayer* readout_layer_ = nullptr;
    DifficultyReadout* readout_ = nullptr;
    bool connected_ = false;
    // Reads the boss minion lists' record paths; false (with a warning) when the file is unusable.
    bool read_boss_spawn_paths();
    const std::vector<engine::Ref<CharClass>>* minions_of(std::string_view boss_name);
    std::unordered_map<std::string, std::vector<std::string>> boss_spawn_paths_;
    RNG* rng_ = nullptr;
};

} // namespace game
