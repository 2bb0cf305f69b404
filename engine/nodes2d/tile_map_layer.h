#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/rect2i.h"
#include "engine/core/vector2.h"
#include "engine/core/vector2i.h"
#include "engine/nodes2d/node2d.h"
#include "engine/nodes2d/tile_set.h"

namespace engine {

// A grid of cells, each showing one tile of the TileSet: (source id, atlas coordinates, alternative).
// Cell (x, y) covers tile_size pixels from (x, y) * tile_size in local coordinates; its tile is
// drawn centred on the cell. Cells are stored in CHUNK_SIZE x CHUNK_SIZE chunks in a hash map, so
// rewriting thousands of cells is cheap, and only the chunks on screen are drawn.
class TileMapLayer : public Node2D {
public:
    static constexpr int CHUNK_SIZE = 16;
    static constexpr int INVALID_SOURCE = -1;

    TileMapLayer();
    explicit TileMapLayer(std::string name);
    ~TileMapLayer() override;
    const char* get_class_name() const override { return "TileMapLayer"; }

    void set_tile_set(const Ref<TileSet>& tile_set);
    const Ref<TileSet>& get_tile_set() const { return tile_set_; }

    // A source id below 0 or atlas coordinates (-1, -1) erase the cell.
    void set_cell(const Vector2i& coords, int source_id = INVALID_SOURCE,
                  const Vector2i& atlas_coords = Vector2i(-1, -1), int alternative_tile = 0);
    void erase_cell(const Vector2i& coords);
    void clear();
    // -1, (-1, -1) and -1 for an empty cell.
    int get_cell_source_id(const Vector2i& coords) const;
    Vector2i get_cell_atlas_coords(const Vector2i& coords) const;
    int get_cell_alternative_tile(const Vector2i& coords) const;

    // Every used cell, sorted by row then column.
    std::vector<Vector2i> get_used_cells() const;
    // Used cells showing this source (and these atlas coordinates unless (-1, -1)).
    std::vector<Vector2i> get_used_cells_by_id(int source_id,
                                               const Vector2i& atlas_coords = Vector2i(-1, -1)) const;
    // The smallest rectangle of cells holding every used cell; empty when none is used.
    Rect2i get_used_rect() const;
    int get_cell_count() const { return cell_count_; }

    // Local position -> the cell under it, and a cell -> its centre in local coordinates. Without a
    // tile set the cell size is 16 x 16.
    Vector2i local_to_map(const Vector2& local_position) const;
    Vector2 map_to_local(const Vector2i& coords) const;

    // Paints a path of cells (each next to the previous one, in four directions) with the terrain's
    // tiles of one source, each tile chosen by the sides it connects on: towards the previous and
    // the next cell of the path. Cells the terrain has no tile for are left unchanged (with an error
    // once per call). Steps that are not to a neighbouring cell break the path there.
    void set_cells_terrain_path(std::span<const Vector2i> path, int source_id, int terrain);

    // Number of chunks drawn in the last frame (for tests and benchmarks).
    int get_drawn_chunk_count() const { return drawn_chunks_; }

protected:
    void _draw(CanvasDrawer& drawer) override;

private:
    struct Cell {
        int32_t source = INVALID_SOURCE;
        Vector2i atlas{-1, -1};
        int32_t alternative = -1;
    };
    struct Chunk {
        std::array<Cell, size_t{CHUNK_SIZE} * CHUNK_SIZE> cells;
        int count = 0;
    };
    static int64_t chunk_key(int cx, int cy) { return (int64_t(cx) << 32) ^ int64_t(uint32_t(cy)); }
    static int chunk_of(int v) { return v >= 0 ? v / CHUNK_SIZE : -((-v - 1) / CHUNK_SIZE) - 1; }
    const Cell* find_cell(const Vector2i& coords) const;
    Chunk* find_chunk(int cx, int cy) const;
    Vector2 cell_size() const;
    void draw_chunk(CanvasDrawer& drawer, int cx, int cy, const Chunk& chunk);

    Ref<TileSet> tile_set_;
    std::unordered_map<int64_t, std::unique_ptr<Chunk>> chunks_;
    mutable int64_t last_key_ = 0;
    mutable Chunk* last_chunk_ = nullptr;
    int cell_count_ = 0;
    mutable bool used_rect_dirty_ = false;
    mutable Rect2i used_rect_;
    int drawn_chunks_ = 0;
};

} // namespace engine
