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
    // The queue's own batch list keeps its room between frames; a flush called from inside a call
    // works through a list of its own.
    std::vector<Call> own;
    const bool outer = !flushing_;
    std::vector<Call>& batch = outer ? batch_ : own;
    flushing_ = true;
    for (int round = 0; round < MAX_FLUSH_ROUNDS; ++round) {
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
        batch.clear(); // the calls' captures go here, outside the lock
    }
    if (outer) flushing_ = false;
    return ran;
}

size_t DeferredQueue::pending() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
}

void DeferredQueue::clear() {
    std::vector<Call> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(calls_);
    }
    // Destroyed outside the lock: a captured value's destructor may queue another call.
}

} // namespace engine
