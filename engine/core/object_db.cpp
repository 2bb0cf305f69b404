#include "engine/core/object_db.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "engine/core/object.h"

namespace engine {

namespace {
struct Registry {
    std::mutex mutex;
    std::unordered_map<uint64_t, Object*> by_id;
    std::unordered_map<const Object*, uint64_t> by_pointer;
    std::atomic<uint64_t> next_id{1};
};

// Never destroyed: objects may be freed during static destruction.
Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}
} // namespace

Object* ObjectDB::get_instance(ObjectId id) {
    if (id.is_null()) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.by_id.find(id.value);
    return it == r.by_id.end() ? nullptr : it->second;
}

bool ObjectDB::contains(const Object* object) {
    if (!object) return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.by_pointer.count(object) > 0;
}

size_t ObjectDB::get_object_count() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.by_id.size();
}

ObjectId ObjectDB::register_object(Object* object) {
    Registry& r = registry();
    const uint64_t id = r.next_id.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(r.mutex);
    r.by_id.emplace(id, object);
    r.by_pointer[object] = id;
    return ObjectId(id);
}

void ObjectDB::unregister_object(const Object* object, ObjectId id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.by_id.erase(id.value);
    auto it = r.by_pointer.find(object);
    if (it != r.by_pointer.end() && it->second == id.value) r.by_pointer.erase(it);
}

} // namespace engine
