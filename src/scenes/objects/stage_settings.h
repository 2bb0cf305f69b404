#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/string_name.h"

namespace engine {
class Variant;
}

namespace game {

class GameManager;

// Small readers of the game state for the battle stage's objects. handed_game_manager() returns the
// game state an object was handed by its maker; when there is none it reports the missing connection
// as a fault of `where` (a logged error) and returns null. The setting readers give one setting as a
// number or a flag (the fallback when there is no game state or no such key).
GameManager* handed_game_manager(GameManager* handed, std::string_view where);
double setting_number(const GameManager* gm, std::string_view key, double fallback);
bool setting_flag(const GameManager* gm, std::string_view key, bool fallback);

// One setting read for every text, as setting_number and setting_flag read it: found by its interned
// name once while the settings keep their layout (a value changed in place is read anew every time).
class KeptSetting {
public:
    explicit KeptSetting(std::string_view key) : key_(key) {}
    double number(const GameManager* gm, double fallback);
    bool flag(const GameManager* gm, bool fallback) { return number(gm, fallback ? 1.0 : 0.0) != 0.0; }

private:
    engine::StringName key_;
    uint64_t layout_ = 0; // the settings' layout version the value was found in; 0 before the first read
    const engine::Variant* value_ = nullptr;
};

} // namespace game
