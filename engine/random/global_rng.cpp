/*
 * Holds a non-owning pointer to the installed generator and falls back to a built-in one,
 * constructed on first use, while that pointer is null.
 */
#include "engine/random/global_rng.h"

namespace engine {

namespace {
RandomNumberGenerator& builtin_rng() {
    static RandomNumberGenerator rng;
    return rng;
}
RandomNumberGenerator* installed = nullptr;
} // namespace

RandomNumberGenerator& global_rng() {
    return installed ? *installed : builtin_rng();
}

RandomNumberGenerator* set_global_rng(RandomNumberGenerator* rng) {
    RandomNumberGenerator* previous = installed;
    installed = rng;
    return previous;
}

} // namespace engine
