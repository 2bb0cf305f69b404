#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

// A weak handle to an Object of class T: get() returns nullptr once the object was freed (or
// invalidated). Checking is a pointer load, no lookup. Copyable; default is empty.
// T may be incomplete where the WeakRef is declared (a class can hold WeakRefs to its own kind).
template <class T> class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(const T* object) {
        if (object) lifeline_ = object->lifeline();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> WeakRef(const WeakRef<U>& o) : lifeline_(o.lifeline_) {}

    T* get() const {
        static_assert(std::is_base_of_v<Object, T>, "WeakRef needs an Object class");
        Object* o = lifeline_ ? lifeline_->object : nullptr;
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    bool is_valid() const { return get() != nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    // The id the handle was made from (kept after the object is gone); null for an empty handle.
    ObjectId get_id() const { return lifeline_ ? lifeline_->id : ObjectId(); }
    void reset() { lifeline_.reset(); }

    // Two handles are equal when made from the same object.
    template <class U> bool operator==(const WeakRef<U>& o) const { return get_id() == o.get_id(); }

private:
    template <class U> friend class WeakRef;
    std::shared_ptr<detail::ObjectLifeline> lifeline_;
};

} // namespace engine
