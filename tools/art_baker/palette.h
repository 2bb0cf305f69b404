#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace art {

// The project palette: up to MAX_COLORS colours, each named by one character. Index 0 is always
// the transparent key ".", so a palette index of 0 means "no pixel" everywhere in the baker.
class Palette {
public:
    static constexpr int MAX_COLORS = 64;
    static constexpr char TRANSPARENT_KEY = '.';
    static constexpr char OUTLINE_KEY = 'k';

    // Lines "<key> #rrggbb [name]"; "#" starts a comment line. False with a message on bad input.
    bool parse(std::string_view text, std::string& error);

    // -1 when the key is not in the palette.
    int index_of(char key) const;
    // 0xRRGGBBAA; index 0 (and any index out of range) is fully transparent.
    uint32_t rgba(int index) const;
    int size() const { return count_; }
    int outline_index() const { return index_of(OUTLINE_KEY); }
    // Writes 0xRRGGBBAA as the four bytes R, G, B, A of an RGBA8 image.
    static void store(uint32_t rgba, uint8_t* out) {
        out[0] = static_cast<uint8_t>(rgba >> 24);
        out[1] = static_cast<uint8_t>(rgba >> 16);
        out[2] = static_cast<uint8_t>(rgba >> 8);
        out[3] = static_cast<uint8_t>(rgba);
    }

private:
    std::array<char, MAX_COLORS> keys_{};
    std::array<uint32_t, MAX_COLORS> colors_{};
    int count_ = 0;
};

} // namespace art
