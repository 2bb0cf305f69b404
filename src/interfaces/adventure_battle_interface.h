#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"

namespace game {

// The adventure's run state as one battle reads and writes it. The adventure state is built later;
// until then AdventureBattleState, a plain record, stands in (the game installs one; tests fill it).
class AdventureBattleInterface {
public:
    virtual ~AdventureBattleInterface() = default;
    virtual double current_asc_kills() const = 0;
    virtual void set_current_asc_kills(double value) = 0;
    virtual int64_t asc_kills_needed() const = 0;
    virtual void set_asc_kills_needed(int64_t value) = 0;
    virtual int64_t waves_override() const = 0;
    virtual int64_t wave_count() const = 0;
    virtual void set_wave_count(int64_t value) = 0;
    virtual int64_t current_difficulty() const = 0;
    virtual void set_current_difficulty(int64_t value) = 0;
    virtual int64_t adventure_difficulty() const = 0;
    virtual void set_adventure_difficulty(int64_t value) = 0;
    virtual void set_item_array(const std::vector<std::string>& items) = 0;
    // The names of the items the run owns, one per copy.
    virtual std::vector<std::string> item_array() const { return {}; }
    virtual void merge_battle_results_into_adventure(const engine::Dictionary& results,
                                                     const engine::Array& hero_stats) = 0;
    virtual void delete_adventure_data() = 0;
    // The spell panel's saved order and hotkeys.
    virtual engine::Dictionary current_magic_settings() const { return {}; }
    virtual void set_current_magic_settings(const engine::Dictionary& /*settings*/) {}
    // The run's totals for the statistics screen: "waves_cleared", "kills", "damage_dealt",
    // "items_acquired", "highest_level", "coins_collected", "gems_collected", "mvp_data" (hero name to
    // its kills and assists) and "map_history".
    virtual engine::Dictionary adventure_stats() const { return {}; }
};

class AdventureBattleState : public AdventureBattleInterface {
public:
    double asc_kills = 0.0;
    int64_t asc_needed = 400;
    int64_t waves = 10;
    int64_t waves_done = 0;
    int64_t difficulty = 2;
    int64_t adv_difficulty = 2;
    std::vector<std::string> items;
    int64_t merged_battles = 0;
    bool deleted = false;
    engine::Dictionary magic_settings;

    double current_asc_kills() const override { return asc_kills; }
    void set_current_asc_kills(double value) override { asc_kills = value; }
    int64_t asc_kills_needed() const override { return asc_needed; }
    void set_asc_kills_needed(int64_t value) override { asc_needed = value; }
    int64_t waves_override() const override { return waves; }
    int64_t wave_count() const override { return waves_done; }
    void set_wave_count(int64_t value) override { waves_done = value; }
    int64_t current_difficulty() const override { return difficulty; }
    void set_current_difficulty(int64_t value) override { difficulty = value; }
    int64_t adventure_difficulty() const override { return adv_difficulty; }
    void set_adventure_difficulty(int64_t value) override { adv_difficulty = value; }
    void set_item_array(const std::vector<std::string>& new_items) override { items = new_items; }
    std::vector<std::string> item_array() const override { return items; }
    void merge_battle_results_into_adventure(const engine::Dictionary&, const engine::Array&) override {
        ++merged_battles;
    }
    void delete_adventure_data() override { deleted = true; }
    engine::Dictionary current_magic_settings() const override { return magic_settings; }
    void set_current_magic_settings(const engine::Dictionary& settings) override {
        magic_settings = settings;
    }
    engine::Dictionary run_stats;
    engine::Dictionary adventure_stats() const override { return run_stats; }
};

} // namespace game
