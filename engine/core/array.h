#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace engine {

class Variant;

// A dynamic array of Variants. Array is a shared mutable reference: copying an Array handle (also
// into a Variant) aliases the same storage, so changes show through every copy. duplicate(false)
// copies the elements (nested containers stay shared); duplicate(true) copies nested Arrays and
// Dictionaries too.
//
// Indices out of range never crash: checked accessors report an error (push_error) and return a
// neutral value. Do not insert into or erase from an Array while a range-for loop walks it.
class Array {
public:
    Array();
    Array(std::initializer_list<Variant> values);
    ~Array();
    // Copies (and moves) share the storage; a moved-from Array still refers to it.
    Array(const Array&) = default;
    Array& operator=(const Array&) = default;

    int64_t size() const;
    bool is_empty() const;
    bool empty() const { return is_empty(); }
    void clear();
    void resize(int64_t size); // new elements are nil
    void reserve(int64_t size);

    void push_back(const Variant& value);
    void append(const Variant& value) { push_back(value); }
    void push_front(const Variant& value);
    void append_array(const Array& other); // safe when other is this array
    // Inserts before position (0..size); out of range reports an error and returns false.
    bool insert(int64_t position, const Variant& value);
    // Removes the first element equal to value; false when absent.
    bool erase(const Variant& value);
    // Removes the element at index; out of range reports an error and returns false.
    bool remove_at(int64_t index);
    Variant pop_back();  // nil when empty
    Variant pop_front(); // nil when empty
    void fill(const Variant& value);

    // Checked access: out of range reports an error and returns a reference to a nil scratch value
    // (writes to it are lost). Negative indices are out of range.
    Variant& operator[](int64_t index);
    const Variant& operator[](int64_t index) const;
    // Copy of element index, or nil when out of range (no error).
    Variant get(int64_t index) const;
    // false (and nothing changed) when out of range.
    bool set(int64_t index, const Variant& value);
    bool has_index(int64_t index) const { return index >= 0 && index < size(); }
    Variant front() const; // nil when empty
    Variant back() const;  // nil when empty

    // Index of the first element equal to value (Variant ==) at or after from, or -1.
    int64_t find(const Variant& value, int64_t from = 0) const;
    int64_t rfind(const Variant& value) const;
    bool has(const Variant& value) const { return find(value) >= 0; }
    int64_t count(const Variant& value) const;

    // Stable sort by Variant ordering (numbers by value, then strings, ...; see Variant::operator<).
    void sort();
    // Stable sort with a "less than" predicate.
    void sort_custom(const std::function<bool(const Variant&, const Variant&)>& less);
    void reverse();
    // Elements [begin, end) with step; negative begin/end count from the end; clamped to the array.
    Array slice(int64_t begin, int64_t end = INT64_MAX, int64_t step = 1, bool deep = false) const;
    Array duplicate(bool deep = false) const;

    // True when both handles share the same storage.
    bool is_same(const Array& other) const { return data_ == other.data_; }
    // How many handles (including Variants and containers holding it) share this storage.
    int64_t reference_count() const { return int64_t(data_.use_count()); }
    // Element-wise deep equality (Variant ==).
    bool operator==(const Array& other) const;
    bool operator!=(const Array& other) const { return !(*this == other); }
    // Stable deep hash (int and float elements hash differently).
    uint64_t hash() const;

    std::vector<Variant>& vector();
    const std::vector<Variant>& vector() const;
    Variant* begin();
    Variant* end();
    const Variant* begin() const;
    const Variant* end() const;

private:
    struct Data;
    std::shared_ptr<Data> data_;
};

} // namespace engine

#include "engine/core/variant.h"
