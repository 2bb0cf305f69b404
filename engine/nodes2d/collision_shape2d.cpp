#include "engine/nodes2d/collision_shape2d.h"

namespace engine {

CollisionShape2D::CollisionShape2D() : Node2D("CollisionShape2D") {
    add_kind(KIND_COLLISION_SHAPE);
}

CollisionShape2D::CollisionShape2D(std::string name) : Node2D(std::move(name)) {
    add_kind(KIND_COLLISION_SHAPE);
}

CollisionShape2D::CollisionShape2D(std::string name, const Shape2D& shape)
    : Node2D(std::move(name)), shape_(shape) {
    add_kind(KIND_COLLISION_SHAPE);
}

void CollisionShape2D::set_shape(const Shape2D& shape) {
    shape_ = shape;
    queue_redraw();
}

void CollisionShape2D::set_debug_color(const Color& color) {
    debug_color_ = color;
    queue_redraw();
}

void CollisionShape2D::set_debug_draw(bool enabled) {
    debug_draw_ = enabled;
    queue_redraw();
}

void CollisionShape2D::_draw(CanvasDrawer& drawer) {
    if (!debug_draw_) return;
    if (shape_.type == Shape2D::CIRCLE) drawer.draw_circle(Vector2(), shape_.radius, debug_color_);
    if (shape_.type == Shape2D::RECTANGLE) drawer.draw_rect(shape_.get_rect(), debug_color_);
}

} // namespace engine
