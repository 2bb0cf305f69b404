#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Small numeric helpers shared by the engine and the game.

namespace engine {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TAU = 6.28318530717958647692;
inline constexpr double CMP_EPSILON = 0.00001;

inline float clampf(float value, float low, float high) {
    return value < low ? low : (value > high ? high : value);
}
inline double clampd(double value, double low, double high) {
    return value < low ? low : (value > high ? high : value);
}
inline int64_t clampi(int64_t value, int64_t low, int64_t high) {
    return value < low ? low : (value > high ? high : value);
}

inline float lerpf(float from, float to, float weight) {
    return from + (to - from) * weight;
}
inline double lerpd(double from, double to, double weight) {
    return from + (to - from) * weight;
}

// Where value lies between from and to (0 at from, 1 at to); 0 when from == to.
inline double inverse_lerp(double from, double to, double value) {
    return from == to ? 0.0 : (value - from) / (to - from);
}

// Moves from towards to by at most delta, never overshooting.
inline double move_toward(double from, double to, double delta) {
    return std::abs(to - from) <= delta ? to : from + (to > from ? delta : -delta);
}

// True when a and b are equal within a tolerance that scales with their size.
inline bool is_equal_approx(double a, double b) {
    if (a == b) return true;
    double tolerance = CMP_EPSILON * std::abs(a);
    if (tolerance < CMP_EPSILON) tolerance = CMP_EPSILON;
    return std::abs(a - b) < tolerance;
}
inline bool is_equal_approx(double a, double b, double tolerance) {
    return a == b || std::abs(a - b) < tolerance;
}
inline bool is_zero_approx(double value) {
    return std::abs(value) < CMP_EPSILON;
}

inline double deg_to_rad(double degrees) {
    return degrees * (PI / 180.0);
}
inline double rad_to_deg(double radians) {
    return radians * (180.0 / PI);
}

// Floating modulo whose result has the sign of b (fposmod(-1, 3) == 2).
inline double fposmod(double a, double b) {
    double value = std::fmod(a, b);
    if ((value < 0 && b > 0) || (value > 0 && b < 0)) value += b;
    return value;
}

// Integer modulo whose result has the sign of b; b == 0 gives 0 instead of undefined behaviour.
inline int64_t posmod(int64_t a, int64_t b) {
    if (b == 0) return 0;
    if (b == -1) return 0; // avoids INT64_MIN % -1
    int64_t value = a % b;
    if ((value < 0 && b > 0) || (value > 0 && b < 0)) value += b;
    return value;
}

// Rounds value to the nearest multiple of step (halves away from zero); step 0 returns value unchanged.
inline double snapped(double value, double step) {
    if (step == 0) return value;
    return std::floor(value / step + 0.5) * step;
}

// Wraps value into [min, max).
inline double wrapf(double value, double min, double max) {
    double range = max - min;
    if (is_zero_approx(range)) return min;
    return min + fposmod(value - min, range);
}

// Sign of value: -1, 0 or 1.
inline double signf(double value) {
    return value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
}

} // namespace engine
