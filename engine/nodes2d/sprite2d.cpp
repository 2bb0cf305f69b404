/*
 * Works out which part of a texture to show and leaves placing and drawing it to the base class.
 * get_source_rect() turns region, grid and frame number into texture pixels; get_rect() and
 * _draw() both start from it, so bounds and picture agree. Set the grid before the frame, since
 * set_frame() checks against the current count.
 */
#include "engine/nodes2d/sprite2d.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

Sprite2D::Sprite2D() : SpriteBase2D("Sprite2D") {}

Sprite2D::Sprite2D(std::string name) : SpriteBase2D(std::move(name)) {}

void Sprite2D::set_texture(const Ref<Texture>& texture) {
    if (texture_ == texture) return;
    texture_ = texture;
    queue_redraw();
    texture_changed.emit();
}

void Sprite2D::set_region_enabled(bool enabled) {
    region_enabled_ = enabled;
    queue_redraw();
}

void Sprite2D::set_region_rect(const Rect2& rect) {
    region_rect_ = rect;
    queue_redraw();
}

void Sprite2D::set_hframes(int hframes) {
    hframes_ = std::max(1, hframes);
    // A smaller grid may no longer hold the current frame: on frame 3 of 4 x 1, going to 2 columns
    // leaves frame 1.
    frame_ = std::min(frame_, get_frame_count() - 1);
    queue_redraw();
}

void Sprite2D::set_vframes(int vframes) {
    vframes_ = std::max(1, vframes);
    frame_ = std::min(frame_, get_frame_count() - 1);
    queue_redraw();
}

void Sprite2D::set_frame(int frame) {
    if (frame < 0 || frame >= get_frame_count()) {
        push_error("Sprite2D '{}': frame {} is out of range (0..{})", get_name(), frame,
                   get_frame_count() - 1);
        return;
    }
    if (frame == frame_) return;
    frame_ = frame;
    queue_redraw();
    frame_changed.emit();
}

Rect2 Sprite2D::get_source_rect() const {
    if (!texture_) return Rect2();
    const Rect2 base = region_enabled_ ? region_rect_ : Rect2(Vector2(), texture_->get_size());
    // With 4 x 2 frames over 64 x 32 pixels a cell is 16 x 16, and frame 5 is column 1, row 1, at
    // (16, 16) from the base.
    const Vector2 size(base.size.x / float(hframes_), base.size.y / float(vframes_));
    return Rect2(
        base.position + Vector2(float(frame_ % hframes_) * size.x, float(frame_ / hframes_) * size.y), size);
}

Rect2 Sprite2D::get_rect() const {
    return place(get_source_rect().size);
}

void Sprite2D::_draw(CanvasDrawer& drawer) {
    const Rect2 src = get_source_rect();
    if (!src.has_area()) return;
    draw_picture(drawer, texture_, src, src.size);
}

} // namespace engine
