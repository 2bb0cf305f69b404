#pragma once

#include <cstdint>
#include <span>

namespace game::grid_walk {

constexpr int ORTH[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int DIAG[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// Calls visit(nx, ny, diagonal) for the inside neighbours of (x, y) in the grids' order: left, right,
// up, down, then, with diagonals, up-left, up-right, down-left and down-right where the corner rule
// (when asked for) allows the step. Stops when visit returns true, and returns whether it did.
template <class Visit>
bool visit_neighbours(int64_t x, int64_t y, int64_t w, int64_t h, std::span<const uint8_t> passable,
                      bool diagonals, bool forbid_corner_cutting, Visit&& visit) {
    for (const auto& o : ORTH) {
        const int64_t nx = x + o[0], ny = y + o[1];
        if (nx >= 0 && ny >= 0 && nx < w && ny < h && visit(nx, ny, false)) return true;
    }
    if (!diagonals) return false;
    for (const auto& o : DIAG) {
        const int64_t nx = x + o[0], ny = y + o[1];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        if (forbid_corner_cutting && (passable[size_t(y * w + nx)] == 0 || passable[size_t(ny * w + x)] == 0))
            continue;
        if (visit(nx, ny, true)) return true;
    }
    return false;
}

} // namespace game::grid_walk
