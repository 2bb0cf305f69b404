#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/vector2i.h"

namespace game {

class MapData;

// Functions over rectangular grids given by a width w, a height h and flat row-major arrays (cell
// (x, y) at index y * w + x): neighbour lists, radii, masks built from a tile map, breadth-first step
// distances, connectivity, the field of view, and the two path searches. Every search works on flat
// arrays with its queue sized up front; nothing allocates per cell.
//
// Neighbour order, used by every search: left, right, up, down, then (where diagonals are used)
// up-left, up-right, down-left, down-right; up is toward y = 0. The corner rule (forbid_corner_cutting)
// allows a diagonal step from c to c + (dx, dy) only when c + (dx, 0) and c + (0, dy) are passable.
//
// A mask whose size is not w * h is reported and gives the empty or sentinel result, never a read
// outside the mask.
class GridUtils {
public:
    static constexpr int32_t KEEP_GOING = -1;
    static constexpr uint8_t TERRAIN_BLOCKED = 0;
    static constexpr uint8_t TERRAIN_MOUNTAIN = 0;
    static constexpr uint8_t TERRAIN_GRASS = 1;
    static constexpr uint8_t TERRAIN_FIELD = 2;
    static constexpr uint8_t TERRAIN_FOREST = 3;
    static constexpr uint8_t TERRAIN_HILLS = 4;
    static constexpr uint8_t TERRAIN_RUIN = 5;
    // The length of a diagonal step: eleven decimals, not the full value of the square root of 2.
    static constexpr double SQRT2 = 1.41421356237;
    static constexpr double FOV_TOLERANCE = 0.000001;
    static constexpr float FAR = 1.0e30f;

    using Cell = engine::Vector2i;
    using Cells = std::vector<Cell>;
    using Mask = std::span<const uint8_t>;
    using Costs = std::span<const float>;

    // A first-in-first-out queue of cell indices with room for `capacity` pushes; it grows if more
    // come (the field of view may queue a cell more than once).
    struct IntQueue {
        std::vector<int32_t> buf;
        int64_t head = 0;
        int64_t tail = 0;
    };
    static IntQueue q_init(int64_t capacity);
    static bool q_empty(const IntQueue& q) { return q.head >= q.tail; }
    static void q_enq(IntQueue& q, int32_t value);
    static int32_t q_deq(IntQueue& q);

    static Cells neighbors4(int64_t x, int64_t y, int64_t w, int64_t h);
    static Cells neighbors8(int64_t x, int64_t y, int64_t w, int64_t h);
    // The inside cells other than the centre, by dx from -r to r and then dy ascending.
    static Cells manhattan_radius(int64_t x, int64_t y, int64_t r, int64_t w, int64_t h,
                                  bool ring_only = false);
    static Cells chebyshev_radius(int64_t x, int64_t y, int64_t r, int64_t w, int64_t h,
                                  bool ring_only = false);
    static Cells euclidean_radius(int64_t x, int64_t y, int64_t r, int64_t w, int64_t h,
                                  bool ring_only = false);
    // Cell -> step count, breadth-first over neighbors4 ignoring passability; a cell at max_steps is
    // not expanded.
    static engine::Dictionary flood_fill(Cell start, int64_t w, int64_t h, int64_t max_steps = 1000);
    static int64_t distance_to_nearest_edge(int64_t x, int64_t y, int64_t w, int64_t h);
    static int64_t distance_to_nearest_edge_v(Cell cell, int64_t w, int64_t h);
    static int64_t idx(int64_t x, int64_t y, int64_t w) { return y * w + x; }
    static bool in_bounds_xy(int64_t x, int64_t y, int64_t w, int64_t h) {
        return x >= 0 && x < w && y >= 0 && y < h;
    }

    // 0 where the layer's type is below CASTLE (empty, NONE, WATER, MOUNTAIN), else 1.
    static std::vector<uint8_t> build_passable_mask_from_map(const MapData& map, int64_t layer = 0);
    struct TerrainMaps {
        std::vector<uint8_t> passable;
        std::vector<uint8_t> terrain;
        std::vector<float> move_cost;
    };
    // Terrain code and move cost of every cell; `costs` overrides the default cost of a code.
    static TerrainMaps build_terrain_maps_from_map(const MapData& map, int64_t layer = 0,
                                                   const std::map<int, double>& costs = {});
    // The default move cost of a terrain code (0 for a blocked one).
    static double default_cost(uint8_t terrain);
    static uint8_t terrain_of_type(int64_t tile_type);
    // 1 where the terrain code is blocked (water, mountains, empty cells block sight), else 0.
    static std::vector<uint8_t> build_opaque_from_terrain(std::span<const uint8_t> terrain);

    // Breadth-first steps from start to goal, the goal counting when first seen; -1 when unreachable.
    static int32_t distance_to_steps_fast(Cell start, Cell goal, int64_t w, int64_t h, Mask passable,
                                          bool diagonals = false, bool forbid_corner_cutting = true,
                                          bool goal_is_blocked_ok = true, int64_t max_steps = 1000000);
    // Steps from the nearest of the sources (each seeded at 0, blocked or not), -1 where unreached.
    static std::vector<int32_t> multi_source_distances(const Cells& sources, int64_t w, int64_t h,
                                                       Mask passable, bool diagonals = true,
                                                       bool forbid_corner_cutting = true,
                                                       int64_t max_steps = 1000000);
    static std::vector<uint8_t> make_connectivity_mask(Mask passable, const Cells& points, int64_t w,
                                                       int64_t h);
    // Whether every point is reachable from the first (8 neighbours, corner rule); a point outside the
    // grid is not.
    static bool all_points_connected(const Cells& points, int64_t w, int64_t h, Mask passable);

    // The cells a centre sees within radius: a distance-limited flood that opaque cells stop (an
    // opaque cell is seen but goes no further). Not a line-of-sight test.
    static std::vector<uint8_t> fov_visible(Cell centre, double radius, int64_t w, int64_t h, Mask opaque,
                                            bool diagonals = true);
    // What fov_visible needs between calls, so that repeated floods on one grid allocate nothing and
    // reset only the cells they touched.
    struct FovScratch {
        std::vector<float> distance;
        std::vector<uint8_t> visible;
        std::vector<int32_t> touched;
        IntQueue queue;
    };
    // The indices of the cells the centre sees, each once, into `out` (cleared first).
    static void fov_visible_cells(Cell centre, double radius, int64_t w, int64_t h, Mask opaque,
                                  bool diagonals, FovScratch& scratch, std::vector<int32_t>& out);

    // A cheapest path by move cost (A*, deterministic tie-breaks), start and goal included; empty when
    // there is none.
    static Cells fastest_path(Cell start, Cell goal, int64_t w, int64_t h, Mask passable, Costs move_cost,
                              bool diagonals = false, bool forbid_corner_cutting = true,
                              double heuristic_weight = 1.0);
    // A fewest-steps path (breadth-first), start and goal included; empty when there is none.
    static Cells shortest_path(Cell start, Cell goal, int64_t w, int64_t h, Mask passable,
                               bool diagonals = false, bool forbid_corner_cutting = true);

    // The smallest move cost above 0 among passable cells, 1.0 when there is none.
    static double _min_step_cost(Mask passable, Costs move_cost);

private:
    static bool sized(int64_t w, int64_t h, size_t mask_size, std::string_view what);
};

} // namespace game
