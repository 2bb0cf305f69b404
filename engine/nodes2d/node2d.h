#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "engine/core/transform2d.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/canvas_item.h"

namespace engine {

// A canvas item with a position, a rotation (radians, clockwise on screen) and a scale, relative
// to its parent item. Its transform is scale, then rotation, then translation; there is no skew.
class Node2D : public CanvasItem {
public:
    Node2D();
    explicit Node2D(std::string name);
    const char* get_class_name() const override { return "Node2D"; }

    void set_position(const Vector2& position) { assign(position_, position); }
    const Vector2& get_position() const { return position_; }
    void set_rotation(float radians) { assign(rotation_, radians); }
    float get_rotation() const { return rotation_; }
    void set_rotation_degrees(float degrees);
    float get_rotation_degrees() const;
    void set_scale(const Vector2& scale) { assign(scale_, scale); }
    const Vector2& get_scale() const { return scale_; }

    void translate(const Vector2& offset) { assign(position_, position_ + offset); }
    void rotate(float radians) { assign(rotation_, rotation_ + radians); }
    void apply_scale(const Vector2& ratio) { assign(scale_, scale_ * ratio); }

    Transform2D get_transform() const override { return Transform2D(rotation_, scale_, position_); }
    // Takes position, rotation and scale from a transform (any skew is dropped).
    void set_transform(const Transform2D& transform);

    Vector2 get_global_position() const { return get_global_transform().origin; }
    void set_global_position(const Vector2& position);
    float get_global_rotation() const { return get_global_transform().get_rotation(); }
    void set_global_rotation(float radians);
    Vector2 get_global_scale() const { return get_global_transform().get_scale(); }
    void set_global_transform(const Transform2D& transform);

    // Canvas (global) point -> this node's local coordinates, and back.
    Vector2 to_local(const Vector2& global_point) const;
    Vector2 to_global(const Vector2& local_point) const;
    // Rotates the node so that its +x axis points at a global point.
    void look_at(const Vector2& global_point);

    // Keeps the global transform by default.
    void reparent(Node* new_parent, bool keep_global_transform = true) override;

    TweenProperty<Vector2> position_property();
    TweenProperty<Vector2> global_position_property();
    TweenProperty<float> rotation_property();
    TweenProperty<Vector2> scale_property();

private:
    Transform2D parent_global_transform() const;
    // Sets a part of the transform; a value that differs in any bit counts as a change.
    void assign(float& part, float value) {
        if (std::bit_cast<uint32_t>(part) == std::bit_cast<uint32_t>(value)) return;
        part = value;
        transform_changed();
    }
    void assign(Vector2& part, const Vector2& value) {
        assign(part.x, value.x);
        assign(part.y, value.y);
    }

    Vector2 position_;
    float rotation_ = 0.0f;
    Vector2 scale_{1.0f, 1.0f};
};

} // namespace engine
