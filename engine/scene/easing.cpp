/*
 * Turns linear progress into eased progress. ease_value handles both ends itself, then asks
 * ease_in for the curve's shape and mirrors it for OUT and IN_OUT, so a new curve needs just its
 * ease-in form.
 */
#include "engine/scene/easing.h"

#include <cmath>

#include "engine/core/math_funcs.h"

namespace engine {

namespace {
// Each curve as "ease in" f(t); OUT and IN_OUT are built from it by symmetry, except where the
// closed forms are the usual ones.
double ease_in(TransitionType trans, double t) {
    switch (trans) {
        case TransitionType::LINEAR:
            return t;
        case TransitionType::SINE:
            return 1.0 - std::cos(t * PI / 2.0);
        case TransitionType::QUAD:
            return t * t;
        case TransitionType::CUBIC:
            return t * t * t;
        case TransitionType::QUINT:
            return t * t * t * t * t;
        case TransitionType::EXPO:
            // Without the zero case the power would give 2^-10, about 0.001, and the curve would
            // not start at 0.
            return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * t - 10.0);
        case TransitionType::BACK: {
            constexpr double c1 = 1.70158;
            constexpr double c3 = c1 + 1.0;
            // c3 - c1 is 1, so the curve ends at 1; it is negative while t is below c1 / c3, about
            // 0.63.
            return c3 * t * t * t - c1 * t * t;
        }
        case TransitionType::ELASTIC: {
            if (t <= 0.0) return 0.0;
            if (t >= 1.0) return 1.0;
            const double c4 = TAU / 3.0;
            return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((t * 10.0 - 10.75) * c4);
        }
    }
    return t;
}
} // namespace

double ease_value(TransitionType trans, EaseType ease, double t) {
    if (!(t > 0.0)) return 0.0; // also NaN
    if (t >= 1.0) return 1.0;
    switch (ease) {
        case EaseType::IN:
            return ease_in(trans, t);
        case EaseType::OUT:
            return 1.0 - ease_in(trans, 1.0 - t);
        case EaseType::IN_OUT:
            // QUAD at t = 0.75 takes the second half: 1 - ease_in(0.5) / 2 = 1 - 0.125 = 0.875.
            return t < 0.5 ? ease_in(trans, 2.0 * t) / 2.0 : 1.0 - ease_in(trans, 2.0 - 2.0 * t) / 2.0;
    }
    return t;
}

} // namespace engine
