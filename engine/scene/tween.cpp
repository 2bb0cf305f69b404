/*
 * Builds a list of steps, each a group of tweeners that run side by side, and plays it by handing
 * every frame's time to the current group. Time the group leaves over goes to the next step or
 * loop within the same call, until a tweener is still running or the time is used up. Signals and
 * callbacks fire in the middle of this, and may kill or pause the tween, so run() checks dead_
 * after each of them. All endings go through end(), which acts once until rewind() revives the
 * tween.
 */
#include "engine/scene/tween.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/node.h"

namespace engine {

Tween::~Tween() = default;

Ref<Tween> Tween::self_ref() {
    // A tween that no reference holds gets an empty Ref, so a temporary one cannot take its count
    // from one back to zero and delete it.
    return get_reference_count() > 0 ? Ref<Tween>(this) : Ref<Tween>();
}

void Tween::append(std::unique_ptr<Tweener> tweener) {
    // The current building step is the last one; a tweener joins it while parallel is on.
    const bool join = !steps_.empty() && (parallel_next_ || (parallel_all_ && !chain_next_));
    if (join) {
        steps_.back().push_back(std::move(tweener));
    } else {
        steps_.emplace_back().push_back(std::move(tweener));
    }
    // Both flags serve one tweener only: with set_parallel on, adding A, B, then chain(), C, D
    // gives the steps {A, B} and {C, D}.
    parallel_next_ = false;
    chain_next_ = false;
}

Tween* Tween::set_parallel(bool parallel) {
    parallel_all_ = parallel;
    return this;
}

Tween* Tween::parallel() {
    parallel_next_ = true;
    chain_next_ = false;
    return this;
}

Tween* Tween::chain() {
    chain_next_ = true;
    parallel_next_ = false;
    return this;
}

Tween* Tween::set_loops(int loops, std::function<void(Tween&, int)> on_loop) {
    loops_ = loops < 0 ? 0 : loops;
    on_loop_ = std::move(on_loop);
    return this;
}

Tween* Tween::set_trans(TransitionType trans) {
    trans_ = trans;
    return this;
}

Tween* Tween::set_ease(EaseType ease) {
    ease_ = ease;
    return this;
}

Tween* Tween::set_speed_scale(double scale) {
    speed_scale_ = std::isfinite(scale) && scale > 0 ? scale : 0.0;
    return this;
}

Tween* Tween::set_pause_mode(PauseMode mode) {
    pause_mode_ = mode;
    return this;
}

Tween* Tween::set_clock(Clock clock) {
    clock_ = clock;
    return this;
}

Tween* Tween::bind_node(const Node* node) {
    bound_node_ = WeakRef<Node>(node);
    // Kept apart from the weak reference, so that should_process can tell a tween whose node was
    // freed, which must not run, from one that was never bound.
    bound_ = node != nullptr;
    return this;
}

Node* Tween::get_bound_node() const {
    return bound_node_.get();
}

void Tween::kill() {
    end(false);
}

void Tween::pause() {
    paused_ = true;
}

void Tween::play() {
    paused_ = false;
}

bool Tween::is_running() const {
    return !dead_ && !paused_;
}

int Tween::get_loops_left() const {
    return loops_ <= 0 ? -1 : loops_ - loops_done_;
}

void Tween::end(bool completed) {
    if (dead_) return;
    // Set before the signals, so a kill() from a handler returns at once and `ended` is not
    // emitted twice.
    dead_ = true;
    Ref<Tween> keep = self_ref(); // a handler may drop the last reference
    if (completed) finished.emit();
    ended.emit();
}

bool Tween::should_process(bool tree_paused) const {
    if (dead_ || paused_) return false;
    if (bound_ && pause_mode_ == TWEEN_PAUSE_BOUND) {
        const Node* node = bound_node_.get();
        return node && node->can_process_clock(clock_);
    }
    // An unbound tween in TWEEN_PAUSE_BOUND mode also gets here and, unless its clock is REAL,
    // stops with the tree.
    if (pause_mode_ == TWEEN_PAUSE_PROCESS || clock_ == Clock::REAL) return true;
    return !tree_paused;
}

void Tween::rewind() {
    dead_ = false;
    paused_ = false;
    // Makes the next run() call on_loop_ with index 0 and restart the first step; steps and
    // settings are kept.
    started_ = false;
    current_step_ = 0;
    loops_done_ = 0;
    total_time_ = 0.0;
}

void Tween::start_step(size_t index) {
    for (size_t i = 0; i < steps_[index].size(); ++i)
        steps_[index][i]->start();
}

bool Tween::step(double delta) {
    if (dead_) return false;
    if (paused_) return true;
    Ref<Tween> keep = self_ref();
    return run(delta);
}

bool Tween::run(double delta) {
    if (dead_) return false;
    if (paused_) return true;
    if (!started_) {
        if (steps_.empty()) {
            kill(); // nothing to do
            return false;
        }
        started_ = true;
        current_step_ = 0;
        loops_done_ = 0;
        // Called before start_step, so durations it changes already hold for the loop about to
        // begin.
        if (on_loop_) {
            on_loop_(*this, 0);
            if (dead_) return false;
        }
        start_step(0);
    }
    if (!std::isfinite(delta) || delta < 0) delta = 0;
    double rem = delta * speed_scale_;
    total_time_ += rem;
    // A step that ends exactly on the frame boundary hands over at once, so zero-length steps (callbacks)
    // that follow it run in the same frame. A loop that uses no time at all twice in a row would spin
    // for ever: the tween is killed with an error.
    bool advanced = false;
    bool zero_loop_seen = false;
    double loop_start_rem = rem;
    // A pause() from a handler ends the loop here, and the time still in rem is dropped. With rem
    // at 0, `advanced` lets the step just started have one pass.
    while (!dead_ && !paused_ && (rem > 0 || advanced)) {
        advanced = false;
        double step_rem = rem;
        bool active = false;
        // Indexed, with the size read anew each time, because a callback may add tweeners and move
        // the storage.
        for (size_t i = 0; i < steps_[current_step_].size(); ++i) {
            double t = rem;
            const bool running = steps_[current_step_][i]->step(t);
            if (dead_) return false;
            active = active || running;
            // The smallest rest belongs to the longest tweener: with 0.6 to spend, tweeners of 0.2
            // and 0.5 leave 0.4 and 0.1, and 0.1 carries on. One that finished in an earlier frame
            // leaves t at rem and does not lower it.
            if (t < step_rem) step_rem = t;
        }
        if (active) {
            rem = 0;
            break;
        }
        rem = step_rem;
        step_finished.emit(static_cast<int>(current_step_));
        if (dead_) return false;
        advanced = true;
        ++current_step_;
        if (current_step_ < steps_.size()) {
            start_step(current_step_);
            continue;
        }
        ++loops_done_;
        if (loops_ > 0 && loops_done_ >= loops_) {
            end(true);
            return false;
        }
        loop_finished.emit(loops_done_);
        if (dead_) return false;
        // No less time than at the loop's start means the loop used none. The first such loop in a
        // call is let through.
        if (rem >= loop_start_rem) {
            if (zero_loop_seen) {
                push_error("Tween: an endless loop that takes no time was stopped");
                kill();
                return false;
            }
            zero_loop_seen = true;
        }
        loop_start_rem = rem;
        current_step_ = 0;
        if (on_loop_) {
            on_loop_(*this, loops_done_);
            if (dead_) return false;
        }
        start_step(0);
    }
    return !dead_;
}

} // namespace engine
