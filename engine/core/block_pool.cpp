/*
 * Recycles small blocks through one free list per size class, all guarded by a single mutex.
 * allocate() and deallocate() both derive the class from the size, so a block must be returned
 * with a size of the class it was requested with. Calls to the heap happen outside the lock.
 */
#include "engine/core/block_pool.h"

#include <array>
#include <mutex>
#include <vector>

namespace engine::block_pool {

namespace {

constexpr size_t GRAIN = 64;
constexpr size_t CLASSES = MAX_POOLED_SIZE / GRAIN;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool KEEP_BLOCKS = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool KEEP_BLOCKS = false;
#else
constexpr bool KEEP_BLOCKS = true;
#endif
#else
constexpr bool KEEP_BLOCKS = true;
#endif

struct Pool {
    std::mutex mutex;
    std::array<std::vector<void*>, CLASSES> kept;
};

// Never destroyed: blocks may come back during static destruction.
Pool& pool() {
    static Pool* p = new Pool();
    return *p;
}

// Size class of a request, or CLASSES when it is not pooled.
size_t class_of(size_t size) {
    if (!KEEP_BLOCKS || size == 0 || size > MAX_POOLED_SIZE) return CLASSES;
    // Subtracting 1 keeps exact multiples in the lower class: 1 and 64 give 0, 65 gives 1, 2048
    // gives 31.
    return (size - 1) / GRAIN;
}

} // namespace

void* allocate(size_t size) {
    const size_t c = class_of(size);
    if (c == CLASSES) return ::operator new(size);
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        std::vector<void*>& list = p.kept[c];
        if (!list.empty()) {
            void* block = list.back();
            list.pop_back();
            return block;
        }
    }
    // The full class size is allocated, 128 bytes for a request of 65, so the block can later
    // serve any request of its class.
    return ::operator new((c + 1) * GRAIN);
}

void deallocate(void* block, size_t size) noexcept {
    if (block == nullptr) return;
    const size_t c = class_of(size);
    if (c == CLASSES) {
        ::operator delete(block);
        return;
    }
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        std::vector<void*>& list = p.kept[c];
        if (list.size() < MAX_KEPT) {
            // Reserved once at the limit, so later push_backs never reallocate.
            if (list.capacity() == 0) list.reserve(MAX_KEPT);
            list.push_back(block);
            return;
        }
    }
    ::operator delete(block);
}

bool keeps_blocks() {
    return KEEP_BLOCKS;
}

size_t kept_count() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    size_t n = 0;
    for (const auto& list : p.kept)
        n += list.size();
    return n;
}

} // namespace engine::block_pool
