/*
 * Computes the byte-string and double hashes by folding input into a 64-bit state and finishing
 * with hash_mix64. Unsigned arithmetic wraps, which the multiplications rely on.
 */
#include "engine/core/hashing.h"

#include <bit>
#include <cmath>

namespace engine {

namespace {
constexpr uint64_t K1 = 0x9e3779b97f4a7c15ULL;
constexpr uint64_t K2 = 0xc2b2ae3d27d4eb4fULL;

// Puts the first byte lowest: bytes 01 02 give 0x0201. n must not exceed 8, or the shift would
// reach 64 bits.
uint64_t load_le(const unsigned char* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    return v;
}
} // namespace

uint64_t hash_bytes(const void* data, size_t size, uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t h = seed ^ (uint64_t(size) * K1);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        h ^= hash_mix64(load_le(p + i, 8));
        h = std::rotl(h, 27) * K1 + K2;
    }
    if (i < size) {
        // The tail has 1 to 7 bytes, so the top byte is free to carry its length.
        h ^= hash_mix64(load_le(p + i, size - i) ^ (uint64_t(size - i) << 56));
        h = std::rotl(h, 27) * K1 + K2;
    }
    return hash_mix64(h ^ uint64_t(size));
}

uint64_t hash_double(double value) {
    uint64_t bits;
    if (std::isnan(value))
        bits = 0x7ff8000000000000ULL;
    else if (value == 0.0)
        bits = 0;
    else
        bits = std::bit_cast<uint64_t>(value);
    return hash_mix64(bits ^ K2);
}

} // namespace engine
