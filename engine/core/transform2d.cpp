/*
 * Builds 2D affine transforms from rotation, scale and position, reads those parts back, and
 * combines, inverts and blends them. The two basis columns carry rotation and scale; points go
 * through the basis and the origin, while basis columns go through the basis alone. Composition
 * and both inverses rest on that split.
 */
#include "engine/core/transform2d.h"

#include <algorithm>
#include <cmath>

namespace engine {

Transform2D::Transform2D(float rotation, const Vector2& position)
    : Transform2D(rotation, Vector2(1, 1), position) {}

Transform2D::Transform2D(float rotation, const Vector2& scale, const Vector2& position) {
    // Most nodes are not turned: cos(+0) and sin(+0) are exactly 1 and +0, so the result is the same
    // to the bit without the two calls.
    const bool unturned = rotation == 0.0f && !std::signbit(rotation);
    const float c = unturned ? 1.0f : std::cos(rotation), s = unturned ? 0.0f : std::sin(rotation);
    x = Vector2(c, s) * scale.x;
    y = Vector2(-s, c) * scale.y;
    origin = position;
}

float Transform2D::get_rotation() const {
    return std::atan2(x.y, x.x);
}

Vector2 Transform2D::get_scale() const {
    // A mirror is reported on y: a scale of (-1, 1) reads back as (1, -1), with get_rotation
    // giving half a turn.
    const float sign = determinant() < 0 ? -1.0f : 1.0f;
    return Vector2(x.length(), sign * y.length());
}

Vector2 Transform2D::xform_inv(const Vector2& v) const {
    return affine_inverse().xform(v);
}

Rect2 Transform2D::xform(const Rect2& rect) const {
    const Vector2 corners[4] = {xform(rect.position), xform(rect.position + Vector2(rect.size.x, 0)),
                                xform(rect.position + Vector2(0, rect.size.y)), xform(rect.get_end())};
    // Starts from a corner, since starting at zero would pull (0, 0) into the box.
    Rect2 out(corners[0], Vector2());
    for (int i = 1; i < 4; ++i)
        out = out.expand(corners[i]);
    return out;
}

Transform2D Transform2D::operator*(const Transform2D& o) const {
    return Transform2D(basis_xform(o.x), basis_xform(o.y), xform(o.origin));
}

Transform2D Transform2D::inverse() const {
    // Transposed basis (valid for rotation-only bases).
    Transform2D t(Vector2(x.x, y.x), Vector2(x.y, y.y), Vector2());
    t.origin = t.basis_xform(-origin);
    return t;
}

Transform2D Transform2D::affine_inverse() const {
    const float det = determinant();
    if (det == 0.0f || !std::isfinite(det)) return Transform2D();
    const float inv = 1.0f / det;
    Transform2D t(Vector2(y.y * inv, -x.y * inv), Vector2(-y.x * inv, x.x * inv), Vector2());
    // Undoes the translation: with basis (2, 0), (0, 4) and origin (6, 8), the inverse basis is
    // (0.5, 0), (0, 0.25) and its origin (-3, -2).
    t.origin = t.basis_xform(-origin);
    return t;
}

Transform2D Transform2D::translated(const Vector2& offset) const {
    return Transform2D(x, y, origin + offset);
}

Transform2D Transform2D::rotated(float radians) const {
    return Transform2D(radians, Vector2()) * *this;
}

Transform2D Transform2D::scaled(const Vector2& scale) const {
    return Transform2D(x * scale, y * scale, origin * scale);
}

Transform2D Transform2D::interpolate_with(const Transform2D& to, float weight) const {
    const float r1 = get_rotation(), r2 = to.get_rotation();
    // Takes the shorter way round: from 170 to -170 degrees the raw difference of -340 becomes 20.
    float diff = float(fposmod(double(r2 - r1) + PI, TAU) - PI);
    const Vector2 s = get_scale().lerp(to.get_scale(), weight);
    return Transform2D(r1 + diff * weight, s, origin.lerp(to.origin, weight));
}

} // namespace engine
