#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/error.h"

namespace engine {

// A fixed set of worker threads running tasks and group tasks.
//
// A group task calls fn(index) once for every index in [0, count), spread over the workers.
// Waiting returns once every call has finished. Tasks run only on the worker threads; a worker that
// waits from inside a task runs queued work meanwhile, so nested waits do not deadlock. Each id can be waited
// for once (the record is then released); waiting for an unknown or already waited id returns
// ERR_INVALID_PARAMETER. The destructor finishes all queued work, then joins the threads. Tasks must not
// throw.
class WorkerThreadPool {
public:
    using TaskId = int64_t;
    using GroupId = int64_t;
    static constexpr TaskId INVALID_TASK_ID = -1;

    // thread_count <= 0 uses the hardware concurrency (at least 1).
    explicit WorkerThreadPool(int thread_count = 0);
    ~WorkerThreadPool();
    WorkerThreadPool(const WorkerThreadPool&) = delete;
    WorkerThreadPool& operator=(const WorkerThreadPool&) = delete;

    int get_thread_count() const { return int(threads_.size()); }

    TaskId add_task(std::function<void()> fn);
    bool is_task_completed(TaskId id) const;
    Error wait_for_task_completion(TaskId id);

    // tasks_needed <= 0 uses one runner per thread (never more runners than elements).
    GroupId add_group_task(std::function<void(uint32_t)> fn, uint32_t count, int tasks_needed = -1);
    bool is_group_task_completed(GroupId id) const;
    uint32_t get_group_processed_element_count(GroupId id) const;
    Error wait_for_group_task_completion(GroupId id);

    // True on one of this pool's worker threads.
    bool is_worker_thread() const;

private:
    struct Group;
    struct Task;

    void worker_loop();
    bool run_one_locked(std::unique_lock<std::mutex>& lock);
    // Waits (mutex held through lock) until done is set; a worker thread runs queued work meanwhile.
    void wait_until(std::unique_lock<std::mutex>& lock, const bool& done);

    mutable std::mutex mutex_;
    std::condition_variable work_cv_; // workers wait for work
    std::condition_variable done_cv_; // waiters wait for completions
    std::deque<std::function<void()>> queue_;
    std::unordered_map<TaskId, std::shared_ptr<Task>> tasks_;
    std::unordered_map<GroupId, std::shared_ptr<Group>> groups_;
    int64_t next_id_ = 1;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace engine
