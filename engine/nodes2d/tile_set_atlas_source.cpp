/*
 * Tiles are kept in a vector in creation order, with a map from packed atlas coordinates to vector
 * position for lookup. The two must change together, since find trusts the stored position. Pixel
 * regions are not stored but computed from margins, region size and separation on request, so they
 * follow changes to those values. TileMapLayer uses get_tile_look for drawing and
 * find_terrain_tile for painting paths.
 */
#include "engine/nodes2d/tile_set_atlas_source.h"

#include <bit>

#include "engine/core/log.h"

namespace engine {

Vector2i TileSetAtlasSource::get_atlas_grid_size() const {
    if (!texture_ || region_size_.x <= 0 || region_size_.y <= 0) return Vector2i();
    // Counts whole regions along one axis; the last one needs no separation after it. A 100 pixel
    // texture with margin 2, regions of 16 and separation 1 leaves 98 usable, giving 1 + 82 / 17 =
    // 5.
    auto axis = [](int texture, int margin, int region, int separation) {
        const int usable = texture - margin;
        if (usable < region) return 0;
        return 1 + (usable - region) / (region + separation);
    };
    return Vector2i(axis(texture_->get_width(), margins_.x, region_size_.x, separation_.x),
                    axis(texture_->get_height(), margins_.y, region_size_.y, separation_.y));
}

bool TileSetAtlasSource::create_tile(const Vector2i& atlas_coords, const Vector2i& size) {
    if (atlas_coords.x < 0 || atlas_coords.y < 0 || size.x < 1 || size.y < 1) {
        push_error("TileSetAtlasSource: cannot create a tile at ({}, {}) of size ({}, {})", atlas_coords.x,
                   atlas_coords.y, size.x, size.y);
        return false;
    }
    if (find(atlas_coords)) {
        push_error("TileSetAtlasSource: a tile at ({}, {}) already exists", atlas_coords.x, atlas_coords.y);
        return false;
    }
    // Taken before the push_back, when size() is still the position the new tile will get.
    index_[key(atlas_coords)] = tiles_.size();
    Tile tile;
    tile.coords = atlas_coords;
    tile.size = size;
    tiles_.push_back(std::move(tile));
    return true;
}

int TileSetAtlasSource::create_tiles_from_grid() {
    const Vector2i grid = get_atlas_grid_size();
    int made = 0;
    for (int y = 0; y < grid.y; ++y)
        for (int x = 0; x < grid.x; ++x)
            if (!find(Vector2i(x, y)) && create_tile(Vector2i(x, y))) ++made;
    return made;
}

void TileSetAtlasSource::remove_tile(const Vector2i& atlas_coords) {
    auto it = index_.find(key(atlas_coords));
    if (it == index_.end()) return;
    tiles_.erase(tiles_.begin() + std::ptrdiff_t(it->second));
    // Erasing shifts every later tile down by one, so the stored positions are rebuilt.
    index_.clear();
    for (size_t i = 0; i < tiles_.size(); ++i)
        index_[key(tiles_[i].coords)] = i;
}

// The pointer goes into tiles_ and is good only until a tile is added or removed.
const TileSetAtlasSource::Tile* TileSetAtlasSource::find(const Vector2i& atlas_coords) const {
    auto it = index_.find(key(atlas_coords));
    return it == index_.end() ? nullptr : &tiles_[it->second];
}

bool TileSetAtlasSource::has_tile(const Vector2i& atlas_coords) const {
    return find(atlas_coords) != nullptr;
}

// A tile several regions wide includes the gaps between them. With margin 2, regions of 16 and
// separation 1, a tile at column 3 of width 2 starts at 2 + 3 * 17 = 53 and is 33 pixels wide.
Rect2i TileSetAtlasSource::get_tile_texture_region(const Vector2i& atlas_coords) const {
    const Tile* t = find(atlas_coords);
    if (!t) return Rect2i();
    const Vector2i step = region_size_ + separation_;
    return Rect2i(Vector2i(margins_.x + atlas_coords.x * step.x, margins_.y + atlas_coords.y * step.y),
                  Vector2i(region_size_.x * t->size.x + separation_.x * (t->size.x - 1),
                           region_size_.y * t->size.y + separation_.y * (t->size.y - 1)));
}

// Ids start at 1 because 0 stands for the tile itself. An id already present is replaced, and
// drawn_from is stored without checking that a tile exists there.
bool TileSetAtlasSource::create_alternative_tile(const Vector2i& atlas_coords, int alternative_id,
                                                 const Vector2i& drawn_from, bool flip_h, bool flip_v) {
    auto it = index_.find(key(atlas_coords));
    if (it == index_.end() || alternative_id < 1) {
        push_error("TileSetAtlasSource: cannot add alternative {} to the tile at ({}, {})", alternative_id,
                   atlas_coords.x, atlas_coords.y);
        return false;
    }
    std::vector<Alternative>& list = tiles_[it->second].alternatives;
    std::erase_if(list, [alternative_id](const Alternative& a) { return a.id == alternative_id; });
    list.push_back(Alternative{alternative_id, drawn_from, flip_h, flip_v});
    return true;
}

TileSetAtlasSource::TileLook TileSetAtlasSource::get_tile_look(const Vector2i& atlas_coords,
                                                               int alternative) const {
    TileLook look;
    const Tile* t = find(atlas_coords);
    if (!t) return look;
    look.region = get_tile_texture_region(atlas_coords);
    // The flip flags travel inside the alternative number, so they are masked off to get the id to
    // search for. An id that matches no alternative falls back to the tile's own region.
    const int id = alternative & ~(TRANSFORM_FLIP_H | TRANSFORM_FLIP_V);
    for (const Alternative& a : t->alternatives) {
        if (a.id != id) continue;
        const Vector2i step = region_size_ + separation_;
        // Only the position moves to drawn_from; the size stays that of the base tile.
        look.region.position =
            Vector2i(margins_.x + a.drawn_from.x * step.x, margins_.y + a.drawn_from.y * step.y);
        look.flip_h = a.flip_h;
        look.flip_v = a.flip_v;
        break;
    }
    // Flips combine as exclusive or: an alternative that is already mirrored, drawn with the same
    // flag set, comes out unmirrored.
    look.flip_h = look.flip_h != ((alternative & TRANSFORM_FLIP_H) != 0);
    look.flip_v = look.flip_v != ((alternative & TRANSFORM_FLIP_V) != 0);
    return look;
}

void TileSetAtlasSource::set_tile_terrain(const Vector2i& atlas_coords, int terrain, uint8_t connect_bits) {
    auto it = index_.find(key(atlas_coords));
    if (it == index_.end()) {
        push_error("TileSetAtlasSource: no tile at ({}, {})", atlas_coords.x, atlas_coords.y);
        return;
    }
    tiles_[it->second].terrain = terrain;
    // One bit per side; higher bits are dropped.
    tiles_[it->second].connections = connect_bits & 0x0f;
}

int TileSetAtlasSource::get_tile_terrain(const Vector2i& atlas_coords) const {
    const Tile* t = find(atlas_coords);
    return t ? t->terrain : NO_TERRAIN;
}

uint8_t TileSetAtlasSource::get_tile_terrain_connections(const Vector2i& atlas_coords) const {
    const Tile* t = find(atlas_coords);
    return t ? t->connections : 0;
}

// Picks the closest match, not necessarily an exact one, so (-1, -1) means that no tile has the
// terrain. NO_TERRAIN never matches.
Vector2i TileSetAtlasSource::find_terrain_tile(int terrain, uint8_t wanted) const {
    Vector2i best(-1, -1);
    int best_score = -1;
    for (const Tile& t : tiles_) {
        if (t.terrain != terrain || terrain == NO_TERRAIN) continue;
        // Each side that differs costs one point, whether missing or surplus: connections 0111
        // against wanted 0101 score 3.
        const int score = 4 - std::popcount(unsigned((t.connections ^ wanted) & 0x0f));
        // Strictly greater, so among equal scores the tile created first wins.
        if (score > best_score) {
            best_score = score;
            best = t.coords;
            if (score == 4) break;
        }
    }
    return best;
}

} // namespace engine
