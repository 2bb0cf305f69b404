#pragma once

#include <cstddef>
#include <new>

namespace engine::block_pool {

// Small blocks kept when freed, for the next request of the same size class: for objects made and
// dropped every frame (coroutine frames, task states). Sizes are rounded up to 64 bytes; blocks of
// up to MAX_POOLED_SIZE bytes are kept, at most MAX_KEPT per size class, anything else goes straight
// to the heap. Any thread. Builds with the address sanitizer keep nothing, so it still sees every
// use of a freed block.
inline constexpr size_t MAX_POOLED_SIZE = 2048;
inline constexpr size_t MAX_KEPT = 512;

void* allocate(size_t size);
void deallocate(void* block, size_t size) noexcept;
// Blocks kept now, over all sizes (diagnostics and tests).
size_t kept_count();
// Whether freed blocks are kept at all in this build.
bool keeps_blocks();

// A standard allocator over the pool, for std::allocate_shared and the like.
template <class T> struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U> Allocator(const Allocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(block_pool::allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { block_pool::deallocate(p, n * sizeof(T)); }
    template <class U> bool operator==(const Allocator<U>&) const noexcept { return true; }
};

} // namespace engine::block_pool
