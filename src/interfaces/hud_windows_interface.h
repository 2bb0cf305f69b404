#pragma once

#include "engine/core/signal.h"
#include "interfaces/character_sheet_interface.h"
#include "interfaces/pause_menu_interface.h"

namespace game {

class Character;
class CombatLogBuffer;

// The windows and panels the battle HUD opens from the scene registry, as the HUD drives them (the
// character sheet and the pause menu have their own headers).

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
