/*
 * Pins down the random generator's exact output, its edge cases and its rough statistics. Many
 * tests run two generators from one seed and compare their next draws, which shows how many
 * numbers an operation used as well as what it returned. The last test covers the global
 * generator, which can be swapped for a scope or by pointer and must come back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"

using namespace engine;

// Pinned sequences: these numbers must never change, on any machine, or saved seeds replay differently.
TEST(RandomNumberGenerator, PinnedSequences) {
    RandomNumberGenerator a(12345);
    const uint32_t expected_a[] = {1411482639u, 3165192603u, 3360792183u, 2433038347u, 628889468u};
    for (uint32_t e : expected_a)
        EXPECT_EQ(a.randi(), e);

    RandomNumberGenerator zero(0);
    const uint32_t expected_zero[] = {3894649422u, 2055130073u, 2315086854u};
    for (uint32_t e : expected_zero)
        EXPECT_EQ(zero.randi(), e);

    // Compared exactly, without tolerance: even a difference in the last bit of a double would
    // mean that a replay has drifted.
    RandomNumberGenerator f(7);
    EXPECT_EQ(f.randf(), 0.29650168656371534);
    EXPECT_EQ(f.randf(), 0.97819196339696646);
    EXPECT_EQ(f.randf(), 0.40990554774180055);

    RandomNumberGenerator dice(7);
    const int64_t expected_dice[] = {4, 1, 3, 1, 5};
    for (int64_t e : expected_dice)
        EXPECT_EQ(dice.randi_range(1, 6), e);

    RandomNumberGenerator normal(99);
    EXPECT_EQ(normal.randfn(0, 1), 0.95519721107203237);
    EXPECT_EQ(normal.randfn(0, 1), 2.0634488359163541);
    EXPECT_EQ(normal.randfn(0, 1), -0.042143847264892384);
}

TEST(RandomNumberGenerator, SeedAndStateRestoreTheSequence) {
    RandomNumberGenerator a(2026), b(2026);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.randi(), b.randi());
    // The state is a position in the sequence: after going back to it, the eleventh draw comes out
    // again. set_seed instead returns to the very start, as the comparison with a fresh generator
    // shows.
    const uint64_t state = a.get_state();
    const uint32_t next = a.randi();
    a.randi();
    a.set_state(state);
    EXPECT_EQ(a.randi(), next);
    a.set_seed(2026);
    EXPECT_EQ(a.get_seed(), 2026u);
    RandomNumberGenerator c(2026);
    EXPECT_EQ(a.randi(), c.randi());
    RandomNumberGenerator d(2027);
    RandomNumberGenerator e(2026);
    EXPECT_NE(d.randi(), e.randi());
}

TEST(RandomNumberGenerator, RangeEdges) {
    RandomNumberGenerator rng(1);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(rng.randi_range(5, 5), 5);
        const int64_t swapped = rng.randi_range(6, 1); // low > high is swapped, never UB
        EXPECT_GE(swapped, 1);
        EXPECT_LE(swapped, 6);
        const int64_t neg = rng.randi_range(-3, -1);
        EXPECT_GE(neg, -3);
        EXPECT_LE(neg, -1);
        // This range holds 2^64 values, one more than uint64_t can express, so a size computed as
        // high - low + 1 wraps to 0 and needs its own handling.
        rng.randi_range(INT64_MIN, INT64_MAX); // whole range: no overflow
        // 2^63 + 1 values: the size fits in an unsigned 64-bit number but not in a signed one.
        const int64_t wide = rng.randi_range(INT64_MIN, 0);
        EXPECT_LE(wide, 0);
        const int64_t top = rng.randi_range(INT64_MAX - 1, INT64_MAX);
        EXPECT_GE(top, INT64_MAX - 1);
        const double f = rng.randf_range(2.0, -2.0);
        EXPECT_GE(f, -2.0);
        EXPECT_LE(f, 2.0);
        EXPECT_EQ(rng.randf_range(3.0, 3.0), 3.0);
        const double u = rng.randf();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
}

TEST(RandomNumberGenerator, BothEndsOfAnInclusiveRangeAppearEvenly) {
    RandomNumberGenerator rng(77);
    int counts[6] = {};
    constexpr int DRAWS = 60000;
    for (int i = 0; i < DRAWS; ++i)
        ++counts[rng.randi_range(1, 6) - 1];
    // Each face is expected 10000 times with a standard deviation of about 91, so 600 is a wide
    // margin; the fixed seed also makes the counts the same in every run.
    for (int c : counts)
        EXPECT_NEAR(c, DRAWS / 6, 600);
    double sum = 0, sum_sq = 0;
    for (int i = 0; i < DRAWS; ++i) {
        const double v = rng.randfn(10.0, 2.0);
        sum += v;
        sum_sq += v * v;
    }
    const double mean = sum / DRAWS;
    EXPECT_NEAR(mean, 10.0, 0.05);
    // The spread is recovered as the root of the mean square minus the squared mean, and should
    // match the deviation of 2 passed to randfn.
    EXPECT_NEAR(std::sqrt(sum_sq / DRAWS - mean * mean), 2.0, 0.05);
}

TEST(RandomNumberGenerator, WeightedPick) {
    RandomNumberGenerator rng(5);
    EXPECT_EQ(rng.rand_weighted(std::vector<double>{}), -1);
    EXPECT_EQ(rng.rand_weighted(std::vector<double>{0, 0}), -1);
    EXPECT_EQ(rng.rand_weighted(std::vector<double>{-1, -2}), -1);
    // Refusals draw nothing.
    RandomNumberGenerator twin(5);
    // Had any of the three refused picks used a number, rng would be ahead of twin and the two
    // draws would differ.
    EXPECT_EQ(rng.randi(), twin.randi());
    // Unusable weights (infinite, NaN, negative) count as 0.
    EXPECT_EQ(rng.rand_weighted(std::vector<double>{std::numeric_limits<double>::infinity(), 1}), 1);
    EXPECT_EQ(rng.rand_weighted(std::vector<double>{std::nan(""), -3, 2}), 2);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(rng.rand_weighted(std::vector<double>{0, 5}), 1);
        EXPECT_EQ(rng.rand_weighted(std::vector<double>{5, 0}), 0);
        // In a mixed Array the string is never picked, which leaves 2.5 at index 1 as the only
        // choice.
        EXPECT_EQ(rng.rand_weighted(Array{0, 2.5, "x"}), 1);
    }
    int counts[3] = {};
    for (int i = 0; i < 30000; ++i)
        ++counts[rng.rand_weighted(PackedFloat64Array{1, 2, 3})];
    // The weights add up to 6, so index 0 should get 30000 * 1/6 = 5000 picks, index 1 twice and
    // index 2 three times as many.
    EXPECT_NEAR(counts[0], 5000, 400);
    EXPECT_NEAR(counts[1], 10000, 400);
    EXPECT_NEAR(counts[2], 15000, 400);
}

TEST(RandomNumberGenerator, ShuffleDrawsOncePerPositionFromTheTop) {
    RandomNumberGenerator rng(11), twin(11);
    Array one{"x"};
    rng.shuffle(one);
    EXPECT_EQ(one, Array{"x"});
    Array empty;
    rng.shuffle(empty);
    EXPECT_EQ(rng.randi(), twin.randi()); // arrays of 0 or 1 elements draw nothing

    Array a{0, 1, 2, 3, 4};
    std::vector<int> expected{0, 1, 2, 3, 4};
    rng.shuffle(a);
    // Replays the shuffle with the twin: position 4 swaps with a draw from 0 to 4, position 3 with
    // one from 0 to 3, down to position 1. That is four draws for five elements; another direction
    // or range would change every seeded shuffle.
    for (int i = 4; i >= 1; --i)
        std::swap(expected[size_t(i)], expected[size_t(twin.randi_range(0, i))]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i].as_int(), expected[size_t(i)]);
}

TEST(RandomNumberGenerator, PortableLogMatchesTheLibrary) {
    for (double x : {1e-300, 1e-10, 0.001, 0.1, 0.5, 0.70710678, 0.9999999, 1.0, 1.0000001, 2.0, 10.0,
                     12345.678, 1e300}) {
        // The tolerance is absolute while the logarithm is within 1 of zero and relative beyond
        // that: for 1e300, whose log is about 690.8, it is roughly 7e-13.
        EXPECT_NEAR(portable_log(x), std::log(x), 1e-15 * std::max(1.0, std::abs(std::log(x)))) << x;
    }
    EXPECT_EQ(portable_log(1.0), 0.0);
    EXPECT_EQ(portable_log(0.0), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(portable_log(-1.0)));
    EXPECT_EQ(portable_log(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    // The smallest subnormal is 2^-1074, so the result is -1074 * ln 2; reading its exponent bits
    // as those of a normal number would miss this.
    EXPECT_NEAR(portable_log(std::numeric_limits<double>::denorm_min()), -744.44007192138127, 1e-12);
}

TEST(GlobalRng, CanBeReplacedAndRestored) {
    RandomNumberGenerator* builtin = &global_rng();
    {
        ScopedGlobalRng fixed(42);
        RandomNumberGenerator reference(42);
        EXPECT_EQ(&global_rng(), &fixed.rng());
        EXPECT_EQ(global_rng().randi(), reference.randi());
        {
            ScopedGlobalRng inner(43);
            EXPECT_EQ(&global_rng(), &inner.rng());
        }
        // Leaving the inner scope brings back the outer replacement, not the built-in generator.
        EXPECT_EQ(&global_rng(), &fixed.rng());
    }
    EXPECT_EQ(&global_rng(), builtin);
    RandomNumberGenerator mine(1);
    // Returns the replacement that was in force before, or null when the built-in one was. The
    // generator is used by address, so it must be taken out again before it goes out of scope.
    EXPECT_EQ(set_global_rng(&mine), nullptr);
    EXPECT_EQ(&global_rng(), &mine);
    EXPECT_EQ(set_global_rng(nullptr), &mine);
    EXPECT_EQ(&global_rng(), builtin);
}
