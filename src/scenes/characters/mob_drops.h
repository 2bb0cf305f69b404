#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/task.h"
#include "interfaces/adventure_loot_interface.h"
#include "interfaces/loot_manager_interface.h"
#include "interfaces/service_ref.h"
#include "resources/drop_calc.h"

namespace game {

class Character;

// What falls on the field when a unit dies, is struck by a coin effect or has its bounty claimed:
// coins (in an adventure usually adventure loot), skill-gem attempts, the final-boss health potion,
// and the potions and items of the tag rules. The formulas are DropCalc's; every draw is on LOOT, in
// a fixed order. The pickups of one drop fall over several frames as a task of the unit, out of a
// booking made with the loot manager first; a drop cut short because its unit was freed gives the
// rest of its booking back.
class MobDrops {
public:
    MobDrops() = delete;

    static constexpr int64_t COIN_PICKUP_FRAMES = 2;
    static constexpr int64_t LOOT_PICKUP_FRAMES = 1;
    static constexpr double RUN_AWAY_EXP_SHARE = 0.25;

    // The adventure service read in adventure mode (its wave count and collected loot), as the unit's
    // director hands it over (null outside a battle).
    static AdventureLootInterface* adventure(const Character& unit);

    // The battle's loot manager as the unit's director hands it over (empty outside a battle; a battle
    // without one reports it).
    static ServiceRef<LootManagerInterface> find_loot_manager(const Character& unit);
    // The wave drops depend on: the adventure's wave count in adventure mode, else the director's.
    static int64_t drop_wave(const Character& unit);
    // The player's coins plus the pending coin value (plus the adventure loot in adventure mode),
    // sanitised.
    static double current_coins(const Character& unit, const LootManagerInterface* loot);

    static void spawn_coins(Character& unit, bool half, bool bounty);
    static void drop_potion(Character& unit, int64_t kind, int64_t count);
    static void drop_item(Character& unit, int64_t count);

private:
    // Spawns the pickups one after another, waiting frames_after frames after each.
    static engine::Task _spread_pickups(Character& unit, ServiceRef<LootManagerInterface> loot, int64_t kind,
                                        DropCalc::Split values, int64_t frames_after);
};

} // namespace game
