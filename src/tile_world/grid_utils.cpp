/*
 * Answers questions about a w by h grid stored row by row: neighbours and radii, masks built from
 * a map layer, step distances, connectivity and field of view. A map layer is first turned into a
 * passable mask or terrain maps, and the distance searches then run on such a mask. Callers mostly
 * pass coordinates, while the searches work on the index y * w + x. They share one first-in,
 * first-out queue and mark a cell as they queue it. Functions that index a caller's mask by cell
 * first test its size through sized, so a mismatch is logged and gives a plain failure value.
 */
#include "tile_world/grid_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/variant.h"
#include "tile_world/grid_walk.h"
#include "tile_world/map_data.h"

namespace game {

using engine::Vector2i;

namespace {

using grid_walk::DIAG;
using grid_walk::ORTH;

// Undoes the row-by-row index: with a width of 8, index 19 is the cell (3, 2).
Vector2i cell_at(int64_t index, int64_t w) {
    return Vector2i(int32_t(index % w), int32_t(index / w));
}

// Does no bounds check of its own; the cell must lie in the map and the mask must have the map's
// size.
bool passable_at(GridUtils::Mask mask, int64_t x, int64_t y, int64_t w) {
    return mask[size_t(y * w + x)] != 0;
}

// Walks the square of side 2r + 1 and keeps the cells whose offset passes the test. The result is
// ordered by x, then by y. The centre is left out, so a radius of 0 gives an empty list.
template <class Test>
GridUtils::Cells radius_cells(int64_t x, int64_t y, int64_t r, int64_t w, int64_t h, Test test) {
    GridUtils::Cells out;
    if (r < 0) return out;
    for (int64_t dx = -r; dx <= r; ++dx)
        for (int64_t dy = -r; dy <= r; ++dy) {
            if (dx == 0 && dy == 0) continue;
            if (!GridUtils::in_bounds_xy(x + dx, y + dy, w, h) || !test(dx, dy)) continue;
            out.emplace_back(int32_t(x + dx), int32_t(y + dy));
        }
    return out;
}

} // namespace

bool GridUtils::sized(int64_t w, int64_t h, size_t mask_size, std::string_view what) {
    // Sides of zero or less fail as well, so two negative sides cannot pass by having a positive
    // product.
    if (w > 0 && h > 0 && int64_t(mask_size) == w * h) return true;
    engine::push_error("GridUtils.{}: mask size doesn't match map size.", what);
    return false;
}

// --- Queue ------------------------------------------------------------------------------------------

GridUtils::IntQueue GridUtils::q_init(int64_t capacity) {
    IntQueue q;
    // At least one place is made, so a queue that was set up never has an empty buffer;
    // fov_visible_cells uses the empty buffer to tell a fresh scratch.
    q.buf.resize(size_t(std::max<int64_t>(capacity, 1)));
    return q;
}

void GridUtils::q_enq(IntQueue& q, int32_t value) {
    // Places before the head are not used again, so the buffer must hold every value queued since
    // the start, not only those waiting. A search that queues each cell once fits in its first
    // size; the field of view may queue a cell again and can grow it.
    if (q.tail >= int64_t(q.buf.size())) q.buf.resize(std::max<size_t>(q.buf.size() * 2, 16));
    q.buf[size_t(q.tail++)] = value;
}

int32_t GridUtils::q_deq(IntQueue& q) {
    // Reads without a check, so the caller must have found the queue not empty.
    return q.buf[size_t(q.head++)];
}

// --- Neighbours, radii, edges -----------------------------------------------------------------------

GridUtils::Cells GridUtils::neighbors4(int64_t x, int64_t y, int64_t w, int64_t h) {
    Cells out;
    // The cell itself may lie outside the map; only the neighbours are tested.
    for (const auto& d : ORTH)
        if (in_bounds_xy(x + d[0], y + d[1], w, h)) out.emplace_back(int32_t(x + d[0]), int32_t(y + d[1]));
    return out;
}

GridUtils::Cells GridUtils::neighbors8(int64_t x, int64_t y, int64_t w, int64_t h) {
    // The straight neighbours come first, then the diagonal ones. A corner cell of a 5 by 5 map
    // gives two straight and one diagonal.
    Cells out = neighbors4(x, y, w, h);
    for (const auto& d : DIAG)
        if (in_bounds_xy(x + d[0], y + d[1], w, h)) out.emplace_back(int32_t(x + d[0]), int32_t(y + d[1]));
    return out;
}

// Counts steps without diagonals, which gives a diamond: away from the borders, radius 2 holds 12
// cells and its ring 8.
GridUtils::Cells GridUtils::manhattan_radius(int64_t x, int64_t y, int64_t r, int64_t w, int64_t h,
                                             bool ring_only) {
    return radius_cells(x, y, r, w, h, [r, ring_only](int64_t dx, int64_t dy) {
        const int64_t d = std::llabs(dx) + std::llabs(dy);
        return ring_only ? d == r : d <= r;
    });
}

// Counts a diagonal as one step, which gives a square: away from the borders, radius 2 holds 24
// cells and its ring 16.
GridUtils::Cells GridUtils::chebyshev_radius(int64_t x, int64_t y, int64_t r, int64_t w, int64_t h,
                                             bool ring_only) {
    return radius_cells(x, y, r, w, h, [r, ring_only](int64_t dx, int64_t dy) {
        const int64_t d = std::max(std::llabs(dx), std::llabs(dy));
        return ring_only ? d == r : d <= r;
    });
}

GridUtils::Cells GridUtils::euclidean_radius(int64_t x, int64_t y, int64_t r, int64_t w, int64_t h,
                                             bool ring_only) {
    return radius_cells(x, y, r, w, h, [r, ring_only](int64_t dx, int64_t dy) {
        const int64_t d2 = dx * dx + dy * dy;
        // The ring is a band and not the rim of the filled disc. For radius 3 the offset (3, 2)
        // lies 3.61 away, within 0.75, so it is in the ring, although 13 > 9 keeps it out of the
        // disc.
        if (ring_only) return std::fabs(std::sqrt(double(d2)) - double(r)) <= 0.75;
        return d2 <= r * r;
    });
}

// Takes no mask, so it spreads over open and blocked cells alike and gives each cell reached its
// steps from the start. A start outside the map gives an empty dictionary.
engine::Dictionary GridUtils::flood_fill(Cell start, int64_t w, int64_t h, int64_t max_steps) {
    engine::Dictionary out;
    if (!in_bounds_xy(start.x, start.y, w, h)) return out;
    std::vector<int32_t> steps(size_t(w * h), -1);
    IntQueue q = q_init(w * h);
    const int64_t s = idx(start.x, start.y, w);
    steps[size_t(s)] = 0;
    out.set(start, int64_t{0});
    q_enq(q, int32_t(s));
    while (!q_empty(q)) {
        const int32_t cur = q_deq(q);
        // A cell at the limit is listed but not spread from, so a limit of 0 gives the start
        // alone.
        if (steps[size_t(cur)] >= max_steps) continue;
        const Vector2i c = cell_at(cur, w);
        for (const Vector2i& n : neighbors4(c.x, c.y, w, h)) {
            const int64_t ni = idx(n.x, n.y, w);
            if (steps[size_t(ni)] != -1) continue;
            steps[size_t(ni)] = steps[size_t(cur)] + 1;
            out.set(n, int64_t(steps[size_t(ni)]));
            q_enq(q, int32_t(ni));
        }
    }
    return out;
}

int64_t GridUtils::distance_to_nearest_edge(int64_t x, int64_t y, int64_t w, int64_t h) {
    if (!in_bounds_xy(x, y, w, h)) return -1;
    // On a 10 by 8 map the cell (3, 6) has 3, 6, 6 and 1 cells to the four sides, so the answer is
    // 1. Cells on the border give 0.
    return std::min({x, w - 1 - x, y, h - 1 - y});
}

int64_t GridUtils::distance_to_nearest_edge_v(Cell cell, int64_t w, int64_t h) {
    return distance_to_nearest_edge(cell.x, cell.y, w, h);
}

// --- Masks ------------------------------------------------------------------------------------------

uint8_t GridUtils::terrain_of_type(int64_t tile_type) {
    switch (tile_type) {
        case MapData::MOUNTAIN:
            return TERRAIN_MOUNTAIN;
        case MapData::GRASS:
            return TERRAIN_GRASS;
        case MapData::FIELD:
            return TERRAIN_FIELD;
        case MapData::FOREST:
            return TERRAIN_FOREST;
        case MapData::HILLS:
            return TERRAIN_HILLS;
        case MapData::RUIN:
            return TERRAIN_RUIN;
        default:
            // Every building type (and any other type from CASTLE up) walks as grass; NONE, WATER and
            // empty cells are blocked.
            return tile_type >= MapData::CASTLE ? TERRAIN_GRASS : TERRAIN_BLOCKED;
    }
}

// A code without a case, such as TERRAIN_MOUNTAIN, costs 1.0. The 0.0 for blocked ground does not
// reach the terrain maps, which skip blocked cells.
double GridUtils::default_cost(uint8_t terrain) {
    switch (terrain) {
        case TERRAIN_GRASS:
            return 1.0;
        case TERRAIN_FIELD:
            return 1.1;
        case TERRAIN_FOREST:
            return 1.3;
        case TERRAIN_HILLS:
            return 1.2;
        case TERRAIN_RUIN:
            return 1.1;
        case TERRAIN_BLOCKED:
            return 0.0;
        default:
            return 1.0;
    }
}

std::vector<uint8_t> GridUtils::build_passable_mask_from_map(const MapData& map, int64_t layer) {
    std::vector<uint8_t> mask(size_t(map.cell_count()), 0);
    // The layer's size is compared too, because the loop below reads one type per map cell. On
    // failure the mask stays blocked everywhere.
    if (!map.valid_layer(layer) || map.layer(layer).size() != map.cell_count()) {
        engine::push_error("GridUtils.build_passable_mask_from_map: layer {} is not a sized layer", layer);
        return mask;
    }
    const engine::PackedInt32Array& types = map.layer(layer).type;
    // Goes by the order of the type values alone: those below CASTLE are blocked, CASTLE and above
    // are open. build_terrain_maps_from_map decides by terrain code instead, so a change to the
    // types must be checked in both.
    for (int64_t i = 0; i < map.cell_count(); ++i)
        mask[size_t(i)] = types[i] < MapData::CASTLE ? 0 : 1;
    return mask;
}

GridUtils::TerrainMaps GridUtils::build_terrain_maps_from_map(const MapData& map, int64_t layer,
                                                              const std::map<int, double>& costs) {
    TerrainMaps out;
    const size_t n = size_t(map.cell_count());
    out.passable.assign(n, 0);
    out.terrain.assign(n, TERRAIN_BLOCKED);
    out.move_cost.assign(n, 0.0f);
    if (!map.valid_layer(layer) || map.layer(layer).size() != map.cell_count()) {
        engine::push_error("GridUtils.build_terrain_maps_from_map: layer {} is not a sized layer", layer);
        return out;
    }
    // The cost of each code, worked out once.
    float code_cost[256];
    // A terrain code is one byte, so 256 entries cover all of them and the lookup per cell needs
    // no bounds check.
    for (int code = 0; code < 256; ++code) {
        const auto found = costs.find(code);
        const double c = found != costs.end() ? found->second : default_cost(uint8_t(code));
        // The floor keeps costs above zero, so an override of 0 or -2 becomes 0.001. The path
        // search leaves costs of zero or less out when it scales its estimate.
        code_cost[code] = float(std::max(c, 0.001));
    }
    const engine::PackedInt32Array& types = map.layer(layer).type;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t code = terrain_of_type(types[int64_t(i)]);
        out.terrain[i] = code;
        // Blocked cells keep the 0 for passable and the 0 cost assigned at the start.
        if (code == TERRAIN_BLOCKED) continue;
        out.passable[i] = 1;
        out.move_cost[i] = code_cost[code];
    }
    return out;
}

