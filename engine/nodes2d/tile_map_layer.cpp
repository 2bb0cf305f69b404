/*
 * Cells live in fixed-size chunks held in a hash map keyed by packed chunk coordinates, and
 * lookups and edits reach them through find_chunk, which remembers the last chunk it found.
 * set_cell and erase_cell keep the cell totals, the per-chunk counts and the used rectangle in
 * step, so other code must not write cells directly. Whole-map queries walk the chunks and turn
 * key and array index back into cell coordinates. _draw chooses the chunks near the view, and
 * draw_chunk resolves each cell through the tile set at that moment, so cells hold ids rather than
 * pointers to tiles.
 */
#include "engine/nodes2d/tile_map_layer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr int CELLS = TileMapLayer::CHUNK_SIZE * TileMapLayer::CHUNK_SIZE;
// Position inside a chunk along one axis, from 0 to 15 for negative cells too. It has to agree
// with chunk_of: cell -1 gives remainder -1, hence 15, in chunk -1, and -1 * 16 + 15 is -1 again.
int local_index(int v) {
    const int m = v % TileMapLayer::CHUNK_SIZE;
    return m < 0 ? m + TileMapLayer::CHUNK_SIZE : m;
}
} // namespace

TileMapLayer::TileMapLayer() : TileMapLayer("TileMapLayer") {}

TileMapLayer::TileMapLayer(std::string name) : Node2D(std::move(name)) {
    // No edit here asks for a redraw, so changed cells show up because the layer is redrawn every
    // frame.
    set_redraw_every_frame(true);
}

TileMapLayer::~TileMapLayer() = default;

void TileMapLayer::set_tile_set(const Ref<TileSet>& tile_set) {
    tile_set_ = tile_set;
}

// A hit refreshes the cache even though the method is const; a miss leaves it alone. The returned
// pointer survives rehashing, since the map owns chunks through unique_ptr, but it dies when the
// chunk is erased.
TileMapLayer::Chunk* TileMapLayer::find_chunk(int cx, int cy) const {
    const int64_t key = chunk_key(cx, cy);
    // The pointer is tested as well as the key because 0, the initial last_key_, is also the real
    // key of chunk (0, 0).
    if (last_chunk_ && last_key_ == key) return last_chunk_;
    auto it = chunks_.find(key);
    if (it == chunks_.end()) return nullptr;
    last_key_ = key;
    last_chunk_ = it->second.get();
    return last_chunk_;
}

const TileMapLayer::Cell* TileMapLayer::find_cell(const Vector2i& coords) const {
    const Chunk* chunk = find_chunk(chunk_of(coords.x), chunk_of(coords.y));
    if (!chunk) return nullptr;
    const Cell& cell =
        chunk->cells[size_t(local_index(coords.y)) * CHUNK_SIZE + size_t(local_index(coords.x))];
    return cell.source == INVALID_SOURCE ? nullptr : &cell;
}

void TileMapLayer::set_cell(const Vector2i& coords, int source_id, const Vector2i& atlas_coords,
                            int alternative_tile) {
    if (source_id < 0 || atlas_coords == Vector2i(-1, -1)) {
        erase_cell(coords);
        return;
    }
    // Only the exact pair (-1, -1) erases. A pair such as (-1, 3) is an error and leaves the cell
    // as it was.
    if (atlas_coords.x < 0 || atlas_coords.y < 0 || alternative_tile < 0) {
        push_error("TileMapLayer '{}': invalid tile ({}, {}) / {} for cell ({}, {})", get_name(),
                   atlas_coords.x, atlas_coords.y, alternative_tile, coords.x, coords.y);
        return;
    }
    const int cx = chunk_of(coords.x), cy = chunk_of(coords.y);
    Chunk* chunk = find_chunk(cx, cy);
    if (!chunk) {
        auto made = std::make_unique<Chunk>();
        chunk = made.get();
        // The raw pointer was taken before the move and stays good, as only ownership changes
        // hands.
        chunks_.emplace(chunk_key(cx, cy), std::move(made));
        last_key_ = chunk_key(cx, cy);
        last_chunk_ = chunk;
    }
    Cell& cell = chunk->cells[size_t(local_index(coords.y)) * CHUNK_SIZE + size_t(local_index(coords.x))];
    // Counts and rectangle change only when an empty cell becomes used; overwriting a used cell
    // affects neither.
    if (cell.source == INVALID_SOURCE) {
        ++chunk->count;
        ++cell_count_;
        // A dirty rectangle will be recomputed from scratch, so growing it here would be wasted.
        // Otherwise it grows in place: a rectangle at (2, 3) of size (1, 1) that gains cell (5, 1)
        // gets lo (2, 1), hi (6, 4) and size (4, 3). The end is exclusive, hence the + 1.
        if (!used_rect_dirty_) {
            const Rect2i one(coords, Vector2i(1, 1));
            if (!used_rect_.has_area()) {
                used_rect_ = one;
            } else {
                const Vector2i lo(std::min(used_rect_.position.x, coords.x),
                                  std::min(used_rect_.position.y, coords.y));
                const Vector2i hi(std::max(used_rect_.get_end().x, coords.x + 1),
                                  std::max(used_rect_.get_end().y, coords.y + 1));
                used_rect_ = Rect2i(lo, hi - lo);
            }
        }
    }
    cell = Cell{source_id, atlas_coords, alternative_tile};
}

