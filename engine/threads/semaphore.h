#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace engine {

// A counting semaphore.
class Semaphore {
public:
    explicit Semaphore(int64_t initial = 0) : count_(initial < 0 ? 0 : initial) {}
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds count (>= 1) and wakes waiters.
    void post(int64_t count = 1);
    // Blocks until the count is positive, then takes one.
    void wait();
    // Takes one if the count is positive; never blocks.
    bool try_wait();
    // Waits at most timeout; true when one was taken.
    bool wait_for(std::chrono::milliseconds timeout);
    int64_t get() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int64_t count_;
};

} // namespace engine
