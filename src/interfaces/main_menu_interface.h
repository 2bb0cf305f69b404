#pragma once

namespace game {

// What the save service asks of the main menu (the node in the scene group "main_menu").
class MainMenuInterface {
public:
    static constexpr const char* GROUP = "main_menu";
    virtual ~MainMenuInterface() = default;
    // The saved adventure is gone: the Load button is disabled.
    virtual void disable_adventure() = 0;
};

} // namespace game
