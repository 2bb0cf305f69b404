#pragma once

#include "engine/core/rect2.h"
#include "engine/core/vector2.h"

namespace engine {

// A 2D affine transform: columns x and y are the basis, origin the translation.
// xform(v) = x * v.x + y * v.y + origin.
struct Transform2D {
    Vector2 x{1.0f, 0.0f};
    Vector2 y{0.0f, 1.0f};
    Vector2 origin;

    constexpr Transform2D() = default;
    constexpr Transform2D(const Vector2& x_, const Vector2& y_, const Vector2& origin_)
        : x(x_), y(y_), origin(origin_) {}
    // Rotation (radians), then scale along the rotated axes, then translation.
    Transform2D(float rotation, const Vector2& position);
    Transform2D(float rotation, const Vector2& scale, const Vector2& position);

    static Transform2D from_translation(const Vector2& offset) {
        return Transform2D(Vector2(1, 0), Vector2(0, 1), offset);
    }

    float get_rotation() const;
    Vector2 get_scale() const;
    constexpr Vector2 get_origin() const { return origin; }
    constexpr float determinant() const { return x.x * y.y - x.y * y.x; }

    constexpr Vector2 basis_xform(const Vector2& v) const { return x * v.x + y * v.y; }
    constexpr Vector2 xform(const Vector2& v) const { return basis_xform(v) + origin; }
    // Inverse of xform for any invertible transform.
    Vector2 xform_inv(const Vector2& v) const;
    Rect2 xform(const Rect2& rect) const; // bounding box of the transformed corners

    // this * o: applies o first, then this.
    Transform2D operator*(const Transform2D& o) const;
    Transform2D& operator*=(const Transform2D& o) { return *this = *this * o; }
    // Inverse of a transform made of rotation and translation only (no scale).
    Transform2D inverse() const;
    // Inverse of any invertible transform; a singular transform returns the identity.
    Transform2D affine_inverse() const;

    Transform2D translated(const Vector2& offset) const; // offset applied after this
    Transform2D rotated(float radians) const;            // rotation applied after this
    Transform2D scaled(const Vector2& scale) const;      // scale applied after this
    Transform2D interpolate_with(const Transform2D& to, float weight) const;

    constexpr bool operator==(const Transform2D& o) const {
        return x == o.x && y == o.y && origin == o.origin;
    }
    constexpr bool operator!=(const Transform2D& o) const { return !(*this == o); }
    bool is_equal_approx(const Transform2D& o) const {
        return x.is_equal_approx(o.x) && y.is_equal_approx(o.y) && origin.is_equal_approx(o.origin);
    }
};

} // namespace engine
