/*
 * Forwards to the value's own hash and adds nothing to it.
 */
#include "engine/random/hash_variant.h"

namespace engine {

uint64_t hash_variant(const Variant& value) {
    return value.hash();
}

} // namespace engine
