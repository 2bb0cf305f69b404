/*
 * Does arithmetic and geometry on pairs of floats, treated as points, directions or sizes. Results
 * come back as new values, and only the compound assignments change the object they are called on.
 * The geometric queries build on one another: distances and directions subtract first, then reuse
 * the length or normalising code, and signed angles combine the cross and dot products. Angles are
 * in radians throughout.
 */
#pragma once

#include <cmath>

#include "engine/core/math_funcs.h"

namespace engine {

// A 2D vector of two 32-bit floats.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(const Vector2& o) const { return {x * o.x, y * o.y}; }
    constexpr Vector2 operator/(const Vector2& o) const { return {x / o.x, y / o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(const Vector2& o) {
        x *= o.x;
        y *= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    // Exact comparison: a NaN component makes a vector unequal even to itself, while 0.0 and -0.0
    // match.
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float length_squared() const { return x * x + y * y; }
    // Unit vector in the same direction; the zero vector stays zero.
    Vector2 normalized() const {
        float l = length();
        // The zero test prevents 0/0, which would fill the result with NaN.
        return l == 0.0f ? Vector2() : Vector2(x / l, y / l);
    }
    // Compares the squared length, which is 1 exactly when the length is 1, so no square root is
    // needed.
    bool is_normalized() const { return engine::is_equal_approx(length_squared(), 1.0, 0.0001); }
    float distance_to(const Vector2& o) const { return (o - *this).length(); }
    constexpr float distance_squared_to(const Vector2& o) const { return (o - *this).length_squared(); }
    constexpr float dot(const Vector2& o) const { return x * o.x + y * o.y; }
    constexpr float cross(const Vector2& o) const { return x * o.y - y * o.x; }
    // Angle from the positive x axis, in radians.
    float angle() const { return std::atan2(y, x); }
    // Signed angle, positive from +x towards +y: (1, 0) to (0, 1) gives atan2(1, 0), about 1.571.
    // Neither vector needs to be unit length, since both products scale alike.
    float angle_to(const Vector2& o) const { return std::atan2(cross(o), dot(o)); }
    float angle_to_point(const Vector2& p) const { return (p - *this).angle(); }
    Vector2 direction_to(const Vector2& p) const { return (p - *this).normalized(); }
    Vector2 rotated(float radians) const {
        float s = std::sin(radians), c = std::cos(radians);
        return {x * c - y * s, x * s + y * c};
    }
    constexpr Vector2 lerp(const Vector2& to, float weight) const {
        // The weight is not clamped, so 0 to 10 with weight 2 gives 20.
        return {x + (to.x - x) * weight, y + (to.y - y) * weight};
    }
    Vector2 move_toward(const Vector2& to, float delta) const {
        Vector2 d = to - *this;
        float l = d.length();
        // Returning the target itself prevents overshoot. From (0, 0) to (3, 4) with delta 2, l is
        // 5 and the result is (1.2, 1.6). A negative delta moves away, and the zero test then
        // avoids dividing by 0.
        return (l <= delta || l == 0.0f) ? to : *this + d / l * delta;
    }
    Vector2 limit_length(float max_length = 1.0f) const {
        float l = length();
        // Shorter vectors are returned unchanged; (3, 4) with limit 1 becomes (0.6, 0.8).
        return (l > 0.0f && l > max_length) ? *this / l * max_length : *this;
    }
    Vector2 abs() const { return {std::abs(x), std::abs(y)}; }
    Vector2 floor() const { return {std::floor(x), std::floor(y)}; }
    Vector2 ceil() const { return {std::ceil(x), std::ceil(y)}; }
    Vector2 round() const { return {std::round(x), std::round(y)}; }
    // A quarter turn from +y towards +x, keeping the length: (1, 0) becomes (0, -1).
    constexpr Vector2 orthogonal() const { return {y, -x}; }
    bool is_equal_approx(const Vector2& o) const {
        // The engine:: prefix is required because this member hides the free function of the same
        // name.
        return engine::is_equal_approx(x, o.x) && engine::is_equal_approx(y, o.y);
    }
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }

    static Vector2 from_angle(float radians) { return {std::cos(radians), std::sin(radians)}; }
};

constexpr Vector2 operator*(float s, const Vector2& v) {
    return v * s;
}

} // namespace engine
