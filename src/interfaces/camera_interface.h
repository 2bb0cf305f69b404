#pragma once

#include "interfaces/scene_groups.h"
#include <cstdint>

namespace engine {
class Node;
}

namespace game {

// The camera of a screen, which the screen registers with the game state as it starts: the battle
// camera in battle, the pan-and-zoom camera on the meta screens.
class CameraInterface {
public:
    virtual ~CameraInterface() = default;
    // Moves toward the character and zooms by the fraction 1 / zoom_level of the way, then returns.
    virtual void zoom_on_character(engine::Node* character, int64_t zoom_level) = 0;
    // Raises the shake trauma (an amount below the current trauma is ignored; at most 1.0).
    virtual void add_trauma(double amount) = 0;
};

} // namespace game
