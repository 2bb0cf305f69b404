#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// An RGBA colour of four 32-bit floats, nominally 0..1 (values above 1 are allowed for glow).
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // From 8-bit channels (0..255).
    static constexpr Color from_rgba8(uint8_t r8, uint8_t g8, uint8_t b8, uint8_t a8 = 255) {
        return Color(r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f);
    }
    // Parses "#rrggbb", "#rrggbbaa", "#rgb", "#rgba", with or without the '#'. nullopt on bad text.
    static std::optional<Color> parse_hex(std::string_view text);
    // Like parse_hex, but returns fallback for bad text.
    static Color from_hex(std::string_view text, const Color& fallback);
    static Color from_hex(std::string_view text); // opaque black for bad text
    static bool is_hex_valid(std::string_view text) { return parse_hex(text).has_value(); }

    // "rrggbb" or "rrggbbaa" (lower case, no '#'); channels are clamped to 0..1 and rounded.
    std::string to_html(bool with_alpha = true) const;
    // Channels as 8-bit values packed 0xRRGGBBAA.
    uint32_t to_rgba32() const;
    uint8_t r8() const;
    uint8_t g8() const;
    uint8_t b8() const;
    uint8_t a8() const;

    constexpr Color lerp(const Color& to, float weight) const {
        return Color(r + (to.r - r) * weight, g + (to.g - g) * weight, b + (to.b - b) * weight,
                     a + (to.a - a) * weight);
    }
    constexpr Color with_alpha(float alpha) const { return Color(r, g, b, alpha); }
    constexpr Color operator*(const Color& o) const { return Color(r * o.r, g * o.g, b * o.b, a * o.a); }
    constexpr Color operator*(float s) const { return Color(r * s, g * s, b * s, a * s); }
    constexpr Color operator+(const Color& o) const { return Color(r + o.r, g + o.g, b + o.b, a + o.a); }
    constexpr Color operator-(const Color& o) const { return Color(r - o.r, g - o.g, b - o.b, a - o.a); }
    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }
    bool is_equal_approx(const Color& o) const;
    // Perceived brightness (0..1).
    constexpr float get_luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
    constexpr Color inverted() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, a); }

    static constexpr Color white() { return Color(1, 1, 1, 1); }
    static constexpr Color black() { return Color(0, 0, 0, 1); }
    static constexpr Color transparent() { return Color(0, 0, 0, 0); }
};

} // namespace engine
