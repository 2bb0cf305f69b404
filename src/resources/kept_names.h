#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "resources/tag_parser.h"

namespace game {

// A few tag names, numbered in their order, with a small table from an interned name to its number: one
// walk of a dictionary tells which of them it holds, in place of a look-up per name.
template <uint32_t N> class NameNumbers {
    static_assert(N > 0 && N <= 64);

public:
    explicit NameNumbers(const std::array<const engine::StringName*, N>& names) : names_(names) {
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
    uint64_t scan(const engine::Dictionary& d, int64_t size, const engine::Variant* (&values)[N]) const {
        uint64_t bits = 0;
        if (size == 0) return bits;
        if (size > LARGE) {
            for (uint32_t i = 0; i < N; ++i)
                if (const engine::Variant* v = d.getptr(*names_[i])) {
                    bits |= uint64_t{1} << i;
                    values[i] = v;
                }
            return bits;
        }
        d.for_each([&](const engine::Variant& key, const engine::Variant& value) {
            const uint32_t i = number_of(key);
            if (i < N) {
                bits |= uint64_t{1} << i;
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

// Which of a few tag names one dictionary holds and where their values stand, read in one walk and kept
// while the dictionary keeps its layout. The hits of one attack share its tags, so they are read once per
// attack rather than once per hit and name. A value assigned meanwhile is read where it is; an entry added
// or removed, or another dictionary, reads them again.
template <uint32_t N> class KeptNames {
public:
    explicit KeptNames(const std::array<const engine::StringName*, N>& names) : numbers_(names) {}

    // Keeps what d holds: read again when d is another dictionary or has gained or lost an entry.
    const KeptNames& see(const engine::Dictionary& d) {
        if (const uint64_t layout = d.layout_version(); layout != layout_) {
            layout_ = layout;
            bits_ = numbers_.scan(d, d.size(), values_);
        }
        return *this;
    }

    // As d.has(name i), for the dictionary seen last.
    bool has(uint32_t i) const { return ((bits_ >> i) & 1u) != 0; }
    // As TagParser::number(d, name i, fallback).
    double number(uint32_t i, double fallback = 0.0) const {
        return has(i) ? TagParser::number(*values_[i]) : fallback;
    }

private:
    NameNumbers<N> numbers_;
    uint64_t layout_ = 0; // layout version of the dictionary seen last; 0 before any
    uint64_t bits_ = 0;
    const engine::Variant* values_[N] = {};
};

} // namespace game
