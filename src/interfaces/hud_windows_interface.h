#pragma once

#include "engine/core/signal.h"

namespace game {

class Character;
class CombatLogBuffer;

// The windows and panels the battle HUD opens from the scene registry, as the HUD drives them.

// The pause menu ("scenes/screens/pause_menu"): it closes itself, or leads the run out.
class PauseMenuInterface {
public:
    static constexpr const char* PATH = "scenes/screens/pause_menu";
    virtual ~PauseMenuInterface() = default;
    engine::Signal<> pause_menu_closed;
    engine::Signal<> return_to_menu;
};

// A hero's character sheet ("scenes/screens/character_sheet").
class CharacterSheetInterface {
public:
    static constexpr const char* PATH = "scenes/screens/character_sheet";
    virtual ~CharacterSheetInterface() = default;
    // Set before the sheet enters the tree.
    virtual void set_hero_node(Character* hero) = 0;
    // Closes the sheet with its closing steps (it emits sheet_closed).
    virtual void go_away() = 0;
    engine::Signal<> sheet_closed;
};

// The combat-log window ("scenes/screens/damage_history").
class CombatLogWindowInterface {
public:
    static constexpr const char* PATH = "scenes/screens/damage_history";
    virtual ~CombatLogWindowInterface() = default;
    // Set before the window enters the tree.
    virtual void set_combat_log(CombatLogBuffer* log) = 0;
    engine::Signal<> window_closed;
};

// The autoplay options panel ("scenes/screens/autoplay_options") inside the HUD.
class AutoplayOptionsInterface {
public:
    static constexpr const char* PATH = "scenes/screens/autoplay_options";
    virtual ~AutoplayOptionsInterface() = default;
    virtual void change_visible(bool visible) = 0;
};

} // namespace game
