#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"

namespace game {

// A few tag names, numbered in their order, with a small table from an interned name to its number: one
// walk of a unit's dictionary tells which of them it holds, in place of a look-up per name.
template <uint32_t N> class NameSet {
    static_assert(N > 0 && N <= 32);

public:
    using Bits = uint32_t;

    explicit NameSet(const std::array<const engine::StringName*, N>& names) : names_(names) {
        for (uint32_t i = 0; i < N; ++i) {
            size_t slot = slot_of(names[i]->entry());
            while (keys_[slot] != nullptr)
                slot = (slot + 1) & (SLOTS - 1);
            keys_[slot] = names[i]->entry();
            numbers_[slot] = i;
        }
    }

    // Bit i set when the dictionary holds name i; values[i] is then its value (other values are left alone).
    // size is the dictionary's size, asked beforehand so that several dictionaries are fetched at once.
    Bits scan(const engine::Dictionary& d, int64_t size, const engine::Variant* (&values)[N]) const {
        Bits bits = 0;
        if (size == 0) return bits;
        if (size > LARGE) {
            for (uint32_t i = 0; i < N; ++i)
                if (const engine::Variant* v = d.getptr(*names_[i])) {
                    bits |= Bits{1} << i;
                    values[i] = v;
                }
            return bits;
        }
        d.for_each([&](const engine::Variant& key, const engine::Variant& value) {
            const uint32_t i = number_of(key);
            if (i < N) {
                bits |= Bits{1} << i;
                values[i] = &value;
            }
        });
        return bits;
    }

private:
    static constexpr size_t SLOTS = std::max<size_t>(32, std::bit_ceil(size_t{2} * N)); // at least twice N
    static constexpr int SHIFT = 64 - std::countr_zero(SLOTS);
    static constexpr int64_t LARGE = 3 * int64_t{N} + 2; // past this a lookup per name costs less than a walk

    static size_t slot_of(const void* entry) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(entry) >> 4) * 0x9E3779B97F4A7C15ull >>
                                   SHIFT);
    }
    uint32_t number_of(const engine::Variant& key) const {
        if (const engine::StringName* name = key.get_if<engine::StringName>()) {
            const void* entry = name->entry();
            for (size_t slot = slot_of(entry);; slot = (slot + 1) & (SLOTS - 1)) {
                if (keys_[slot] == entry) return numbers_[slot];
                if (keys_[slot] == nullptr) return N;
            }
        }
        if (const std::string* text = key.get_if<std::string>()) // a key stored as plain text
            for (uint32_t i = 0; i < N; ++i)
                if (*text == names_[i]->str()) return i;
        return N;
    }

    std::array<const engine::StringName*, N> names_;
    const void* keys_[SLOTS] = {};
    uint32_t numbers_[SLOTS] = {};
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
