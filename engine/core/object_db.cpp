#include "engine/core/object_db.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace engine {

namespace {
struct Registry {
    using ById = std::unordered_map<uint64_t, Object*>;
    using ByPointer = std::unordered_map<const Object*, uint64_t>;
    // Entries of freed objects are kept (up to SPARE_MAX of each) for the next ones, so objects made
    // and freed every frame cost the registry no allocation.
    static constexpr size_t SPARE_MAX = 4096;

    std::mutex mutex;
    ById by_id;
    ByPointer by_pointer;
    std::vector<ById::node_type> spare_ids;
    std::vector<ByPointer::node_type> spare_pointers;
    std::atomic<uint64_t> next_id{1};

    // Inserts key -> value, in a spare entry when there is one.
    template <class Map> static void insert(Map& map, std::vector<typename Map::node_type>& spare,
                                            typename Map::key_type key, typename Map::mapped_type value) {
        if (spare.empty()) {
            map.emplace(key, value);
            return;
        }
        typename Map::node_type node = std::move(spare.back());
        spare.pop_back();
        node.key() = key;
        node.mapped() = value;
        map.insert(std::move(node));
    }
    void add(uint64_t id, Object* object) {
        insert(by_id, spare_ids, id, object);
        auto it = by_pointer.find(object);
        if (it != by_pointer.end())
            it->second = id;
        else
            insert(by_pointer, spare_pointers, object, id);
    }
    void remove(const Object* object, uint64_t id) {
        if (ById::node_type node = by_id.extract(id); node && spare_ids.size() < SPARE_MAX)
            spare_ids.push_back(std::move(node));
        auto it = by_pointer.find(object);
        if (it != by_pointer.end() && it->second == id) {
            ByPointer::node_type node = by_pointer.extract(it);
            if (spare_pointers.size() < SPARE_MAX) spare_pointers.push_back(std::move(node));
        }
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
