/*
 * Keeps a collision shape's global transform and world shape between calls, so an unmoved shape
 * costs only a version check along its parent chain. get_world_shape_kept() builds on
 * get_global_transform_kept(), and both refill mutable state from const methods. New stamps let a
 * reader compare one number instead of the shape.
 */
#include "engine/nodes2d/collision_shape2d.h"

#include <atomic>

namespace engine {

namespace {
// Only uniqueness matters, not ordering with other memory, so relaxed is enough; the + 1 keeps 0
// unused.
uint64_t next_stamp() {
    static std::atomic<uint64_t> count{0};
    return count.fetch_add(1, std::memory_order_relaxed) + 1;
}
} // namespace

CollisionShape2D::CollisionShape2D() : Node2D("CollisionShape2D"), stamp_(next_stamp()) {
    add_kind(KIND_COLLISION_SHAPE);
}

CollisionShape2D::CollisionShape2D(std::string name) : Node2D(std::move(name)), stamp_(next_stamp()) {
    add_kind(KIND_COLLISION_SHAPE);
}

CollisionShape2D::CollisionShape2D(std::string name, const Shape2D& shape)
    : Node2D(std::move(name)), shape_(shape), stamp_(next_stamp()) {
    add_kind(KIND_COLLISION_SHAPE);
}

Transform2D CollisionShape2D::get_global_transform_kept() const {
    if (still_kept()) return kept_.global;
    const Transform2D global = get_global_transform();
    // Cleared before the walk so that its early return leaves nothing marked as kept.
    kept_.length = 0;
    kept_.world_made = false;
    int k = 0;
    for (const CanvasItem* item = this; item != nullptr; item = item->get_parent_item(), ++k) {
        // k reaches MAX_CHAIN only when there is a ninth item, so a chain of exactly 8 is still
        // kept.
        if (k == MAX_CHAIN || !item->is_kind(KIND_NODE2D)) return global; // not kept
        kept_.chain[k] = item;
        kept_.versions[k] = item->transform_version();
    }
    kept_.length = k;
    kept_.global = global;
    return global;
}

const WorldShape2D& CollisionShape2D::get_world_shape_kept() const {
    if (kept_.world_made && still_kept()) return kept_.world;
    const Transform2D global = get_global_transform_kept();
    kept_.world = WorldShape2D::place(shape_, global);
    // A chain that can't be kept comes through here on every call, so its stamp changes each time
    // even if nothing moved.
    stamp_ = next_stamp();
    // Not kept for the next call when the transform is not kept.
    kept_.world_made = kept_.length != 0;
    return kept_.world;
}

void CollisionShape2D::set_disabled(bool disabled) {
    if (disabled == disabled_) return;
    disabled_ = disabled;
    stamp_ = next_stamp();
}

void CollisionShape2D::set_shape(const Shape2D& shape) {
    shape_ = shape;
    kept_.world_made = false;
    stamp_ = next_stamp();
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
