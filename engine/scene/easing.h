#pragma once

namespace engine {

// Transition curves for tweens, as in the usual easing equations.
enum class TransitionType : unsigned char { LINEAR, SINE, QUAD, CUBIC, QUINT, EXPO, BACK, ELASTIC };
enum class EaseType : unsigned char { IN, OUT, IN_OUT };

// The eased progress for linear progress t in [0, 1] (t outside is clamped). 0 at t = 0 and 1 at
// t = 1 for every curve; BACK and ELASTIC overshoot in between.
double ease_value(TransitionType trans, EaseType ease, double t);

} // namespace engine
