#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/rect2i.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2i.h"
#include "engine/render/texture.h"

namespace engine {

// One atlas of a TileSet: a texture cut into a grid of regions. The tile at atlas coordinates (x, y)
// is the region at margins + (x, y) * (texture_region_size + separation), covering size_in_atlas
// grid cells. Tiles exist once created (create_tile, or create_tiles_from_grid for every whole cell).
//
// Terrain: a tile may belong to a terrain and say on which of its four sides it connects to
// neighbours of the same terrain (CONNECT_* bits); TileMapLayer's terrain path painting picks tiles
// by these bits.
//
// Alternatives: a cell's alternative id 0 is the tile as drawn in the atlas; the TRANSFORM_FLIP_H and
// TRANSFORM_FLIP_V bits mirror it. A tile may also have numbered alternatives of its own
// (create_alternative_tile), each drawn from the region of an atlas cell, mirrored or not: a turned arrow
// head, a mirrored tree. An alternative id the tile does not have draws as the tile itself.
class TileSetAtlasSource : public RefCounted {
public:
    static constexpr int TRANSFORM_FLIP_H = 1 << 12;
    static constexpr int TRANSFORM_FLIP_V = 1 << 13;
    static constexpr uint8_t CONNECT_TOP = 1;
    static constexpr uint8_t CONNECT_RIGHT = 2;
    static constexpr uint8_t CONNECT_BOTTOM = 4;
    static constexpr uint8_t CONNECT_LEFT = 8;
    static constexpr int NO_TERRAIN = -1;

    TileSetAtlasSource() = default;
    TileSetAtlasSource(const Ref<Texture>& texture, const Vector2i& region_size)
        : texture_(texture), region_size_(region_size) {}
    const char* get_class_name() const override { return "TileSetAtlasSource"; }

    void set_texture(const Ref<Texture>& texture) { texture_ = texture; }
    const Ref<Texture>& get_texture() const { return texture_; }
    void set_texture_region_size(const Vector2i& size) { region_size_ = size; }
    const Vector2i& get_texture_region_size() const { return region_size_; }
    void set_margins(const Vector2i& margins) { margins_ = margins; }
    const Vector2i& get_margins() const { return margins_; }
    void set_separation(const Vector2i& separation) { separation_ = separation; }
    const Vector2i& get_separation() const { return separation_; }

    // The grid size that fits in the texture.
    Vector2i get_atlas_grid_size() const;
    // Refused with an error for negative coordinates, a size below 1, or an existing tile.
    bool create_tile(const Vector2i& atlas_coords, const Vector2i& size = Vector2i(1, 1));
    // Creates every grid cell that fits in the texture and is not a tile yet. Returns how many.
    int create_tiles_from_grid();
    void remove_tile(const Vector2i& atlas_coords);
    bool has_tile(const Vector2i& atlas_coords) const;
    int get_tiles_count() const { return int(tiles_.size()); }
    // The tile's region in texture pixels; empty for an unknown tile.
    Rect2i get_tile_texture_region(const Vector2i& atlas_coords) const;

    // Alternative `alternative_id` (1 or more) of the tile draws the region of the cell drawn_from, mirrored
    // as asked. Refused with an error for an unknown tile or an id below 1.
    bool create_alternative_tile(const Vector2i& atlas_coords, int alternative_id, const Vector2i& drawn_from,
                                 bool flip_h = false, bool flip_v = false);
    struct TileLook {
        Rect2i region;
        bool flip_h = false;
        bool flip_v = false;
    };
    // How a cell showing the tile with that alternative is drawn (the flip bits included); an empty
    // region for an unknown tile.
    TileLook get_tile_look(const Vector2i& atlas_coords, int alternative) const;

    void set_tile_terrain(const Vector2i& atlas_coords, int terrain, uint8_t connect_bits);
    int get_tile_terrain(const Vector2i& atlas_coords) const;
    uint8_t get_tile_terrain_connections(const Vector2i& atlas_coords) const;
    // The tile of the terrain whose connection bits match `wanted` best (all four sides equal wins;
    // then the most sides equal; ties go to the tile created first). (-1, -1) when the terrain has
    // no tile.
    Vector2i find_terrain_tile(int terrain, uint8_t wanted) const;

private:
    struct Alternative {
        int id = 0;
        Vector2i drawn_from;
        bool flip_h = false;
        bool flip_v = false;
    };
    struct Tile {
        Vector2i coords;
        Vector2i size{1, 1};
        int terrain = NO_TERRAIN;
        uint8_t connections = 0;
        std::vector<Alternative> alternatives;
    };
    static int64_t key(const Vector2i& c) { return (int64_t(c.x) << 32) ^ int64_t(uint32_t(c.y)); }
    const Tile* find(const Vector2i& atlas_coords) const;

    Ref<Texture> texture_;
    Vector2i region_size_{16, 16};
    Vector2i margins_;
    Vector2i separation_;
    std::vector<Tile> tiles_; // creation order
    std::unordered_map<int64_t, size_t> index_;
};

} // namespace engine
