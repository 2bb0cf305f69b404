#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Stable, machine-independent hashing helpers. Unlike std::hash, these give the same numbers on every
// platform and in every run, so they can seed random streams and key caches stored on disk.

namespace engine {

// 64-bit finaliser with good avalanche (a splitmix-style mix).
constexpr uint64_t hash_mix64(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Combines a running hash with one more value; order-dependent.
constexpr uint64_t hash_combine(uint64_t seed, uint64_t value) {
    return hash_mix64(seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)));
}

// Hash of a byte string. Bytes are read one by one, so the result does not depend on endianness.
uint64_t hash_bytes(const void* data, size_t size, uint64_t seed = 0);

inline uint64_t hash_string(std::string_view text, uint64_t seed = 0) {
    return hash_bytes(text.data(), text.size(), seed);
}

// The tag a text key's hash starts from: STRING and STRING_NAME keys of a Dictionary or a Variant share
// it (4 is Variant::STRING; variant.cpp checks that the two agree).
inline constexpr uint64_t TEXT_KEY_TAG = hash_mix64(uint64_t(4) + 1);

// The hash a Dictionary or a Variant gives a text key whose text hashes to text_hash.
constexpr uint64_t text_key_hash(uint64_t text_hash) {
    return hash_combine(TEXT_KEY_TAG, text_hash);
}

// Hash of a double's value: 0.0 and -0.0 hash alike, and every NaN hashes alike.
uint64_t hash_double(double value);

} // namespace engine
