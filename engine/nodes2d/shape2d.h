#pragma once

#include <cstdint>

#include "engine/core/rect2.h"
#include "engine/core/vector2.h"

namespace engine {

// The geometry of a collision shape, centred on its owner's origin: a circle of `radius` or a
// rectangle of `size`.
struct Shape2D {
    enum Type : uint8_t { NONE, CIRCLE, RECTANGLE };

    Type type = NONE;
    float radius = 0.0f;
    Vector2 size;

    static constexpr Shape2D circle(float radius) { return Shape2D{CIRCLE, radius, Vector2()}; }
    static constexpr Shape2D rectangle(const Vector2& size) { return Shape2D{RECTANGLE, 0.0f, size}; }

    // The local bounding rectangle.
    constexpr Rect2 get_rect() const {
        if (type == CIRCLE) return Rect2(-radius, -radius, 2 * radius, 2 * radius);
        if (type == RECTANGLE) return Rect2(size * -0.5f, size);
        return Rect2();
    }
    constexpr bool operator==(const Shape2D& o) const = default;
};

} // namespace engine
