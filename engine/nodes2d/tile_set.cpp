/*
 * Sources sit in a vector searched linearly by id, and automatic ids come from a counter that
 * removal does not lower.
 */
#include "engine/nodes2d/tile_set.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

void TileSet::set_tile_size(const Vector2i& size) {
    tile_size_ = Vector2i(std::max(1, size.x), std::max(1, size.y));
}

int TileSet::add_source(const Ref<TileSetAtlasSource>& source, int id) {
    if (!source) {
        push_error("TileSet: cannot add a null source");
        return -1;
    }
    if (id < 0) id = next_id_;
    if (has_source(id)) {
        push_error("TileSet: source id {} is already used", id);
        return -1;
    }
    sources_.push_back(Entry{id, source});
    // Adding under id 7 moves the counter to 8, so later automatic ids do not collide with
    // explicit ones.
    next_id_ = std::max(next_id_, id + 1);
    return id;
}

void TileSet::remove_source(int id) {
    std::erase_if(sources_, [id](const Entry& e) { return e.id == id; });
}

// The pointer is borrowed; the entry's Ref keeps the source alive.
TileSetAtlasSource* TileSet::get_source(int id) const {
    for (const Entry& e : sources_)
        if (e.id == id) return e.source.get();
    return nullptr;
}

} // namespace engine
