#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"

namespace game {

// A unit's stats and how they grow: the stat dictionary, the grades each level adds and the biases
// among them, the level it starts at, its experience toward the next level, fatigue, ammunition, how
// likely it is to be targeted, and whether its items or stats wait for a recalculation.
class UnitGrowth {
public:
    const engine::Dictionary& stats() const { return stats_; }
    engine::Dictionary& stats() { return stats_; }
    void set_stats(engine::Dictionary value) { stats_ = std::move(value); }
    const engine::Array& scaling_array() const { return scaling_array_; }
    engine::Array& scaling_array() { return scaling_array_; }
    void set_scaling_array(engine::Array value) { scaling_array_ = std::move(value); }
    const engine::Dictionary& stat_biases() const { return stat_biases_; }
    engine::Dictionary& stat_biases() { return stat_biases_; }
    void set_stat_biases(engine::Dictionary value) { stat_biases_ = std::move(value); }
    double starting_level() const { return starting_level_; }
    void set_starting_level(double value) { starting_level_ = value; }
    double experience() const { return experience_; }
    void set_experience(double value) { experience_ = value; }
    double exp_required() const { return exp_required_; }
    void set_exp_required(double value) { exp_required_ = value; }
    int64_t fatigue() const { return fatigue_; }
    int64_t ammunition() const { return ammunition_; }
    void set_ammunition(int64_t value) { ammunition_ = value; }
    double target_chance() const { return target_chance_; }
    void set_target_chance(double value) { target_chance_ = value; }
    bool items_updated() const { return items_updated_; }
    void set_items_updated(bool value) { items_updated_ = value; }
    bool stats_require_update() const { return stats_require_update_; }
    void set_stats_require_update(bool value) { stats_require_update_ = value; }
    bool speed_capped() const { return speed_capped_; }
    void set_speed_capped(bool value) { speed_capped_ = value; }
    // The health the unit's constitution builds on, and the maximum it gives before items.
    double base_health() const { return base_health_; }
    void set_base_health(double value) { base_health_ = value; }
    double base_max_health() const { return base_max_health_; }
    void set_base_max_health(double value) { base_max_health_ = value; }
    // The stat the unit's growth favours.
    int64_t preferred_stat() const { return preferred_stat_; }
    void set_preferred_stat(int64_t value) { preferred_stat_ = value; }

private:
    engine::Dictionary stats_;
    engine::Array scaling_array_;
    engine::Dictionary stat_biases_;
    double starting_level_ = 3.0;
    double experience_ = 0.0;
    double exp_required_ = 40.0;
    int64_t fatigue_ = 0;
    int64_t ammunition_ = 1;
    double target_chance_ = 1.0;
    bool items_updated_ = false;
    bool stats_require_update_ = false;
    bool speed_capped_ = false;
    double base_health_ = 100.0;
    double base_max_health_ = 100.0;
    int64_t preferred_stat_ = 6;
};

} // namespace game
