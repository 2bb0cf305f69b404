#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "resources/char_class.h"

namespace game {

// One kind of hub building: its name and picture, what it costs to build (by resource name: "coins",
// "wood", "ore"), the supply each level adds ("supply" of build_effect), the effect tag it sets while it
// stands (its amount is building_impact times its level), the hero classes the tavern may offer while
// it stands, and its blueprint key.
class AdventureBuilding : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "AdventureBuilding"; }

    // The ground the base-building screen places a building on.
    enum TileTarget : int64_t { GRASS = 0, FOREST = 1, HILLS = 2 };
    static constexpr int64_t TILE_TARGET_COUNT = 3;

    std::string building_name;
    std::string building_sprite;
    engine::Dictionary building_cost;
    engine::Dictionary build_effect;
    engine::Dictionary destroy_effect;
    std::string turn_effect;
    // What the building yields on the base-building screen each time the party comes back to the base,
    // by key: "coins" (that many percent of the coins held), "wood", "ore", "free_item" (random items)
    // and "rerolls" (free tavern refreshes).
    engine::Dictionary turn_yield;
    std::vector<engine::Ref<CharClass>> unlocks_heros;
    std::string unlock_tag;
    std::string building_description;
    int64_t building_impact = 0;
    int64_t tile_target = GRASS;

    // The supply cap one level adds (0 when the record names none or a value that is no whole number
    // of 0 or more).
    int64_t supply_per_level() const;
    // The cost of one resource (0 when absent); -1 for a value that is no whole number of 0 or more,
    // which no balance can pay.
    int64_t cost_of(const std::string& resource) const;
    // Every key of an effect dictionary (build, destroy or turn) with its whole-number amount; an amount
    // that is no whole number counts 0.
    static std::vector<std::pair<std::string, int64_t>> amounts(const engine::Dictionary& effect);
    // The hero classes the tavern offers beside standing buildings: the classes the buildings bring,
    // each once, in building order, then every class of the base list.
    static std::vector<std::string> allowed_heroes(const std::vector<const AdventureBuilding*>& standing,
                                                   const std::vector<engine::Ref<CharClass>>& base);
};

} // namespace game
