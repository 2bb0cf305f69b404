#pragma once

#include <cstdint>

namespace game {

// What the game state asks of the battle director of the running battle.
class CharacterManagerInterface {
public:
    virtual ~CharacterManagerInterface() = default;
    // Average level of the active heroes.
    virtual double get_average_hero_level() const = 0;
    // Heroes in play.
    virtual int64_t get_active_hero_count() const = 0;
    // The consumables: the savior potion heals and shields every hero, the bomb hurts the mobs, the
    // contract only shows its effect.
    virtual void used_potion() = 0;
    virtual void used_bomb() = 0;
    virtual void used_contract() = 0;
};

} // namespace game
