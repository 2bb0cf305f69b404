#pragma once

#include "engine/core/signal.h"
#include "interfaces/character_sheet_interface.h"
#include "interfaces/combat_log_viewer_interface.h"
#include "interfaces/pause_menu_interface.h"

namespace game {

class Character;

// The windows and panels the battle HUD opens from the scene registry, as the HUD drives them (the
// character sheet, the combat-log viewer and the pause menu have their own headers).

// The autoplay options panel ("scenes/screens/autoplay_options") inside the HUD.
class AutoplayOptionsInterface {
public:
    static constexpr const char* PATH = "scenes/screens/autoplay_options";
    virtual ~AutoplayOptionsInterface() = default;
    virtual void change_visible(bool visible) = 0;
};

} // namespace game
