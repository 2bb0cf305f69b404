#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/packed_array.h"

namespace engine {

// A seedable pseudo-random generator (PCG32: 64-bit state, 32-bit output). Every draw uses only
// integer arithmetic and IEEE basic operations, so a generator seeded alike yields bit-identical
// sequences on every machine and compiler. No std:: distributions are used.
//
// Ranges never cause undefined behaviour: a range given high-to-low is swapped.
class RandomNumberGenerator {
public:
    static constexpr uint64_t DEFAULT_SEED = 0x853c49e6748fea9bULL;

    // Seeded from an unpredictable source (the system's random device and clock).
    RandomNumberGenerator();
    explicit RandomNumberGenerator(uint64_t seed);

    // Restarts the sequence from seed. get_seed() returns the last seed set.
    void set_seed(uint64_t seed);
    uint64_t get_seed() const { return seed_; }
    // Raw generator state, to save and restore a position in the sequence exactly.
    void set_state(uint64_t state) { state_ = state; }
    uint64_t get_state() const { return state_; }
    // Seeds from an unpredictable source.
    void randomize();

    // Uniform 32-bit unsigned integer.
    uint32_t randi();
    // Uniform 64-bit unsigned integer (two draws).
    uint64_t randi64();
    // Uniform float in [0, 1) with 32 bits of resolution (one draw).
    double randf();
    // Uniform integer in [low, high], both included; any int64 bounds, swapped when low > high.
    int64_t randi_range(int64_t low, int64_t high);
    // Uniform float in [low, high); swapped when low > high; low when equal.
    double randf_range(double low, double high);
    // Normally distributed float (Marsaglia polar method with a portable logarithm).
    double randfn(double mean = 0.0, double deviation = 1.0);

    // Fisher-Yates from the top: for i = size-1 .. 1, swap i with randi_range(0, i).
    // Arrays of 0 or 1 elements draw nothing.
    void shuffle(Array& array);
    template <class T> void shuffle(std::vector<T>& items) {
        for (int64_t i = int64_t(items.size()) - 1; i >= 1; --i) {
            int64_t j = randi_range(0, i);
            std::swap(items[size_t(i)], items[size_t(j)]);
        }
    }
    // Index picked with probability weight / sum (negative weights count as 0). -1 without drawing
    // when the list is empty or the sum is not positive (or not finite).
    int64_t rand_weighted(std::span<const double> weights);
    int64_t rand_weighted(const std::vector<double>& weights) {
        return rand_weighted(std::span<const double>(weights));
    }
    int64_t rand_weighted(const PackedFloat32Array& weights);
    int64_t rand_weighted(const PackedFloat64Array& weights) {
        return rand_weighted(std::span<const double>(weights.vector()));
    }
    // Weights given as an Array of numbers (non-numbers count as 0).
    int64_t rand_weighted(const Array& weights);

private:
    uint64_t seed_ = DEFAULT_SEED;
    uint64_t state_ = 0;
};

// The natural logarithm computed with basic IEEE operations only (same result on every machine).
// Returns -inf for 0, NaN for negative or NaN input, +inf for +inf.
double portable_log(double x);

} // namespace engine
