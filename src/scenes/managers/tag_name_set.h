#pragma once

#include <array>
#include <cstdint>

#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "resources/kept_names.h"

namespace game {

// A few tag names, numbered in their order, with a small table from an interned name to its number: one
// walk of a unit's dictionary tells which of them it holds, in place of a look-up per name.
template <uint32_t N> class NameSet {
    static_assert(N > 0 && N <= 32);

public:
    using Bits = uint32_t;

    explicit NameSet(const std::array<const engine::StringName*, N>& names) : numbers_(names) {}

    // Bit i set when the dictionary holds name i; values[i] is then its value (other values are left alone).
    // size is the dictionary's size, asked beforehand so that several dictionaries are fetched at once.
    Bits scan(const engine::Dictionary& d, int64_t size, const engine::Variant* (&values)[N]) const {
        return static_cast<Bits>(numbers_.scan(d, size, values));
    }

private:
    NameNumbers<N> numbers_;
};

} // namespace game
