#pragma once

#include <cstdint>

namespace engine {

// The three clocks that timers, waits, tweens and animations can follow.
// - ENGINE: frame time scaled by the tree's time_scale (slow motion); stops for pausable owners while
//   the tree is paused. The default everywhere.
// - GAME: ENGINE time further multiplied by the tree's game_speed (the player's speed setting; 0 stops
//   it).
// - REAL: the wall-clock frame time; ignores time_scale, game_speed and pause (a disabled owner or one
//   outside the tree still does not run).
enum class Clock : uint8_t { GAME, ENGINE, REAL };

// A wait that comes within TIME_EPSILON seconds of its end ends in that frame. A whole number of
// frames makes a wait exactly in arithmetic, but sums of different frame lengths (60 frames of 1/60 s
// on one clock, 300 of 1/300 s on a clock five times as fast) differ in their last bits, and without
// the margin the same wait would end a frame later on one of them.
inline constexpr double TIME_EPSILON = 1e-9;

// The elapsed time of one frame on each clock, before pause is taken into account.
struct FrameTime {
    double real = 0.0;
    double engine = 0.0;
    double game = 0.0;

    constexpr double get(Clock clock) const {
        return clock == Clock::REAL ? real : (clock == Clock::GAME ? game : engine);
    }
};

} // namespace engine
