#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/vector2.h"
#include "interfaces/loot_interface.h"
#include "interfaces/scene_groups.h"

namespace game {

// What a unit's drops ask of the battle's loot manager (the first node of the group "loot_manager"):
// potions and items through spawn_loot, coin and adventure-loot pickups out of a booking made before
// they fall, and skill-gem attempts. Coin values are whole numbers clamped by the manager to 0 ..
// the hard cap.
class LootManagerInterface : public LootInterface {
public:
    static constexpr std::string_view GROUP = groups::LOOT_MANAGER;
    // Pickup kinds (SKILL_GEM 2 comes from LootInterface).
    static constexpr int64_t COIN = 0;
    static constexpr int64_t HP_UP = 1;
    static constexpr int64_t LOOT = 3;
    static constexpr int64_t ITEM = 4;
    static constexpr int64_t DRAUGHT = 5;
    static constexpr int64_t BOSS_IDOL_BLUEPRINT = 6;

    // Coin value dropped or booked but not yet collected (saturating).
    virtual int64_t get_pending_coin_value() const = 0;
    // Books the coin total of one drop before its pickups fall.
    virtual void reserve_coin_payout(int64_t value) = 0;
    // One coin or loot pickup of that value, taken out of the booking.
    virtual void spawn_reserved_loot(int64_t item_type, int64_t value, engine::Vector2 position,
                                     bool auto_pickup = false) = 0;
    // Gives back the part of a booking whose pickups will never fall (a drop cut short because its
    // unit was freed): taken out of the booked value, not below 0, and nothing spawns.
    virtual void release_coin_payout(int64_t value) = 0;
    // A skill-gem attempt; the manager decides whether a gem drops and its value.
    virtual void sg_try_drop(int64_t wave, int64_t coin_amount, engine::Vector2 position, bool forced = false,
                             double gem_multiplier = 1.0) = 0;
};

} // namespace game
