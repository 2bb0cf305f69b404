#pragma once

#include <cstdint>

#include "interfaces/window_interface.h"

namespace game {

// What the game state asks of the battle HUD. The HUD is the bottom window of the window stack in
// battle: its Escape closes the sheet, then the tavern, else opens the pause menu.
class HudInterface : public WindowInterface {
public:
    // The HUD's top band over the field: the strip with coins, tavern buttons and speed, and the
    // tavern board's lower edge showing under it. Nothing that must be read is placed above its bottom.
    static constexpr float TOP_BAND_BOTTOM = 25.0f;

    // Enables or disables the button of a consumable (0 potion, 1 bomb, 2 contract).
    virtual void update_consumable(int64_t index, bool available) = 0;
    // The lost-run screen.
    virtual void show_game_over() = 0;
};

} // namespace game
