#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "resources/map_mod.h"
#include "resources/map_reward.h"

namespace game {

class RNG;

// How a route option card rolls its battle: the waves, the modifiers bought from a difficulty budget,
// the supply offer and the rewards bought from a reward budget, every draw from the ADVENTURE stream
// in that order. Pure rules: the card (scenes/objects/traverse_option) shows what they give.
class RouteRoll {
public:
    static constexpr int64_t DEFAULT_WAVES = 6;
    static constexpr int64_t MAX_TOTAL_PICKS = 6;
    static constexpr int64_t SAFETY_LIMIT = 100;
    static constexpr double CHANCE_FOR_2_WHEN_MAX_IS_2 = 0.3;
    static constexpr double CHANCE_FOR_3_WHEN_MAX_IS_3 = 0.2;
    static constexpr double CHANCE_FOR_2_WHEN_MAX_IS_3 = 0.4;
    static constexpr int64_t MAX_REWARD_STACKS = 10;
    static constexpr int64_t SUPPLY_LIMIT = 50;
    static constexpr const char* BLUEPRINT_REWARD = "Blueprint";

    struct RolledMod {
        engine::Ref<MapMod> mod;
        int64_t stacks = 1;
        int64_t total_cost = 0;
    };
    struct RolledReward {
        engine::Ref<MapReward> reward;
        int64_t stacks = 1;
        int64_t total_cost = 0;
        int64_t amount = 0;
    };
    // What one roll gives a card.
    struct Package {
        int64_t waves = DEFAULT_WAVES;
        int64_t difficulty = 1;
        // mod_tag -> default_value x stacks.
        engine::Dictionary mod_tags;
        std::vector<RolledMod> rolled_mods;
        std::vector<RolledReward> rolled_rewards;
        int64_t supply_up = 0;
        int64_t difficulty_budget = 0;
        int64_t reward_budget = 0;
    };
    // What a roll reads of the run.
    struct Inputs {
        int64_t difficulty = 1;
        int64_t base_difficulty_budget = 10;
        int64_t base_reward_budget = 20;
        double difficulty_mod = 1.0;
        int64_t supply_max = 10;
        int64_t available_blueprints = 10;
    };

    // The whole roll of a card.
    static Package roll(RNG& rng, const Inputs& in, const std::vector<engine::Ref<MapMod>>& mods,
                        const std::vector<engine::Ref<MapReward>>& rewards);

    // base x difficulty / 2 within [10, base x 20]; the difficulty budget is then multiplied by
    // max(difficulty_mod / 2, 1) and cut to a whole number.
    static int64_t difficulty_budget(int64_t base, int64_t difficulty, double difficulty_mod);
    static int64_t reward_budget(int64_t base, int64_t difficulty);
    // How many distinct entries to aim for when at most max_possible fit (one draw for 2 and 3).
    static int64_t target_distinct_count(RNG& rng, int64_t max_possible);
    static int64_t max_possible_distinct_mods(const std::vector<engine::Ref<MapMod>>& mods, int64_t budget);
    static int64_t max_possible_distinct_rewards(const std::vector<engine::Ref<MapReward>>& rewards,
                                                 int64_t budget);
    static bool compatible(const MapMod& a, const MapMod& b);
    static std::vector<RolledMod> roll_map_mods(RNG& rng, const std::vector<engine::Ref<MapMod>>& mods,
                                                int64_t budget);
    static std::vector<RolledReward> roll_map_rewards(RNG& rng,
                                                      const std::vector<engine::Ref<MapReward>>& rewards,
                                                      int64_t budget, int64_t available_blueprints);
    // The supply offer for a cap and a reward budget (one draw when the cap is below 50 and the budget
    // leaves room for one); 0 for none.
    static int64_t roll_supply(RNG& rng, int64_t supply_max, int64_t reward_budget);
    // "added_waves", "less_waves" and "increased_difficulty" change the card itself.
    static void apply_mods(const engine::Dictionary& mod_tags, int64_t& waves, int64_t& difficulty);
    // Nearest whole number, a half away from zero.
    static int64_t round_half_away(double value);
};

} // namespace game
