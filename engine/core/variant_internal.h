#pragma once

#include <cstdint>
#include <string>

#include "engine/core/variant.h"

// Shared recursive helpers of Variant, Array and Dictionary. The depth limit keeps a container that
// contains itself from recursing without end.
namespace engine::variant_internal {

inline constexpr int MAX_RECURSION_DEPTH = 256;

void stringify(std::string& out, const Variant& v, int depth, bool quote_strings);
bool equals(const Variant& a, const Variant& b, int depth);
bool key_equals(const Variant& a, const Variant& b, int depth);
uint64_t hash(const Variant& v, int depth);
Variant duplicate(const Variant& v, bool deep, int depth);
Array duplicate_array(const Array& a, bool deep, int depth);
Dictionary duplicate_dictionary(const Dictionary& d, bool deep, int depth);

} // namespace engine::variant_internal
