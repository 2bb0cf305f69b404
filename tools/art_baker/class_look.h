#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "palette.h"
#include "part_library.h"
#include "sheet_source.h"

namespace art {

// A class line resolved against the palette and the part library: what the painters draw.
struct ClassLook {
    std::string name;
    std::string body = "humanoid";
    std::string build = "slim";
    std::string style = "melee";
    uint8_t c1 = 0;
    uint8_t c2 = 0;
    uint8_t c3 = 0;
    uint8_t skin = 0;
    uint8_t hair = 0;
    uint8_t cape = 0;  // 0: none
    uint8_t wings = 0; // 0: none
    uint8_t outline = 0;
    const PartGrid* head = nullptr;
    const PartGrid* prop = nullptr;
    const PartGrid* off = nullptr;
    float rest = 20.0f; // weapon angle at rest, degrees clockwise from straight up
    float size = 1.0f;  // figure scale inside the frame
    const Palette* palette = nullptr;
    const ClassSource* source = nullptr;

    bool has(const char* feature) const { return source != nullptr && source->has_feature(feature); }
    // The palette index a grid character stands for (0 for transparent or unknown).
    uint8_t grid_color(char c) const { return grid_colors[static_cast<unsigned char>(c) & 127u]; }
    std::array<uint8_t, 128> grid_colors{}; // filled by resolve

    // Resolves a class line; the synergy form applies "syn" recolours and "syn_prop"/"syn_off".
    // False with a message naming the class and key on any unknown colour, part or body.
    static bool resolve(const ClassSource& source, const Palette& palette, const PartLibrary& parts,
                        bool synergy, ClassLook& out, std::string& error);
};

} // namespace art
