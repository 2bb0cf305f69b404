/*
 * Converts colours between hex text, bytes and the float channels of Color. Parsing gathers
 * integers 0..255 and hands them to from_rgba8; on the way out, to_rgba32 and to_html both read
 * the channels through r8, g8, b8 and a8, so they round alike.
 */
#include "engine/core/color.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"

namespace engine {

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t to_byte(float channel) {
    // Without the clamp a glow value would wrap: 1.5 gives 383, which a byte stores as 127.
    float c = std::clamp(channel, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}
} // namespace

std::optional<Color> Color::parse_hex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    const size_t n = text.size();
    // Also keeps the loop below within digits[8].
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    int digits[8] = {};
    for (size_t i = 0; i < n; ++i) {
        digits[i] = hex_digit(text[i]);
        if (digits[i] < 0) return std::nullopt;
    }
    // Alpha stays 255 when the text has none.
    int ch[4] = {255, 255, 255, 255};
    if (n <= 4) {
        // Times 17 repeats the digit: 'a' is 10, giving 170 (0xaa).
        for (size_t i = 0; i < n; ++i)
            ch[i] = digits[i] * 17;
    } else {
        for (size_t i = 0; i < n / 2; ++i)
            ch[i] = digits[2 * i] * 16 + digits[2 * i + 1];
    }
    return from_rgba8(uint8_t(ch[0]), uint8_t(ch[1]), uint8_t(ch[2]), uint8_t(ch[3]));
}

Color Color::from_hex(std::string_view text, const Color& fallback) {
    return parse_hex(text).value_or(fallback);
}

Color Color::from_hex(std::string_view text) {
    return from_hex(text, Color());
}

uint8_t Color::r8() const {
    return to_byte(r);
}
uint8_t Color::g8() const {
    return to_byte(g);
}
uint8_t Color::b8() const {
    return to_byte(b);
}
uint8_t Color::a8() const {
    return to_byte(a);
}

uint32_t Color::to_rgba32() const {
    // Widened before shifting, since a byte promotes to signed int and 255 << 24 does not fit
    // there.
    return (uint32_t(r8()) << 24) | (uint32_t(g8()) << 16) | (uint32_t(b8()) << 8) | uint32_t(a8());
}

std::string Color::to_html(bool with_alpha) const {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    uint8_t channels[4] = {r8(), g8(), b8(), a8()};
    for (int i = 0; i < (with_alpha ? 4 : 3); ++i) {
        out += HEX[channels[i] >> 4];
        out += HEX[channels[i] & 15];
    }
    return out;
}

bool Color::is_equal_approx(const Color& o) const {
    // The engine:: prefix is needed because this member hides the free function of the same name.
    return engine::is_equal_approx(r, o.r) && engine::is_equal_approx(g, o.g) &&
           engine::is_equal_approx(b, o.b) && engine::is_equal_approx(a, o.a);
}

} // namespace engine
