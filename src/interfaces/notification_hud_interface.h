#pragma once

namespace game {

class CombatLogBuffer;

// What a toast asks of the battle HUD (scene group "hud") when the player clicks it.
class NotificationHudInterface {
public:
    virtual ~NotificationHudInterface() = default;
    // Opens the combat-log viewer on the log (the game pauses until it closes).
    virtual void show_combat_log(CombatLogBuffer* log) = 0;
    // Gives the pause focus back after a toast went away.
    virtual void reset_pause_focus() = 0;
};

} // namespace game
