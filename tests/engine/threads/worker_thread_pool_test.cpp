/*
 * Checks the worker pool, the semaphore and the main-thread test against real threads. Tasks
 * capture test locals by reference, so a test waits for its tasks, or lets the pool's destructor
 * finish them, before it reads the results or lets the locals go. Values written by tasks are
 * atomics for the same reason.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/threads/main_thread.h"
#include "engine/threads/semaphore.h"
#include "engine/threads/worker_thread_pool.h"

using namespace engine;

TEST(WorkerThreadPool, GroupTaskCoversEveryIndexOnce) {
    WorkerThreadPool pool(4);
    EXPECT_EQ(pool.get_thread_count(), 4);
    constexpr uint32_t COUNT = 10000;
    // Sized once, as atomics cannot be moved by a growing vector. Comparing with exactly 1 catches
    // an index that was skipped as well as one that ran twice.
    std::vector<std::atomic<int>> hits(COUNT);
    auto id = pool.add_group_task([&](uint32_t i) { hits[i].fetch_add(1); }, COUNT);
    EXPECT_EQ(pool.wait_for_group_task_completion(id), OK);
    for (uint32_t i = 0; i < COUNT; ++i)
        ASSERT_EQ(hits[i].load(), 1) << i;
    EXPECT_EQ(pool.wait_for_group_task_completion(id), ERR_INVALID_PARAMETER); // already waited
    EXPECT_EQ(pool.wait_for_group_task_completion(12345), ERR_INVALID_PARAMETER);
}

TEST(WorkerThreadPool, EmptyAndSmallGroups) {
    WorkerThreadPool pool(3);
    auto empty = pool.add_group_task([](uint32_t) { FAIL(); }, 0);
    // A group without elements is complete from the start, yet its id can still be waited for
    // once.
    EXPECT_TRUE(pool.is_group_task_completed(empty));
    EXPECT_EQ(pool.wait_for_group_task_completion(empty), OK);
    std::atomic<int> sum{0};
    // One element with a third argument of 8: index 0 must still run a single time, giving 0 + 1 =
    // 1.
    auto one = pool.add_group_task([&](uint32_t i) { sum += int(i) + 1; }, 1, 8);
    EXPECT_EQ(pool.wait_for_group_task_completion(one), OK);
    EXPECT_EQ(sum.load(), 1);
    auto processed = pool.add_group_task([&](uint32_t) {}, 50, 2);
    pool.wait_for_group_task_completion(processed);
    EXPECT_EQ(pool.get_group_processed_element_count(processed), 0u); // record released after the wait
}

TEST(WorkerThreadPool, TasksAndWaitingFromInsideATask) {
    WorkerThreadPool pool(1); // one worker: an inner wait must help instead of deadlocking
    std::atomic<int> inner_done{0};
    auto outer = pool.add_task([&] {
        EXPECT_TRUE(pool.is_worker_thread());
        auto inner = pool.add_task([&] { inner_done = 1; });
        EXPECT_EQ(pool.wait_for_task_completion(inner), OK);
    });
    EXPECT_EQ(pool.wait_for_task_completion(outer), OK);
    EXPECT_EQ(inner_done.load(), 1);
    EXPECT_FALSE(pool.is_worker_thread());
    // An empty function is refused with the invalid id instead of being queued.
    EXPECT_EQ(pool.add_task(nullptr), WorkerThreadPool::INVALID_TASK_ID);
}

TEST(WorkerThreadPool, DestructionFinishesQueuedWorkAndJoins) {
    // Declared outside the block so that it outlives the workers that add to it: 100 single tasks
    // and 100 group elements make 200.
    std::atomic<int> done{0};
    {
        WorkerThreadPool pool(2);
        for (int i = 0; i < 100; ++i)
            pool.add_task([&] { done.fetch_add(1); });
        pool.add_group_task([&](uint32_t) { done.fetch_add(1); }, 100);
    } // never waited for: the destructor still runs everything, then joins
    EXPECT_EQ(done.load(), 200);
}

TEST(Semaphore, CountsPostsAndWaits) {
    Semaphore s;
    EXPECT_FALSE(s.try_wait());
    s.post(2);
    EXPECT_EQ(s.get(), 2);
    EXPECT_TRUE(s.try_wait());
    // Takes the second of the two posts without blocking; the count is then 0, so the timed wait
    // below runs out and returns false.
    s.wait();
    EXPECT_FALSE(s.wait_for(std::chrono::milliseconds(1)));
    WorkerThreadPool pool(1);
    auto id = pool.add_task([&] { s.post(); });
    s.wait(); // woken by the worker
    pool.wait_for_task_completion(id);
    EXPECT_EQ(s.get(), 0);
}

TEST(MainThread, Detection) {
    EXPECT_TRUE(is_main_thread());
    WorkerThreadPool pool(1);
    // Starts as true, so the last check passes only if the task really ran and wrote false.
    std::atomic<bool> on_main{true};
    pool.wait_for_task_completion(pool.add_task([&] { on_main = is_main_thread(); }));
    EXPECT_FALSE(on_main.load());
}
