#pragma once

#include <cstdint>

#include "engine/core/array.h"

namespace game {

// What a unit's drops read of the running adventure: the waves played so far and the adventure loot
// collected, by loot size.
class AdventureLootInterface {
public:
    virtual ~AdventureLootInterface() = default;
    virtual int64_t wave_count() const = 0;
    // Six whole numbers.
    virtual engine::Array current_loot() const = 0;
};

} // namespace game
