#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/callback_tweener.h"
#include "engine/scene/clock.h"
#include "engine/scene/easing.h"
#include "engine/scene/interval_tweener.h"
#include "engine/scene/property_tweener.h"
#include "engine/scene/tweener.h"

namespace engine {

class Node;
class SceneTree;

// A sequence of animation steps, run by the scene tree once per frame (in the tween pass).
//
//     auto tween = node->create_tween();
//     tween->tween_property(sprite->modulate_property(), Color(1, 1, 1, 0), 0.5)
//         ->set_trans(Tween::TRANS_CUBIC)->set_ease(Tween::EASE_IN);
//     tween->tween_interval(0.2);
//     tween->tween_callback([this] { hide(); }, this);
//
// Steps run one after another; tweeners added while set_parallel(true) is on, or right after
// parallel(), join the current step and run side by side (a step lasts as long as its longest
// tweener); chain() starts a new step again. Time left over when a step ends carries into the next,
// so the timing does not depend on the frame rate. A tween starts at the first tween pass after it was
// made, and ends (`finished`) after its last step of its last loop; it is then dropped by the tree.
// A tween bound to a node is killed when the node is freed; with the default pause mode it runs only
// while that node can process.
class Tween : public RefCounted {
public:
    // How pause affects the tween.
    enum PauseMode : unsigned char {
        TWEEN_PAUSE_BOUND,   // runs while the bound node can process (unbound: like STOP)
        TWEEN_PAUSE_STOP,    // stops while the tree is paused
        TWEEN_PAUSE_PROCESS, // runs paused or not
    };

    static constexpr TransitionType TRANS_LINEAR = TransitionType::LINEAR;
    static constexpr TransitionType TRANS_SINE = TransitionType::SINE;
    static constexpr TransitionType TRANS_QUAD = TransitionType::QUAD;
    static constexpr TransitionType TRANS_CUBIC = TransitionType::CUBIC;
    static constexpr TransitionType TRANS_QUINT = TransitionType::QUINT;
    static constexpr TransitionType TRANS_EXPO = TransitionType::EXPO;
    static constexpr TransitionType TRANS_BACK = TransitionType::BACK;
    static constexpr TransitionType TRANS_ELASTIC = TransitionType::ELASTIC;
    static constexpr EaseType EASE_IN = EaseType::IN;
    static constexpr EaseType EASE_OUT = EaseType::OUT;
    static constexpr EaseType EASE_IN_OUT = EaseType::IN_OUT;

    // A loose tween (make_ref<Tween>()), run by whoever calls step(); the tree makes its own through
    // create_tween.
    Tween() = default;
    ~Tween() override;
    const char* get_class_name() const override { return "Tween"; }

    // --- Steps -----------------------------------------------------------------------------------
    template <class T>
    PropertyTweener<T>* tween_property(TweenProperty<T> property, std::type_identity_t<T> final_value,
                                       double duration) {
        return add(
            std::make_unique<PropertyTweener<T>>(std::move(property), final_value, duration, trans_, ease_));
    }
    // Same with a setter and getter; target (optional) guards them: nothing is called once it is freed.
    template <class T>
    PropertyTweener<T>* tween_property(const Object* target, std::function<void(const T&)> setter,
                                       std::function<T()> getter, std::type_identity_t<T> final_value,
                                       double duration) {
        return tween_property<T>(TweenProperty<T>{std::move(setter), std::move(getter), target}, final_value,
                                 duration);
    }
    // Calls fn with values from `from` to `to` over the duration.
    template <class T>
    PropertyTweener<T>* tween_method(std::function<void(const T&)> fn, T from, std::type_identity_t<T> to,
                                     double duration, const Object* target = nullptr) {
        auto* tweener = tween_property<T>(TweenProperty<T>{std::move(fn), nullptr, target}, to, duration);
        tweener->from(from);
        return tweener;
    }
    IntervalTweener* tween_interval(double duration) {
        return add(std::make_unique<IntervalTweener>(duration));
    }
    // With a target, the call is skipped once the target is freed.
    CallbackTweener* tween_callback(std::function<void()> fn, const Object* target = nullptr) {
        return add(std::make_unique<CallbackTweener>(std::move(fn), target));
    }

