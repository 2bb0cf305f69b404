/*
 * Runs suspended coroutines for a scene tree: a wait is registered with its frame handle, a later
 * pass picks out the due ones, and resume_task locks the weak reference before TaskCore continues
 * the frame. Both kinds of pass first move due waits out of their list and only then resume them,
 * since resumed code may add new waits to that same list. Waits of cancelled tasks are dropped
 * when a pass next meets them.
 */
#include "engine/scene/task_scheduler.h"

#include <algorithm>

#include "engine/scene/node.h"

namespace engine::detail {

TaskCore::~TaskCore() {
    destroy_frames();
}

void TaskCore::destroy_frames() {
    if (!root) return;
    std::coroutine_handle<> frame = root;
    // Cleared before destroy(), because destructors of the frame's locals may lead back here
    // through cancel(); they then find no root, and the frame is not destroyed twice.
    root = {};
    frame.destroy(); // nested tasks are locals of this frame and go with it
}

void TaskCore::resume(std::coroutine_handle<> h) {
    if (!alive() || running || !h) return;
    running = true;
    h.resume();
    running = false;
    if (root && root.done()) done = true;
    // A cancel() made during h.resume() leaves the frames to this line, as a frame must not be
    // destroyed while it executes.
    if (done || cancelled) destroy_frames();
}

void TaskCore::cancel() {
    if (cancelled) return;
    cancelled = true;
    owner = nullptr;
    if (!running) destroy_frames();
}

void resume_task(const std::weak_ptr<TaskCore>& core, std::coroutine_handle<> h) {
    // The locked pointer keeps the core alive until resume() returns, even if the resumed code
    // drops the owner's reference.
    if (std::shared_ptr<TaskCore> locked = core.lock()) locked->resume(h);
}

TaskScheduler::~TaskScheduler() = default;

void TaskScheduler::track(const std::shared_ptr<TaskCore>& core) {
    if (tracked_.size() >= tracked_prune_at_) {
        std::erase_if(tracked_, [](const std::weak_ptr<TaskCore>& w) {
            auto c = w.lock();
            return !c || !c->alive();
        });
        // With 100 survivors the next prune comes at 200 entries, with 10 it comes at 64.
        tracked_prune_at_ = std::max<size_t>(64, tracked_.size() * 2);
    }
    tracked_.push_back(core);
}

void TaskScheduler::add_time_wait(TaskCore& core, std::coroutine_handle<> h, double seconds, Clock clock) {
    time_waits_.push_back(Wait{core.weak_from_this(), h, seconds, 0, clock});
}

void TaskScheduler::add_frame_wait(TaskCore& core, std::coroutine_handle<> h, uint64_t current_frame) {
    frame_waits_.push_back(Wait{core.weak_from_this(), h, 0.0, current_frame, Clock::ENGINE});
}

void TaskScheduler::add_physics_wait(TaskCore& core, std::coroutine_handle<> h, uint64_t current_tick) {
    physics_waits_.push_back(Wait{core.weak_from_this(), h, 0.0, current_tick, Clock::ENGINE});
}

void TaskScheduler::resume_due(std::vector<Wait>& list, uint64_t now) {
    // The list of due waits keeps its storage between passes (a nested pass makes its own).
    std::vector<Wait> due = std::move(due_scratch_);
    due.clear();
    std::erase_if(list, [&](const Wait& w) {
        auto core = w.core.lock();
        if (!core || !core->alive()) return true;
        // A wait stamped 10 stays in the list when now is 10 and is due when now is 11.
        if (w.stamp >= now) return false;
        due.push_back(w);
        return true;
    });
    for (const Wait& w : due)
        resume_task(w.core, w.handle);
    due.clear();
    if (due.capacity() > due_scratch_.capacity()) due_scratch_ = std::move(due);
}

void TaskScheduler::resume_frame_waits(uint64_t frame) {
    resume_due(frame_waits_, frame);
}

void TaskScheduler::resume_physics_waits(uint64_t tick) {
    resume_due(physics_waits_, tick);
}

void TaskScheduler::process_time_waits(const FrameTime& time) {
    std::vector<Wait> due = std::move(due_scratch_);
    due.clear();
    std::erase_if(time_waits_, [&](Wait& w) {
        auto core = w.core.lock();
        if (!core || !core->alive()) return true;
        // While the owner cannot run on this clock, the wait keeps its remaining time.
        if (core->owner && core->owner->can_process_clock(w.clock)) w.left -= time.get(w.clock);
        if (w.left > TIME_EPSILON) return false;
        due.push_back(w);
        return true;
    });
    for (const Wait& w : due)
        resume_task(w.core, w.handle);
    due.clear();
    if (due.capacity() > due_scratch_.capacity()) due_scratch_ = std::move(due);
}

void TaskScheduler::cancel_all() {
    std::vector<std::shared_ptr<TaskCore>> cores;
    auto gather = [&](const std::weak_ptr<TaskCore>& w) {
        if (auto c = w.lock()) cores.push_back(std::move(c));
    };
    for (const auto& w : tracked_)
        gather(w);
    for (const auto& w : time_waits_)
        gather(w.core);
    for (const auto& w : frame_waits_)
        gather(w.core);
    for (const auto& w : physics_waits_)
        gather(w.core);
    // The lists are emptied before the first cancel(), since destroying frames can run code that
    // reaches this scheduler. A task gathered from two lists is cancelled once: the second call
    // returns at the cancelled flag.
    tracked_.clear();
    time_waits_.clear();
    frame_waits_.clear();
    physics_waits_.clear();
    for (auto& c : cores)
        c->cancel();
}

size_t TaskScheduler::pending_count() const {
    size_t n = 0;
    auto count = [&](const std::vector<Wait>& list) {
        for (const Wait& w : list)
            if (auto c = w.core.lock(); c && c->alive()) ++n;
    };
    count(time_waits_);
    count(frame_waits_);
    count(physics_waits_);
    return n;
}

} // namespace engine::detail
