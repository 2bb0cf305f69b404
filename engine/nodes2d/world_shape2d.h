#pragma once

#include <cstdint>

#include "engine/core/rect2.h"
#include "engine/core/transform2d.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/shape2d.h"

namespace engine {

// A collision shape placed in canvas coordinates, as the overlap tick and the queries test it.
// Every byte is a member (no padding), so two of them are the same to the bit when their bytes are.
struct WorldShape2D {
    Shape2D::Type type = Shape2D::NONE;
    uint8_t unused[3] = {};
    Vector2 center;
    Vector2 ax{1.0f, 0.0f}; // rectangle axes (unit)
    Vector2 ay{0.0f, 1.0f};
    Vector2 half;        // rectangle half extents along ax, ay
    float radius = 0.0f; // circle
    Rect2 bounds;

    // The shape placed by a global transform: a circle's radius grows with the larger scale, a
    // rectangle follows rotation and scale.
    static WorldShape2D place(const Shape2D& shape, const Transform2D& t);
};

static_assert(sizeof(WorldShape2D) == 4 + 4 * sizeof(Vector2) + sizeof(float) + sizeof(Rect2),
              "WorldShape2D must have no padding");

} // namespace engine
