/*
 * Checks simplex noise for pinned values, range, smoothness and odd input; noise is the raw
 * function, while get_noise_2d also depends on the octave and frequency settings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/random/simplex_noise.h"

using namespace engine;

TEST(SimplexNoise, PinnedAndDeterministic) {
    SimplexNoise s(3);
    EXPECT_DOUBLE_EQ(s.noise(0.3, 0.7), -0.40119182259646674);
    EXPECT_DOUBLE_EQ(s.noise(-12.25, 4.5), -0.019205749823433371);
    s.set_octaves(4);
    s.set_frequency(0.05);
    EXPECT_DOUBLE_EQ(s.get_noise_2d(10, 20), 0.087514541745305846);
    SimplexNoise other(4);
    EXPECT_NE(other.noise(0.3, 0.7), SimplexNoise(3).noise(0.3, 0.7));
}

TEST(SimplexNoise, StaysInRangeAndVariesSmoothly) {
    SimplexNoise s(9);
    s.set_octaves(5);
    s.set_lacunarity(2.0);
    s.set_gain(0.5);
    double low = 1, high = -1;
    for (int i = 0; i < 20000; ++i) {
        // Walks x from -1000 to about 1740, so both negative and positive coordinates are covered.
        const double x = i * 0.137 - 1000.0, y = i * 0.071 + 500.0;
        const double v = s.get_noise_2d(x, y);
        ASSERT_GE(v, -1.0);
        ASSERT_LE(v, 1.0);
        low = std::min(low, v);
        high = std::max(high, v);
        EXPECT_NEAR(s.noise(x, y), s.noise(x + 1e-4, y), 0.01); // continuous
    }
    EXPECT_LT(low, -0.3); // it does use the range
    EXPECT_GT(high, 0.3);
    EXPECT_EQ(s.noise(NAN, 1), 0.0);
    // Comparing the call with itself still catches NaN, which is not equal to itself.
    EXPECT_EQ(s.noise(1e300, -1e300), s.noise(1e300, -1e300)); // huge coordinates are safe
    // Octave counts are clamped at both ends, here to MAX_OCTAVES and to 1.
    s.set_octaves(100);
    EXPECT_EQ(s.get_octaves(), SimplexNoise::MAX_OCTAVES);
    s.set_octaves(0);
    EXPECT_EQ(s.get_octaves(), 1);
}
