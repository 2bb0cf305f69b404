/*
 * Derives its random draws from one 64-bit state that randi() advances. Floats, ranges, normal
 * values and weighted picks consume its outputs in turn, so adding, dropping or reordering a call
 * changes what later draws return for a given seed. randi_range() and randfn() redraw rejected
 * values and so take a varying number of outputs.
 */
#include "engine/random/random_number_generator.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "engine/core/hashing.h"
#include "engine/core/variant.h"

namespace engine {

namespace {
// The multiplier is 1 modulo 4 and the increment is odd, which lets the state pass through all
// 2^64 values before repeating.
constexpr uint64_t PCG_MULTIPLIER = 6364136223846793005ULL;
constexpr uint64_t PCG_INCREMENT = 1442695040888963407ULL;

double clean_weight(double w) {
    return (std::isfinite(w) && w > 0.0) ? w : 0.0;
}

// Calls weight twice per index, so it must give the same answer both times. With weights 1, 0, 3
// the sum is 4; a randf() of 0.25 gives roll 1, which the strict comparison passes over at index
// 0, and index 2 is returned.
template <class GetWeight> int64_t pick_weighted(RandomNumberGenerator& rng, size_t count, GetWeight weight) {
    if (count == 0) return -1;
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += clean_weight(weight(i));
    if (!(sum > 0.0) || !std::isfinite(sum)) return -1;
    const double roll = rng.randf() * sum;
    double running = 0.0;
    int64_t last_positive = -1;
    for (size_t i = 0; i < count; ++i) {
        const double w = clean_weight(weight(i));
        if (w <= 0.0) continue;
        running += w;
        last_positive = int64_t(i);
        if (running > roll) return int64_t(i);
    }
    return last_positive; // roll rounded up to the sum: the last item that can be picked
}
} // namespace

RandomNumberGenerator::RandomNumberGenerator() {
    randomize();
}

RandomNumberGenerator::RandomNumberGenerator(uint64_t seed) {
    set_seed(seed);
}

void RandomNumberGenerator::set_seed(uint64_t seed) {
    seed_ = seed;
    // Stepping from 0 leaves PCG_INCREMENT in the state; the seed is then added and stepped once
    // more so that it spreads before the first draw.
    state_ = 0;
    randi();
    state_ += seed;
    randi();
}

void RandomNumberGenerator::randomize() {
    std::random_device device;
    uint64_t entropy = (uint64_t(device()) << 32) ^ uint64_t(device());
    entropy ^= uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    set_seed(hash_mix64(entropy));
}

uint32_t RandomNumberGenerator::randi() {
    const uint64_t old = state_;
    state_ = old * PCG_MULTIPLIER + PCG_INCREMENT;
    const uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = uint32_t(old >> 59u);
    // When rot is 0 the mask turns a left shift of 32, undefined for this type, into a shift of 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint64_t RandomNumberGenerator::randi64() {
    const uint64_t high = randi();
    return (high << 32) | randi();
}

double RandomNumberGenerator::randf() {
    return double(randi()) * (1.0 / 4294967296.0);
}

int64_t RandomNumberGenerator::randi_range(int64_t low, int64_t high) {
    if (low > high) std::swap(low, high);
    const uint64_t range = uint64_t(high) - uint64_t(low); // exact modulo 2^64
    // The full 64-bit span would make n wrap to 0 and the modulo divide by zero.
    if (range == std::numeric_limits<uint64_t>::max()) return int64_t(randi64());
    const uint64_t n = range + 1;
    uint64_t r;
    if (n <= (uint64_t(1) << 32)) {
        // Reject the low values that would bias the modulo.
        const uint64_t threshold = ((uint64_t(1) << 32) - n) % n;
        // For n = 6 the threshold is 4, so 0 to 3 are redrawn and the values left divide evenly
        // among the six results.
        do
            r = randi();
        while (r < threshold);
    } else {
        const uint64_t threshold = (0 - n) % n;
        do
            r = randi64();
        while (r < threshold);
    }
    return int64_t(uint64_t(low) + r % n);
}

double RandomNumberGenerator::randf_range(double low, double high) {
    if (low > high) std::swap(low, high);
    return low + (high - low) * randf();
}

double RandomNumberGenerator::randfn(double mean, double deviation) {
    double u, v, s;
    do {
        u = 2.0 * randf() - 1.0;
        v = 2.0 * randf() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    // Only u is used; the matching value from v is dropped, so get_state() alone captures the
    // position.
    return mean + deviation * u * std::sqrt(-2.0 * portable_log(s) / s);
}

void RandomNumberGenerator::shuffle(Array& array) {
    shuffle(array.vector());
}

int64_t RandomNumberGenerator::rand_weighted(std::span<const double> weights) {
    return pick_weighted(*this, weights.size(), [&](size_t i) { return weights[i]; });
}

int64_t RandomNumberGenerator::rand_weighted(const PackedFloat32Array& weights) {
    return pick_weighted(*this, size_t(weights.size()),
                         [&](size_t i) { return double(weights[int64_t(i)]); });
}

int64_t RandomNumberGenerator::rand_weighted(const Array& weights) {
    return pick_weighted(*this, size_t(weights.size()), [&](size_t i) {
        const Variant& w = weights.vector()[i];
        return w.is_num() ? w.as_float() : 0.0;
    });
}

double portable_log(double x) {
    if (std::isnan(x) || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    if (std::isinf(x)) return x;
    int exponent = 0;
    double m = std::frexp(x, &exponent); // exact: m in [0.5, 1)
    // Centres m around 1 so the series converges fast: x = 8 arrives as 0.5 with exponent 4 and
    // becomes 1 with exponent 3.
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --exponent;
    }
    // ln(m) = 2 atanh(z), z = (m - 1) / (m + 1), |z| < 0.1716.
    const double z = (m - 1.0) / (m + 1.0);
    const double z2 = z * z;
    double series = 2.0 / 23.0;
    for (int k = 21; k >= 1; k -= 2)
        series = 2.0 / k + z2 * series;
    constexpr double LN2_HI = 6.93147180369123816490e-01;
    constexpr double LN2_LO = 1.90821492927058770002e-10;
    const double e = double(exponent);
    // The small terms are summed first, so less of them is lost to rounding against the large one.
    return e * LN2_HI + (z * series + e * LN2_LO);
}

} // namespace engine
