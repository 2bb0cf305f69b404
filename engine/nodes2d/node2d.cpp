/*
 * Stores position, rotation and scale relative to the parent item, and turns global requests into
 * those local parts using the parent's global transform. Writes end in assign, which calls
 * transform_changed only for a component whose bits differ, so setting the same value again costs
 * no update.
 */
#include "engine/nodes2d/node2d.h"

#include "engine/core/math_funcs.h"

namespace engine {

Node2D::Node2D() : CanvasItem("Node2D") {
    add_kind(KIND_NODE2D);
}

Node2D::Node2D(std::string name) : CanvasItem(std::move(name)) {
    add_kind(KIND_NODE2D);
}

void Node2D::set_rotation_degrees(float degrees) {
    assign(rotation_, float(deg_to_rad(degrees)));
}

float Node2D::get_rotation_degrees() const {
    return float(rad_to_deg(rotation_));
}

void Node2D::set_transform(const Transform2D& transform) {
    // The parts are written one by one, so transform_changed may run while later parts still hold
    // their old values.
    assign(position_, transform.origin);
    assign(rotation_, transform.get_rotation());
    assign(scale_, transform.get_scale());
}

Transform2D Node2D::parent_global_transform() const {
    const CanvasItem* parent = get_parent_item();
    // Without a parent item, global and local coordinates are the same.
    return parent ? parent->get_global_transform() : Transform2D();
}

void Node2D::set_global_position(const Vector2& position) {
    // With a parent moved by (100, 0) only, global (130, 0) is stored as (30, 0).
    assign(position_, parent_global_transform().affine_inverse().xform(position));
}

void Node2D::set_global_rotation(float radians) {
    const CanvasItem* parent = get_parent_item();
    assign(rotation_, parent ? radians - parent->get_global_transform().get_rotation() : radians);
}

void Node2D::set_global_transform(const Transform2D& transform) {
    // Global is parent * local, so the inverse goes on the left. Skew left by an unevenly scaled,
    // rotated parent is lost in set_transform.
    set_transform(parent_global_transform().affine_inverse() * transform);
}

Vector2 Node2D::to_local(const Vector2& global_point) const {
    return get_global_transform().affine_inverse().xform(global_point);
}

Vector2 Node2D::to_global(const Vector2& local_point) const {
    return get_global_transform().xform(local_point);
}

void Node2D::look_at(const Vector2& global_point) {
    const Transform2D global = get_global_transform();
    const Vector2 to = global_point - global.origin;
    // A point on the node's own origin gives no direction, so the rotation stays.
    if (to.length_squared() == 0.0f) return;
    set_global_rotation(to.angle());
}

void Node2D::reparent(Node* new_parent, bool keep_global_transform) {
    // Read before the move, since afterwards it would be computed through the new parent.
    const Transform2D global = get_global_transform();
    Node::reparent(new_parent, keep_global_transform);
    // The parent is compared so that a move that did not happen leaves the transform alone.
    if (keep_global_transform && get_parent() == new_parent) set_global_transform(global);
}

TweenProperty<Vector2> Node2D::position_property() {
    return {[this](const Vector2& v) { set_position(v); }, [this] { return position_; }, this};
}

TweenProperty<Vector2> Node2D::global_position_property() {
    return {[this](const Vector2& v) { set_global_position(v); }, [this] { return get_global_position(); },
            this};
}

TweenProperty<float> Node2D::rotation_property() {
    return {[this](const float& v) { set_rotation(v); }, [this] { return rotation_; }, this};
}

TweenProperty<Vector2> Node2D::scale_property() {
    return {[this](const Vector2& v) { set_scale(v); }, [this] { return scale_; }, this};
}

} // namespace engine