std::vector<uint8_t> GridUtils::build_opaque_from_terrain(std::span<const uint8_t> terrain) {
    std::vector<uint8_t> out(terrain.size(), 0);
    // Only blocked ground stops sight; forest and hills let it through.
    for (size_t i = 0; i < terrain.size(); ++i)
        out[i] = terrain[i] == TERRAIN_BLOCKED ? 1 : 0;
    return out;
}

// --- Step distances ---------------------------------------------------------------------------------

int32_t GridUtils::distance_to_steps_fast(Cell start, Cell goal, int64_t w, int64_t h, Mask passable,
                                          bool diagonals, bool forbid_corner_cutting, bool goal_is_blocked_ok,
                                          int64_t max_steps) {
    // Equal cells give 0 before any other test, even when the cell is blocked or outside the map.
    if (start == goal) return 0;
    if (!in_bounds_xy(start.x, start.y, w, h) || !in_bounds_xy(goal.x, goal.y, w, h)) return -1;
    if (!sized(w, h, passable.size(), "distance_to_steps_fast")) return -1;
    if (!passable_at(passable, start.x, start.y, w)) return -1;
    // The start must be passable, but the goal may be blocked when the caller allows it: the
    // search then counts the step onto it from an open neighbour.
    const bool goal_reachable = goal_is_blocked_ok || passable_at(passable, goal.x, goal.y, w);
    const int64_t goal_index = idx(goal.x, goal.y, w);
    std::vector<int32_t> dist(size_t(w * h), -1);
    IntQueue q = q_init(w * h);
    dist[size_t(idx(start.x, start.y, w))] = 0;
    q_enq(q, int32_t(idx(start.x, start.y, w)));
    while (!q_empty(q)) {
        const int32_t cur = q_deq(q);
        const int32_t d = dist[size_t(cur)];
        // A cell at the limit is not spread from, so a goal 5 steps away with a limit of 4 gives
        // -1.
        if (d >= max_steps) continue;
        // Trying one neighbour (try_push): the goal, when reachable, ends the search at its first sighting.
        int32_t found = KEEP_GOING;
        grid_walk::visit_neighbours(cur % w, cur / w, w, h, passable, diagonals, forbid_corner_cutting,
                                    [&](int64_t nx, int64_t ny, bool) {
                                        const int64_t ni = idx(nx, ny, w);
                                        if (dist[size_t(ni)] != -1) return false;
                                        // Must come before the passable test, which would turn
                                        // away a blocked goal that the caller allows. The first
                                        // sighting is already the shortest, since cells leave the
                                        // queue in order of steps.
                                        if (ni == goal_index && goal_reachable) {
                                            found = d + 1;
                                            return true;
                                        }
                                        if (!passable_at(passable, nx, ny, w)) return false;
                                        dist[size_t(ni)] = d + 1;
                                        q_enq(q, int32_t(ni));
                                        return false;
                                    });
        if (found != KEEP_GOING) return found;
    }
    return -1;
}

