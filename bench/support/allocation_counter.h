#pragma once

// Counts every heap allocation of the benchmark binary that includes this header (include it in one
// file only): global replacements of new and delete on top of malloc and free.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "bench/support/allocation_sites.h"

namespace bench_support {
inline std::atomic<int64_t> allocations{0};
} // namespace bench_support

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    bench_support::allocations.fetch_add(1, std::memory_order_relaxed);
    bench_support::AllocationSites::record();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    bench_support::allocations.fetch_add(1, std::memory_order_relaxed);
    bench_support::AllocationSites::record();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
