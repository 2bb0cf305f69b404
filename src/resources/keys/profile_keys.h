/*
 * Builds the player profile's schema as compile-time tables, with the key texts grouped in one
 * namespace per dictionary. PROFILE_KEYS is the root: plain rows hold their start value directly,
 * while rows whose start value is a filled or nested container carry a lambda that builds it when
 * asked. Those lambdas call the small builder functions or hand AUTOPLAY_KEYS and LAST_GAME_KEYS
 * to start_dictionary, so the builders and nested tables have to be declared before PROFILE_KEYS.
 * LOADOUT_KEYS is not used by any of them, because fresh loadouts start empty. The static_assert
 * at the end stops the build when a table repeats a key.
 */
#pragma once

#include <array>
#include <string_view>

#include "resources/keys/key_value.h"

// The player profile ("profile.save"): its keys, each with its type and the start value of a first
// run, and the tables of its nested dictionaries (autoplay settings, last-run options, a loadout). The
// game state's defaults, its save and load, the profile file's type checks and the tests read these.

namespace game::keys {

// The version written into every profile.
inline constexpr double GAME_VERSION = 1.115;
// The length of the array empty_loadouts builds for a new profile. It is int64_t to match that
// function's loop counter.
inline constexpr int64_t LOADOUT_COUNT = 5;

namespace profile {
// The quoted text is what identifies a value in a profile, so a constant can be renamed freely,
// but changing its text means values stored under the old text are no longer found by it.
inline constexpr std::string_view TOTAL_SKILL_POINTS_EARNED = "total_skill_points_earned";
inline constexpr std::string_view VERSION = "version";
inline constexpr std::string_view SELECTED_LOCALE = "selected_locale";
inline constexpr std::string_view SKILL_POINTS = "skill_points";
inline constexpr std::string_view UNLOCKED_SKILLS = "unlocked_skills";
inline constexpr std::string_view SAVED_SKILL_DICT = "saved_skill_dict";
inline constexpr std::string_view INFINITE_SKILL_LEVELS = "infinite_skill_levels";
inline constexpr std::string_view SKILL_TAGS = "skill_tags";
inline constexpr std::string_view ACHIEVEMENTS = "achievements";
inline constexpr std::string_view TUTORIAL = "tutorial";
inline constexpr std::string_view STARTING_PARTY = "starting_party";
inline constexpr std::string_view DISABLED_HEROES = "disabled_heroes";
inline constexpr std::string_view DISABLED_ITEMS = "disabled_items";
inline constexpr std::string_view KNOWN_SYNERGIES = "known_synergies";
inline constexpr std::string_view GLOSSARY_UNLOCKS = "glossary_unlocks";
inline constexpr std::string_view GLOSSARY_COUNTS = "glossary_counts";
inline constexpr std::string_view LAST_MODE_SELECT = "last_mode_select";
inline constexpr std::string_view EVENTS = "events";
inline constexpr std::string_view AUTOPLAY_SETTINGS = "autoplay_settings";
inline constexpr std::string_view FULL_GAME_SKILL_POINTS_EARNED = "full_game_skill_points_earned";
inline constexpr std::string_view LAST_GAME_SETTINGS = "last_game_settings";
inline constexpr std::string_view LOADOUTS = "loadouts";
inline constexpr std::string_view SELECTED_LOADOUT = "selected_loadout";
} // namespace profile

namespace autoplay {
// The six auto_ flags start false in AUTOPLAY_KEYS, so a new profile has these switched off until
// something sets them.
inline constexpr std::string_view AUTO_HERO = "auto_hero";
inline constexpr std::string_view AUTO_ITEM = "auto_item";
inline constexpr std::string_view AUTO_IDOL = "auto_idol";
inline constexpr std::string_view AUTO_ASCEND = "auto_ascend";
inline constexpr std::string_view AUTO_MAGIC = "auto_magic";
inline constexpr std::string_view AUTO_BOMB = "auto_bomb";
inline constexpr std::string_view HERO_PRIORITY = "hero_priority";
inline constexpr std::string_view ITEM_PRIORITY = "item_priority";
inline constexpr std::string_view IDOL_PRIORITY = "idol_priority";
inline constexpr std::string_view SPELLS_PRIORITY = "spells_priority";
// The one whole number in AUTOPLAY_KEYS. It starts at 2 rather than 0, so a zero here does not
// come from the defaults.
inline constexpr std::string_view IDLE_PRIORITY_VERSION = "idle_priority_version";
inline constexpr std::string_view IDLE_DISABLED_HEROES = "idle_disabled_heroes";
inline constexpr std::string_view IDLE_DISABLED_ITEMS = "idle_disabled_items";
inline constexpr std::string_view IDLE_DISABLED_SPELLS = "idle_disabled_spells";
// The seven buy_ flags start true, the opposite of the auto_ flags above. Code that treats a
// missing key as false would therefore differ from a fresh profile.
inline constexpr std::string_view BUY_NORMAL_HEROES = "buy_normal_heroes";
inline constexpr std::string_view BUY_SYNERGY_HEROES = "buy_synergy_heroes";
inline constexpr std::string_view BUY_ASCENDED_HEROES = "buy_ascended_heroes";
inline constexpr std::string_view BUY_STR_HEROES = "buy_str_heroes";
inline constexpr std::string_view BUY_DEF_HEROES = "buy_def_heroes";
inline constexpr std::string_view BUY_DEX_HEROES = "buy_dex_heroes";
inline constexpr std::string_view BUY_MAG_HEROES = "buy_mag_heroes";
inline constexpr std::string_view QUANTITY_LIMITS = "quantity_limits";
inline constexpr std::string_view ASCEND_PRIORITY = "ascend_priority";
} // namespace autoplay

namespace last_game {
inline constexpr std::string_view DIFFICULTY = "difficulty";
inline constexpr std::string_view TURBO_MODE = "turbo_mode";
inline constexpr std::string_view BOSS_RUSH = "boss_rush";
inline constexpr std::string_view IDLE_MODE = "idle_mode";
} // namespace last_game

// A loadout's keys besides those it shares with the profile (starting_party, disabled_heroes,
// disabled_items, autoplay_settings).
namespace loadout {
// The only key that belongs to a loadout alone. The others are the profile's own constants brought
// in by using declarations, so a changed text stays the same in both places.
inline constexpr std::string_view ID = "id";
using profile::AUTOPLAY_SETTINGS;
using profile::DISABLED_HEROES;
using profile::DISABLED_ITEMS;
using profile::STARTING_PARTY;
} // namespace loadout

// The achievements dictionary's two lists.
namespace achievements {
// These two texts start with a capital letter, unlike the other dictionary keys here, and text
// comparison is case sensitive: "locked" would not find this list.
inline constexpr std::string_view LOCKED = "Locked";
inline constexpr std::string_view UNLOCKED = "Unlocked";
} // namespace achievements

// The in-battle lessons (the "tutorial" dictionary's flags).
namespace tutorial {
// A new lesson needs its constant here and an entry in TUTORIAL_FLAGS, whose size of 12 has to
// grow with it. Without that entry default_tutorial gives the lesson no flag.
inline constexpr std::string_view MOVE_CHARACTERS = "move_characters";
inline constexpr std::string_view SYNERGY = "synergy";
inline constexpr std::string_view MAGIC = "magic";
inline constexpr std::string_view AURAS = "auras";
inline constexpr std::string_view PICK_UPS = "pick_ups";
inline constexpr std::string_view SYNERGY_READY = "synergy_ready";
inline constexpr std::string_view BOSS_ATTACK = "boss_attack";
inline constexpr std::string_view STR_HEROES = "str_heroes";
inline constexpr std::string_view DEX_HEROES = "dex_heroes";
inline constexpr std::string_view MAG_HEROES = "mag_heroes";
inline constexpr std::string_view DEF_HEROES = "def_heroes";
inline constexpr std::string_view SUPPLY = "supply";
} // namespace tutorial

// The in-battle lessons, each false until shown.
inline constexpr std::array<std::string_view, 12> TUTORIAL_FLAGS{
    tutorial::MOVE_CHARACTERS, tutorial::SYNERGY,       tutorial::MAGIC,       tutorial::AURAS,
    tutorial::PICK_UPS,        tutorial::SYNERGY_READY, tutorial::BOSS_ATTACK, tutorial::STR_HEROES,
    tutorial::DEX_HEROES,      tutorial::MAG_HEROES,    tutorial::DEF_HEROES,  tutorial::SUPPLY};
// The glossary entries open from the first start.
inline constexpr std::array<std::string_view, 5> STARTER_GLOSSARY{
    "WARRIOR_CLASS_NAME", "WIZARD_CLASS_NAME", "ROGUE_CLASS_NAME", "RANGER_CLASS_NAME", "CLERIC_CLASS_NAME"};

// The settings dictionary a new profile gets under "autoplay_settings". The size is written out,
// so one row too many fails to compile, while one too few leaves a value-initialized row at the
// end. Change the count together with the rows.
inline constexpr std::array<KeyValue, 23> AUTOPLAY_KEYS{{
    flag(autoplay::AUTO_HERO, false),
    flag(autoplay::AUTO_ITEM, false),
    flag(autoplay::AUTO_IDOL, false),
    flag(autoplay::AUTO_ASCEND, false),
    flag(autoplay::AUTO_MAGIC, false),
    flag(autoplay::AUTO_BOMB, false),
    list(autoplay::HERO_PRIORITY),
    list(autoplay::ITEM_PRIORITY),
    list(autoplay::IDOL_PRIORITY),
    list(autoplay::SPELLS_PRIORITY),
    whole(autoplay::IDLE_PRIORITY_VERSION, 2),
    list(autoplay::IDLE_DISABLED_HEROES),
    list(autoplay::IDLE_DISABLED_ITEMS),
    list(autoplay::IDLE_DISABLED_SPELLS),
    flag(autoplay::BUY_NORMAL_HEROES, true),
    flag(autoplay::BUY_SYNERGY_HEROES, true),
    flag(autoplay::BUY_ASCENDED_HEROES, true),
    flag(autoplay::BUY_STR_HEROES, true),
    flag(autoplay::BUY_DEF_HEROES, true),
    flag(autoplay::BUY_DEX_HEROES, true),
    flag(autoplay::BUY_MAG_HEROES, true),
    dictionary(autoplay::QUANTITY_LIMITS),
    list(autoplay::ASCEND_PRIORITY),
}};

// The start values of "last_game_settings": difficulty 0 and the three mode flags off.
inline constexpr std::array<KeyValue, 4> LAST_GAME_KEYS{{
    whole(last_game::DIFFICULTY, 0),
    flag(last_game::TURBO_MODE, false),
    flag(last_game::BOSS_RUSH, false),
    flag(last_game::IDLE_MODE, false),
}};

// The keys and types of one loadout. PROFILE_KEYS does not build from this table: a new profile's
// loadouts hold none of these keys, not even the id, so code reading a fresh one has to cope with
// their absence.
inline constexpr std::array<KeyValue, 5> LOADOUT_KEYS{{
    whole(loadout::ID, 0),
    list(loadout::STARTING_PARTY),
    list(loadout::DISABLED_HEROES),
    list(loadout::DISABLED_ITEMS),
    dictionary(loadout::AUTOPLAY_SETTINGS),
}};

// {"Locked": [], "Unlocked": []}.
inline engine::Dictionary empty_achievements() {
    // Each key gets an Array constructed for it alone, so the two lists never start out sharing
    // one container.
    return engine::Dictionary{{achievements::LOCKED, engine::Array()},
                              {achievements::UNLOCKED, engine::Array()}};
}

// The TUTORIAL_FLAGS, all false.
inline engine::Dictionary default_tutorial() {
    engine::Dictionary flags;
    // Inside this loop the name flag means the current key and hides the flag() helper that the
    // tables use. The keys are unique, as the static_assert below checks, so 12 names give 12
    // entries.
    for (std::string_view flag : TUTORIAL_FLAGS)
        flags.set(engine::Variant(flag), false);
    return flags;
}

// Builds the list for "glossary_unlocks" in STARTER_GLOSSARY's order. Entries are appended as they
// stand, with no duplicate check here or in the static_assert below, so a name listed twice would
// appear twice.
inline engine::Array starter_glossary() {
    engine::Array out;
    for (std::string_view entry : STARTER_GLOSSARY)
        out.push_back(engine::Variant(entry));
    return out;
}

// LOADOUT_COUNT empty loadouts.
inline engine::Array empty_loadouts() {
    engine::Array out;
    // A new Dictionary is made on each pass, for i from 0 to 4, so filling one loadout leaves the
    // other four empty.
    for (int64_t i = 0; i < LOADOUT_COUNT; ++i)
        out.push_back(engine::Dictionary());
    return out;
}

// The profile's keys in the order they are written.
inline constexpr std::array<KeyValue, 23> PROFILE_KEYS{{
    whole(profile::TOTAL_SKILL_POINTS_EARNED, 0),
    {profile::VERSION, ValueType::FLOAT, GAME_VERSION},
    text(profile::SELECTED_LOCALE, "en"),
    whole(profile::SKILL_POINTS, 0),
    list(profile::UNLOCKED_SKILLS),
    dictionary(profile::SAVED_SKILL_DICT),
    dictionary(profile::INFINITE_SKILL_LEVELS),
    dictionary(profile::SKILL_TAGS),
    {profile::ACHIEVEMENTS,
     ValueType::DICTIONARY,
     0.0,
     {},
     [] { return engine::Variant(empty_achievements()); }},
    {profile::TUTORIAL, ValueType::DICTIONARY, 0.0, {}, [] { return engine::Variant(default_tutorial()); }},
    list(profile::STARTING_PARTY),
    list(profile::DISABLED_HEROES),
    list(profile::DISABLED_ITEMS),
    list(profile::KNOWN_SYNERGIES),
    {profile::GLOSSARY_UNLOCKS,
     ValueType::ARRAY,
     0.0,
     {},
     [] { return engine::Variant(starter_glossary()); }},
    dictionary(profile::GLOSSARY_COUNTS),
    whole(profile::LAST_MODE_SELECT, 0),
    dictionary(profile::EVENTS),
    {profile::AUTOPLAY_SETTINGS,
     ValueType::DICTIONARY,
     0.0,
     {},
     [] { return engine::Variant(start_dictionary(AUTOPLAY_KEYS)); }},
    whole(profile::FULL_GAME_SKILL_POINTS_EARNED, 0),
    {profile::LAST_GAME_SETTINGS,
     ValueType::DICTIONARY,
     0.0,
     {},
     [] { return engine::Variant(start_dictionary(LAST_GAME_KEYS)); }},
    {profile::LOADOUTS, ValueType::ARRAY, 0.0, {}, [] { return engine::Variant(empty_loadouts()); }},
    whole(profile::SELECTED_LOADOUT, 0),
}};

// Each table is checked by itself, because the same text may be used at different levels:
// "starting_party" is a key of both the profile and a loadout. A new key table needs its own term
// here to be covered.
static_assert(keys_unique(PROFILE_KEYS) && keys_unique(AUTOPLAY_KEYS) && keys_unique(LAST_GAME_KEYS) &&
                  keys_unique(LOADOUT_KEYS) && keys_unique(TUTORIAL_FLAGS),
              "a profile key is written twice");

} // namespace game::keys
