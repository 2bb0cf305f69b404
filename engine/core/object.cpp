#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/object_db.h"

namespace engine {

namespace {
// The objects the thread's AliveWatch scopes are watching, innermost last; an entry becomes null when
// its object goes. Plain data, so that reaching it costs no initialisation check.
struct WatchStack {
    const Object** items;
    size_t count;
    size_t capacity;
};
thread_local WatchStack t_watched{nullptr, 0, 0};
} // namespace

AliveWatch::AliveWatch(const Object* object) : slot_(t_watched.count) {
    WatchStack& w = t_watched;
    if (w.count == w.capacity) {
        // Grows with the deepest nesting seen and is then kept for the thread's life.
        const size_t capacity = w.capacity == 0 ? 64 : w.capacity * 2;
        auto* items = new const Object*[capacity];
        std::copy(w.items, w.items + w.count, items);
        delete[] w.items;
        w.items = items;
        w.capacity = capacity;
    }
    w.items[w.count++] = object != nullptr && object->is_instance_alive() ? object : nullptr;
}

AliveWatch::~AliveWatch() {
    t_watched.count = slot_;
}

bool AliveWatch::alive() const {
    return t_watched.items[slot_] != nullptr;
}

Object::Object() {
    id_ = ObjectDB::register_object(this);
}

Object::~Object() {
    invalidate_instance();
}

const std::shared_ptr<detail::ObjectLifeline>& Object::lifeline() const {
    if (!lifeline_) {
        lifeline_ = std::make_shared<detail::ObjectLifeline>();
        lifeline_->object = alive_ ? const_cast<Object*>(this) : nullptr;
        lifeline_->id = id_;
        id_shared_ = true;
    }
    return lifeline_;
}

void Object::renew_instance_id() {
    if (!alive_ || !id_shared_) return;
    id_ = ObjectDB::renew_object(this, id_);
    if (lifeline_) lifeline_->id = id_;
    id_shared_ = lifeline_ != nullptr;
}

void Object::invalidate_instance() {
    if (!alive_) return;
    alive_ = false;
    for (size_t i = 0; i < t_watched.count; ++i)
        if (t_watched.items[i] == this) t_watched.items[i] = nullptr;
    if (lifeline_) lifeline_->object = nullptr;
    ObjectDB::unregister_object(this, id_);
}

Object* ObjectId::get_object() const {
    return ObjectDB::get_instance(*this);
}

bool is_instance_valid(ObjectId id) {
    return ObjectDB::get_instance(id) != nullptr;
}

bool is_instance_valid(const Object* object) {
    return ObjectDB::contains(object);
}

} // namespace engine
