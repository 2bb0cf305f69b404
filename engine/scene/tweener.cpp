/*
 * Advances one tweener through its delay and duration and hands unused time back through delta. A
 * single long call can pass through both phases.
 */
#include "engine/scene/tweener.h"

#include <algorithm>

#include "engine/scene/clock.h"

namespace engine {

void Tweener::start() {
    elapsed_ = 0.0;
    begun_ = false;
    finished_ = false;
}

bool Tweener::step(double& delta) {
    if (finished_) return false;
    if (target_gone()) {
        finished_ = true;
        return false; // all of delta is left over
    }
    elapsed_ += delta;
    if (elapsed_ < delay_ - TIME_EPSILON) {
        delta = 0.0;
        return true;
    }
    if (!begun_) {
        begun_ = true;
        begin();
    }
    const double t = elapsed_ - delay_;
    if (t < duration_ - TIME_EPSILON) {
        apply(t);
        delta = 0.0;
        return true;
    }
    finished_ = true;
    // With delay 0.2, duration 0.5 and a first delta of 0.8, t is 0.6: apply gets 0.5 and 0.1 is
    // handed back.
    delta = std::max(t - duration_, 0.0);
    apply(duration_);
    finished.emit();
    return false;
}

} // namespace engine