    // --- Configuration (each returns this for chaining) -------------------------------------------
    Tween* set_parallel(bool parallel = true);
    // The next tweener joins the current step.
    Tween* parallel();
    // The next tweener starts a new step (also while set_parallel is on).
    Tween* chain();
    // Plays the steps `loops` times (0 = without end). on_loop, when given, runs before every loop
    // (index 0 first) and may change the tweeners' durations (Tweener::set_duration).
    Tween* set_loops(int loops = 0, std::function<void(Tween&, int)> on_loop = {});
    // Transition and ease for the tweeners added after this call (defaults LINEAR, IN_OUT).
    Tween* set_trans(TransitionType trans);
    Tween* set_ease(EaseType ease);
    // Multiplies the tween's time (negative -> 0).
    Tween* set_speed_scale(double scale);
    Tween* set_pause_mode(PauseMode mode);
    // The clock the tween runs on (default ENGINE).
    Tween* set_clock(Clock clock);
    // Binds the tween to a node (see the class comment).
    Tween* bind_node(const Node* node);

    // --- State -----------------------------------------------------------------------------------
    // Stops for good; `finished` is not emitted (`ended` is).
    void kill();
    // Pauses and resumes a valid tween.
    void pause();
    void play();
    // True while the tween is valid and not paused by pause().
    bool is_running() const;
    // True until it finished or was killed.
    bool is_valid() const { return !dead_; }
    int get_loops_left() const;
    double get_total_elapsed_time() const { return total_time_; }
    Clock get_clock() const { return clock_; }
    PauseMode get_pause_mode() const { return pause_mode_; }
    Node* get_bound_node() const;
    bool is_bound() const { return bound_; }

    // Advances by delta seconds (before speed_scale). Returns false once the tween has ended. The tree
    // calls it; a loose tween can be driven by hand.
    bool step(double delta);
    // Whether the tree should advance it now (bound node, pause mode).
    bool should_process(bool tree_paused) const;

    Signal<> finished;         // after the last loop
    Signal<int> loop_finished; // after each loop but the last, with the number of loops done
    Signal<int> step_finished; // after each step, with its index
    Signal<> ended;            // finished or killed

private:
    friend class SceneTree;

    template <class W> W* add(std::unique_ptr<W> tweener) {
        W* raw = tweener.get();
        append(std::move(tweener));
        return raw;
    }
    void append(std::unique_ptr<Tweener> tweener);
    void start_step(size_t index);
    // step() for a tween that someone else holds throughout (the tree's list during its pass).
    bool run(double delta);
    // Back to before its first step, alive and not paused (SceneTree::replay_tween).
    void rewind();
    Ref<Tween> self_ref();
    void end(bool finished);

    std::vector<std::vector<std::unique_ptr<Tweener>>> steps_;
    std::function<void(Tween&, int)> on_loop_;
    WeakRef<Node> bound_node_;
    TransitionType trans_ = TransitionType::LINEAR;
    EaseType ease_ = EaseType::IN_OUT;
    PauseMode pause_mode_ = TWEEN_PAUSE_BOUND;
    Clock clock_ = Clock::ENGINE;
    double speed_scale_ = 1.0;
    double total_time_ = 0.0;
    size_t current_step_ = 0;
    int loops_ = 1;
    int loops_done_ = 0;
    bool bound_ = false;
    bool parallel_all_ = false;
    bool parallel_next_ = false;
    bool chain_next_ = false;
    bool started_ = false;
    bool paused_ = false;
    bool dead_ = false;
};

} // namespace engine
