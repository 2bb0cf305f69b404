#pragma once

#include "engine/scene/task.h"

namespace game {

class GameManager;

// Waits this many seconds of game time inside a task: each frame counts its engine time times the
// factor the game speed of `game` stands at (GameManager::game_speed_factor), so the wait ends at the
// same moment of the battle at every speed and holds while the game stands still. Without a game state
// (none given, or gone) it counts engine time.
engine::Task wait_game_seconds(GameManager* game, double seconds);

} // namespace game
