#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/color.h"

namespace game {

// The names of the adventure's difficulty levels, each with its colour: 1 "Relaxed" up to 25 "Abyss";
// above that "Abyss" with a number.
class DifficultyNames {
public:
    static constexpr int64_t COUNT = 25;
    static constexpr std::array<std::string_view, COUNT> difficulty_names{
        "Relaxed",    "Very Easy", "Easy",      "Normal",  "Medium",     "Tricky",   "Challenge",
        "Hard",       "Harsh",     "Very Hard", "Brutal",  "Nightmare",  "Insane",   "Ferocious",
        "Savage",     "Vicious",   "Punishing", "Extreme", "Relentless", "Ruthless", "Overkill",
        "Impossible", "Godlike",   "Hell",      "Abyss"};

    struct Named {
        std::string name;
        engine::Color color;
    };
    // The name and colour of difficulty d: index d - 1, below 0 taken as 0; 25 (index 24) and 26
    // read "Abyss"; from 27 on "Abyss" and a number (27 is "Abyss 2").
    static Named name_of(int64_t difficulty);
    static engine::Color color_at(int64_t index);
};

} // namespace game
