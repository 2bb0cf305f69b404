#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vector2.h"

namespace engine {

// A typed array of plain values (bytes, numbers, strings, vectors). Like Array, a PackedArray is a
// shared reference: copying the handle aliases the same storage, so a change through one copy shows
// through every other. duplicate() makes an independent copy. Equality compares the elements.
template <class T> class PackedArray {
public:
    using value_type = T;

    PackedArray() : data_(std::make_shared<std::vector<T>>()) {}
    PackedArray(std::initializer_list<T> values) : data_(std::make_shared<std::vector<T>>(values)) {}
    explicit PackedArray(std::vector<T> values)
        : data_(std::make_shared<std::vector<T>>(std::move(values))) {}

    int64_t size() const { return int64_t(data_->size()); }
    bool is_empty() const { return data_->empty(); }
    bool empty() const { return data_->empty(); }
    void clear() { data_->clear(); }
    void resize(int64_t n) { data_->resize(n < 0 ? 0 : size_t(n)); }
    void push_back(const T& v) { data_->push_back(v); }
    void append(const T& v) { data_->push_back(v); }
    void append_array(const PackedArray& o) {
        std::vector<T> copy = *o.data_; // safe when o aliases this
        data_->insert(data_->end(), copy.begin(), copy.end());
    }
    bool has_index(int64_t i) const { return i >= 0 && i < size(); }
    // Element i, or T() for an index out of range.
    T get(int64_t i) const { return has_index(i) ? (*data_)[size_t(i)] : T(); }
    // Sets element i; false (nothing changed) for an index out of range.
    bool set(int64_t i, const T& v) {
        if (!has_index(i)) return false;
        (*data_)[size_t(i)] = v;
        return true;
    }
    // Unchecked element access; the index must be in range.
    T& operator[](int64_t i) { return (*data_)[size_t(i)]; }
    const T& operator[](int64_t i) const { return (*data_)[size_t(i)]; }
    bool remove_at(int64_t i) {
        if (!has_index(i)) return false;
        data_->erase(data_->begin() + i);
        return true;
    }
    int64_t find(const T& v) const {
        for (size_t i = 0; i < data_->size(); ++i)
            if ((*data_)[i] == v) return int64_t(i);
        return -1;
    }
    bool has(const T& v) const { return find(v) >= 0; }

    PackedArray duplicate() const { return PackedArray(*data_); }
    // The underlying storage (shared with every copy of this handle).
    std::vector<T>& vector() { return *data_; }
    const std::vector<T>& vector() const { return *data_; }
    T* data() { return data_->data(); }
    const T* data() const { return data_->data(); }

    auto begin() { return data_->begin(); }
    auto end() { return data_->end(); }
    auto begin() const { return data_->cbegin(); }
    auto end() const { return data_->cend(); }

    bool is_same(const PackedArray& o) const { return data_ == o.data_; }
    bool operator==(const PackedArray& o) const { return data_ == o.data_ || *data_ == *o.data_; }
    bool operator!=(const PackedArray& o) const { return !(*this == o); }

private:
    std::shared_ptr<std::vector<T>> data_;
};

using PackedByteArray = PackedArray<uint8_t>;
using PackedInt32Array = PackedArray<int32_t>;
using PackedInt64Array = PackedArray<int64_t>;
using PackedFloat32Array = PackedArray<float>;
using PackedFloat64Array = PackedArray<double>;
using PackedStringArray = PackedArray<std::string>;
using PackedVector2Array = PackedArray<Vector2>;

} // namespace engine
