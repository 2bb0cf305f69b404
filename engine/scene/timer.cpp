/*
 * Counts a wait down in the internal process step and, once it runs out, fires the due timeouts in
 * a loop. Internal processing is switched together with running_, on by start() and off by stop()
 * or a one-shot's end.
 */
#include "engine/scene/timer.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

Timer::Timer() = default;

Timer::Timer(std::string name) : Node(std::move(name)) {}

void Timer::set_wait_time(double seconds) {
    // The negated comparison also refuses NaN, for which seconds > 0 is false.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        push_error("Timer: wait_time must be greater than 0 (got {})", seconds);
        return;
    }
    wait_time_ = seconds;
}

void Timer::set_speed_scale(double scale) {
    speed_scale_ = std::isfinite(scale) && scale > 0 ? scale : 0.0;
}

void Timer::start(double seconds) {
    if (seconds > 0) set_wait_time(seconds);
    time_left_ = wait_time_;
    running_ = true;
    set_process_internal(true);
}

void Timer::stop() {
    running_ = false;
    time_left_ = 0;
    set_process_internal(false);
}

void Timer::_enter_tree() {
    // The autostarted_ latch keeps a timer that leaves and re-enters the tree from starting again.
    if (autostart_ && !autostarted_) {
        autostarted_ = true;
        if (!running_) start();
    }
}

void Timer::_process_internal(const FrameTime& time) {
    if (!running_ || paused_ || !can_process_clock(clock_)) return;
    time_left_ -= time.get(clock_) * speed_scale_;
    if (time_left_ <= TIME_EPSILON) run_out();
}

void Timer::run_out() {
    for (int fired = 0; running_ && time_left_ <= TIME_EPSILON; ++fired) {
        // With wait_time_ 1 and -10.25 left, eight timeouts bring it to -2.25; fmod gives -0.25,
        // so 0.75 remains.
        if (fired == MAX_TIMEOUTS_PER_FRAME) {
            // Drop the periods beyond the cap, keeping the phase within one period.
            time_left_ = wait_time_ + std::fmod(time_left_, wait_time_);
            break;
        }
        // State is settled before emit(), so a handler's start() or stop() is what the loop
        // condition sees next.
        if (one_shot_) {
            running_ = false;
            time_left_ = 0;
            set_process_internal(false);
        } else {
            time_left_ += wait_time_;
        }
        // Held only around a timeout: a timer runs down on every frame and fires on few.
        const AliveWatch self(this);
        timeout.emit();
        if (!self) return;
    }
}

} // namespace engine
