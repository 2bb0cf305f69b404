#include "engine/core/object.h"

#include "engine/core/object_db.h"

namespace engine {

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
