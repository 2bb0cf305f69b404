// The path searches: A*'s tie-break paths on small grids, its entry tests, and on random worlds the
// cost of every path against the Dijkstra optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/random/random_number_generator.h"
#include "tile_world/grid_utils.h"

namespace game {
namespace {

using engine::Vector2i;
using Cells = GridUtils::Cells;

// One row of the tie-break table. Both vectors are row-major, so cell (x, y) sits at y * w + x,
// and each needs w * h entries.
struct TieCase {
    // Becomes the suffix of the generated test's name, so GoogleTest needs it unique within the
    // suite and made of letters, digits or underscores.
    const char* name;
    int w, h;
    std::vector<uint8_t> passable;
    std::vector<float> costs;
    Vector2i start, goal;
    bool diagonals;
    // When set, a diagonal step needs both cells beside it open. CornerRule and CornerCutting
    // share one grid and differ only in this flag.
    bool forbid_corner_cutting;
    // Runs from start to goal with both ends included; an empty list means the search must find no
    // path.
    Cells path;
};

std::vector<float> unit(int n) {
    return std::vector<float>(size_t(n), 1.0f);
}
std::vector<uint8_t> open(int n) {
    return std::vector<uint8_t>(size_t(n), 1);
}

class FastestPathTieBreakTest : public ::testing::TestWithParam<TieCase> {};

// Compares whole paths, not their costs. ThreeByThree has six routes of cost 4, so a change in how
// the search orders neighbours or equal entries can fail here though its paths are still optimal.
TEST_P(FastestPathTieBreakTest, PicksTheSpecifiedPath) {
    const TieCase& c = GetParam();
    EXPECT_EQ(GridUtils::fastest_path(c.start, c.goal, c.w, c.h, c.passable, c.costs, c.diagonals,
                                      c.forbid_corner_cutting),
              c.path);
}

std::vector<float> centre_cost(float centre) {
    std::vector<float> costs = unit(9);
    // Index 4 is cell (1, 1) of a 3 by 3 grid: 1 * 3 + 1.
    costs[4] = centre;
    return costs;
}

INSTANTIATE_TEST_SUITE_P(
    SmallGrids, FastestPathTieBreakTest,
    ::testing::Values(
        TieCase{
            "OpenRow", 4, 1, open(4), unit(4), {0, 0}, {3, 0}, false, true, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        TieCase{"ThreeByThree",
                3,
                3,
                open(9),
                unit(9),
                {0, 0},
                {2, 2},
                false,
                true,
                {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}}},
        TieCase{"ThreeByThreeDiagonal",
                3,
                3,
                open(9),
                unit(9),
                {0, 0},
                {2, 2},
                true,
                true,
                {{0, 0}, {1, 1}, {2, 2}}},
        TieCase{"ThroughTheForest",
                3,
                3,
                open(9),
                centre_cost(1.3f),
                {0, 1},
                {2, 1},
                false,
                true,
                {{0, 1}, {1, 1}, {2, 1}}},
        TieCase{"AroundTheCostlyCentre",
                3,
                3,
                open(9),
                centre_cost(3.5f),
                {0, 1},
                {2, 1},
                false,
                true,
                {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}}},
        TieCase{
            "CornerRule", 2, 2, {1, 0, 1, 1}, unit(4), {0, 0}, {1, 1}, true, true, {{0, 0}, {0, 1}, {1, 1}}},
        TieCase{"CornerCutting", 2, 2, {1, 0, 1, 1}, unit(4), {0, 0}, {1, 1}, true, false, {{0, 0}, {1, 1}}},
        TieCase{"StartIsGoalOnABlockedCell", 2, 1, {0, 1}, unit(2), {0, 0}, {0, 0}, false, true, {{0, 0}}},
        TieCase{"GoalOnWater", 2, 1, {1, 0}, unit(2), {0, 0}, {1, 0}, false, true, {}},
        TieCase{"GoalOutside", 2, 1, open(2), unit(2), {0, 0}, {2, 0}, false, true, {}},
        TieCase{"Walled", 3, 1, {1, 0, 1}, unit(3), {0, 0}, {2, 0}, false, true, {}}),
    [](const ::testing::TestParamInfo<TieCase>& info) { return std::string(info.param.name); });

TEST(GridPathTest, MaskSizesAreChecked) {
    engine::LogCapture log;
    EXPECT_TRUE(GridUtils::fastest_path({0, 0}, {2, 2}, 3, 3, open(9), unit(8)).empty());
    EXPECT_TRUE(log.has_error("fastest_path: mask sizes don't match map size."));
    // Ten entries for nine cells: a mask that is too long is refused just like one that is too
    // short.
    EXPECT_TRUE(GridUtils::fastest_path({0, 0}, {2, 2}, 3, 3, open(10), unit(9)).empty());
    EXPECT_TRUE(GridUtils::shortest_path({0, 0}, {2, 2}, 3, 3, open(4)).empty());
    EXPECT_TRUE(log.has_error("shortest_path: passable_mask size mismatch."));
    // One error per refused call. The count also covers the second call, whose message the first
    // call had already logged.
    EXPECT_EQ(log.error_count(), 3u);
}

TEST(GridPathTest, ShortestPathCountsSteps) {
    // The cheap way round is longer in steps: the breadth-first search ignores cost.
    EXPECT_EQ(GridUtils::shortest_path({0, 1}, {2, 1}, 3, 3, open(9)), (Cells{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(GridUtils::shortest_path({0, 0}, {2, 2}, 3, 3, open(9), true), (Cells{{0, 0}, {1, 1}, {2, 2}}));
    // In the 2 by 2 mask (1, 0) is blocked, so the diagonal to (1, 1) is barred and the path goes
    // through (0, 1).
    const std::vector<uint8_t> corner{1, 0, 1, 1}, walled{1, 0, 1};
    EXPECT_EQ(GridUtils::shortest_path({0, 0}, {1, 1}, 2, 2, corner, true), (Cells{{0, 0}, {0, 1}, {1, 1}}));
    EXPECT_TRUE(GridUtils::shortest_path({0, 0}, {2, 0}, 3, 1, walled).empty());
}

// Dijkstra over the same cost model (entering a cell costs its cost times the step length).
double dijkstra(Vector2i start, Vector2i goal, int w, int h, const std::vector<uint8_t>& passable,
                const std::vector<float>& costs, bool diagonals) {
    // HUGE_VAL marks a cell not yet reached. It is also what the caller gets for an unreachable
    // goal, and the property test relies on that.
    std::vector<double> dist(size_t(w * h), HUGE_VAL);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open_list;
    // The start is entered for free and its passability is not looked at here; the caller checks
    // both ends first.
    dist[size_t(start.y * w + start.x)] = 0.0;
    open_list.push({0.0, start.y * w + start.x});
    while (!open_list.empty()) {
        const auto [d, i] = open_list.top();
        open_list.pop();
        // A cell is pushed again whenever its distance drops, so older entries stay in the queue.
        // This skips them.
        if (d > dist[size_t(i)]) continue;
        const int x = i % w, y = i / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const bool diag = dx != 0 && dy != 0;
                if ((dx == 0 && dy == 0) || (diag && !diagonals)) continue;
                const int nx = x + dx, ny = y + dy;
                // The bounds tests must come before the mask lookup: x = -1 would otherwise index
                // the last cell of the row above.
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || !passable[size_t(ny * w + nx)]) continue;
                // Both side cells lie inside the grid because nx and ny have just been checked.
                // This corner rule has to agree with the one fastest_path applies in the property
                // test, or the optima would differ.
                if (diag && (!passable[size_t(y * w + nx)] || !passable[size_t(ny * w + x)])) continue;
                const double nd = d + double(costs[size_t(ny * w + nx)]) * (diag ? GridUtils::SQRT2 : 1.0);
                if (nd < dist[size_t(ny * w + nx)]) {
                    dist[size_t(ny * w + nx)] = nd;
                    open_list.push({nd, ny * w + nx});
                }
            }
    }
    return dist[size_t(goal.y * w + goal.x)];
}

// The cost of walking a path, checking that every step is a legal move between passable cells.
double walk(const Cells& path, int w, const std::vector<uint8_t>& passable, const std::vector<float>& costs,
            bool diagonals) {
    double total = 0.0;
    // Starts at 1 because the start cell's cost is not paid, as in dijkstra. A path of one cell
    // costs 0.
    for (size_t i = 1; i < path.size(); ++i) {
        const Vector2i d = path[i] - path[i - 1];
        const bool diag = d.x != 0 && d.y != 0;
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions need a function returning
        // void.
        EXPECT_TRUE(std::abs(d.x) <= 1 && std::abs(d.y) <= 1 && (d.x != 0 || d.y != 0));
        EXPECT_TRUE(diagonals || !diag);
        EXPECT_TRUE(passable[size_t(path[i].y * w + path[i].x)]);
        total += double(costs[size_t(path[i].y * w + path[i].x)]) * (diag ? GridUtils::SQRT2 : 1.0);
    }
    return total;
}

struct PropertyCase {
    const char* name;
    std::vector<float> palette; // the costs a passable cell may have
    bool diagonals;
    // Relative to the optimum: 1e-6 on a best cost of 200 allows 0.0002. Zero asks for exact
    // equality.
    double tolerance;
};

class FastestPathPropertyTest : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(FastestPathPropertyTest, EveryPathCostsTheDijkstraOptimumOnRandomWorlds) {
    const PropertyCase& c = GetParam();
    constexpr int W = 160, H = 100;
    // One fixed seed feeds every world and query of a case, so an added or removed draw shifts all
    // that follow.
    engine::RandomNumberGenerator rng(2024);
    for (int world = 0; world < 6; ++world) {
        std::vector<uint8_t> passable(W * H);
        std::vector<float> costs(W * H);
        // Rises from 0.10 in world 0 to 0.35 in world 5, so later worlds have more walls and
        // detours.
        const double blocked = 0.1 + 0.05 * world;
        for (int i = 0; i < W * H; ++i) {
            passable[size_t(i)] = rng.randf() < blocked ? 0 : 1;
            // Only open cells draw a cost. The range includes its upper end, hence the size minus
            // one.
            costs[size_t(i)] = passable[size_t(i)]
                                   ? c.palette[size_t(rng.randi_range(0, int64_t(c.palette.size()) - 1))]
                                   : 0.0f;
        }
        for (int query = 0; query < 12; ++query) {
            const Vector2i start(int(rng.randi_range(0, W - 1)), int(rng.randi_range(0, H - 1)));
            const Vector2i goal(int(rng.randi_range(0, W - 1)), int(rng.randi_range(0, H - 1)));
            const Cells path = GridUtils::fastest_path(start, goal, W, H, passable, costs, c.diagonals);
            const bool ends_open =
                passable[size_t(start.y * W + start.x)] && passable[size_t(goal.y * W + goal.x)];
            const double best =
                ends_open ? dijkstra(start, goal, W, H, passable, costs, c.diagonals) : HUGE_VAL;
            // Must come before the unreachable branch: on a blocked cell the search returns that
            // one cell, while best is HUGE_VAL and would demand an empty path.
            if (start == goal) continue;
            if (best == HUGE_VAL) {
                EXPECT_TRUE(path.empty()) << "world " << world << " query " << query;
                continue;
            }
            // Fatal, because front() and back() below are undefined on an empty path.
            ASSERT_FALSE(path.empty()) << "world " << world << " query " << query;
            EXPECT_EQ(path.front(), start);
            EXPECT_EQ(path.back(), goal);
            const double cost = walk(path, W, passable, costs, c.diagonals);
            if (c.tolerance == 0.0)
                EXPECT_EQ(cost, best) << "world " << world << " query " << query;
            else
                EXPECT_NEAR(cost, best, c.tolerance * best) << "world " << world << " query " << query;
        }
    }
}

// Values such as 1.1f are rounded, and adding them along different routes can round differently,
// so the terrain cases compare within a tolerance.
INSTANTIATE_TEST_SUITE_P(
    Worlds, FastestPathPropertyTest,
    ::testing::Values(
        // Costs a 32-bit real holds exactly: the sums are exact, so the optimum is met to the last bit.
        PropertyCase{"ExactCosts", {1.0f, 1.125f, 1.25f, 1.375f, 2.5f}, false, 0.0},
        // The world's own terrain costs (grass, field and ruin, hills, forest).
        PropertyCase{"TerrainCosts", {1.0f, 1.1f, 1.2f, 1.3f}, false, 1e-6},
        PropertyCase{"TerrainCostsDiagonal", {1.0f, 1.1f, 1.2f, 1.3f}, true, 1e-6},
        // Costs below 1: the estimate scales by the least cost and stays admissible.
        PropertyCase{"CheapCells", {0.25f, 0.5f, 1.0f}, false, 0.0}),
    [](const ::testing::TestParamInfo<PropertyCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace game
