// Grid masks, step distances, connectivity and the field of view.
#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/random/random_number_generator.h"
#include "tile_world/grid_utils.h"
#include "tile_world/map_data.h"

namespace game {
namespace {

using engine::Vector2i;
using Cells = GridUtils::Cells;

// A mask of w x h from rows of '.' (open) and '#' (blocked).
std::vector<uint8_t> mask_of(const std::vector<std::string>& rows) {
    // Cells are pushed row by row, so (x, y) of a grid w wide lands at index y * w + x. Any
    // character other than '#' counts as open.
    std::vector<uint8_t> mask;
    for (const std::string& row : rows)
        for (char c : row)
            mask.push_back(c == '#' ? 0 : 1);
    return mask;
}

TEST(GridUtilsTest, NeighboursAndEdges) {
    // The lists are compared in order: side neighbours first, x before y, then the diagonals.
    // Cells outside the grid are left out, so a corner has two side neighbours instead of four.
    EXPECT_EQ(GridUtils::neighbors4(0, 0, 3, 3), (Cells{{1, 0}, {0, 1}}));
    EXPECT_EQ(GridUtils::neighbors8(0, 0, 3, 3), (Cells{{1, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(GridUtils::neighbors8(1, 1, 3, 3),
              (Cells{{0, 1}, {2, 1}, {1, 0}, {1, 2}, {0, 0}, {2, 0}, {0, 2}, {2, 2}}));
    // The nearest edge of (2, 5) is the left one, 2 columns away. For (40, 57) below it is the
    // bottom one: 59 - 57 = 2.
    EXPECT_EQ(GridUtils::distance_to_nearest_edge(2, 5, 80, 60), 2);
    // The last column is 79, so x = 80 is already outside and gives -1 instead of a distance.
    EXPECT_EQ(GridUtils::distance_to_nearest_edge(80, 5, 80, 60), -1);
    EXPECT_EQ(GridUtils::distance_to_nearest_edge_v(Vector2i(40, 57), 80, 60), 2);
    // Both radius lists leave out the centre and run column by column: x ascending, then y.
    EXPECT_EQ(GridUtils::manhattan_radius(1, 1, 1, 3, 3), (Cells{{0, 1}, {1, 0}, {1, 2}, {2, 1}}));
    EXPECT_EQ(GridUtils::chebyshev_radius(0, 0, 1, 3, 3, true), (Cells{{0, 1}, {1, 0}, {1, 1}}));
    // The limit of 1 step stops the fill before (2, 0), which lies 2 steps from the start in this
    // 3 x 1 grid.
    const engine::Dictionary flood = GridUtils::flood_fill(Vector2i(0, 0), 3, 1, 1);
    EXPECT_EQ(flood, (engine::Dictionary{{Vector2i(0, 0), 0}, {Vector2i(1, 0), 1}}));
}

TEST(GridUtilsTest, MasksFromAMapOfWaterMountainLairAndRuin) {
    auto map = engine::make_ref<MapData>(4, 1, 1);
    // Filling gives the layer its size; set_cell refuses a layer that was never sized.
    map->fill_all_empty();
    const int32_t types[] = {MapData::WATER, MapData::MOUNTAIN, MapData::LAIR, MapData::RUIN};
    for (int x = 0; x < 4; ++x)
        map->set_cell(0, x, 0, 0, Vector2i(0, 0), types[x], 0);
    const GridUtils::TerrainMaps maps = GridUtils::build_terrain_maps_from_map(*map);
    // Water and mountain get terrain 0 and cost 0, and both are blocked. Lair and ruin stay
    // passable, ruin at the slightly higher cost of 1.1.
    EXPECT_EQ(maps.passable, (std::vector<uint8_t>{0, 0, 1, 1}));
    EXPECT_EQ(maps.terrain, (std::vector<uint8_t>{0, 0, 1, 5}));
    EXPECT_EQ(maps.move_cost, (std::vector<float>{0.0f, 0.0f, 1.0f, 1.1f}));
    // Opacity comes from the terrain codes alone: 0 blocks sight, while 1 and 5 let it through.
    EXPECT_EQ(GridUtils::build_opaque_from_terrain(maps.terrain), (std::vector<uint8_t>{1, 1, 0, 0}));
    EXPECT_EQ(GridUtils::build_passable_mask_from_map(*map), maps.passable);
    // Overrides: a cost of 0 is raised to the least cost a cell can have.
    map->set_cell(0, 2, 0, 0, Vector2i(0, 0), MapData::FOREST, 0);
    EXPECT_EQ(GridUtils::build_terrain_maps_from_map(*map, 0, {{3, 0.0}}).move_cost[2], 0.001f);
    // An override lasts for its own call: without it the same forest cell costs 1.3 again.
    EXPECT_EQ(GridUtils::build_terrain_maps_from_map(*map).move_cost[2], 1.3f);
}

TEST(GridUtilsTest, StepDistances) {
    const std::vector<uint8_t> open = mask_of({"...."});
    const std::vector<uint8_t> goal_blocked = mask_of({"...#"});
    const std::vector<uint8_t> start_blocked = mask_of({"#..."});
    struct Case {
        const char* name;
        // A reference, so the masks above must outlive the table of cases.
        const std::vector<uint8_t>& mask;
        Vector2i start, goal;
        bool blocked_goal_ok;
        int32_t steps;
    };
    // A blocked goal can still be entered as the last step: three steps reach the '#' at x = 3
    // unless the flag refuses it. A blocked start gives -1, except where start and goal are the
    // same cell, which gives 0 even on a blocked one.
    const Case cases[] = {
        {"open row", open, {0, 0}, {3, 0}, true, 3},
        {"blocked goal counts", goal_blocked, {0, 0}, {3, 0}, true, 3},
        {"blocked goal refused", goal_blocked, {0, 0}, {3, 0}, false, -1},
        {"blocked start", start_blocked, {0, 0}, {1, 0}, true, -1},
        {"start is goal", start_blocked, {0, 0}, {0, 0}, true, 0},
        {"goal outside", open, {0, 0}, {4, 0}, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            GridUtils::distance_to_steps_fast(c.start, c.goal, 4, 1, c.mask, false, true, c.blocked_goal_ok),
            c.steps)
            << c.name;
    // The corner rule: no diagonal step past a blocked side cell.
    const std::vector<uint8_t> corner = mask_of({".#", ".."});
    // Cell (1, 0) is blocked, so with the rule on the path goes through (0, 1) and takes 2 steps.
    // With it off, the single diagonal step is allowed.
    EXPECT_EQ(GridUtils::distance_to_steps_fast({0, 0}, {1, 1}, 2, 2, corner, true, true), 2);
    EXPECT_EQ(GridUtils::distance_to_steps_fast({0, 0}, {1, 1}, 2, 2, corner, true, false), 1);
}

TEST(GridUtilsTest, MultiSourceDistancesAndConnectivity) {
    const std::vector<uint8_t> mask = mask_of({"#..", "...", "..#"});
    const std::vector<int32_t> d = GridUtils::multi_source_distances({Vector2i(0, 0)}, 3, 3, mask);
    EXPECT_EQ(d[0], 0); // a blocked source is still seeded
    EXPECT_EQ(d[1], 1); // its open neighbours
    EXPECT_EQ(d[3], 1);
    EXPECT_EQ(d[8], -1); // blocked
    // Index 4 is (1, 1); the side cells (1, 0) and (0, 1) are both open, so the corner rule lets
    // the step pass.
    EXPECT_EQ(d[4], 1);  // diagonal: both side cells are open
    EXPECT_EQ(d[5], 2);
    // Without sources nothing is seeded, and the field still comes back in full size with -1
    // throughout.
    EXPECT_EQ(GridUtils::multi_source_distances({}, 3, 3, mask), std::vector<int32_t>(9, -1));
    const std::vector<uint8_t> wall = mask_of({".#.", ".#.", ".#."});
    // The blocked middle column parts the grid: (0, 0) and (0, 2) share the left side, (2, 2) is
    // on the right.
    EXPECT_TRUE(GridUtils::all_points_connected({{0, 0}, {0, 2}}, 3, 3, wall));
    EXPECT_FALSE(GridUtils::all_points_connected({{0, 0}, {2, 2}}, 3, 3, wall));
    // A point outside the grid is not connected (and is not read past the end of the field).
    EXPECT_FALSE(GridUtils::all_points_connected({{0, 0}, {0, 7}}, 3, 3, wall));
    EXPECT_FALSE(GridUtils::all_points_connected({{0, 0}, {-1, 0}}, 3, 3, wall));
    // The listed points are opened in the result, as (1, 1) is here, and a point outside the grid
    // such as (5, 5) is skipped.
    EXPECT_EQ(GridUtils::make_connectivity_mask(wall, {{1, 1}, {5, 5}}, 3, 3),
              mask_of({".#.", "...", ".#."}));
}

// Turns the flags back into cells in row-major order, so expected lists must run row by row. With
// w = 11, index 49 becomes (5, 4).
Cells visible_cells(const std::vector<uint8_t>& vis, int w) {
    Cells out;
    for (size_t i = 0; i < vis.size(); ++i)
        if (vis[i]) out.emplace_back(int(i) % w, int(i) / w);
    return out;
}

TEST(GridUtilsTest, FieldOfViewAroundAnObstacle) {
    // Here 0 means transparent, the reverse of the passable masks, where 1 means open.
    const std::vector<uint8_t> clear(11 * 11, 0);
    EXPECT_EQ(visible_cells(GridUtils::fov_visible({5, 5}, 1.0, 11, 11, clear, false), 11),
              (Cells{{5, 4}, {4, 5}, {5, 5}, {6, 5}, {5, 6}}));
    // Diagonal steps cost 1.41421356237, beyond a radius of 1 but within 1.5.
    EXPECT_EQ(visible_cells(GridUtils::fov_visible({5, 5}, 1.0, 11, 11, clear, true), 11).size(), 5u);
    // The radius takes in the 3 x 3 block; the next straight cell would cost 2.
    EXPECT_EQ(visible_cells(GridUtils::fov_visible({5, 5}, 1.5, 11, 11, clear, true), 11).size(), 9u);
    std::vector<uint8_t> opaque = clear;
    opaque[5 * 11 + 6] = 1;
    struct Case {
        double radius;
        bool diagonals;
        bool behind_visible;
    };
    // The obstacle is at (6, 5) and the cell behind it at (7, 5). Without diagonals the way round
    // costs 4. With them it goes through (6, 4) and costs 2 * 1.414 = 2.83, which is beyond 2 but
    // within 3.
    for (const Case& c : {Case{2.0, false, false}, Case{2.0, true, false}, Case{3.0, true, true}}) {
        const std::vector<uint8_t> vis =
            GridUtils::fov_visible({5, 5}, c.radius, 11, 11, opaque, c.diagonals);
        EXPECT_EQ(vis[5 * 11 + 6], 1) << c.radius; // the obstacle itself is seen
        EXPECT_EQ(vis[5 * 11 + 7], c.behind_visible ? 1 : 0) << c.radius << " " << c.diagonals;
    }
    // A centre outside the grid sees nothing.
    EXPECT_EQ(GridUtils::fov_visible({-1, 5}, 3.0, 11, 11, clear), std::vector<uint8_t>(121, 0));
}

// Reference for the field of view: a cell is seen when a chain of steps through transparent cells
// (the last one may be opaque) reaches it within the radius.
std::vector<double> sight_distances(Vector2i centre, int w, int h, const std::vector<uint8_t>& opaque,
                                    bool diag) {
    // 1e30 marks a cell as unreached and exceeds the radii tested, so such a cell compares as
    // unseen.
    std::vector<double> dist(size_t(w * h), 1e30);
    using Item = std::pair<double, int>;
    // std::greater puts the smallest distance on top, so cells are expanded from the nearest
    // outwards.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    dist[size_t(centre.y * w + centre.x)] = 0.0;
    open.push({0.0, centre.y * w + centre.x});
    while (!open.empty()) {
        const auto [d, i] = open.top();
        open.pop();
        // A cell is pushed again whenever its distance improves; the older, longer entries are
        // dropped here.
        if (d > dist[size_t(i)]) continue;
        // An opaque cell keeps its distance, so it is seen, but sight goes no further. The centre
        // is exempt, so a viewer on an opaque cell still looks out.
        if (opaque[size_t(i)] && i != centre.y * w + centre.x) continue;
        const int x = i % w, y = i / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || (!diag && dx != 0 && dy != 0)) continue;
                const int nx = x + dx, ny = y + dy;
                // Must come before the indexing: x = -1 would otherwise address the last cell of
                // the row above.
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                // There is no corner rule for sight: a diagonal step counts even between two
                // opaque side cells.
                const double nd = d + (dx != 0 && dy != 0 ? GridUtils::SQRT2 : 1.0);
                if (nd < dist[size_t(ny * w + nx)]) {
                    dist[size_t(ny * w + nx)] = nd;
                    open.push({nd, ny * w + nx});
                }
            }
    }
    return dist;
}

TEST(GridUtilsTest, FieldOfViewMatchesShortestSightLinesOnRandomGrids) {
    // The fixed seed gives the same grids on each run, so a failing round can be repeated.
    engine::RandomNumberGenerator rng(41);
    for (int round = 0; round < 40; ++round) {
        const int w = int(rng.randi_range(5, 40)), h = int(rng.randi_range(5, 30));
        std::vector<uint8_t> opaque(size_t(w * h));
        for (uint8_t& o : opaque)
            o = rng.randf() < 0.3 ? 1 : 0;
        // The centre may fall on an opaque cell, which also tests the exemption for the starting
        // cell.
        const Vector2i centre(int(rng.randi_range(0, w - 1)), int(rng.randi_range(0, h - 1)));
        // Large radii make cells improve many times: the queue must grow instead of overrunning.
        const double radius = rng.randf_range(0.5, 60.0);
        const bool diag = round % 2 == 0;
        const std::vector<uint8_t> vis = GridUtils::fov_visible(centre, radius, w, h, opaque, diag);
        const std::vector<double> ref = sight_distances(centre, w, h, opaque, diag);
        for (int i = 0; i < w * h; ++i) {
            if (std::fabs(ref[size_t(i)] - radius) < 1e-4) continue; // a float-rounding knife edge
            ASSERT_EQ(vis[size_t(i)], ref[size_t(i)] <= radius ? 1 : 0) << "round " << round << " cell " << i;
        }
    }
}

TEST(GridUtilsTest, MasksOfTheWrongSizeAreReportedNotRead) {
    engine::LogCapture log;
    // A 3 x 3 grid needs 9 entries, so this mask is one short.
    const std::vector<uint8_t> short_mask(8, 1);
    EXPECT_EQ(GridUtils::distance_to_steps_fast({0, 0}, {2, 2}, 3, 3, short_mask), -1);
    // The results are sized from the given width and height, not from the mask: nine entries each.
    EXPECT_EQ(GridUtils::multi_source_distances({{0, 0}}, 3, 3, short_mask), std::vector<int32_t>(9, -1));
    EXPECT_EQ(GridUtils::fov_visible({1, 1}, 2.0, 3, 3, short_mask), std::vector<uint8_t>(9, 0));
    EXPECT_EQ(log.error_count(), 3u);
}

} // namespace
} // namespace game
