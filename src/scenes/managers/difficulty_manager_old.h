#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/scene/node.h"
#include "resources/char_class.h"

namespace game {

class GameManager;
class RNG;

// The tier bar of the per-biome difficulty manager: every TICKS_PER_TIER ticks it moves on to the
// next tier and says so.
class DifficultyBar : public engine::Node {
public:
    static constexpr int64_t TICKS_PER_TIER = 10;

    DifficultyBar() : engine::Node("DifficultyBar") {}
    const char* get_class_name() const override { return "DifficultyBar"; }

    int64_t tier = 1;
    int64_t ticks = 0;
    void tick_difficulty();

    engine::Signal<int64_t> new_difficulty;
};

// An older difficulty manager that keeps its mob and boss classes per biome instead of per map
// record, leaves the tier clock to its bar and uses plainer formulas for quotas and levels. Nothing
// in the battle uses it. Its draws come from the spawning stream.
class DifficultyManagerOld : public engine::Node {
public:
    using ClassList = std::vector<engine::Ref<CharClass>>;
    static constexpr std::string_view FINAL_BOSS = "resources/bosses/final_boss";
    static constexpr int64_t TIER_CAP = 10;
    static constexpr double BOSS_LEVEL_FACTOR = 1.2;

    DifficultyManagerOld() : engine::Node("DifficultyManagerOld") {}
    const char* get_class_name() const override { return "DifficultyManagerOld"; }

    // --- Settings of the scene ------------------------------------------------------------------
    ClassList biome_forest, biome_canyon, biome_caves, biome_temple, biome_fortress, biome_burning_woods,
        biome_ashen_canyon, biome_frozen_cave, biome_ruined_temple;
    ClassList forest_bosses, canyon_bosses, cave_bosses, temple_bosses;
    ClassList null_biome;
    DifficultyBar* difficulty_bar = nullptr;
    // Boss name -> the mob classes spawned while that boss lives.
    std::vector<std::pair<std::string, ClassList>> boss_spawns;
    // Where the map index and the final-battle flag come from; found in the tree when not set.
    GameManager* game_manager = nullptr;
    // The game's random streams the spawns draw from (handed over like the game state).
    RNG* rng = nullptr;

    // --- State --------------------------------------------------------------------------------------
    int64_t difficulty = 1;
    int64_t level_difference = 1;
    int64_t max_enemies = 0;
    int64_t recent_kills = 0;
    const ClassList* mob_list = &null_biome;
    const ClassList* bosses = &null_biome;

    // Picks the lists of a map index (-1, the debug room, takes the last ones).
    void choose_lists(int64_t map);

    engine::Ref<CharClass> get_enemy(int64_t hero_level, std::string_view boss_name = "");
    engine::Ref<CharClass> get_boss(int64_t hero_level);
    int64_t get_spawn_amount(int64_t hero_count);
    int64_t get_enemy_level(int64_t hero_level, bool is_boss = false);
    void tick_difficulty();
    void raise_difficulty(int64_t amount);
    void mob_defeated(std::string_view event_name);
    void new_difficulty(int64_t new_number);

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    GameManager* gm() const;
    // The random streams, reported missing when none were handed over.
    RNG* random() const;
    engine::Connection events_;
    engine::Connection bar_;
};

} // namespace game
