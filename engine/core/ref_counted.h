#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/core/object.h"

namespace engine {

// An Object whose lifetime is managed by Ref<T> handles. Create it with make_ref<T>(...) (or hand a
// fresh `new T` to a Ref at once); it is deleted when the last Ref goes away.
class RefCounted : public Object {
public:
    RefCounted() = default;
    const char* get_class_name() const override { return "RefCounted"; }
    const RefCounted* as_ref_counted() const final { return this; }

    void reference() const { count_.fetch_add(1, std::memory_order_relaxed); }
    // Returns true when this was the last reference (the caller deletes).
    bool unreference() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    int64_t get_reference_count() const { return count_.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int64_t> count_{0};
};

// Intrusive strong handle to a RefCounted.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* object) : ptr_(object) { acquire(); }
    Ref(const Ref& o) : ptr_(o.ptr_) { acquire(); }
    Ref(Ref&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : ptr_(o.get()) { acquire(); }
    ~Ref() { release(); }

    Ref& operator=(const Ref& o) { // NOLINT(bugprone-unhandled-self-assignment): same pointer, no-op
        if (o.ptr_ != ptr_) {
            T* old = ptr_;
            ptr_ = o.ptr_;
            acquire();
            release_ptr(old);
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            T* old = ptr_;
            ptr_ = std::exchange(o.ptr_, nullptr);
            release_ptr(old);
        }
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    void reset() {
        T* old = std::exchange(ptr_, nullptr);
        release_ptr(old);
    }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool is_null() const { return ptr_ == nullptr; }
    bool is_valid() const { return ptr_ != nullptr; }

    // Checked downcast (dynamic_cast); a null Ref when the object is of another class.
    template <class U> Ref<U> cast() const { return Ref<U>(dynamic_cast<U*>(ptr_)); }

    template <class U> bool operator==(const Ref<U>& o) const { return ptr_ == o.get(); }
    bool operator==(std::nullptr_t) const { return ptr_ == nullptr; }

private:
    void acquire() {
        if (ptr_) ptr_->reference();
    }
    static void release_ptr(T* p) {
        if (p && p->unreference()) delete p;
    }
    void release() { release_ptr(ptr_); }

    T* ptr_ = nullptr;
};

template <class T, class... A> Ref<T> make_ref(A&&... args) {
    return Ref<T>(new T(std::forward<A>(args)...));
}

} // namespace engine
