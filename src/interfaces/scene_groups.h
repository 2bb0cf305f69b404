#pragma once

namespace game::groups {

// Every scene group of the game, in one table: a node joins a group only under one of these names,
// and a group is walked only under one of them. The battle itself hands its parts their
// collaborators through its context; the groups that remain mark what the screens and the game's
// services find, and the sets the battle walks as a whole (the zones).

// --- the game's services at the root ---
inline constexpr const char* GAME_MANAGER = "game_manager";

// --- the battle ---
inline constexpr const char* CHARACTER_MANAGER = "character_manager";
inline constexpr const char* EFFECT_MANAGER = "effect_manager";
inline constexpr const char* LOOT_MANAGER = "loot_manager";
inline constexpr const char* TEXT_MANAGER = "text_manager";
inline constexpr const char* TUTORIAL_MANAGER = "tutorial_manager";
inline constexpr const char* NOTIFICATION_MANAGER = "notification_manager";
inline constexpr const char* ZONE_MANAGER = "zone_manager";
inline constexpr const char* LINGERING_ZONES = "lingering_zones";
inline constexpr const char* DICE_ROLLER = "dice_roller";
inline constexpr const char* CHAIN_LIGHTNING_EFFECT = "chain_lightning_effect";
inline constexpr const char* BATTLE_INPUT = "battle_input";
inline constexpr const char* BATTLE_BACKGROUND = "battle_background";
inline constexpr const char* BATTLE_RESULTS = "battle_results";
// Where an achievement's skill gems fall.
inline constexpr const char* ACHIEVEMENT_GEMS = "ach_gems";

// --- the screens ---
inline constexpr const char* HUD = "hud";
inline constexpr const char* TAVERN = "tavern";
inline constexpr const char* MAIN_MENU = "main_menu";
inline constexpr const char* GLOSSARY = "glossary";
inline constexpr const char* STARTING_PARTY = "starting_party";

} // namespace game::groups
