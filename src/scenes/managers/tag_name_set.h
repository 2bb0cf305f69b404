#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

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

// What a NameSet found in one dictionary, kept while the dictionary keeps its layout: the same keys are
// there and the places found still hold their values, so a value assigned since is read where it stands.
// A dictionary of another layout (or another dictionary) is walked again.
class KeptScan {
public:
    template <uint32_t N>
    typename NameSet<N>::Bits scan(const NameSet<N>& set, const engine::Dictionary& d,
                                   const engine::Variant* (&values)[N]) {
        static_assert(N <= MAX_NAMES);
        const uint64_t layout = d.layout_version();
        if (layout_ != layout) {
            const engine::Variant* found[N] = {};
            bits_ = set.scan(d, d.size(), found);
            std::copy(std::begin(found), std::end(found), values_.begin());
            layout_ = layout;
        }
        std::copy(values_.begin(), values_.begin() + N, std::begin(values));
        return bits_;
    }

private:
    static constexpr uint32_t MAX_NAMES = 32;
    uint64_t layout_ = 0;
    uint32_t bits_ = 0;
    std::array<const engine::Variant*, MAX_NAMES> values_{};
};

} // namespace game
