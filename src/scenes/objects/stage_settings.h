#pragma once

#include <string_view>

namespace engine {
class StringName;
}

namespace game {

class GameManager;

// Small readers of the game state for the battle stage's objects. handed_game_manager() returns the
// game state an object was handed by its maker; when there is none it reports the missing connection
// as a fault of `where` (a logged error) and returns null. The setting readers give one setting as a
// number or a flag (the fallback when there is no game state or no such key); the readers of an
// interned name are for what asks on every hit or text.
GameManager* handed_game_manager(GameManager* handed, std::string_view where);
double setting_number(const GameManager* gm, std::string_view key, double fallback);
bool setting_flag(const GameManager* gm, std::string_view key, bool fallback);
double setting_number(const GameManager* gm, const engine::StringName& key, double fallback);
bool setting_flag(const GameManager* gm, const engine::StringName& key, bool fallback);

} // namespace game
