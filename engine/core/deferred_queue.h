#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/object.h"

namespace engine {

// Calls postponed to a safe point, normally the end of the frame (the scene tree calls flush()
// once per frame). A call bound to an owner object is dropped if the owner is freed before it runs.
// call_deferred may be used from any thread; flush() runs the calls on the calling thread.
class DeferredQueue {
public:
    // Calls queued while a flush runs are run by the same flush, in rounds; after MAX_FLUSH_ROUNDS
    // rounds the rest waits for the next flush, so a call that keeps re-queuing itself cannot hang
    // the frame.
    static constexpr int MAX_FLUSH_ROUNDS = 16;

    // The process-wide queue used by signals and the scene tree.
    static DeferredQueue& global();

    void call_deferred(std::function<void()> fn, const Object* owner = nullptr);
    // Runs the queued calls in order; returns how many ran (dropped calls do not count).
    size_t flush();
    size_t pending() const;
    // Drops every queued call without running it.
    void clear();

private:
    struct Call {
        std::function<void()> fn;
        std::shared_ptr<detail::ObjectLifeline> owner; // null when unbound
    };
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::vector<Call> batch_; // the calls a flush is running (flush's thread only)
    bool flushing_ = false;
};

// DeferredQueue::global().call_deferred(...)
inline void call_deferred(std::function<void()> fn, const Object* owner = nullptr) {
    DeferredQueue::global().call_deferred(std::move(fn), owner);
}

} // namespace engine
