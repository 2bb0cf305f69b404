#pragma once

#include <string_view>

#include "engine/core/variant.h"

namespace game {

// What the game state asks of the store client: statistics and the daily run's board.
class StoreStatsInterface {
public:
    virtual ~StoreStatsInterface() = default;
    // Changes a statistic: adds the value with aggregation, replaces it without.
    virtual void set_statistic(std::string_view stat, const engine::Variant& value,
                               bool aggregate = true) = 0;
    // Forgets the daily run's board.
    virtual void clear_battle_leaderboard() = 0;
};

} // namespace game
