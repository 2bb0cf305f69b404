#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/block_pool.h"
#include "engine/core/connection.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/clock.h"
#include "engine/scene/task_scheduler.h"

namespace engine {

class AnimationPlayer;
class SceneTree;
class Tween;

// A coroutine owned by a node: the game's "wait 0.15 s", "wait one frame", "wait for this signal" or
// "until this animation ends".
//
//     Task Hero::attack_sequence() {
//         play_attack();
//         co_await wait_seconds(0.15);
//         co_await wait_signal(anim->animation_finished);
//         co_await other_sequence();            // a nested Task runs to its end
//     }
//     ...
//     hero->start_task(hero->attack_sequence());
//
// A Task does nothing until Node::start_task runs it. It then belongs to that node and is destroyed,
// never resumed, when the node is freed or its scene is changed away: nothing ever resumes into a
// freed owner. Objects other than the owner that a task uses across a wait must be held by WeakRef
// and checked after the wait. The awaitables below work only inside a Task started by start_task.
class Task {
public:
    struct promise_type {
        detail::TaskCore* core = nullptr;     // the running task this frame belongs to
        std::coroutine_handle<> continuation; // the task awaiting this one, if nested

        // Frames come from the block pool: the game starts short tasks every frame.
        static void* operator new(size_t size) { return block_pool::allocate(size); }
        static void operator delete(void* frame, size_t size) noexcept {
            block_pool::deallocate(frame, size);
        }

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                std::coroutine_handle<> next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the frame over (used by Node::start_task).
    Handle release() { return std::exchange(handle_, {}); }

    // `co_await some_task();` inside a Task runs the nested task to its end, as part of this one.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().core = parent.promise().core;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{handle_}; }

private:
    explicit Task(Handle h) : handle_(h) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// --- Awaitables ----------------------------------------------------------------------------------

// Waits `seconds` on a clock. Time counts only while the owner can run on that clock (an ENGINE or
// GAME wait of a pausable node stops during pause; GAME stops at game speed 0). A wait of 0 or less
// resumes in the timer pass of the current frame when started before it, else in the next frame.
struct WaitSeconds {
    double seconds;
    Clock clock;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
inline WaitSeconds wait_seconds(double seconds, Clock clock = Clock::ENGINE) {
    return {seconds, clock};
}

// Resumes at the start of the next frame's process phase (paused or not).
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
inline WaitNextFrame next_frame() {
    return {};
}

// Gives the tree running the task without suspending it: `SceneTree* tree = co_await current_tree();`
// (null, with an error, in a coroutine not started by Node::start_task).
struct CurrentTree {
    SceneTree* tree = nullptr;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle h);
    SceneTree* await_resume() const noexcept { return tree; }
};
inline CurrentTree current_tree() {
    return {};
}

// Resumes at the start of the next fixed tick (paused or not).
struct WaitNextPhysicsFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
inline WaitNextPhysicsFrame next_physics_frame() {
    return {};
}

// Resumes at the signal's next emission and returns its arguments: nothing for Signal<>, the value for
// one argument, a std::tuple for several. The signal must outlive the wait or be destroyed with the
// owner; a signal destroyed first simply never resumes the task.
template <class... Args> class SignalAwaiter {
public:
    explicit SignalAwaiter(Signal<Args...>& signal) : signal_(&signal) {}
    SignalAwaiter(SignalAwaiter&& o) noexcept : signal_(o.signal_) {}
    SignalAwaiter(const SignalAwaiter&) = delete;
    SignalAwaiter& operator=(const SignalAwaiter&) = delete;
    ~SignalAwaiter() { connection_.disconnect(); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) {
        std::weak_ptr<detail::TaskCore> core = h.promise().core->weak_from_this();
        connection_ = signal_->connect(
            [this, core, h](Args... args) {
                auto locked = core.lock();
                if (!locked || !locked->alive()) return;
                if constexpr (sizeof...(Args) > 0)
                    result_.emplace(args...);
                else
                    (void)this; // a signal without arguments leaves no result to keep
                locked->resume(h);
            },
            CONNECT_ONE_SHOT);
    }
    auto await_resume() {
        if constexpr (sizeof...(Args) == 0) {
            return;
        } else if constexpr (sizeof...(Args) == 1) {
            return std::get<0>(std::move(*result_));
        } else {
            return std::move(*result_);
        }
    }

private:
    Signal<Args...>* signal_;
    Connection connection_;
    std::optional<std::tuple<std::decay_t<Args>...>> result_;
};
template <class... Args> SignalAwaiter<Args...> wait_signal(Signal<Args...>& signal) {
    return SignalAwaiter<Args...>(signal);
}

// Until the player's current animation finishes (its `animation_finished`). Does not wait when the
// player is gone or not playing.
class AnimationAwaiter {
public:
    explicit AnimationAwaiter(AnimationPlayer* player);
    AnimationAwaiter(AnimationAwaiter&& o) noexcept : player_(o.player_) {}
    AnimationAwaiter(const AnimationAwaiter&) = delete;
    AnimationAwaiter& operator=(const AnimationAwaiter&) = delete;
    ~AnimationAwaiter() { connection_.disconnect(); }
    bool await_ready() const;
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}

private:
    WeakRef<AnimationPlayer> player_;
    Connection connection_;
};
inline AnimationAwaiter wait_animation(AnimationPlayer* player) {
    return AnimationAwaiter(player);
}

// Until the tween finishes or is killed. Does not wait for a null, finished or killed tween.
class TweenAwaiter {
public:
    explicit TweenAwaiter(Ref<Tween> tween);
    TweenAwaiter(TweenAwaiter&& o) noexcept;
    TweenAwaiter(const TweenAwaiter&) = delete;
    TweenAwaiter& operator=(const TweenAwaiter&) = delete;
    ~TweenAwaiter();
    bool await_ready() const;
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}

private:
    Ref<Tween> tween_;
    Connection connection_;
};
TweenAwaiter wait_tween(Ref<Tween> tween);

} // namespace engine
