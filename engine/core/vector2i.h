/*
 * Does component-wise arithmetic, ordering and measuring on pairs of 32-bit integers, where sums
 * and products stay in int32_t and only the squared length is widened to 64 bits.
 */
#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/core/vector2.h"

namespace engine {

// A 2D vector of two 32-bit integers (grid cells, pixel sizes).
struct Vector2i {
    int32_t x = 0;
    int32_t y = 0;

    constexpr Vector2i() = default;
    constexpr Vector2i(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    // Truncates towards zero, like a cast.
    explicit Vector2i(const Vector2& v) : x(static_cast<int32_t>(v.x)), y(static_cast<int32_t>(v.y)) {}

    // Each result component must fit int32_t, here and in the arithmetic operators below, because
    // signed overflow is undefined behaviour.
    constexpr Vector2i operator+(const Vector2i& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2i operator-(const Vector2i& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2i operator*(const Vector2i& o) const { return {x * o.x, y * o.y}; }
    constexpr Vector2i operator*(int32_t s) const { return {x * s, y * s}; }
    constexpr Vector2i operator-() const { return {-x, -y}; }
    constexpr Vector2i& operator+=(const Vector2i& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2i& operator-=(const Vector2i& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vector2i& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2i& o) const { return !(*this == o); }
    // Row-major order (y first), so sorted cells read like text.
    constexpr bool operator<(const Vector2i& o) const { return y != o.y ? y < o.y : x < o.x; }

    // The factors are widened before they are multiplied: x = 70000 gives 4900000000, which is
    // past the int32_t limit of 2147483647. Comparing squared lengths also avoids the square root
    // and the float rounding of length().
    constexpr int64_t length_squared() const { return int64_t(x) * x + int64_t(y) * y; }
    float length() const { return std::sqrt(float(length_squared())); }
    Vector2i abs() const { return {std::abs(x), std::abs(y)}; }
    constexpr Vector2 to_vector2() const { return {float(x), float(y)}; }
};

} // namespace engine