void TileMapLayer::erase_cell(const Vector2i& coords) {
    const int cx = chunk_of(coords.x), cy = chunk_of(coords.y);
    Chunk* chunk = find_chunk(cx, cy);
    if (!chunk) return;
    Cell& cell = chunk->cells[size_t(local_index(coords.y)) * CHUNK_SIZE + size_t(local_index(coords.x))];
    if (cell.source == INVALID_SOURCE) return;
    cell = Cell();
    --cell_count_;
    // The cell may have been on the border, and only a scan can tell how far the rectangle
    // shrinks. That scan waits for get_used_rect, so erasing many cells costs one scan.
    used_rect_dirty_ = true;
    if (--chunk->count == 0) {
        // The cached pointer has to go before the chunk is freed, or the next lookup with the same
        // key would return a dangling pointer.
        if (last_chunk_ == chunk) last_chunk_ = nullptr;
        chunks_.erase(chunk_key(cx, cy));
    }
}

void TileMapLayer::clear() {
    chunks_.clear();
    last_chunk_ = nullptr;
    cell_count_ = 0;
    used_rect_ = Rect2i();
    used_rect_dirty_ = false;
}

int TileMapLayer::get_cell_source_id(const Vector2i& coords) const {
    const Cell* c = find_cell(coords);
    return c ? c->source : INVALID_SOURCE;
}

Vector2i TileMapLayer::get_cell_atlas_coords(const Vector2i& coords) const {
    const Cell* c = find_cell(coords);
    return c ? c->atlas : Vector2i(-1, -1);
}

int TileMapLayer::get_cell_alternative_tile(const Vector2i& coords) const {
    const Cell* c = find_cell(coords);
    return c ? c->alternative : -1;
}

