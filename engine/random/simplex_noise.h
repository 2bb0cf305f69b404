#pragma once

#include <array>
#include <cstdint>

namespace engine {

// Seedable 2D simplex noise with fractal octaves. Values lie in [-1, 1]. Deterministic across
// machines for the same seed and parameters.
class SimplexNoise {
public:
    static constexpr int MAX_OCTAVES = 9;

    SimplexNoise() { set_seed(0); }
    explicit SimplexNoise(uint64_t seed) { set_seed(seed); }

    void set_seed(uint64_t seed);
    uint64_t get_seed() const { return seed_; }
    // Coordinates are multiplied by the frequency before sampling (default 1).
    void set_frequency(double frequency) { frequency_ = frequency; }
    double get_frequency() const { return frequency_; }
    // Number of layers summed (1..MAX_OCTAVES, clamped; default 1).
    void set_octaves(int octaves);
    int get_octaves() const { return octaves_; }
    // Frequency factor between octaves (default 2).
    void set_lacunarity(double lacunarity) { lacunarity_ = lacunarity; }
    double get_lacunarity() const { return lacunarity_; }
    // Amplitude factor between octaves (default 0.5).
    void set_gain(double gain) { gain_ = gain; }
    double get_gain() const { return gain_; }

    // One octave of raw simplex noise at (x, y), in [-1, 1] (frequency not applied).
    double noise(double x, double y) const;
    // Fractal sum of the octaves at (x, y) * frequency, normalised to [-1, 1].
    double get_noise_2d(double x, double y) const;

private:
    uint64_t seed_ = 0;
    double frequency_ = 1.0;
    int octaves_ = 1;
    double lacunarity_ = 2.0;
    double gain_ = 0.5;
    std::array<uint8_t, 512> perm_{};
};

} // namespace engine
