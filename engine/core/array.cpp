/*
 * Implements a shared array: each handle holds a shared_ptr to one Data, and every method works on
 * that vector, so a change through one handle is seen by all. Methods whose argument may be an
 * element of the same array copy it first where the operation could disturb it. Deep copying,
 * comparison and hashing go through variant_internal, which passes a depth along to bound the
 * recursion over nested containers.
 */
#include "engine/core/array.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/variant_internal.h"

namespace engine {

// Defined here because Variant is only forward-declared where the header declares Array.
struct Array::Data {
    std::vector<Variant> items;
};

namespace {
// Target of out-of-range writes; reset before every use so a stale value never leaks out.
Variant& scratch() {
    // One value per thread, so threads don't write to each other's scratch. Two bad accesses on
    // the same thread return the same object, and the second resets what was written through the
    // first.
    thread_local Variant value;
    value = Variant();
    return value;
}
} // namespace

Array::Array() : data_(std::make_shared<Data>()) {}

Array::Array(std::initializer_list<Variant> values) : data_(std::make_shared<Data>()) {
    data_->items.assign(values.begin(), values.end());
}

Array::~Array() = default;

int64_t Array::size() const {
    return int64_t(data_->items.size());
}
bool Array::is_empty() const {
    return data_->items.empty();
}
void Array::clear() {
    data_->items.clear();
}
void Array::resize(int64_t size) {
    // A negative size empties the array.
    data_->items.resize(size < 0 ? 0 : size_t(size));
}
void Array::reserve(int64_t size) {
    if (size > 0) data_->items.reserve(size_t(size));
}

void Array::push_back(const Variant& value) {
    data_->items.push_back(value);
}
void Array::push_front(const Variant& value) {
    data_->items.insert(data_->items.begin(), value);
}

void Array::append_array(const Array& other) {
    // Inserting a vector's own range into itself is not allowed, as growth may move the elements
    // being read. With the copy, [1, 2] appended to itself gives [1, 2, 1, 2].
    std::vector<Variant> copy = other.data_->items; // other may be this array
    data_->items.insert(data_->items.end(), copy.begin(), copy.end());
}

bool Array::insert(int64_t position, const Variant& value) {
    // position may equal size(), which appends.
    if (position < 0 || position > size()) {
        push_error("Array::insert: position {} out of range (size {}).", position, size());
        return false;
    }
    Variant copy = value; // value may live in this array
    data_->items.insert(data_->items.begin() + position, std::move(copy));
    return true;
}

bool Array::erase(const Variant& value) {
    int64_t index = find(value);
    if (index < 0) return false;
    data_->items.erase(data_->items.begin() + index);
    return true;
}

bool Array::remove_at(int64_t index) {
    if (!has_index(index)) {
        push_error("Array::remove_at: index {} out of range (size {}).", index, size());
        return false;
    }
    data_->items.erase(data_->items.begin() + index);
    return true;
}

Variant Array::pop_back() {
    if (data_->items.empty()) return Variant();
    Variant v = std::move(data_->items.back());
    data_->items.pop_back();
    return v;
}

Variant Array::pop_front() {
    if (data_->items.empty()) return Variant();
    Variant v = std::move(data_->items.front());
    // The remaining elements all shift down, so the cost grows with the size; pop_back() has no
    // such cost.
    data_->items.erase(data_->items.begin());
    return v;
}

void Array::fill(const Variant& value) {
    // value may be an element of this array, which the fill overwrites.
    Variant copy = value;
    std::fill(data_->items.begin(), data_->items.end(), copy);
}

Variant& Array::operator[](int64_t index) {
    if (!has_index(index)) {
        push_error("Array: index {} out of range (size {}).", index, size());
        return scratch();
    }
    return data_->items[size_t(index)];
}

const Variant& Array::operator[](int64_t index) const {
    if (!has_index(index)) {
        push_error("Array: index {} out of range (size {}).", index, size());
        return scratch();
    }
    return data_->items[size_t(index)];
}

Variant Array::get(int64_t index) const {
    return has_index(index) ? data_->items[size_t(index)] : Variant();
}

bool Array::set(int64_t index, const Variant& value) {
    if (!has_index(index)) return false;
    data_->items[size_t(index)] = value;
    return true;
}

Variant Array::front() const {
    return data_->items.empty() ? Variant() : data_->items.front();
}
Variant Array::back() const {
    return data_->items.empty() ? Variant() : data_->items.back();
}

int64_t Array::find(const Variant& value, int64_t from) const {
    // A negative from counts from the end: with 5 elements, -2 starts at 3 and -9 at 0. A from
    // past the end skips the loop and gives -1.
    if (from < 0) from = std::max<int64_t>(0, size() + from);
    for (int64_t i = from; i < size(); ++i)
        if (data_->items[size_t(i)] == value) return i;
    return -1;
}

int64_t Array::rfind(const Variant& value) const {
    for (int64_t i = size() - 1; i >= 0; --i)
        if (data_->items[size_t(i)] == value) return i;
    return -1;
}

int64_t Array::count(const Variant& value) const {
    int64_t n = 0;
    for (const Variant& v : data_->items)
        if (v == value) ++n;
    return n;
}

void Array::sort() {
    std::stable_sort(data_->items.begin(), data_->items.end());
}

void Array::sort_custom(const std::function<bool(const Variant&, const Variant&)>& less) {
    // Calling an empty std::function would throw.
    if (!less) return;
    // Sort a copy so a predicate that touches this array cannot invalidate the sort.
    std::vector<Variant> items = data_->items;
    std::stable_sort(items.begin(), items.end(), less);
    // The sorted copy replaces the whole contents, so anything the predicate changed in this array
    // is lost.
    data_->items = std::move(items);
}

void Array::reverse() {
    std::reverse(data_->items.begin(), data_->items.end());
}

// The sign of step sets the direction. With 5 elements, slice(-3) copies indices 2, 3, 4, and
// slice(4, INT64_MAX, -1) copies 4, 3, 2, 1, 0. A zero step gives an empty array, since the loops
// would never advance.
Array Array::slice(int64_t begin, int64_t end, int64_t step, bool deep) const {
    Array out;
    const int64_t n = size();
    if (step == 0 || n == 0) return out;
    auto clamp_index = [n](int64_t i, int64_t low, int64_t high) {
        if (i < 0) i += n;
        return std::clamp(i, low, high);
    };
    auto pick = [this, deep](int64_t i) {
        const Variant& v = data_->items[size_t(i)];
        // Depth starts at 1 because the slice itself is level 0, as in duplicate_array().
        return deep ? variant_internal::duplicate(v, true, 1) : v;
    };
    if (step > 0) {
        const int64_t b = clamp_index(begin, 0, n), e = clamp_index(end == INT64_MAX ? n : end, 0, n);
        for (int64_t i = b; i < e; i += step)
            out.push_back(pick(i));
    } else {
        // Walking down, b is the first element read, so it is at most n - 1. A begin before the
        // front becomes -1, and the loop does not run.
        const int64_t b = clamp_index(begin, -1, n - 1);
        // INT64_MAX stands for "through element 0" here. A caller can't say that with -1, which
        // counts from the end and becomes n - 1.
        const int64_t e = end == INT64_MAX ? -1 : clamp_index(end, -1, n - 1);
        for (int64_t i = b; i > e; i += step)
            out.push_back(pick(i));
    }
    return out;
}

Array Array::duplicate(bool deep) const {
    return variant_internal::duplicate_array(*this, deep, 0);
}

bool Array::operator==(const Array& other) const {
    // Wrapping the arrays in Variants shares their storage and copies no elements.
    return variant_internal::equals(Variant(*this), Variant(other), 0);
}

uint64_t Array::hash() const {
    return variant_internal::hash(Variant(*this), 0);
}

std::vector<Variant>& Array::vector() {
    // This is the live storage, not a copy; growing it can invalidate references and iterators
    // already taken.
    return data_->items;
}
const std::vector<Variant>& Array::vector() const {
    return data_->items;
}
Variant* Array::begin() {
    return data_->items.data();
}
Variant* Array::end() {
    return data_->items.data() + data_->items.size();
}
const Variant* Array::begin() const {
    return data_->items.data();
}
const Variant* Array::end() const {
    return data_->items.data() + data_->items.size();
}

namespace variant_internal {
// At MAX_RECURSION_DEPTH the elements are shared instead of copied, which ends the descent even
// for an array that contains itself.
Array duplicate_array(const Array& a, bool deep, int depth) {
    Array out;
    out.reserve(a.size());
    for (const Variant& v : a) {
        if (deep && depth < MAX_RECURSION_DEPTH)
            out.push_back(duplicate(v, true, depth + 1));
        else
            out.push_back(v);
    }
    return out;
}
} // namespace variant_internal

} // namespace engine
