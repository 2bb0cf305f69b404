#pragma once

#include "interfaces/scene_groups.h"

namespace game {

// What the save service asks of the main menu (the node in the scene group "main_menu").
class MainMenuInterface {
public:
    static constexpr const char* GROUP = groups::MAIN_MENU;
    virtual ~MainMenuInterface() = default;
    // The saved adventure is gone: the Load button is disabled.
    virtual void disable_adventure() = 0;
};

} // namespace game
