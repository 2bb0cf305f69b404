#pragma once

#include <type_traits>

#include "engine/core/object.h"
#include "engine/core/weak_ref.h"

namespace game {

// A non-owning handle to an object that offers interface I: the object's interface is handed out only
// while the object itself still exists, so a service that went away is never called.
template <class I> class ServiceRef {
public:
    ServiceRef() = default;
    template <class T>
    requires(std::is_base_of_v<engine::Object, T>&& std::is_base_of_v<I, T>) ServiceRef(T* object)
        : object_(object), iface_(object) {}
    // An object whose interface was found at run time (for example by dynamic_cast).
    ServiceRef(const engine::Object* object, I* iface) : object_(object), iface_(object ? iface : nullptr) {}

    I* get() const { return object_.is_valid() ? iface_ : nullptr; }
    I* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    engine::Object* object() const { return object_.get(); }
    void reset() {
        object_.reset();
        iface_ = nullptr;
    }
    // Same object (also after it is gone).
    bool refers_to(const engine::Object* other) const {
        return other != nullptr && object_.get_id() == engine::WeakRef<engine::Object>(other).get_id();
    }

private:
    engine::WeakRef<engine::Object> object_;
    I* iface_ = nullptr;
};

} // namespace game
