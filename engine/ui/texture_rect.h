#pragma once

#include <string>

#include "engine/render/texture.h"
#include "engine/ui/control.h"

namespace engine {

// A texture in a rectangle. expand_mode KEEP_SIZE makes the texture's size the minimum size;
// IGNORE_SIZE lets the rect be any size. stretch_mode says how the texture fills the rect.
class TextureRect : public Control {
public:
    enum ExpandMode { EXPAND_KEEP_SIZE, EXPAND_IGNORE_SIZE };
    enum StretchMode {
        STRETCH_SCALE,
        STRETCH_TILE,
        STRETCH_KEEP,
        STRETCH_KEEP_CENTERED,
        STRETCH_KEEP_ASPECT,
        STRETCH_KEEP_ASPECT_CENTERED,
        STRETCH_KEEP_ASPECT_COVERED,
    };

    TextureRect();
    explicit TextureRect(std::string name, Ref<Texture> texture = Ref<Texture>());
    const char* get_class_name() const override { return "TextureRect"; }

    void set_texture(Ref<Texture> texture);
    const Ref<Texture>& get_texture() const { return texture_; }
    void set_expand_mode(ExpandMode mode);
    ExpandMode get_expand_mode() const { return expand_; }
    void set_stretch_mode(StretchMode mode) { stretch_ = mode, queue_redraw(); }
    StretchMode get_stretch_mode() const { return stretch_; }
    void set_flip_h(bool flip) { flip_h_ = flip, queue_redraw(); }
    void set_flip_v(bool flip) { flip_v_ = flip, queue_redraw(); }
    bool is_flipped_h() const { return flip_h_; }
    bool is_flipped_v() const { return flip_v_; }

    // Where the texture is drawn (destination) and which part of it (source, its own pixels), for
    // the stretch modes other than TILE.
    void get_draw_rects(Rect2& dst, Rect2& src) const;

protected:
    Vector2 _get_minimum_size() const override;
    void _draw(CanvasDrawer& drawer) override;

private:
    Ref<Texture> texture_;
    ExpandMode expand_ = EXPAND_KEEP_SIZE;
    StretchMode stretch_ = STRETCH_SCALE;
    bool flip_h_ = false;
    bool flip_v_ = false;
};

} // namespace engine
