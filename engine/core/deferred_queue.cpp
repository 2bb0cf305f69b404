#include "engine/core/deferred_queue.h"

#include <utility>

namespace engine {

DeferredQueue& DeferredQueue::global() {
    static DeferredQueue* queue = new DeferredQueue(); // never destroyed: usable during shutdown
    return *queue;
}

void DeferredQueue::call_deferred(std::function<void()> fn, const Object* owner) {
    if (!fn) return;
    Call call{std::move(fn), owner ? owner->lifeline() : nullptr};
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

size_t DeferredQueue::flush() {
    size_t ran = 0;
    for (int round = 0; round < MAX_FLUSH_ROUNDS; ++round) {
        std::deque<Call> batch;
        {
            std::lock_guard lock(mutex_);
            if (calls_.empty()) break;
            batch.swap(calls_);
        }
        for (Call& call : batch) {
            if (call.owner && !call.owner->object) continue; // owner freed: drop
            call.fn();
            ++ran;
        }
    }
    return ran;
}

size_t DeferredQueue::pending() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
}

void DeferredQueue::clear() {
    std::deque<Call> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(calls_);
    }
    // Destroyed outside the lock: a captured value's destructor may queue another call.
}

} // namespace engine
