#pragma once

#include <string_view>

#include "engine/core/dictionary.h"

namespace game {

class RNG;
class TargetHitReport;

// The skill-tag dictionaries the hit formulas read besides their arguments: the skill tree's totals
// (`skill_tags`) and the current run's skill tags (`active_skill_tags`) of the game state.
struct CombatSkills {
    engine::Dictionary skill_tags;
    engine::Dictionary active_skill_tags;
};

// The game's hit formulas: static and stateless. Rolls draw from the COMBAT stream of RNG, one draw
// per roll and only when the roll is made. When a report is given (hero targets), each operation
// writes its intermediate values into it.
class HitCalc {
public:
    static constexpr double DEFENSE_REDUCTION_CAP = 0.75;
    static constexpr double WEAKNESS_MULT = 1.5;
    static constexpr double TICK_WEAKNESS_MULT = 2.0;
    static constexpr double RESISTANCE_MULT = 0.5;
    static constexpr double ELEMENTAL_RESIST_MULT = 0.5;
    static constexpr double HERO_DEFENDER_CAP = 50.0;
    static constexpr double OTHER_DEFENDER_CAP = 25.0;
    static constexpr double CRIT_BASE_FACTOR = 25.0;
    static constexpr double HERO_ATTACKER_CRIT_CAP = 75.0;
    static constexpr double OTHER_ATTACKER_CRIT_CAP = 50.0;
    static constexpr double MIN_DIVISOR = 0.01;
    static constexpr int64_t ROLL_MAX = 99;

    struct DamageResult {
        double amount = 0.0;           // negative for a heal
        double damage_potential = 0.0; // the bases, to the nearest whole number; 0 for a heal
        bool uses_defense = true;
    };

    struct RollResult {
        bool success = false;
        double chance = -1.0; // as a fraction; -1 when no roll was made
    };

    static DamageResult calculate_damage(const engine::Dictionary& attack_stats,
                                         const engine::Dictionary& attack_tags,
                                         const engine::Dictionary& defense_stats,
                                         const engine::Dictionary& target_passive_tags,
                                         const engine::Dictionary& target_status_tags,
                                         const engine::Dictionary& target_weaknesses,
                                         const engine::Dictionary& target_resistances, double attack_mult,
                                         double defense_mult, TargetHitReport* report = nullptr);

    // q = defence / max(attack, 0.01); q^2 / (q^2 + 3), within 0..1.
    static double calculate_damage_reduction(double attack_stat, double defense_value);

    static double check_tick_damage_mods(const engine::Dictionary& damage_tags,
                                         const engine::Dictionary& target_passive_tags,
                                         const engine::Dictionary& target_status_tags,
                                         const engine::Dictionary& target_weaknesses,
                                         const engine::Dictionary& target_resistances, double amount);

    static RollResult try_to_evade(RNG& rng, const engine::Dictionary& attack_stats,
                                   const engine::Dictionary& attack_tags,
                                   const engine::Dictionary& defender_item_tags,
                                   const engine::Dictionary& defense_stats,
                                   const engine::Dictionary& defender_status_tags,
                                   const engine::Dictionary& defender_passive_tags, bool attacker_is_hero,
                                   bool defender_is_hero, std::string_view defender_chara_type,
                                   const CombatSkills& skills, TargetHitReport* report = nullptr);

    static RollResult try_to_block(RNG& rng, const engine::Dictionary& attack_stats,
                                   const engine::Dictionary& attack_tags,
                                   const engine::Dictionary& defender_item_tags,
                                   const engine::Dictionary& defense_stats,
                                   const engine::Dictionary& defender_status_tags,
                                   const engine::Dictionary& defender_passive_tags, bool attacker_is_hero,
                                   bool defender_is_hero, std::string_view defender_chara_type,
                                   const CombatSkills& skills, TargetHitReport* report = nullptr);

    static bool calculate_crit_chance(RNG& rng, const engine::Dictionary& attack_stats,
                                      const engine::Dictionary& defense_stats,
                                      const engine::Dictionary& attack_tags,
                                      const engine::Dictionary& defender_status_tags,
                                      const engine::Dictionary& defender_passive_tags,
                                      const engine::Dictionary& defender_item_tags, bool attacker_is_hero,
                                      bool defender_is_hero, double crit_mult, const CombatSkills& skills,
                                      TargetHitReport* report = nullptr);
};

} // namespace game
