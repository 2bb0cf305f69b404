/*
 * Lays children out row by row: child i goes to column i % columns_ and row i / columns_. Minimum
 * size and placement both start from measure, which gathers the largest minimum and an expand flag
 * for each line. Placement passes these to share for the final widths and heights, turns them into
 * running offsets and fits each child into its cell.
 */
#include "engine/ui/grid_container.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

GridContainer::GridContainer() : GridContainer("GridContainer") {}

GridContainer::GridContainer(std::string name) : Container(std::move(name)) {
    add_theme_type("GridContainer");
}

void GridContainer::set_columns(int columns) {
    // measure and _sort_children divide by columns_, so it must not reach 0.
    columns_ = std::max(1, columns);
    update_minimum_size();
    queue_sort();
}

GridContainer::Lines GridContainer::measure(const std::vector<Control*>& children) const {
    Lines l;
    // With fewer children than columns, the unused columns are left out and add no separation. For
    // columns_ 3, 5 children give 3 columns and (5 + 2) / 3 = 2 rows; 2 children give 2 columns
    // and 1 row.
    const size_t cols = std::min<size_t>(size_t(columns_), std::max<size_t>(children.size(), 1));
    const size_t rows = (children.size() + size_t(columns_) - 1) / size_t(columns_);
    l.col_min.assign(cols, 0.0f);
    l.col_expand.assign(cols, false);
    l.row_min.assign(rows, 0.0f);
    l.row_expand.assign(rows, false);
    for (size_t i = 0; i < children.size(); ++i) {
        const size_t c = i % size_t(columns_), r = i / size_t(columns_);
        const Vector2 m = children[i]->get_combined_minimum_size();
        l.col_min[c] = std::max(l.col_min[c], m.x);
        l.row_min[r] = std::max(l.row_min[r], m.y);
        if (children[i]->get_h_size_flags() & SIZE_EXPAND) l.col_expand[c] = true;
        if (children[i]->get_v_size_flags() & SIZE_EXPAND) l.row_expand[r] = true;
    }
    return l;
}

Vector2 GridContainer::_get_minimum_size() const {
    const auto children = get_layout_children();
    // With no rows, the unsigned size() - 1 below would wrap around.
    if (children.empty()) return Vector2();
    const Lines l = measure(children);
    const float hsep = float(std::max(0, get_theme_constant("h_separation")));
    const float vsep = float(std::max(0, get_theme_constant("v_separation")));
    return Vector2(
        std::accumulate(l.col_min.begin(), l.col_min.end(), 0.0f) + hsep * float(l.col_min.size() - 1),
        std::accumulate(l.row_min.begin(), l.row_min.end(), 0.0f) + vsep * float(l.row_min.size() - 1));
}

namespace {

// Final sizes of lines: minimums, plus an equal share of the spare room for the expanding ones (a
// line whose share is below its minimum keeps the minimum).
std::vector<float> share(const std::vector<float>& min, const std::vector<bool>& expand, float room) {
    std::vector<float> out = min;
    std::vector<bool> stretch = expand;
    // Each refit pins one line at its minimum and splits the rest again, so the loop ends.
    // Minimums 50, 10, 10, all expanding in a room of 90: a share of 30 is too small for the
    // first, which keeps 50, and the others get 40 / 2 = 20.
    for (bool refit = true; refit;) {
        refit = false;
        float free_room = room;
        int count = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            if (stretch[i])
                ++count;
            else
                free_room -= min[i];
        }
        if (count == 0) break;
        const float each = std::max(free_room, 0.0f) / float(count);
        for (size_t i = 0; i < out.size(); ++i) {
            if (!stretch[i]) continue;
            if (each < min[i]) {
                stretch[i] = false;
                out[i] = min[i];
                refit = true;
                break;
            }
            out[i] = each;
        }
    }
    return out;
}

} // namespace

void GridContainer::_sort_children() {
    const auto children = get_layout_children();
    if (children.empty()) return;
    const Lines l = measure(children);
    const float hsep = float(std::max(0, get_theme_constant("h_separation")));
    const float vsep = float(std::max(0, get_theme_constant("v_separation")));
    const std::vector<float> widths =
        share(l.col_min, l.col_expand, get_size().x - hsep * float(l.col_min.size() - 1));
    const std::vector<float> heights =
        share(l.row_min, l.row_expand, get_size().y - vsep * float(l.row_min.size() - 1));
    std::vector<float> xs(widths.size()), ys(heights.size());
    for (size_t c = 1; c < widths.size(); ++c)
        xs[c] = xs[c - 1] + widths[c - 1] + hsep;
    for (size_t r = 1; r < heights.size(); ++r)
        ys[r] = ys[r - 1] + heights[r - 1] + vsep;
    for (size_t i = 0; i < children.size(); ++i) {
        const size_t c = i % size_t(columns_), r = i / size_t(columns_);
        // Both edges are rounded and the size is their difference, so neighbours meet without
        // gaps. Three columns of 33.33 with no separation become 33, 34 and 33 wide.
        const float x = std::round(xs[c]), y = std::round(ys[r]);
        fit_child_in_rect(children[i],
                          Rect2(x, y, std::round(xs[c] + widths[c]) - x, std::round(ys[r] + heights[r]) - y));
    }
}

} // namespace engine
