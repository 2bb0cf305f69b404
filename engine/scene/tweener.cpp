#include "engine/scene/tweener.h"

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
    if (elapsed_ < delay_) {
        delta = 0.0;
        return true;
    }
    if (!begun_) {
        begun_ = true;
        begin();
    }
    const double t = elapsed_ - delay_;
    if (t < duration_) {
        apply(t);
        delta = 0.0;
        return true;
    }
    finished_ = true;
    delta = t - duration_;
    apply(duration_);
    finished.emit();
    return false;
}

} // namespace engine
