#pragma once

#include <cstdint>

#include "engine/core/variant.h"

namespace engine {

// A hash of a value that is the same on every machine and in every run (not std::hash): it is
// defined over the value, element-wise for Arrays, so hash_variant(Array{seed, "shop"}) can seed a
// random stream. INT and FLOAT values hash differently (1 and 1.0 differ), STRING and STRING_NAME
// with the same text hash alike. OBJECT values hash their instance id, which is not stable between
// runs.
uint64_t hash_variant(const Variant& value);

} // namespace engine
