#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/variant.h"

// A key of a stored dictionary with the type and start value of its entry, as the key tables write it.

namespace game::keys {

enum class ValueType : uint8_t { NONE, BOOL, INT, FLOAT, TEXT, ARRAY, DICTIONARY };

struct KeyValue {
    std::string_view key;
    ValueType type;
    // The start value of a BOOL (0 or 1), INT or FLOAT entry.
    double number = 0.0;
    // The start value of a TEXT entry.
    std::string_view text = {};
    // Builds a start value that is not empty (a container with entries, a build constant); else null.
    engine::Variant (*make)() = nullptr;

    engine::Variant start_value() const {
        if (make != nullptr) return make();
        switch (type) {
            case ValueType::BOOL:
                return engine::Variant(number != 0.0);
            case ValueType::INT:
                return engine::Variant(static_cast<int64_t>(number));
            case ValueType::FLOAT:
                return engine::Variant(number);
            case ValueType::TEXT:
                return engine::Variant(text);
            case ValueType::ARRAY:
                return engine::Variant(engine::Array());
            case ValueType::DICTIONARY:
                return engine::Variant(engine::Dictionary());
            case ValueType::NONE:
                break;
        }
        return engine::Variant();
    }
};

constexpr KeyValue flag(std::string_view key, bool value) {
    return {key, ValueType::BOOL, value ? 1.0 : 0.0};
}
constexpr KeyValue whole(std::string_view key, int64_t value) {
    return {key, ValueType::INT, static_cast<double>(value)};
}
constexpr KeyValue fraction(std::string_view key, double value) {
    return {key, ValueType::FLOAT, value};
}
constexpr KeyValue text(std::string_view key, std::string_view value) {
    return {key, ValueType::TEXT, 0.0, value};
}
constexpr KeyValue list(std::string_view key) {
    return {key, ValueType::ARRAY};
}
constexpr KeyValue dictionary(std::string_view key) {
    return {key, ValueType::DICTIONARY};
}
// An entry that starts empty (nil) and is filled with a live object by its owner.
constexpr KeyValue none(std::string_view key) {
    return {key, ValueType::NONE};
}

// A dictionary of a table's keys, each with its start value, in table order.
template <class Table> engine::Dictionary start_dictionary(const Table& table) {
    engine::Dictionary out;
    out.reserve(static_cast<int64_t>(table.size()));
    for (const KeyValue& entry : table)
        out.set(engine::Variant(entry.key), entry.start_value());
    return out;
}

constexpr std::string_view key_of(const KeyValue& entry) {
    return entry.key;
}
constexpr std::string_view key_of(std::string_view key) {
    return key;
}
constexpr std::string_view key_of(const auto& row) {
    return row.value.key;
}

// True when no key of the table is written twice.
constexpr bool keys_unique(const auto& table) {
    for (size_t i = 0; i < std::size(table); ++i)
        for (size_t j = i + 1; j < std::size(table); ++j)
            if (key_of(table[i]) == key_of(table[j])) return false;
    return true;
}

} // namespace game::keys
