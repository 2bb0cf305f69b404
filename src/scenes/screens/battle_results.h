#pragma once

#include <functional>
#include <string>

#include "engine/core/weak_ref.h"
#include "engine/scene/node.h"
#include "interfaces/adventure_battle_interface.h"
#include "interfaces/battle_results_interface.h"
#include "scenes/screens/stats_screen.h"

namespace game {

// The battle's statistics screen service: at a battle's end it opens the statistics screen above the
// battle with the battle summary, the heroes' statistics, the unlocks and, in an adventure, the run's
// totals, and hands control back once the player continues.
class BattleResults : public engine::Node, public BattleResultsInterface {
public:
    const char* get_class_name() const override { return "BattleResults"; }
    // The screen draws above the battle and its HUD.
    static constexpr int LAYER = 50;

    explicit BattleResults(std::string name = "BattleResults");

    // The game's services the statistics screen is made with.
    ScreenServices services;
    // Where the adventure's run totals come from (null: none).
    std::function<AdventureBattleInterface*()> adventure;
    // The battle's director, whose cast reports the statistics screen's combat logs show.
    ServiceRef<BattleDirectorInterface> director;

    void show_results(const engine::Dictionary& results_stats, const engine::Array& battle_stats_array,
                      const engine::Dictionary& dead_mobs, const engine::Dictionary& unlocks,
                      bool final_adventure_stats, std::function<void()> finished) override;

    // The screen open now, or null.
    StatsScreen* screen() const { return screen_.get(); }
    int64_t shown() const { return shown_; }

private:
    engine::WeakRef<StatsScreen> screen_;
    int64_t shown_ = 0;
};

} // namespace game
