#pragma once

#include <string>

#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/sprite_base2d.h"
#include "engine/render/texture.h"

namespace engine {

// A texture, or a region of it, drawn around the node's origin (centred by default, then moved by
// `offset`). A texture laid out as a grid of frames (a horizontal strip: hframes frames, vframes 1)
// shows one frame at a time. The material picks one of the render server's sprite effects.
class Sprite2D : public SpriteBase2D {
public:
    Sprite2D();
    explicit Sprite2D(std::string name);
    const char* get_class_name() const override { return "Sprite2D"; }

    void set_texture(const Ref<Texture>& texture);
    const Ref<Texture>& get_texture() const { return texture_; }

    // With the region on, only region_rect (texture pixels) is used as the picture.
    void set_region_enabled(bool enabled);
    bool is_region_enabled() const { return region_enabled_; }
    void set_region_rect(const Rect2& rect);
    const Rect2& get_region_rect() const { return region_rect_; }

    // Frame grid (at least 1 x 1); frames count left to right, then top to bottom. Frames out of
    // range are refused with an error.
    void set_hframes(int hframes);
    int get_hframes() const { return hframes_; }
    void set_vframes(int vframes);
    int get_vframes() const { return vframes_; }
    void set_frame(int frame);
    int get_frame() const { return frame_; }
    int get_frame_count() const { return hframes_ * vframes_; }

    // The part of the texture shown (texture pixels) and where it lands in local coordinates.
    Rect2 get_source_rect() const;
    Rect2 get_rect() const;

    Signal<> frame_changed;
    Signal<> texture_changed;

protected:
    void _draw(CanvasDrawer& drawer) override;

private:
    Ref<Texture> texture_;
    bool region_enabled_ = false;
    Rect2 region_rect_;
    int hframes_ = 1;
    int vframes_ = 1;
    int frame_ = 0;
};

} // namespace engine
