#pragma once

#include <cstdint>

#include "interfaces/window_interface.h"

namespace game {

// What the game state asks of the battle HUD. The HUD is the bottom window of the window stack in
// battle: its Escape closes the sheet, then the tavern, else opens the pause menu.
class HudInterface : public WindowInterface {
public:
    // Enables or disables the button of a consumable (0 potion, 1 bomb, 2 contract).
    virtual void update_consumable(int64_t index, bool available) = 0;
    // The lost-run screen.
    virtual void show_game_over() = 0;
};

} // namespace game
