#pragma once

namespace game {

// A window on the window stack (`windows_open` of the game state): the front one gets Escape and the
// platform's back request.
class WindowInterface {
public:
    virtual ~WindowInterface() = default;
    virtual void esc_pressed() = 0;
};

} // namespace game
