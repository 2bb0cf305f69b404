#pragma once

#include <functional>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "interfaces/scene_groups.h"

namespace game {

// The statistics screen a battle opens at its end. It is built later; NullBattleResults keeps what
// it was shown and finishes at once when asked to.
class BattleResultsInterface {
public:
    // The statistics screen service of the running battle (the HUD opens it when a run is left).
    static constexpr const char* GROUP = groups::BATTLE_RESULTS;
    virtual ~BattleResultsInterface() = default;
    // results_stats: the 17-key summary; battle_stats_array: the per-hero statistics list.
    // finished runs once when the player leaves the screen.
    virtual void show_results(const engine::Dictionary& results_stats,
                              const engine::Array& battle_stats_array, const engine::Dictionary& dead_mobs,
                              const engine::Dictionary& unlocks, bool final_adventure_stats,
                              std::function<void()> finished) = 0;
};

class NullBattleResults : public BattleResultsInterface {
public:
    bool auto_finish = false;
    int64_t shown = 0;
    engine::Dictionary last_results;
    void show_results(const engine::Dictionary& results, const engine::Array&, const engine::Dictionary&,
                      const engine::Dictionary&, bool, std::function<void()> finished) override {
        ++shown;
        last_results = results;
        if (auto_finish && finished) finished();
    }
};

} // namespace game
