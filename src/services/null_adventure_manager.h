#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/scene/node.h"
#include "interfaces/adventure_loot_interface.h"
#include "interfaces/adventure_manager_interface.h"

namespace game {

// The adventure service while the game has no adventure mode: nothing to forget, no waves played and
// no adventure loot collected.
class NullAdventureManager : public engine::Node,
                             public AdventureManagerInterface,
                             public AdventureLootInterface {
public:
    static constexpr int64_t LOOT_SIZES = 6;

    NullAdventureManager();
    const char* get_class_name() const override { return "NullAdventureManager"; }

    void reset() override {}
    int64_t wave_count() const override { return 0; }
    engine::Array current_loot() const override;
};

} // namespace game
