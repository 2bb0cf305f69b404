/*
 * Holds the placement, mirroring and material settings of a sprite and draws a picture with them.
 * Centring and offset are combined in place() alone, so a subclass that takes its bounds from
 * there matches what draw_picture() draws.
 */
#include "engine/nodes2d/sprite_base2d.h"

namespace engine {

SpriteBase2D::SpriteBase2D(std::string name) : Node2D(std::move(name)) {}

void SpriteBase2D::set_centered(bool centered) {
    centered_ = centered;
    queue_redraw();
}

void SpriteBase2D::set_offset(const Vector2& offset) {
    offset_ = offset;
    queue_redraw();
}

void SpriteBase2D::set_flip_h(bool flip) {
    flip_h_ = flip;
    queue_redraw();
}

void SpriteBase2D::set_flip_v(bool flip) {
    flip_v_ = flip;
    queue_redraw();
}

void SpriteBase2D::set_material(const Material& material) {
    material_ = material;
    queue_redraw();
}

Rect2 SpriteBase2D::place(const Vector2& size) const {
    Vector2 position = offset_;
    // A 10 x 6 picture with offset (2, 0) starts at (-3, -3) when centred.
    if (centered_) position -= size * 0.5f;
    return Rect2(position, size);
}

void SpriteBase2D::draw_picture(CanvasDrawer& drawer, const Ref<Texture>& texture, const Rect2& src,
                                const Vector2& size) const {
    drawer.draw_texture_rect_region(texture, place(size), src, Color::white(), flip_h_, flip_v_, material_);
}

} // namespace engine
