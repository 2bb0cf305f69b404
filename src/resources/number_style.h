#pragma once

namespace game {

// How the player wants numbers written, handed to the number formatter by whoever shows a number.
// The game state gives the player's choice (GameManager::number_style()).
struct NumberStyle {
    // Numbers above a trillion in scientific notation ("2.0e+12") instead of with a suffix.
    bool scientific = false;
};

} // namespace game
