#pragma once

#include <string_view>
#include <vector>

#include "engine/core/ref_counted.h"
#include "resources/ability_resource.h"
#include "resources/char_class.h"

namespace game {

class RecordLoader;

// The ability pools the unit scenes carry: the hero scene's pools from which an evolved or ascended
// peasant draws its abilities, and the mob scene's pool from which the final boss draws its attacks.
class AbilityPools {
public:
    using Pool = std::vector<engine::Ref<AbilityResource>>;

    // Classes whose abilities a peasant never borrows: itself and the summon-only turret.
    static constexpr std::string_view PEASANT_CLASS = "PEASANT_CLASS_NAME";
    static constexpr std::string_view TURRET_CLASS = "TURRET_CLASS_NAME";
    // Ultimates whose readiness waits for something a peasant cannot bring (a duel, oily mobs): drawn,
    // they would leave its bar unready for good.
    static constexpr std::string_view GATED_ULTIMATES[] = {"DUELIST_ULTIMATE", "FIRESTARTER_ULTIMATE"};
    // The final boss's attack rotation, in order.
    static constexpr std::string_view FINAL_BOSS_ULTIMATES[] = {
        "resources/abilities/mob_abilities/final_boss_meteor_rain",
        "resources/abilities/mob_abilities/final_boss_ultimate",
        "resources/abilities/mob_abilities/final_boss_soul_rend",
        "resources/abilities/mob_abilities/final_boss_pit_bomb",
        "resources/abilities/mob_abilities/final_boss_call_of_the_pit"};

    // The synergy abilities of the game's own hero classes, in record order, but the peasant's and
    // the turret's (mod classes are not part of the scene).
    static Pool peasant_synergy_pool(const std::vector<engine::Ref<CharClass>>& classes);
    // Their ultimates, without the peasant's, the turret's and the gated ones.
    static Pool peasant_ultimate_pool(const std::vector<engine::Ref<CharClass>>& classes);
    // The final boss's attacks (the records are loaded once); a record that cannot be loaded is
    // reported and left out.
    static Pool final_boss_pool(RecordLoader& loader);
};

} // namespace game
