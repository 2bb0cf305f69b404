#pragma once

#include <array>
#include <string_view>

// The six stats of a unit, in the order the game lists them (the order of `HeroGen::PreferredStat`).

namespace game::keys {

inline constexpr const char* STR = "str";
inline constexpr const char* CON = "con";
inline constexpr const char* DEX = "dex";
inline constexpr const char* MAG = "mag";
inline constexpr const char* DEF = "def";
inline constexpr const char* MDF = "mdf";

inline constexpr std::array<const char*, 6> STAT_KEYS{STR, CON, DEX, MAG, DEF, MDF};
inline constexpr std::array<std::string_view, 6> STAT_KEY_VIEWS{STR, CON, DEX, MAG, DEF, MDF};

} // namespace game::keys
