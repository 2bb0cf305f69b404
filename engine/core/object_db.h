#pragma once

#include <cstddef>

#include "engine/core/object_id.h"

namespace engine {

class Object;

// Registry of live objects: instance id -> Object*. Thread-safe.
class ObjectDB {
public:
    static Object* get_instance(ObjectId id);
    static bool contains(const Object* object);
    static size_t get_object_count();

private:
    friend class Object;
    static ObjectId register_object(Object* object);
    // Gives a registered object a fresh id in place of old_id.
    static ObjectId renew_object(Object* object, ObjectId old_id);
    static void unregister_object(const Object* object, ObjectId id);
};

} // namespace engine
