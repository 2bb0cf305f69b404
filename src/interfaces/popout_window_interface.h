#pragma once

namespace game {

// A building pop-out card, as the adventure state keeps the one that is open.
class PopoutWindowInterface {
public:
    virtual ~PopoutWindowInterface() = default;
    // Fades the card out and removes it.
    virtual void go_away() = 0;
};

} // namespace game