std::vector<Vector2i> TileMapLayer::get_used_cells_by_id(int source_id, const Vector2i& atlas_coords) const {
    std::vector<Vector2i> out;
    out.reserve(size_t(cell_count_));
    for (const auto& [key, chunk] : chunks_) {
        // Undoes chunk_key: the upper 32 bits are cx, the lower 32 are cy. The cast through
        // int32_t brings back the sign of cy, so the key of (-1, -2) unpacks to -1 and -2.
        const int cx = int(key >> 32), cy = int(int32_t(uint32_t(key)));
        for (int i = 0; i < CELLS; ++i) {
            const Cell& c = chunk->cells[size_t(i)];
            if (c.source == INVALID_SOURCE) continue;
            // A negative source_id matches every source, which is how get_used_cells asks for all
            // cells.
            if (source_id >= 0 && c.source != source_id) continue;
            if (atlas_coords != Vector2i(-1, -1) && c.atlas != atlas_coords) continue;
            // Cells are stored row by row, so index 35 is column 3 of row 2; in chunk (-1, 0) that
            // is cell (-13, 2).
            out.emplace_back(cx * CHUNK_SIZE + i % CHUNK_SIZE, cy * CHUNK_SIZE + i / CHUNK_SIZE);
        }
    }
    // Hash map order is unspecified, so sorting is what makes the result repeatable.
    std::sort(out.begin(), out.end(),
              [](const Vector2i& a, const Vector2i& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return out;
}

std::vector<Vector2i> TileMapLayer::get_used_cells() const {
    return get_used_cells_by_id(INVALID_SOURCE);
}

Rect2i TileMapLayer::get_used_rect() const {
    if (!used_rect_dirty_) return used_rect_;
    used_rect_dirty_ = false;
    if (cell_count_ == 0) return used_rect_ = Rect2i();
    // The bounds start inverted so that the first used cell replaces them. The early return above
    // guarantees that there is one.
    Vector2i lo(INT_MAX, INT_MAX), hi(INT_MIN, INT_MIN);
    for (const auto& [key, chunk] : chunks_) {
        const int cx = int(key >> 32), cy = int(int32_t(uint32_t(key)));
        for (int i = 0; i < CELLS; ++i) {
            if (chunk->cells[size_t(i)].source == INVALID_SOURCE) continue;
            const int x = cx * CHUNK_SIZE + i % CHUNK_SIZE, y = cy * CHUNK_SIZE + i / CHUNK_SIZE;
            lo = Vector2i(std::min(lo.x, x), std::min(lo.y, y));
            hi = Vector2i(std::max(hi.x, x + 1), std::max(hi.y, y + 1));
        }
    }
    return used_rect_ = Rect2i(lo, hi - lo);
}

Vector2 TileMapLayer::cell_size() const {
    const Vector2i s = tile_set_ ? tile_set_->get_tile_size() : Vector2i(16, 16);
    return Vector2(float(s.x), float(s.y));
}

Vector2i TileMapLayer::local_to_map(const Vector2& local_position) const {
    const Vector2 s = cell_size();
    // Floor rather than a plain cast, which rounds towards zero: with 16 pixel cells, x = -8 gives
    // -0.5 and belongs to cell -1, not 0.
    return Vector2i(int32_t(std::floor(local_position.x / s.x)), int32_t(std::floor(local_position.y / s.y)));
}

Vector2 TileMapLayer::map_to_local(const Vector2i& coords) const {
    const Vector2 s = cell_size();
    return Vector2((float(coords.x) + 0.5f) * s.x, (float(coords.y) + 0.5f) * s.y);
}

// For the path (0, 0), (1, 0), (1, 1) the middle cell asks for a tile connecting left and bottom.
// Only path neighbours count, not tiles already on the map, and a cell visited twice keeps the
// tile of its last visit.
void TileMapLayer::set_cells_terrain_path(std::span<const Vector2i> path, int source_id, int terrain) {
    const TileSetAtlasSource* source = tile_set_ ? tile_set_->get_source(source_id) : nullptr;
    if (!source) {
        push_error("TileMapLayer '{}': no tile source {} for terrain painting", get_name(), source_id);
        return;
    }
    auto side_towards = [](const Vector2i& from, const Vector2i& to) -> uint8_t {
        const Vector2i d = to - from;
        if (d == Vector2i(0, -1)) return TileSetAtlasSource::CONNECT_TOP;
        if (d == Vector2i(1, 0)) return TileSetAtlasSource::CONNECT_RIGHT;
        if (d == Vector2i(0, 1)) return TileSetAtlasSource::CONNECT_BOTTOM;
        if (d == Vector2i(-1, 0)) return TileSetAtlasSource::CONNECT_LEFT;
        return 0;
    };
    bool reported = false;
    for (size_t i = 0; i < path.size(); ++i) {
        uint8_t bits = 0;
        if (i > 0) bits |= side_towards(path[i], path[i - 1]);
        if (i + 1 < path.size()) bits |= side_towards(path[i], path[i + 1]);
        const Vector2i tile = source->find_terrain_tile(terrain, bits);
        // Passing (-1, -1) on to set_cell would erase the cell, so it is skipped instead.
        if (tile == Vector2i(-1, -1)) {
            if (!reported)
                push_error("TileMapLayer '{}': terrain {} has no tiles in source {}", get_name(), terrain,
                           source_id);
            reported = true;
            continue;
        }
        set_cell(path[i], source_id, tile, 0);
    }
}

// Requires a tile set, which _draw checks first. The source is looked up again only when the id
// differs from the previous used cell's, so runs of one source cost a single lookup.
void TileMapLayer::draw_chunk(CanvasDrawer& drawer, int cx, int cy, const Chunk& chunk) {
    const Vector2 size = cell_size();
    int source_id = INVALID_SOURCE;
    const TileSetAtlasSource* source = nullptr;
    for (int i = 0; i < CELLS; ++i) {
        const Cell& c = chunk.cells[size_t(i)];
        if (c.source == INVALID_SOURCE) continue;
        if (c.source != source_id) {
            source_id = c.source;
            source = tile_set_->get_source(source_id);
        }
        if (!source || !source->get_texture()) continue;
        const TileSetAtlasSource::TileLook look = source->get_tile_look(c.atlas, c.alternative);
        const Rect2i& region = look.region;
        // A cell may name a tile its source does not have; the region is then empty and nothing is
        // drawn.
        if (!region.has_area()) continue;
        const Vector2 cell(float(cx * CHUNK_SIZE + i % CHUNK_SIZE), float(cy * CHUNK_SIZE + i / CHUNK_SIZE));
        const Vector2 region_size(float(region.size.x), float(region.size.y));
        // The tile keeps its region size instead of being scaled to the cell: a 32 x 32 region in
        // 16 x 16 cell (0, 0) is centred on (8, 8) and spans -8 to 24.
        const Vector2 center = (cell + Vector2(0.5f, 0.5f)) * size;
        drawer.draw_texture_rect_region(
            source->get_texture(), Rect2(center - region_size * 0.5f, region_size),
            Rect2(float(region.position.x), float(region.position.y), region_size.x, region_size.y),
            Color::white(), look.flip_h, look.flip_v);
    }
}

void TileMapLayer::_draw(CanvasDrawer& drawer) {
    // Reset ahead of the early returns, so a frame that draws nothing reports 0.
    drawn_chunks_ = 0;
    if (!tile_set_ || chunks_.empty()) return;
    const Rect2 view = drawer.get_visible_rect();
    const Vector2 chunk_px = cell_size() * float(CHUNK_SIZE);
    // One chunk of slack: tiles larger than a cell reach into the next chunk.
    const double x0 = std::floor(view.position.x / chunk_px.x) - 1,
                 x1 = std::floor(view.get_end().x / chunk_px.x) + 1;
    const double y0 = std::floor(view.position.y / chunk_px.y) - 1,
                 y1 = std::floor(view.get_end().y / chunk_px.y) + 1;
    // Has to come before the casts to int below, which are undefined for infinities and NaN.
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return;
    const double span = (x1 - x0 + 1) * (y1 - y0 + 1);
    if (span > double(chunks_.size())) {
        // Zoomed far out: walk the chunks that exist instead of the chunk range.
        std::vector<int64_t> keys;
        for (const auto& [key, chunk] : chunks_) {
            const int cx = int(key >> 32), cy = int(int32_t(uint32_t(key)));
            if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) keys.push_back(key);
        }
        // Same row-then-column order as the loop below, so overlapping tiles of neighbouring
        // chunks stack alike at any zoom.
        std::sort(keys.begin(), keys.end(), [](int64_t a, int64_t b) {
            const int ay = int(int32_t(uint32_t(a))), by = int(int32_t(uint32_t(b)));
            return ay != by ? ay < by : (a >> 32) < (b >> 32);
        });
        for (int64_t key : keys) {
            draw_chunk(drawer, int(key >> 32), int(int32_t(uint32_t(key))), *chunks_.at(key));
            ++drawn_chunks_;
        }
        return;
    }
    // With 256 pixel chunks and a view from x = 0 to 1000, cx runs from -1 to 4. Chunks that do
    // not exist are skipped and not counted.
    for (int cy = int(y0); cy <= int(y1); ++cy)
        for (int cx = int(x0); cx <= int(x1); ++cx)
            if (const Chunk* chunk = find_chunk(cx, cy)) {
                draw_chunk(drawer, cx, cy, *chunk);
                ++drawn_chunks_;
            }
}

} // namespace engine
