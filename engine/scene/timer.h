#pragma once

#include "engine/core/signal.h"
#include "engine/scene/clock.h"
#include "engine/scene/node.h"

namespace engine {

// A countdown node. When started it counts wait_time down on its clock (only while it can run on that
// clock, see Node::can_process_clock) and emits `timeout`; a repeating timer then starts over, keeping
// the time it overshot. A frame longer than several periods fires `timeout` once per period, at most
// MAX_TIMEOUTS_PER_FRAME times; the rest is dropped.
class Timer : public Node {
public:
    static constexpr int MAX_TIMEOUTS_PER_FRAME = 8;
    static constexpr double DEFAULT_WAIT_TIME = 1.0;

    Timer();
    explicit Timer(std::string name);
    const char* get_class_name() const override { return "Timer"; }

    // Must be above 0 (other values are refused with an error). Takes effect at the next start().
    void set_wait_time(double seconds);
    double get_wait_time() const { return wait_time_; }
    void set_one_shot(bool one_shot) { one_shot_ = one_shot; }
    bool is_one_shot() const { return one_shot_; }
    // Starts by itself when it enters the tree.
    void set_autostart(bool autostart) { autostart_ = autostart; }
    bool has_autostart() const { return autostart_; }
    void set_clock(Clock clock) { clock_ = clock; }
    Clock get_clock() const { return clock_; }
    // Seconds the countdown takes off per second of its clock (1 by default; 0 holds it): a timer of a
    // game that runs faster than its clock counts the game's own seconds, and a change of that speed
    // mid-wait carries the time already counted. Negative or NaN values count as 0.
    void set_speed_scale(double scale);
    double get_speed_scale() const { return speed_scale_; }

    // Starts (or restarts) the countdown; with seconds > 0 that also becomes the wait_time.
    void start(double seconds = -1.0);
    void stop();
    // A paused timer keeps its time_left and does not count.
    void set_paused(bool paused) { paused_ = paused; }
    bool is_paused() const { return paused_; }
    bool is_stopped() const { return !running_; }
    // 0 when stopped.
    double get_time_left() const { return running_ ? time_left_ : 0.0; }

    Signal<> timeout;

protected:
    void _enter_tree() override;
    void _process_internal(const FrameTime& time) override;

private:
    // The time ran out in this frame: the timeouts it is due (kept out of the per-frame path).
    [[gnu::noinline]] void run_out();

    double wait_time_ = DEFAULT_WAIT_TIME;
    double time_left_ = 0.0;
    Clock clock_ = Clock::ENGINE;
    double speed_scale_ = 1.0;
    bool one_shot_ = false;
    bool autostart_ = false;
    bool autostarted_ = false;
    bool paused_ = false;
    bool running_ = false;
};

} // namespace engine
