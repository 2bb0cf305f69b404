#pragma once

#include <cstdint>

#include "engine/core/vector2.h"

namespace game {

// What the achievement tracker asks of the battle's loot service (the first node of the group
// "loot_manager"): one pickup of a kind (2 is a skill gem) and value at a position, picked up at once
// when auto_pickup is set.
class LootInterface {
public:
    static constexpr int64_t SKILL_GEM = 2;
    virtual ~LootInterface() = default;
    virtual void spawn_loot(int64_t item_type, int64_t value, engine::Vector2 position, bool auto_pickup) = 0;
};

} // namespace game