std::vector<int32_t> GridUtils::multi_source_distances(const Cells& sources, int64_t w, int64_t h,
                                                       Mask passable, bool diagonals,
                                                       bool forbid_corner_cutting, int64_t max_steps) {
    // Filled with -1 for "not reached" before the checks, so failures also return a list. The
    // lower bound of 0 keeps a negative product from becoming a huge size.
    std::vector<int32_t> dist(size_t(std::max<int64_t>(w * h, 0)), -1);
    if (sources.empty()) return dist;
    if (!sized(w, h, passable.size(), "multi_source_distances")) return dist;
    IntQueue q = q_init(w * h);
    // All sources start in the queue at 0, so one search gives each cell its steps to the nearest.
    // On an open strip of 7 cells with sources at both ends the result is 0 1 2 3 2 1 0. Sources
    // outside the map are skipped, duplicates are queued once, and a blocked source still counts
    // as 0.
    for (const Cell& s : sources) {
        if (!in_bounds_xy(s.x, s.y, w, h)) continue;
        const int64_t i = idx(s.x, s.y, w);
        if (dist[size_t(i)] != -1) continue;
        dist[size_t(i)] = 0;
        q_enq(q, int32_t(i));
    }
    while (!q_empty(q)) {
        const int32_t cur = q_deq(q);
        const int32_t d = dist[size_t(cur)];
        if (d >= max_steps) continue;
        grid_walk::visit_neighbours(cur % w, cur / w, w, h, passable, diagonals, forbid_corner_cutting,
                                    [&](int64_t nx, int64_t ny, bool) {
                                        const int64_t ni = idx(nx, ny, w);
                                        if (dist[size_t(ni)] != -1 || passable[size_t(ni)] == 0) return false;
                                        dist[size_t(ni)] = d + 1;
                                        q_enq(q, int32_t(ni));
                                        return false;
                                    });
    }
    return dist;
}

