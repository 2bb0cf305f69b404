// The two path searches of GridUtils: A* by move cost with fixed tie-breaks, and breadth-first by steps.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "tile_world/grid_utils.h"
#include "tile_world/grid_walk.h"

namespace game {

using engine::Vector2i;

namespace {

// The cost of a cell not yet reached. It lies far above real path costs, so the first route found
// counts as an improvement, and it still fits in a float.
constexpr double START_G = 1.0e30;
// Doubles as the mark for "no usable cost found" in _min_step_cost.
constexpr double MIN_COST_START = 1.0e19;
// A new route must be cheaper by more than this, so among routes of equal cost the one found first
// keeps its parent link.
constexpr double IMPROVEMENT = 0.000000001;
constexpr double OUTDATED = 0.000001;

// The open list: a binary min-heap in two parallel lists (keys and cell indices), without
// decrease-key. An equal key stops a climb; a pop takes the right child only when strictly smaller.
struct OpenHeap {
    std::vector<double> keys;
    std::vector<int32_t> cells;

    bool empty() const { return keys.empty(); }
    // The new entry goes to the end and climbs while its parent's key is larger. Pushing 2 onto
    // the keys 1, 5, 3 puts it at index 3; it swaps with the 5 at index 1 and stops below the 1.
    // Both lists must be swapped together, or keys and cells come apart.
    void push(double key, int32_t cell) {
        keys.push_back(key);
        cells.push_back(cell);
        size_t i = keys.size() - 1;
        while (i > 0) {
            const size_t parent = (i - 1) >> 1;
            if (!(keys[parent] > keys[i])) break;
            std::swap(keys[parent], keys[i]);
            std::swap(cells[parent], cells[i]);
            i = parent;
        }
    }
    // The root's key and cell.
    std::pair<double, int32_t> pop() {
        // The heap must not be empty here; the search tests empty() before each pop.
        const std::pair<double, int32_t> top{keys[0], cells[0]};
        // The last entry moves to the root and sinks from there. With a single entry this copies
        // it onto itself, and the loop below ends at once.
        keys[0] = keys.back();
        cells[0] = cells.back();
        keys.pop_back();
        cells.pop_back();
        const size_t n = keys.size();
        size_t i = 0;
        while (true) {
            const size_t left = 2 * i + 1;
            if (left >= n) break;
            size_t child = left;
            const size_t right = left + 1;
            if (right < n && keys[right] < keys[left]) child = right;
            if (keys[i] <= keys[child]) break;
            std::swap(keys[i], keys[child]);
            std::swap(cells[i], cells[child]);
            i = child;
        }
        return top;
    }
};

// Follows the parent links from the goal back to the start and then reverses the list, so both
// ends are in the path. With a width of 10, index 23 becomes the cell (3, 2).
GridUtils::Cells walk_back(const std::vector<int32_t>& parent, int64_t start, int64_t goal, int64_t w) {
    GridUtils::Cells path;
    for (int64_t at = goal; at != -1; at = parent[size_t(at)]) {
        path.emplace_back(int32_t(at % w), int32_t(at / w));
        if (at == start) break;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// The entry tests both searches run, in order. True when the search goes on; `out` holds the answer
// otherwise.
bool entry_tests(Vector2i start, Vector2i goal, int64_t w, int64_t h, bool sizes_ok, const char* size_error,
                 GridUtils::Mask passable, GridUtils::Cells& out) {
    // The order fixes the answers. Equal cells give a path of that one cell before bounds or masks
    // are looked at, even when it is blocked. A cell outside the map gives an empty path without
    // an error, while a wrong mask size is logged. The mask is read last, once the size test has
    // shown that the indices fit.
    out.clear();
    if (start == goal) {
        out.push_back(start);
        return false;
    }
    if (!GridUtils::in_bounds_xy(start.x, start.y, w, h) || !GridUtils::in_bounds_xy(goal.x, goal.y, w, h))
        return false;
    if (!sizes_ok) {
        engine::push_error(size_error);
        return false;
    }
    if (passable[size_t(start.y * w + start.x)] == 0 || passable[size_t(goal.y * w + goal.x)] == 0)
        return false;
    return true;
}

} // namespace

// The cheapest passable cost scales the estimates in fastest_path. A larger factor could make an
// estimate exceed the real cost and hide the cheapest route. Costs of zero or less are passed
// over, and with none left the factor is 1.0.
double GridUtils::_min_step_cost(Mask passable, Costs move_cost) {
    double m = MIN_COST_START;
    const size_t n = std::min(passable.size(), move_cost.size());
    for (size_t i = 0; i < n; ++i) {
        const double c = move_cost[i];
        if (passable[i] != 0 && c > 0.0 && c < m) m = c;
    }
    return m < MIN_COST_START ? m : 1.0;
}

GridUtils::Cells GridUtils::fastest_path(Cell start, Cell goal, int64_t w, int64_t h, Mask passable,
                                         Costs move_cost, bool diagonals, bool forbid_corner_cutting,
                                         double heuristic_weight) {
    Cells out;
    // A width or height of zero or less gives -1, which makes the size test fail before anything
    // is allocated.
    const int64_t cells = w > 0 && h > 0 ? w * h : -1;
    const bool sizes_ok =
        cells > 0 && int64_t(passable.size()) == cells && int64_t(move_cost.size()) == cells;
    if (!entry_tests(start, goal, w, h, sizes_ok, "fastest_path: mask sizes don't match map size.", passable,
                     out))
        return out;
    const double m = _min_step_cost(passable, move_cost);
    std::vector<float> g(static_cast<size_t>(cells), float(START_G));
    std::vector<float> est(static_cast<size_t>(cells));
    std::vector<int32_t> parent(size_t(cells), -1);
    std::vector<uint8_t> closed(size_t(cells), 0);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            // The estimate is the cost on open ground at the cheapest rate. For a goal 5 columns
            // and 2 rows away it is 7 * m without diagonals, and (3 + 2 * 1.414) * m, about 5.83 *
            // m, with them.
            const double dx = std::fabs(double(goal.x - x)), dy = std::fabs(double(goal.y - y));
            const double e = diagonals
                                 ? ((std::max(dx, dy) - std::min(dx, dy)) + std::min(dx, dy) * SQRT2) * m
                                 : (dx + dy) * m;
            // A weight of 0 turns the search into Dijkstra's; a weight above 1 heads for the goal
            // more directly but may return a path that is not the cheapest.
            est[size_t(y * w + x)] = float(heuristic_weight * e);
        }
    const int64_t s = start.y * w + start.x, t = goal.y * w + goal.x;
    OpenHeap open;
    open.keys.reserve(size_t(std::min<int64_t>(cells, 4096)));
    open.cells.reserve(open.keys.capacity());
    g[size_t(s)] = 0.0f;
    open.push(double(est[size_t(s)]), int32_t(s));
    while (!open.empty()) {
        const std::pair<double, int32_t> top = open.pop();
        const double key = top.first;
        const int32_t cur = top.second;
        // A cell that gets cheaper is pushed again and its old entry stays in the heap. Such an
        // entry is known by its key: one of 9.5 is dropped when the cell now stands at 8.2.
        if (key > double(g[size_t(cur)]) + double(est[size_t(cur)]) + OUTDATED) continue;
        if (closed[size_t(cur)]) continue;
        closed[size_t(cur)] = 1;
        // The search ends when the goal is popped, not when it is first seen, since a cheaper
        // route to it may still turn up in between.
        if (cur == t) break;
        grid_walk::visit_neighbours(cur % w, cur / w, w, h, passable, diagonals, forbid_corner_cutting,
                                    [&](int64_t nx, int64_t ny, bool diagonal) {
                                        const int64_t n = ny * w + nx;
                                        if (passable[size_t(n)] == 0 || closed[size_t(n)]) return false;
                                        // A step pays the cost of the cell it enters, so the
                                        // start's own cost is never counted. Entering a cell of
                                        // cost 1.3 diagonally adds about 1.84.
                                        const double candidate =
                                            double(g[size_t(cur)]) +
                                            double(move_cost[size_t(n)]) * (diagonal ? SQRT2 : 1.0);
                                        if (!(candidate + IMPROVEMENT < double(g[size_t(n)]))) return false;
                                        g[size_t(n)] = float(candidate);
                                        parent[size_t(n)] = int32_t(cur);
                                        // The key is built from the stored float and not from the
                                        // candidate, so it matches the sum the outdated test
                                        // computes later.
                                        open.push(double(g[size_t(n)]) + double(est[size_t(n)]), int32_t(n));
                                        return false;
                                    });
    }
    // The start has no parent, but a goal equal to the start was answered above, so -1 here means
    // the goal was not reached.
    if (parent[size_t(t)] == -1) return out;
    return walk_back(parent, s, t, w);
}

GridUtils::Cells GridUtils::shortest_path(Cell start, Cell goal, int64_t w, int64_t h, Mask passable,
                                          bool diagonals, bool forbid_corner_cutting) {
    Cells out;
    const int64_t cells = w > 0 && h > 0 ? w * h : -1;
    const bool sizes_ok = cells > 0 && int64_t(passable.size()) == cells;
    if (!entry_tests(start, goal, w, h, sizes_ok, "shortest_path: passable_mask size mismatch.", passable,
                     out))
        return out;
    std::vector<uint8_t> visited(size_t(cells), 0);
    std::vector<int32_t> parent(size_t(cells), -1);
    IntQueue q = q_init(cells);
    const int64_t s = start.y * w + start.x, t = goal.y * w + goal.x;
    // Cells are marked when queued, not when taken out, so each enters the queue at most once and
    // a queue of one place per cell is enough.
    visited[size_t(s)] = 1;
    q_enq(q, int32_t(s));
    bool found = false;
    while (!q_empty(q)) {
        const int32_t cur = q_deq(q);
        // Cells leave the queue in order of steps, so the goal's parent chain is a shortest one. A
        // diagonal counts as one step, and move costs play no part.
        if (cur == t) {
            found = true;
            break;
        }
        grid_walk::visit_neighbours(cur % w, cur / w, w, h, passable, diagonals, forbid_corner_cutting,
                                    [&](int64_t nx, int64_t ny, bool) {
                                        const int64_t n = ny * w + nx;
                                        if (visited[size_t(n)] || passable[size_t(n)] == 0) return false;
                                        visited[size_t(n)] = 1;
                                        parent[size_t(n)] = cur;
                                        q_enq(q, int32_t(n));
                                        return false;
                                    });
    }
    if (!found) return out;
    return walk_back(parent, s, t, w);
}

} // namespace game
