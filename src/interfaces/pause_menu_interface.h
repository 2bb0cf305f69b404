#pragma once

#include "engine/core/signal.h"
#include "interfaces/window_interface.h"

namespace game {

// The pause menu the battle HUD opens over a run (the scene registered under PATH; the HUD adds it
// to itself). While it is open the game tree is paused. It tells the HUD how it was left: by
// `pause_menu_closed` when the run goes on (the HUD resumes the game), by `return_to_menu` when
// the player confirmed leaving for the main menu (the HUD shows the statistics, then the menu).
class PauseMenuInterface : public WindowInterface {
public:
    static constexpr const char* PATH = "scenes/screens/pause_menu";
    engine::Signal<> pause_menu_closed;
    engine::Signal<> return_to_menu;
};

} // namespace game
