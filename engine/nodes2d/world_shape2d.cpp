/*
 * Flattens a shape and its global transform into canvas-space numbers, so overlap tests need
 * neither again; a shape of another type keeps empty bounds.
 */
#include "engine/nodes2d/world_shape2d.h"

#include <algorithm>
#include <cmath>

namespace engine {

WorldShape2D WorldShape2D::place(const Shape2D& shape, const Transform2D& t) {
    WorldShape2D w;
    w.type = shape.type;
    w.center = t.origin;
    const float sx = t.x.length(), sy = t.y.length();
    if (shape.type == Shape2D::CIRCLE) {
        w.radius = std::abs(shape.radius) * std::max(sx, sy);
        w.bounds = Rect2(w.center - Vector2(w.radius, w.radius), Vector2(w.radius, w.radius) * 2.0f);
    } else if (shape.type == Shape2D::RECTANGLE) {
        // A zero scale has no direction, so a default axis replaces a division by zero.
        w.ax = sx > 0.0f ? t.x / sx : Vector2(1, 0);
        w.ay = sy > 0.0f ? t.y / sy : Vector2(0, 1);
        w.half = Vector2(std::abs(shape.size.x) * 0.5f * sx, std::abs(shape.size.y) * 0.5f * sy);
        // Projects both half extents onto x and y: half (10, 5) turned 90 degrees gives (5, 10).
        const Vector2 extent(std::abs(w.ax.x) * w.half.x + std::abs(w.ay.x) * w.half.y,
                             std::abs(w.ax.y) * w.half.x + std::abs(w.ay.y) * w.half.y);
        w.bounds = Rect2(w.center - extent, extent * 2.0f);
    }
    return w;
}

} // namespace engine
