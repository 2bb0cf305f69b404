#pragma once

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/scene/clock.h"

namespace engine {

// A one-shot countdown owned by the scene tree (SceneTree::create_timer). `timeout` fires once, in
// the timer pass of the frame where the time runs out; the tree then drops it (and keeps it for a later
// create_timer when nothing else holds it: a reused timer gets a fresh instance id and no connections).
class SceneTreeTimer : public RefCounted {
public:
    SceneTreeTimer(double seconds, Clock clock, bool process_always)
        : time_left_(seconds), clock_(clock), process_always_(process_always) {}
    const char* get_class_name() const override { return "SceneTreeTimer"; }

    double get_time_left() const { return time_left_ > 0 ? time_left_ : 0; }
    void set_time_left(double seconds) { time_left_ = seconds; }
    Clock get_clock() const { return clock_; }
    bool is_process_always() const { return process_always_; }
    bool has_fired() const { return fired_; }

    Signal<> timeout;

    // Counts down by delta; fires and returns true when the time is up. Used by the tree.
    bool advance(double delta);

private:
    friend class SceneTree;
    // The tree's pool. retire: a fired timer that nobody else holds loses its handlers and its id, as
    // if it were freed; reuse: it starts again as a new one.
    void retire();
    void reuse(double seconds, Clock clock, bool process_always);

    double time_left_;
    Clock clock_;
    bool process_always_;
    bool fired_ = false;
};

} // namespace engine
