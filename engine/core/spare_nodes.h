#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace engine {

// Keeps the entries taken out of a node-based map (std::map, std::unordered_map), up to a cap, and
// uses them again for the next keys put in: a map whose keys come and go every frame allocates
// nothing once warm. One SpareNodes serves one map.
template <class Map> class SpareNodes {
public:
    using Key = typename Map::key_type;
    using Value = typename Map::mapped_type;

    explicit SpareNodes(size_t cap = 256) : cap_(cap) {}

    // Sets key to value: an existing entry is assigned, a new one takes a kept entry when there is one.
    typename Map::iterator put(Map& map, const Key& key, Value value) {
        if (auto it = map.find(key); it != map.end()) {
            it->second = std::move(value);
            return it;
        }
        if (spare_.empty()) return map.emplace(key, std::move(value)).first;
        typename Map::node_type node = std::move(spare_.back());
        spare_.pop_back();
        node.key() = key;
        node.mapped() = std::move(value);
        return map.insert(std::move(node)).position;
    }

    // Takes the entry out of the map and keeps it; its value is reset at once (so what it held is let
    // go now). Returns the entry after it.
    typename Map::iterator take(Map& map, typename Map::iterator it) {
        const auto next = std::next(it);
        typename Map::node_type node = map.extract(it);
        node.mapped() = Value{};
        if (spare_.size() < cap_) spare_.push_back(std::move(node));
        return next;
    }
    // The same by key; false when the key is not there.
    bool take(Map& map, const Key& key) {
        const auto it = map.find(key);
        if (it == map.end()) return false;
        take(map, it);
        return true;
    }

    size_t kept() const { return spare_.size(); }

private:
    std::vector<typename Map::node_type> spare_;
    size_t cap_;
};

} // namespace engine
