/*
 * Does corner-and-size arithmetic on whole cells, with the start edges inside and the end edges
 * outside. Overlap and union are built from two corners, and to_rect2() hands the result to float
 * code. Sizes should be zero or more, and position plus size must fit the integer type.
 */
#pragma once

#include <algorithm>

#include "engine/core/rect2.h"
#include "engine/core/vector2i.h"

namespace engine {

// An axis-aligned rectangle of integers (tile regions, atlas cells).
struct Rect2i {
    Vector2i position;
    Vector2i size;

    constexpr Rect2i() = default;
    constexpr Rect2i(const Vector2i& p, const Vector2i& s) : position(p), size(s) {}
    constexpr Rect2i(int32_t x, int32_t y, int32_t w, int32_t h) : position(x, y), size(w, h) {}

    constexpr Vector2i get_end() const { return position + size; }
    // Widened before multiplying: 65536 by 65536 is 4294967296, too large for 32 bits.
    constexpr int64_t get_area() const { return int64_t(size.x) * size.y; }
    constexpr bool has_area() const { return size.x > 0 && size.y > 0; }
    // With x 2 and width 3 the columns inside are 2, 3 and 4; a zero size holds no cell.
    constexpr bool has_point(const Vector2i& p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    constexpr bool intersects(const Rect2i& o) const {
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
    constexpr bool encloses(const Rect2i& o) const {
        return o.position.x >= position.x && o.position.y >= position.y &&
               o.position.x + o.size.x <= position.x + size.x &&
               o.position.y + o.size.y <= position.y + size.y;
    }
    Rect2i intersection(const Rect2i& o) const {
        if (!intersects(o)) return Rect2i();
        Vector2i p(std::max(position.x, o.position.x), std::max(position.y, o.position.y));
        Vector2i e(std::min(get_end().x, o.get_end().x), std::min(get_end().y, o.get_end().y));
        return Rect2i(p, e - p);
    }
    // The bounding rectangle, so it may take in cells of neither: (0, 0, 1, 1) and (3, 0, 1, 1)
    // give (0, 0, 4, 1).
    Rect2i merge(const Rect2i& o) const {
        Vector2i p(std::min(position.x, o.position.x), std::min(position.y, o.position.y));
        Vector2i e(std::max(get_end().x, o.get_end().x), std::max(get_end().y, o.get_end().y));
        return Rect2i(p, e - p);
    }
    // A float holds integers exactly only up to 16777216 in magnitude; larger ones may be rounded.
    constexpr Rect2 to_rect2() const { return Rect2(position.to_vector2(), size.to_vector2()); }
    constexpr bool operator==(const Rect2i& o) const { return position == o.position && size == o.size; }
    constexpr bool operator!=(const Rect2i& o) const { return !(*this == o); }
};

} // namespace engine
