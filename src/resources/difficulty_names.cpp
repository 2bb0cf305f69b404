/*
 * Turns a difficulty number into a display name and a colour, using one clamped index for both
 * tables so that they stay in step.
 */
#include "resources/difficulty_names.h"

#include <algorithm>

namespace game {

engine::Color DifficultyNames::color_at(int64_t index) {
    // From the green of the easy steps through yellow, orange and red to the deep violets of the last.
    static constexpr std::array<uint32_t, COUNT> COLORS{
        0x7cd67c, 0x8fdc6a, 0xa8e05a, 0xc6e04e, 0xdfd848, 0xf0c43c, 0xf5a834, 0xf58c2e, 0xf2702a,
        0xeb5428, 0xe03a2a, 0xcc2a36, 0xb82044, 0xa01c52, 0x8c1a5e, 0x781868, 0x661670, 0x561476,
        0x48127a, 0x3a107a, 0x2e0e72, 0x240c66, 0x1c0a58, 0x140848, 0x0c0630};
    // The clamp comes before the cast, since a negative index would become a huge unsigned one.
    const uint32_t c = COLORS[static_cast<size_t>(std::clamp<int64_t>(index, 0, COUNT - 1))];
    return engine::Color(static_cast<float>((c >> 16) & 0xff) / 255.0f,
                         static_cast<float>((c >> 8) & 0xff) / 255.0f, static_cast<float>(c & 0xff) / 255.0f,
                         1.0f);
}

DifficultyNames::Named DifficultyNames::name_of(int64_t difficulty) {
    int64_t index = difficulty - 1;
    if (index < 0) index = 0;
    std::string suffix;
    // The suffix needs the index before it is capped on the next line: difficulty 30 has index 29,
    // giving 29 - 25 + 1 = 5.
    if (index >= COUNT + 1) suffix = " " + std::to_string(index - COUNT + 1);
    if (index >= COUNT) index = COUNT - 1;
    return {std::string(difficulty_names[static_cast<size_t>(index)]) + suffix, color_at(index)};
}

} // namespace game
