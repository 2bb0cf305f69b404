/*
 * Builds the tag and key names once and shares them, so that lookups in the units' dictionaries
 * need not intern a text each time. Code fetches the set through character_names() and uses its
 * members as keys into item, status, passive, skill and attack tags. Names also used elsewhere as
 * constants are built from those constants, which keeps both spellings the same.
 */
#pragma once

#include <array>

#include "engine/core/string_name.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"

namespace game {

// Interned tag and key names the unit reads on its hot paths.
struct CharacterNames {
    // The order is a contract: level grades, stat biases and the cached value slots are matched to
    // these names by index. Moving an entry would apply a grade to the wrong stat, and the level
    // code asserts that there are exactly six.
    const std::array<engine::StringName, 6> stat_names{
        engine::StringName(keys::STR), engine::StringName(keys::CON), engine::StringName(keys::DEX),
        engine::StringName(keys::MAG), engine::StringName(keys::DEF), engine::StringName(keys::MDF)};
    const engine::StringName all_enemies{"all_enemies"};
    const engine::StringName aoe{"aoe"};
    const engine::StringName aura{"aura"};
    const engine::StringName aura_improved_buffs{"aura_improved_buffs"};
    const engine::StringName aura_targets{"aura_targets"};
    const engine::StringName axe_skeleton_on_kill{"axe_skeleton_on_kill"};
    // Read as a percentage by heal(): 25 multiplies a hero's healing by 1.25, while
    // reduced_healing at 25 multiplies it by 0.75.
    const engine::StringName better_healing{"better_healing"};
    const engine::StringName bounty_claim{keys::status::BOUNTY_CLAIM};
    const engine::StringName breakdown{"breakdown"};
    const engine::StringName charge_speed{keys::CHARGE_SPEED};
    const engine::StringName cheated_death{keys::status::CHEATED_DEATH};
    const engine::StringName con{keys::CON};
    const engine::StringName damage{"damage"};
    const engine::StringName doom{keys::status::DOOM};
    const engine::StringName drop_coins{"drop_coins"};
    const engine::StringName drop_coins_charm{"drop_coins_charm"};
    const engine::StringName dueling{keys::status::DUELING};
    const engine::StringName dueling_intensity{"dueling_intensity"};
    const engine::StringName focus_target{keys::status::FOCUS_TARGET};
    const engine::StringName heal{"heal"};
    // Each point heals 2% of maximum health per kill, so 3 heals 6%.
    const engine::StringName heal_on_kill{"heal_on_kill"};
    const engine::StringName healing_up{"healing_up"};
    const engine::StringName idol_of_second_chances{"idol_of_second_chances"};
    // The member's name differs from its text, which is the key that marks a hero in an attacker's
    // snapshot.
    const engine::StringName is_hero_key{"is_hero"};
    const engine::StringName idol_of_shapeshifting{"idol_of_shapeshifting"};
    const engine::StringName key_desperate_measures{"key_desperate_measures"};
    const engine::StringName key_thrilling_victory{"key_thrilling_victory"};
    const engine::StringName key_ultimate_charge{"key_ultimate_charge"};
    const engine::StringName key_wide_arcs{"key_wide_arcs"};
    const engine::StringName kill_chain{"kill_chain"};
    const engine::StringName kill_frenzy{"kill_frenzy"};
    const engine::StringName magic{"magic"};
    const engine::StringName max_hp{"max_hp"};
    const engine::StringName mind_control{keys::status::MIND_CONTROL};
    const engine::StringName mod_preparation{"mod_preparation"};
    const engine::StringName mod_tradeoff{"mod_tradeoff"};
    const engine::StringName mod_wider_arcs{"mod_wider_arcs"};
    const engine::StringName money_motivated{keys::status::MONEY_MOTIVATED};
    // Serves as a passive or status on the target, where it gives a coin chance, and as an attack
    // tag that applies the status.
    const engine::StringName moneybags{keys::status::MONEYBAGS};
    const engine::StringName multi_chance{"multi_chance"};
    const engine::StringName multiple{"multiple"};
    const engine::StringName multiple_fallback{"multiple_fallback"};
    const engine::StringName multiple_optional{"multiple_optional"};
    const engine::StringName no_aoe{"no_aoe"};
    const engine::StringName reduced_healing{"reduced_healing"};
    const engine::StringName repeat{"repeat"};
    const engine::StringName shielded_enemies{"shielded_enemies"};
    const engine::StringName skeleton_on_kill{"skeleton_on_kill"};
    const engine::StringName skill_first_aid{"skill_first_aid"};
    const engine::StringName small_moneybags{"small_moneybags"};
    const engine::StringName special{"special"};
    // Key of the dictionary nested inside battle_stats where store_special_stat() keeps its
    // totals.
    const engine::StringName special_stats{keys::SPECIAL_STATS};
    const engine::StringName speed_on_crit{"speed_on_crit"};
    const engine::StringName starters_only{"starters_only"};
    const engine::StringName ult_speed_up{"ult_speed_up"};
    const engine::StringName ultimate_rush{"ultimate_rush"};
    const engine::StringName stats_key{keys::STATS};
    // The "_dps" entries of the three statistics with a rolling window.
    const engine::StringName ultimate_tag{"ultimate"};
};

// The set is built on the first call, and being inline the function shares that one object among
// all source files that include it.
inline const CharacterNames& character_names() {
    static const CharacterNames names;
    return names;
}

} // namespace game
