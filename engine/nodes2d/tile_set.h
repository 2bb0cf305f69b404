#pragma once

#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2i.h"
#include "engine/nodes2d/tile_set_atlas_source.h"

namespace engine {

// The tiles a TileMapLayer draws: a tile size (the map's cell size in pixels) and atlas sources
// under integer ids.
class TileSet : public RefCounted {
public:
    TileSet() = default;
    explicit TileSet(const Vector2i& tile_size) : tile_size_(tile_size) {}
    const char* get_class_name() const override { return "TileSet"; }

    // Sizes below 1 become 1.
    void set_tile_size(const Vector2i& size);
    const Vector2i& get_tile_size() const { return tile_size_; }

    // Adds the source under id (the next free id when id < 0) and returns the id; -1 with an error
    // for a null source or an id already used.
    int add_source(const Ref<TileSetAtlasSource>& source, int id = -1);
    void remove_source(int id);
    bool has_source(int id) const { return get_source(id) != nullptr; }
    TileSetAtlasSource* get_source(int id) const;
    int get_source_count() const { return int(sources_.size()); }
    int get_next_source_id() const { return next_id_; }

private:
    struct Entry {
        int id;
        Ref<TileSetAtlasSource> source;
    };
    Vector2i tile_size_{16, 16};
    std::vector<Entry> sources_;
    int next_id_ = 0;
};

} // namespace engine
