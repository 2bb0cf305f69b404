/*
 * Runs queued jobs on a fixed set of threads. One mutex guards the queue, the id tables and the
 * done flags; idle workers sleep on work_cv_, waiting callers on done_cv_. Adding a task or group
 * stores a shared record under a new id and queues closures that also hold it. The record stays in
 * its table until a wait call for that id erases it.
 */
#include "engine/threads/worker_thread_pool.h"

#include <algorithm>
#include <atomic>

namespace engine {

struct WorkerThreadPool::Task {
    std::function<void()> fn;
    bool done = false; // guarded by the pool mutex
};

// Shared by the group's runners. next hands out indexes and finished counts returned calls, both
// without the mutex; done repeats the outcome under it for sleeping waiters.
struct WorkerThreadPool::Group {
    std::function<void(uint32_t)> fn;
    uint32_t count = 0;
    std::atomic<uint32_t> next{0};
    std::atomic<uint32_t> finished{0};
    bool done = false; // guarded by the pool mutex
};

WorkerThreadPool::WorkerThreadPool(int thread_count) {
    if (thread_count <= 0) thread_count = int(std::max(1u, std::thread::hardware_concurrency()));
    threads_.reserve(size_t(thread_count));
    for (int i = 0; i < thread_count; ++i)
        threads_.emplace_back([this] { worker_loop(); });
}

WorkerThreadPool::~WorkerThreadPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so a worker cannot check it and then miss the notification. Jobs
        // still queued are run before the joins return.
        stopping_ = true;
    }
    work_cv_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void WorkerThreadPool::worker_loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        work_cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return; // stopping and drained
        run_one_locked(lock);
    }
}

bool WorkerThreadPool::run_one_locked(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty()) return false;
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    // The job must run unlocked: the queued closures lock mutex_ themselves to set done. The
    // caller gets the lock back held, but state it read earlier may have changed.
    lock.unlock();
    job();
    job = nullptr; // release captures outside the lock
    lock.lock();
    return true;
}

void WorkerThreadPool::wait_until(std::unique_lock<std::mutex>& lock, const bool& done) {
    // Without helping, a task on a one-thread pool that waits for another task would sleep
    // forever, its only worker being itself.
    const bool helper = is_worker_thread();
    while (!done) {
        if (!(helper && run_one_locked(lock))) done_cv_.wait(lock);
    }
}

WorkerThreadPool::TaskId WorkerThreadPool::add_task(std::function<void()> fn) {
    if (!fn) return INVALID_TASK_ID;
    auto task = std::make_shared<Task>();
    task->fn = std::move(fn);
    TaskId id;
    {
        std::lock_guard lock(mutex_);
        id = next_id_++;
        tasks_.emplace(id, task);
        queue_.push_back([this, task] {
            task->fn();
            std::lock_guard done_lock(mutex_);
            task->done = true;
            done_cv_.notify_all();
        });
    }
    work_cv_.notify_one();
    done_cv_.notify_all(); // a worker waiting inside a task may pick the new work up
    return id;
}

bool WorkerThreadPool::is_task_completed(TaskId id) const {
    std::lock_guard lock(mutex_);
    auto it = tasks_.find(id);
    return it != tasks_.end() && it->second->done;
}

Error WorkerThreadPool::wait_for_task_completion(TaskId id) {
    std::unique_lock lock(mutex_);
    auto it = tasks_.find(id);
    if (it == tasks_.end()) return ERR_INVALID_PARAMETER;
    // Keeps the flag alive if another waiter erases the entry while the lock is released; for the
    // same reason the erase goes by id, not by the old iterator.
    std::shared_ptr<Task> task = it->second;
    wait_until(lock, task->done);
    tasks_.erase(id);
    return OK;
}

WorkerThreadPool::GroupId WorkerThreadPool::add_group_task(std::function<void(uint32_t)> fn, uint32_t count,
                                                           int tasks_needed) {
    if (!fn) return INVALID_TASK_ID;
    auto group = std::make_shared<Group>();
    group->fn = std::move(fn);
    group->count = count;
    uint32_t runners = tasks_needed > 0 ? uint32_t(tasks_needed) : uint32_t(threads_.size());
    // Surplus runners would find nothing to do: 8 threads and 3 elements queue 3 runners. A count
    // of 0 queues none, so done is set at once below.
    runners = std::min(runners, count);
    GroupId id;
    {
        std::lock_guard lock(mutex_);
        id = next_id_++;
        groups_.emplace(id, group);
        if (count == 0) group->done = true;
        for (uint32_t r = 0; r < runners; ++r) {
            queue_.push_back([this, group] {
                while (true) {
                    const uint32_t index = group->next.fetch_add(1, std::memory_order_relaxed);
                    // Runners overshoot: 3 runners over 5 elements leave next at 8, each having
                    // drawn one index too many before stopping.
                    if (index >= group->count) return;
                    group->fn(index);
                    // Just one call completes the count, so done is set once, after every fn call
                    // has returned.
                    if (group->finished.fetch_add(1, std::memory_order_acq_rel) + 1 == group->count) {
                        std::lock_guard done_lock(mutex_);
                        group->done = true;
                        done_cv_.notify_all();
                    }
                }
            });
        }
    }
    if (runners == 1)
        work_cv_.notify_one();
    else if (runners > 1)
        work_cv_.notify_all();
    if (runners > 0) done_cv_.notify_all(); // a worker waiting inside a task may pick the new work up
    return id;
}

bool WorkerThreadPool::is_group_task_completed(GroupId id) const {
    std::lock_guard lock(mutex_);
    auto it = groups_.find(id);
    return it != groups_.end() && it->second->done;
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupId id) const {
    std::lock_guard lock(mutex_);
    auto it = groups_.find(id);
    // Drops back to 0 once a wait has erased the group.
    return it == groups_.end() ? 0 : it->second->finished.load(std::memory_order_acquire);
}

Error WorkerThreadPool::wait_for_group_task_completion(GroupId id) {
    std::unique_lock lock(mutex_);
    auto it = groups_.find(id);
    if (it == groups_.end()) return ERR_INVALID_PARAMETER;
    std::shared_ptr<Group> group = it->second;
    wait_until(lock, group->done);
    groups_.erase(id);
    return OK;
}

bool WorkerThreadPool::is_worker_thread() const {
    const std::thread::id self = std::this_thread::get_id();
    return std::any_of(threads_.begin(), threads_.end(),
                       [self](const std::thread& t) { return t.get_id() == self; });
}

} // namespace engine
