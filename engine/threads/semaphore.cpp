/*
 * Counts available units under one mutex and lets threads sleep on a condition variable until one
 * can be taken.
 */
#include "engine/threads/semaphore.h"

namespace engine {

void Semaphore::post(int64_t count) {
    if (count < 1) return;
    {
        std::lock_guard lock(mutex_);
        count_ += count;
    }
    // One unit can satisfy only one waiter; with more, all wake and those finding zero sleep
    // again.
    if (count == 1)
        cv_.notify_one();
    else
        cv_.notify_all();
}

void Semaphore::wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool Semaphore::try_wait() {
    std::lock_guard lock(mutex_);
    if (count_ <= 0) return false;
    --count_;
    return true;
}

bool Semaphore::wait_for(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, timeout, [this] { return count_ > 0; })) return false;
    --count_;
    return true;
}

int64_t Semaphore::get() const {
    std::lock_guard lock(mutex_);
    return count_;
}

} // namespace engine
