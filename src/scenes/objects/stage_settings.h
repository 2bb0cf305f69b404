#pragma once

#include <string_view>

namespace engine {
class Node;
}

namespace game {

class GameManager;

// Small readers of the game state for the battle stage's objects: the game state of a node's tree,
// and one setting as a number or a flag (the fallback when there is no game state or no such key).
GameManager* find_game_manager(const engine::Node* node);
double setting_number(const GameManager* gm, std::string_view key, double fallback);
bool setting_flag(const GameManager* gm, std::string_view key, bool fallback);

} // namespace game
