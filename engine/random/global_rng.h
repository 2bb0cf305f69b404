#pragma once

#include <cstdint>

#include "engine/random/random_number_generator.h"

namespace engine {

// The process-wide generator for cosmetic randomness (sound variants, animation speeds). It starts
// unpredictably seeded. Tests install their own generator to make such draws reproducible.
// Main thread only.
RandomNumberGenerator& global_rng();
// Installs rng as the process-wide generator (not owned; must outlive its use); nullptr restores the
// built-in one. Returns the previously installed generator (nullptr for the built-in one).
RandomNumberGenerator* set_global_rng(RandomNumberGenerator* rng);

// Installs a generator with a fixed seed for its lifetime, then restores the previous one.
class ScopedGlobalRng {
public:
    explicit ScopedGlobalRng(uint64_t seed) : rng_(seed), previous_(set_global_rng(&rng_)) {}
    ~ScopedGlobalRng() { set_global_rng(previous_); }
    ScopedGlobalRng(const ScopedGlobalRng&) = delete;
    ScopedGlobalRng& operator=(const ScopedGlobalRng&) = delete;
    RandomNumberGenerator& rng() { return rng_; }

private:
    RandomNumberGenerator rng_;
    RandomNumberGenerator* previous_;
};

} // namespace engine
