#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/object_id.h"
#include "engine/scene/scene_tree.h"

namespace engine {

// State that the 2D nodes keep per SceneTree (the active cameras, the overlap space) without the
// tree knowing about them. Entries are keyed by the tree's instance id, so a new tree made at the
// address of a freed one never sees the old entry; entries of freed trees are dropped on the next
// lookup. Main thread only.
template <class T> class TreeLocal {
public:
    // The entry of the tree, or null when it has none (or tree is null).
    T* find(const SceneTree* tree) {
        if (!tree) return nullptr;
        prune();
        for (Entry& e : entries_)
            if (e.tree == tree->get_instance_id()) return e.value.get();
        return nullptr;
    }
    // The entry of the tree, made on first use.
    T& get(SceneTree& tree) {
        if (T* found = find(&tree)) return *found;
        entries_.push_back(Entry{tree.get_instance_id(), std::make_unique<T>(tree)});
        return *entries_.back().value;
    }
    void erase(const SceneTree* tree) {
        if (!tree) return;
        std::erase_if(entries_, [&](const Entry& e) { return e.tree == tree->get_instance_id(); });
    }

private:
    struct Entry {
        ObjectId tree;
        std::unique_ptr<T> value;
    };
    void prune() {
        std::erase_if(entries_, [](const Entry& e) { return !is_instance_valid(e.tree); });
    }
    std::vector<Entry> entries_;
};

} // namespace engine