std::vector<uint8_t> GridUtils::make_connectivity_mask(Mask passable, const Cells& points, int64_t w,
                                                       int64_t h) {
    std::vector<uint8_t> mask(passable.begin(), passable.end());
    if (!sized(w, h, passable.size(), "make_connectivity_mask")) return mask;
    // Opens the points' own cells even where they are blocked, so a search on this mask can reach
    // them and also pass through them. With a wrong mask size the copy is returned unchanged.
    for (const Cell& p : points)
        if (in_bounds_xy(p.x, p.y, w, h)) mask[size_t(idx(p.x, p.y, w))] = 1;
    return mask;
}

bool GridUtils::all_points_connected(const Cells& points, int64_t w, int64_t h, Mask passable) {
    if (points.size() <= 1) return true;
    // One search from the first point is enough: when it reaches all the others, they are joined
    // through it. Diagonal steps count, but corners may not be cut. A mask of the wrong size
    // leaves each distance at -1, so the answer is false.
    const std::vector<int32_t> dist = multi_source_distances({points[0]}, w, h, passable, true, true);
    for (size_t i = 1; i < points.size(); ++i) {
        const Cell& p = points[i];
        if (!in_bounds_xy(p.x, p.y, w, h) || dist[size_t(idx(p.x, p.y, w))] == -1) return false;
    }
    return true;
}

