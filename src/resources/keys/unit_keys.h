#pragma once

#include <array>

#include "resources/keys/key_value.h"

// The keys of a hero's dictionary (a hero as the party, the tavern and the saves hold it) and of a
// unit's battle statistics, each with its start value. The templates the data catalogue hands out
// are built from these tables, in their order.

namespace game::keys {

// --- Hero dictionary ---------------------------------------------------------------------------
inline constexpr const char* HERO_NAME = "hero_name";
inline constexpr const char* BASE_CLASS = "base_class";
inline constexpr const char* HERO_CLASS = "hero_class";
inline constexpr const char* LEVEL = "level";
inline constexpr const char* STAT_BIASES = "stat_biases";
inline constexpr const char* SCALING_ARRAY = "scaling_array";
inline constexpr const char* STATS = "stats";
inline constexpr const char* MAX_HEALTH = "max_health";
inline constexpr const char* BASE_HEALTH = "base_health";
inline constexpr const char* CURRENT_EXP = "current_exp";
inline constexpr const char* EXP_REQUIRED = "exp_required";
inline constexpr const char* CHARGE_SPEED = "charge_speed";
inline constexpr const char* SYN_EXP = "syn_exp";
inline constexpr const char* SYN_EXP_TO_EVOLVE = "syn_exp_to_evolve";
inline constexpr const char* HAS_EVOLVED = "has_evolved";
inline constexpr const char* SYNERGY_CLASS = "synergy_class";
inline constexpr const char* IS_ASCENDED = "is_ascended";
inline constexpr const char* ASCENDED_CLASS1 = "ascended_class1";
inline constexpr const char* ASCENDED_CLASS2 = "ascended_class2";
inline constexpr const char* CHEATED_DEATH = "cheated_death";
inline constexpr const char* ULTIMATE_CHARGE = "ultimate_charge";
inline constexpr const char* SPAWN_INDEX = "spawn_index";
inline constexpr const char* ROW = "row";
// The portrait of the hero's class; written with the hero, not part of the template.
inline constexpr const char* TEXTURE = "texture";
// --- Battle statistics (besides HERO_NAME, IS_ASCENDED, ASCENDED_CLASS1 and ASCENDED_CLASS2) -------
inline constexpr const char* HERO_ID = "hero_id";
inline constexpr const char* ASCENSION_TEXTURE = "ascension_texture";
inline constexpr const char* CHARACTER_TEXTURE = "character_texture";
inline constexpr const char* CHARACTER_CLASS = "character_class";
inline constexpr const char* BASE_CHARACTER_CLASS = "base_character_class";
inline constexpr const char* SYN_CHARACTER_CLASS = "syn_character_class";
inline constexpr const char* ALIVE = "alive";
inline constexpr const char* START_LVL = "start_lvl";
inline constexpr const char* END_LVL = "end_lvl";
inline constexpr const char* EXP_GAINED = "exp_gained";
inline constexpr const char* DAMAGE_DEALT = "damage_dealt";
inline constexpr const char* DAMAGE_DEALT_DPS = "damage_dealt_dps";
inline constexpr const char* HEALING_DEALT_DPS = "healing_dealt_dps";
inline constexpr const char* BOSS_DPS = "boss_dps";
inline constexpr const char* BOSS_DAMAGE_DEALT = "boss_damage_dealt";
inline constexpr const char* ENEMIES_KILLED = "enemies_killed";
inline constexpr const char* KILL_ASSISTS = "kill_assists";
inline constexpr const char* HEALING_DEALT = "healing_dealt";
inline constexpr const char* DAMAGE_TAKEN = "damage_taken";
inline constexpr const char* UNBLOCKABLE_DAMAGE_TAKEN = "unblockable_damage_taken";
inline constexpr const char* ATTACKS_BLOCKED = "attacks_blocked";
inline constexpr const char* ATTACKS_DODGED = "attacks_dodged";
inline constexpr const char* ATTACKS_TAKEN = "attacks_taken";
inline constexpr const char* ATTACKS_TAKEN_DPS = "attacks_taken_dps";
inline constexpr const char* POTENTIAL_DAMAGE = "potential_damage";
inline constexpr const char* ABILITY_USED = "ability_used";
inline constexpr const char* ULTIMATE_USED = "ultimate_used";
inline constexpr const char* SPECIAL_STATS = "special_stats";
inline constexpr const char* TIME_ACTIVE = "time_active";
inline constexpr const char* CLOSE_CALLS = "close_calls";
inline constexpr const char* CRITS = "crits";
inline constexpr const char* COMBAT_LOG = "combat_log";
// The synergy sprite sheet of a class from a mod; only such a class writes it, so not part of the template.
inline constexpr const char* MODDED_SYN_PATH = "modded_syn_path";

inline constexpr std::array<KeyValue, 23> HERO_DICT_KEYS{{
    text(HERO_NAME, ""),
    text(BASE_CLASS, ""),
    text(HERO_CLASS, ""),
    fraction(LEVEL, 1.0),
    dictionary(STAT_BIASES),
    list(SCALING_ARRAY),
    dictionary(STATS),
    fraction(MAX_HEALTH, 100.0),
    fraction(BASE_HEALTH, 100.0),
    fraction(CURRENT_EXP, 0.0),
    fraction(EXP_REQUIRED, 0.0),
    fraction(CHARGE_SPEED, 0.5),
    fraction(SYN_EXP, 0.0),
    fraction(SYN_EXP_TO_EVOLVE, 0.0),
    flag(HAS_EVOLVED, false),
    text(SYNERGY_CLASS, ""),
    flag(IS_ASCENDED, false),
    text(ASCENDED_CLASS1, ""),
    text(ASCENDED_CLASS2, ""),
    flag(CHEATED_DEATH, false),
    fraction(ULTIMATE_CHARGE, 0.0),
    whole(SPAWN_INDEX, -1),
    whole(ROW, -1),
}};

// Live objects (the ascended sprite sheet, the combat-log buffer) are attached by the character that owns
// the dictionary; the template holds none, and readers show nothing for a missing one.
inline constexpr std::array<KeyValue, 36> BATTLE_STAT_KEYS{{
    text(HERO_ID, ""),
    text(HERO_NAME, ""),
    flag(IS_ASCENDED, false),
    none(ASCENSION_TEXTURE),
    text(ASCENDED_CLASS1, ""),
    text(ASCENDED_CLASS2, ""),
    text(CHARACTER_TEXTURE, ""),
    text(CHARACTER_CLASS, ""),
    text(BASE_CHARACTER_CLASS, ""),
    text(SYN_CHARACTER_CLASS, ""),
    whole(ALIVE, 0),
    whole(START_LVL, 0),
    whole(END_LVL, 0),
    fraction(EXP_GAINED, 0.0),
    fraction(DAMAGE_DEALT, 0.0),
    whole(DAMAGE_DEALT_DPS, 0),
    whole(HEALING_DEALT_DPS, 0),
    whole(BOSS_DPS, 0),
    fraction(BOSS_DAMAGE_DEALT, 0.0),
    whole(ENEMIES_KILLED, 0),
    whole(KILL_ASSISTS, 0),
    fraction(HEALING_DEALT, 0.0),
    fraction(DAMAGE_TAKEN, 0.0),
    fraction(UNBLOCKABLE_DAMAGE_TAKEN, 0.0),
    whole(ATTACKS_BLOCKED, 0),
    whole(ATTACKS_DODGED, 0),
    whole(ATTACKS_TAKEN, 0),
    fraction(ATTACKS_TAKEN_DPS, 0.0),
    fraction(POTENTIAL_DAMAGE, 0.0),
    whole(ABILITY_USED, 0),
    whole(ULTIMATE_USED, 0),
    dictionary(SPECIAL_STATS),
    whole(TIME_ACTIVE, 1),
    whole(CLOSE_CALLS, 0),
    whole(CRITS, 0),
    none(COMBAT_LOG),
}};

static_assert(keys_unique(HERO_DICT_KEYS) && keys_unique(BATTLE_STAT_KEYS), "a key is written twice");

} // namespace game::keys
