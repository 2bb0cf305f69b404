#include "engine/core/block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

namespace pool = engine::block_pool;

struct Held {
    void* block;
    size_t size;
    unsigned char mark;
};

void fill(const Held& h) {
    std::memset(h.block, h.mark, h.size);
}

bool intact(const Held& h) {
    const auto* bytes = static_cast<const unsigned char*>(h.block);
    for (size_t i = 0; i < h.size; ++i)
        if (bytes[i] != h.mark) return false;
    return true;
}

TEST(BlockPool, BlocksInUseNeverOverlapWhateverTheirSizes) {
    // Sizes on and around the size-class edges, a large one that is never kept, and a zero.
    const size_t sizes[] = {
        1, 63, 64, 65, 127, 128, 200, 1000, pool::MAX_POOLED_SIZE, pool::MAX_POOLED_SIZE + 1, 5000, 0};
    std::vector<Held> held;
    unsigned char mark = 1;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i)
            for (size_t size : sizes) {
                Held h{pool::allocate(size), size, mark++};
                ASSERT_NE(h.block, nullptr);
                fill(h);
                held.push_back(h);
            }
        // Every block still holds what was written into it, and no two share an address.
        std::set<void*> seen;
        for (const Held& h : held) {
            EXPECT_TRUE(intact(h)) << h.size;
            if (h.size > 0) {
                EXPECT_TRUE(seen.insert(h.block).second) << h.size;
            }
        }
        // Give back every other block; the next round takes them again.
        std::vector<Held> kept;
        for (size_t i = 0; i < held.size(); ++i) {
            if (i % 2 == 0)
                pool::deallocate(held[i].block, held[i].size);
            else
                kept.push_back(held[i]);
        }
        held = kept;
    }
    for (const Held& h : held) {
        EXPECT_TRUE(intact(h));
        pool::deallocate(h.block, h.size);
    }
}

TEST(BlockPool, FreedSmallBlocksAreKeptUpToTheCapAndLargeOnesAreNot) {
    if (!pool::keeps_blocks()) GTEST_SKIP() << "this build hands every block back to the heap";
    std::vector<void*> blocks;
    for (size_t i = 0; i < pool::MAX_KEPT + 10; ++i)
        blocks.push_back(pool::allocate(96));
    const size_t before = pool::kept_count();
    for (void* b : blocks)
        pool::deallocate(b, 96);
    // The class of 96 bytes was emptied by the requests above, so it now keeps exactly the cap.
    EXPECT_EQ(pool::kept_count() - before, pool::MAX_KEPT);
    // A request of the same class takes a kept block.
    void* again = pool::allocate(70);
    EXPECT_EQ(pool::kept_count() - before, pool::MAX_KEPT - 1);
    pool::deallocate(again, 70);
    // Large blocks go back to the heap.
    const size_t kept = pool::kept_count();
    pool::deallocate(pool::allocate(pool::MAX_POOLED_SIZE + 1), pool::MAX_POOLED_SIZE + 1);
    EXPECT_EQ(pool::kept_count(), kept);
}

TEST(BlockPool, SharedObjectsMadeThroughTheAllocatorLiveAndDieNormally) {
    struct Counted {
        int* alive;
        explicit Counted(int* a) : alive(a) { ++*alive; }
        ~Counted() { --*alive; }
    };
    int alive = 0;
    std::vector<std::shared_ptr<Counted>> objects;
    for (int i = 0; i < 100; ++i)
        objects.push_back(std::allocate_shared<Counted>(pool::Allocator<Counted>{}, &alive));
    EXPECT_EQ(alive, 100);
    std::weak_ptr<Counted> watch = objects.front();
    objects.clear();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(watch.expired());
}

} // namespace
