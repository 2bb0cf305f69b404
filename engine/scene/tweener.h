#pragma once

#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/easing.h"

namespace engine {

// One step item of a Tween: a property or method interpolation, an interval or a callback. A tweener
// waits `delay` seconds from the start of its step, then runs for `duration`. Tweeners belong to
// their Tween; the pointers tween_* returns stay valid as long as the tween exists.
class Tweener {
public:
    virtual ~Tweener() = default;

    Tweener* set_delay(double delay) {
        delay_ = delay < 0 ? 0 : delay;
        return this;
    }
    double get_delay() const { return delay_; }
    // Can be changed between loops (see Tween::set_loops).
    Tweener* set_duration(double duration) {
        duration_ = duration < 0 ? 0 : duration;
        return this;
    }
    double get_duration() const { return duration_; }
    bool is_finished() const { return finished_; }

    Signal<> finished;

    // Called by Tween: start() when its step begins; step() advances by delta and returns true while
    // it still runs. On the step where it ends, delta is set to the time it did not use.
    void start();
    bool step(double& delta);

protected:
    // The tweener's own work once the delay has passed: begin() once, then apply(elapsed) with the
    // time since the delay (clamped to the duration; the last call has elapsed == duration).
    virtual void begin() {}
    virtual void apply(double elapsed) = 0;
    // A tweener whose target was freed stops without touching it.
    virtual bool target_gone() const { return false; }

    double delay_ = 0.0;
    double duration_ = 0.0;

private:
    double elapsed_ = 0.0;
    bool begun_ = false;
    bool finished_ = false;
};

} // namespace engine
