/*
 * Keeps a rectangle as a corner and a size and derives the far corner on demand, so the combining
 * methods compare corners and subtract them to get a size back. A negative size is stored as
 * given; the point and overlap tests expect sizes of zero or more, which abs() provides. Methods
 * return new values and leave the rectangle unchanged.
 */
#pragma once

#include <algorithm>

#include "engine/core/vector2.h"

namespace engine {

// An axis-aligned rectangle of floats: position is the top-left corner, size its extent.
struct Rect2 {
    Vector2 position;
    Vector2 size;

    constexpr Rect2() = default;
    constexpr Rect2(const Vector2& p, const Vector2& s) : position(p), size(s) {}
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}

    constexpr Vector2 get_end() const { return position + size; }
    constexpr Vector2 get_center() const { return position + size * 0.5f; }
    constexpr float get_area() const { return size.x * size.y; }
    // Tests each side, since two negative sides also multiply to a positive area: (-2, -3) gives
    // 6.
    constexpr bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }
    // The start edges are inside, the end edges outside.
    constexpr bool has_point(const Vector2& p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    // Strict comparisons, so rectangles that only share an edge do not intersect.
    constexpr bool intersects(const Rect2& o) const {
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
    constexpr bool encloses(const Rect2& o) const {
        return o.position.x >= position.x && o.position.y >= position.y &&
               o.position.x + o.size.x <= position.x + size.x &&
               o.position.y + o.size.y <= position.y + size.y;
    }
    // The overlap of both rectangles; an empty rectangle when they do not overlap.
    Rect2 intersection(const Rect2& o) const {
        if (!intersects(o)) return Rect2();
        // (0, 0, 4, 4) with (2, 1, 4, 4) gives p (2, 1) and e (4, 4), so size (2, 3).
        Vector2 p(std::max(position.x, o.position.x), std::max(position.y, o.position.y));
        Vector2 e(std::min(get_end().x, o.get_end().x), std::min(get_end().y, o.get_end().y));
        return Rect2(p, e - p);
    }
    // An empty rectangle still counts by its position: (0, 0, 0, 0) merged with (5, 5, 2, 2) gives
    // (0, 0, 7, 7).
    Rect2 merge(const Rect2& o) const {
        Vector2 p(std::min(position.x, o.position.x), std::min(position.y, o.position.y));
        Vector2 e(std::max(get_end().x, o.get_end().x), std::max(get_end().y, o.get_end().y));
        return Rect2(p, e - p);
    }
    // A point beyond the end lands on the new end edge, where has_point is still false.
    Rect2 expand(const Vector2& to) const {
        Vector2 p(std::min(position.x, to.x), std::min(position.y, to.y));
        Vector2 e(std::max(get_end().x, to.x), std::max(get_end().y, to.y));
        return Rect2(p, e - p);
    }
    // Both sides move, hence twice the amount; size 4 grown by -3 becomes -2.
    constexpr Rect2 grow(float by) const {
        return Rect2(position.x - by, position.y - by, size.x + 2 * by, size.y + 2 * by);
    }
    // Same rectangle with a non-negative size.
    Rect2 abs() const {
        // Position 5 with size -3 becomes position 2 with size 3.
        return Rect2(std::min(position.x, position.x + size.x), std::min(position.y, position.y + size.y),
                     std::abs(size.x), std::abs(size.y));
    }
    constexpr bool operator==(const Rect2& o) const { return position == o.position && size == o.size; }
    constexpr bool operator!=(const Rect2& o) const { return !(*this == o); }
    bool is_equal_approx(const Rect2& o) const {
        return position.is_equal_approx(o.position) && size.is_equal_approx(o.size);
    }
};

} // namespace engine
