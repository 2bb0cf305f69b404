#pragma once

#include <cstdint>

#include "engine/core/vector2.h"

namespace game {

// What a pickup asks of the loot manager that made it: where the manager stands (a pickup flies out to
// the side away from its centre), settling a booked coin value once the pickup is taken, and the news
// that a pickup of a kind was collected and took effect.
class LootPoolInterface {
public:
    virtual engine::Vector2 loot_pool_position() const = 0;
    virtual void resolve_coin_payout(int64_t value) = 0;
    virtual void pickup_collected(int64_t /*kind*/) {}

protected:
    ~LootPoolInterface() = default;
};

} // namespace game
