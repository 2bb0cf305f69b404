#include "engine/core/object_db.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/spare_nodes.h"

namespace engine {

namespace {
struct Registry {
    using ById = std::unordered_map<uint64_t, Object*>;
    using ByPointer = std::unordered_map<const Object*, uint64_t>;
    // Entries of freed objects are kept (up to SPARE_MAX of each) for the next ones, so objects made
    // and freed every frame cost the registry no allocation.
    static constexpr size_t SPARE_MAX = 4096;
    // Room for a full battle's objects from the start: growing a table this size mid-frame rehashes
    // every entry at once (milliseconds in one frame).
    static constexpr size_t STARTING_ROOM = size_t{1} << 16;

    Registry() {
        by_id.reserve(STARTING_ROOM);
        by_pointer.reserve(STARTING_ROOM);
    }

    std::mutex mutex;
    ById by_id;
    ByPointer by_pointer;
    SpareNodes<ById> spare_ids{SPARE_MAX};
    SpareNodes<ByPointer> spare_pointers{SPARE_MAX};
    std::atomic<uint64_t> next_id{1};

    void add(uint64_t id, Object* object) {
        spare_ids.put(by_id, id, object);
        spare_pointers.put(by_pointer, object, id);
    }
    void remove(const Object* object, uint64_t id) {
        spare_ids.take(by_id, id);
        auto it = by_pointer.find(object);
        if (it != by_pointer.end() && it->second == id) spare_pointers.take(by_pointer, it);
    }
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
    r.add(id, object);
    return ObjectId(id);
}

ObjectId ObjectDB::renew_object(Object* object, ObjectId old_id) {
    Registry& r = registry();
    const uint64_t id = r.next_id.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(r.mutex);
    r.remove(object, old_id.value);
    r.add(id, object);
    return ObjectId(id);
}

void ObjectDB::unregister_object(const Object* object, ObjectId id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.remove(object, id.value);
}

} // namespace engine
