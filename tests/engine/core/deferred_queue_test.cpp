/*
 * Checks that DeferredQueue holds calls until flush, then runs them in order and returns how many
 * ran. Flushing goes in rounds: calls queued by a running call go into a later round of the same
 * flush, up to a fixed limit. Calls tied to a destroyed owner are skipped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/core/deferred_queue.h"

using namespace engine;

TEST(DeferredQueue, RunsInOrderAndDropsCallsOfFreedOwners) {
    DeferredQueue q;
    std::vector<int> order;
    auto owner = std::make_unique<Object>();
    q.call_deferred([&] { order.push_back(1); });
    q.call_deferred([&] { order.push_back(2); }, owner.get());
    q.call_deferred([&] { order.push_back(3); });
    q.call_deferred(nullptr); // ignored
    EXPECT_EQ(q.pending(), 3u);
    owner.reset();
    EXPECT_EQ(q.flush(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(q.pending(), 0u);
}

TEST(DeferredQueue, CallsQueuedDuringFlushRunInTheSameFlushUpToTheRoundLimit) {
    DeferredQueue q;
    int chained = 0;
    q.call_deferred([&] { q.call_deferred([&] { ++chained; }); });
    EXPECT_EQ(q.flush(), 2u);
    EXPECT_EQ(chained, 1);

    // A call that re-queues itself forever cannot hang the flush.
    int runs = 0;
    std::function<void()> forever = [&] {
        ++runs;
        q.call_deferred(forever);
    };
    q.call_deferred(forever);
    // Each round runs the one call queued by the round before, so runs equals the limit and the
    // last re-queued call stays pending.
    EXPECT_EQ(q.flush(), size_t(DeferredQueue::MAX_FLUSH_ROUNDS));
    EXPECT_EQ(runs, DeferredQueue::MAX_FLUSH_ROUNDS);
    EXPECT_EQ(q.pending(), 1u);
    q.clear();
    EXPECT_EQ(q.flush(), 0u);
}

TEST(DeferredQueue, AcceptsCallsFromOtherThreads) {
    DeferredQueue q;
    int sum = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&q, &sum] {
            for (int i = 0; i < 100; ++i)
                q.call_deferred([&sum] { ++sum; });
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(q.flush(), 400u);
    // A plain int is enough: the threads only queue the increments, and this thread runs them
    // after the joins.
    EXPECT_EQ(sum, 400);
}
