#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/object_id.h"

namespace engine {

namespace detail {
// Shared between an Object and every weak handle to it; cleared when the object goes away.
// Main-thread data: handles are checked on the thread that frees the object.
struct ObjectLifeline {
    Object* object = nullptr;
    ObjectId id;
};
} // namespace detail

class RefCounted;

// Base of every engine object that others may refer to weakly. Each object gets a fresh instance id
// at construction and is registered in ObjectDB until destruction.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId get_instance_id() const {
        id_shared_ = true;
        return id_;
    }
    // True until invalidate_instance() runs or the object is destroyed.
    bool is_instance_alive() const { return alive_; }
    // Class name for messages and debugging.
    virtual const char* get_class_name() const { return "Object"; }
    // This object as a RefCounted, or null. One virtual call, where a dynamic_cast would search the
    // whole class tree of a deep hierarchy (a battle unit) before failing.
    virtual const RefCounted* as_ref_counted() const { return nullptr; }

    // The lifeline shared with weak handles (created on first use).
    const std::shared_ptr<detail::ObjectLifeline>& lifeline() const;

    // True while a weak handle, an owner-bound connection or a deferred call refers to this object.
    bool is_weakly_referenced() const { return lifeline_ && lifeline_.use_count() > 1; }

protected:
    // For an object that is about to be used again as if it were new (a pool's): it gets a fresh
    // instance id, so ids of its former life are no longer valid. Only while nothing refers to it
    // weakly (see is_weakly_referenced). An id that nobody has been given cannot be looked up, so it is
    // kept (pools of timers renew hundreds a frame, mostly unseen).
    void renew_instance_id();
    // Cuts every weak reference, owner-bound signal connection and deferred call to this object and
    // removes it from ObjectDB. Runs automatically in ~Object; a derived class may call it first
    // thing in its own destructor so nothing reaches a half-destroyed object. Idempotent.
    void invalidate_instance();

private:
    ObjectId id_;
    bool alive_ = true;
    mutable bool id_shared_ = false; // get_instance_id or a lifeline has handed the id out
    mutable std::shared_ptr<detail::ObjectLifeline> lifeline_;
};

// Watches an object for the life of a scope, for code that calls out (virtual hooks, signals) and must
// know afterwards whether the object is still there: alive() turns false once the object is
// invalidated or destroyed, just as a WeakRef to it would. Unlike a WeakRef it gives the object no
// lifeline and touches no shared count, so the engine's hottest walks (a node entering the tree) can
// guard every node they call. Watches nest; each lives within one scope of one thread.
class AliveWatch {
public:
    explicit AliveWatch(const Object* object);
    ~AliveWatch();
    AliveWatch(const AliveWatch&) = delete;
    AliveWatch& operator=(const AliveWatch&) = delete;
    bool alive() const;
    explicit operator bool() const { return alive(); }

private:
    size_t slot_;
};

// True while the object with this id exists.
bool is_instance_valid(ObjectId id);
// True while the pointer designates a live Object. Safe for dangling pointers: the pointer is looked
// up, never dereferenced. (A new object allocated at the same address counts as live.)
bool is_instance_valid(const Object* object);

} // namespace engine
