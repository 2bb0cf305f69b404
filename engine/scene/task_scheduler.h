#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/clock.h"

namespace engine {

class Node;
class SceneTree;

namespace detail {

// The shared state of one running Task: its outermost coroutine frame and the node that owns it.
// The owner holds the only strong reference; wait lists hold weak ones, so a task whose owner is
// gone is never resumed.
struct TaskCore : std::enable_shared_from_this<TaskCore> {
    std::coroutine_handle<> root; // outermost frame; destroyed when the task ends or is cancelled
    Node* owner = nullptr;        // valid while !cancelled
    SceneTree* tree = nullptr;
    bool running = false;
    bool cancelled = false;
    bool done = false;

    TaskCore() = default;
    TaskCore(const TaskCore&) = delete;
    TaskCore& operator=(const TaskCore&) = delete;
    ~TaskCore();

    // Resumes the suspended frame h (the root or a nested task of this one). Afterwards a finished or
    // cancelled task's frames are destroyed. Does nothing for a cancelled, finished or running task.
    void resume(std::coroutine_handle<> h);
    // Never resumes again; the frames are destroyed now, or right after the current run when the task
    // cancels itself (or its owner) while running.
    void cancel();
    bool alive() const { return !cancelled && !done; }

private:
    void destroy_frames();
};

// Resumes h of the task behind `core` if the task still exists and is alive.
void resume_task(const std::weak_ptr<TaskCore>& core, std::coroutine_handle<> h);

// The tree's lists of suspended tasks: timed waits (per clock), next-frame and next-tick waits.
class TaskScheduler {
public:
    TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler();

    // Remembers a started task, so cancel_all reaches it wherever it waits.
    void track(const std::shared_ptr<TaskCore>& core);

    void add_time_wait(TaskCore& core, std::coroutine_handle<> h, double seconds, Clock clock);
    void add_frame_wait(TaskCore& core, std::coroutine_handle<> h, uint64_t current_frame);
    void add_physics_wait(TaskCore& core, std::coroutine_handle<> h, uint64_t current_tick);

    // Resumes the next-frame waits registered before `frame`.
    void resume_frame_waits(uint64_t frame);
    // Resumes the next-tick waits registered before `tick`.
    void resume_physics_waits(uint64_t tick);
    // Counts down the timed waits that existed before this call (each by its owner's clock, only while
    // the owner can run on it) and resumes those that reached 0.
    void process_time_waits(const FrameTime& time);

    // Cancels every task that is waiting here (the tree is going away).
    void cancel_all();
    size_t pending_count() const;

private:
    struct Wait {
        std::weak_ptr<TaskCore> core;
        std::coroutine_handle<> handle;
        double left = 0.0;  // timed waits
        uint64_t stamp = 0; // frame or tick of registration
        Clock clock = Clock::ENGINE;
    };
    void resume_due(std::vector<Wait>& list, uint64_t now);

    std::vector<std::weak_ptr<TaskCore>> tracked_;
    size_t tracked_prune_at_ = 64;
    std::vector<Wait> time_waits_;
    std::vector<Wait> frame_waits_;
    std::vector<Wait> physics_waits_;
    std::vector<Wait> due_scratch_; // storage for resume_due's list of due waits
};

} // namespace detail
} // namespace engine