// --- Field of view ----------------------------------------------------------------------------------

void GridUtils::fov_visible_cells(Cell centre, double radius, int64_t w, int64_t h, Mask opaque,
                                  bool diagonals, FovScratch& s, std::vector<int32_t>& out) {
    // Sight spreads as a distance from cell to cell and not along straight lines, so it can bend
    // round a wall while the radius lasts. The list is cleared before the checks, so a failed call
    // leaves it empty.
    out.clear();
    if (!in_bounds_xy(centre.x, centre.y, w, h)) return;
    if (!sized(w, h, opaque.size(), "fov_visible")) return;
    const size_t cells = size_t(w * h);
    // Between calls the scratch holds FAR in each distance and 0 in each visible flag. The lists
    // are refilled only when the number of cells changes; otherwise the cleanup at the end has
    // restored them.
    if (s.distance.size() != cells) {
        s.distance.assign(cells, FAR);
        s.visible.assign(cells, 0);
        s.touched.clear();
    }
    if (s.queue.buf.empty()) s.queue = q_init(int64_t(cells));
    // Rewinding the queue keeps its buffer, so repeated calls need no new one.
    s.queue.head = s.queue.tail = 0;
    // The tolerance keeps a cell at the very edge from being lost to rounding in the summed steps.
    const double limit = radius + FOV_TOLERANCE;
    // Lists a cell once, however many routes reach it, and notes it for the cleanup.
    auto see = [&](int64_t i) {
        if (s.visible[size_t(i)]) return;
        s.visible[size_t(i)] = 1;
        s.touched.push_back(int32_t(i));
        out.push_back(int32_t(i));
    };
    const int64_t c = idx(centre.x, centre.y, w);
    s.distance[size_t(c)] = 0.0f;
    see(c);
    q_enq(s.queue, int32_t(c));
    auto step = [&](int64_t x, int64_t y, int64_t nx, int64_t ny, double length) {
        if (!in_bounds_xy(nx, ny, w, h)) return;
        const double candidate = double(s.distance[size_t(idx(x, y, w))]) + length;
        if (candidate > limit) return;
        const int64_t ni = idx(nx, ny, w);
        // The cell is seen before the opaque test, so a wall itself is visible but sight does not
        // go on from it.
        see(ni);
        if (opaque[size_t(ni)] != 0) return;
        // Straight steps cost 1 and diagonal ones about 1.41, so the queue does not run in order
        // of distance. A cell reached first by a longer route is lowered and queued again; the
        // tolerance stops repeats that gain nothing.
        if (candidate + FOV_TOLERANCE < double(s.distance[size_t(ni)])) {
            s.distance[size_t(ni)] = float(candidate);
            q_enq(s.queue, int32_t(ni));
        }
    };
    while (!q_empty(s.queue)) {
        const int32_t cur = q_deq(s.queue);
        const int64_t x = cur % w, y = cur / w;
        for (const auto& o : ORTH)
            step(x, y, x + o[0], y + o[1], 1.0);
        if (diagonals)
            for (const auto& o : DIAG)
                step(x, y, x + o[0], y + o[1], SQRT2);
    }
    // Every cell whose distance changed was seen, so the visible list resets them all.
    for (int32_t i : s.touched) {
        s.distance[size_t(i)] = FAR;
        s.visible[size_t(i)] = 0;
    }
    s.touched.clear();
}

std::vector<uint8_t> GridUtils::fov_visible(Cell centre, double radius, int64_t w, int64_t h, Mask opaque,
                                            bool diagonals) {
    std::vector<uint8_t> vis(size_t(std::max<int64_t>(w * h, 0)), 0);
    // The scratch is made anew here. A caller that asks often can keep one and call
    // fov_visible_cells, which then resets only the cells it touched.
    FovScratch scratch;
    std::vector<int32_t> cells;
    fov_visible_cells(centre, radius, w, h, opaque, diagonals, scratch, cells);
    for (int32_t i : cells)
        vis[size_t(i)] = 1;
    return vis;
}

} // namespace game
