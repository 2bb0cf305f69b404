#pragma once

#include <string>

#include "engine/core/rect2.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {

// What Sprite2D and AnimatedSprite2D share: the picture is centred on the origin (or has its
// top-left corner there), moved by `offset`, optionally mirrored, and drawn with a material mode.
class SpriteBase2D : public Node2D {
public:
    explicit SpriteBase2D(std::string name);
    const char* get_class_name() const override { return "SpriteBase2D"; }

    void set_centered(bool centered);
    bool is_centered() const { return centered_; }
    void set_offset(const Vector2& offset);
    const Vector2& get_offset() const { return offset_; }
    void set_flip_h(bool flip);
    bool is_flipped_h() const { return flip_h_; }
    void set_flip_v(bool flip);
    bool is_flipped_v() const { return flip_v_; }
    void set_material(const Material& material);
    const Material& get_material() const { return material_; }

protected:
    // Where a picture of this size lands in local coordinates.
    Rect2 place(const Vector2& size) const;
    // Draws src of the texture (texture pixels; empty = whole) placed by place().
    void draw_picture(CanvasDrawer& drawer, const Ref<Texture>& texture, const Rect2& src,
                      const Vector2& size) const;

private:
    bool centered_ = true;
    Vector2 offset_;
    bool flip_h_ = false;
    bool flip_v_ = false;
    Material material_;
};

} // namespace engine
