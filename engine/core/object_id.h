#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

class Object;

// The instance id of an Object: unique within the process and never reused, so a stale id never
// finds a different object. 0 is "no object".
struct ObjectId {
    uint64_t value = 0;

    constexpr ObjectId() = default;
    constexpr explicit ObjectId(uint64_t v) : value(v) {}

    constexpr bool is_null() const { return value == 0; }
    constexpr explicit operator bool() const { return value != 0; }
    // The live object with this id, or nullptr once it was freed.
    Object* get_object() const;
    // Same, cast to T (dynamic_cast); nullptr when freed or of another class.
    template <class T> T* get() const { return dynamic_cast<T*>(get_object()); }
    bool is_valid() const { return get_object() != nullptr; }

    constexpr bool operator==(const ObjectId& o) const { return value == o.value; }
    constexpr bool operator!=(const ObjectId& o) const { return value != o.value; }
    constexpr bool operator<(const ObjectId& o) const { return value < o.value; }
};

} // namespace engine

template <> struct std::hash<engine::ObjectId> {
    size_t operator()(const engine::ObjectId& id) const noexcept { return std::hash<uint64_t>()(id.value); }
};
