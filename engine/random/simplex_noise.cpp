/*
 * Computes seeded 2D gradient noise on a triangular lattice. set_seed() shuffles the permutation
 * table that noise() reads to give each lattice corner a gradient, and get_noise_2d() layers
 * noise() at changing frequencies and amplitudes. The table depends on the seed alone, so an equal
 * seed and equal settings give the same field.
 */
#include "engine/random/simplex_noise.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/random/random_number_generator.h"

namespace engine {

namespace {
constexpr double F2 = 0.36602540378443864676; // (sqrt(3) - 1) / 2
constexpr double G2 = 0.21132486540518711775; // (3 - sqrt(3)) / 6
constexpr double GRADIENTS[12][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0},  {-1, 0},
                                     {0, 1}, {0, -1}, {1, 1},  {-1, 1},  {1, -1}, {-1, -1}};

// floor(v) mod 256, exact for any finite v.
int cell(double v) {
    // fmod keeps the sign, so -1 stays -1 and the mask makes it 255; reducing first keeps the cast
    // in range for huge coordinates.
    return int(int64_t(std::fmod(std::floor(v), 256.0)) & 255);
}

double corner(double x, double y, int gradient) {
    double t = 0.5 - x * x - y * y;
    if (t < 0.0) return 0.0;
    t *= t;
    return t * t * (GRADIENTS[gradient][0] * x + GRADIENTS[gradient][1] * y);
}
} // namespace

void SimplexNoise::set_seed(uint64_t seed) {
    seed_ = seed;
    std::vector<uint8_t> p(256);
    std::iota(p.begin(), p.end(), uint8_t(0));
    RandomNumberGenerator rng(seed);
    rng.shuffle(p);
    // Doubled because an index in noise() can reach 255 + 1 + 255 = 511, which then needs no wrap.
    for (int i = 0; i < 512; ++i)
        perm_[size_t(i)] = p[size_t(i & 255)];
}

void SimplexNoise::set_octaves(int octaves) {
    octaves_ = std::clamp(octaves, 1, MAX_OCTAVES);
}

double SimplexNoise::noise(double x, double y) const {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.0;
    const double s = (x + y) * F2;
    const double fi = std::floor(x + s), fj = std::floor(y + s);
    const double t = (fi + fj) * G2;
    const double x0 = x - (fi - t), y0 = y - (fj - t);
    // Picks the triangle of the cell: offsets 0.5 and 0.1 step in x first, while a tie steps in y.
    const int i1 = x0 > y0 ? 1 : 0, j1 = x0 > y0 ? 0 : 1;
    const double x1 = x0 - i1 + G2, y1 = y0 - j1 + G2;
    const double x2 = x0 - 1.0 + 2.0 * G2, y2 = y0 - 1.0 + 2.0 * G2;
    const int ii = cell(fi), jj = cell(fj);
    // Every index is a sum of values in 0..255 (cells, corner steps, table entries): no sign to lose.
    const auto at = [](int v) { return static_cast<size_t>(v); };
    const int g0 = perm_[at(ii) + perm_[at(jj)]] % 12;
    const int g1 = perm_[at(ii) + at(i1) + perm_[at(jj) + at(j1)]] % 12;
    const int g2 = perm_[at(ii) + 1 + perm_[at(jj) + 1]] % 12;
    const double n = 70.0 * (corner(x0, y0, g0) + corner(x1, y1, g1) + corner(x2, y2, g2));
    return std::clamp(n, -1.0, 1.0);
}

double SimplexNoise::get_noise_2d(double x, double y) const {
    double sum = 0.0, amplitude = 1.0, total = 0.0, frequency = frequency_;
    for (int octave = 0; octave < octaves_; ++octave) {
        // Each octave samples a shifted copy so their lattices do not line up.
        sum += amplitude * noise(x * frequency + octave * 17.0, y * frequency + octave * 31.0);
        // Dividing by the summed amplitudes keeps the range: three octaves at gain 0.5 give 1 +
        // 0.5 + 0.25 = 1.75.
        total += amplitude;
        amplitude *= gain_;
        frequency *= lacunarity_;
    }
    if (!(total > 0.0)) return 0.0;
    return std::clamp(sum / total, -1.0, 1.0);
}

} // namespace engine
