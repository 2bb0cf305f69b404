#pragma once

#include "engine/core/color.h"
#include "engine/render/texture.h"
#include "engine/ui/style_box.h"

namespace engine {

// A texture drawn as nine patches (corners fixed, edges and centre stretched).
class StyleBoxTexture : public StyleBox {
public:
    const char* get_class_name() const override { return "StyleBoxTexture"; }

    static Ref<StyleBoxTexture> create(Ref<Texture> texture, float margin_all = 0.0f);

    void set_texture(Ref<Texture> texture) { texture_ = std::move(texture); }
    const Ref<Texture>& get_texture() const { return texture_; }
    // Patch margins, in texture pixels.
    void set_texture_margin(Side side, float margin) { texture_margin_[side] = margin < 0 ? 0 : margin; }
    float get_texture_margin(Side side) const { return texture_margin_[side]; }
    // The part of the texture used (empty: all of it).
    void set_region_rect(const Rect2& region) { region_ = region; }
    const Rect2& get_region_rect() const { return region_; }
    void set_draw_center(bool draw) { draw_center_ = draw; }
    void set_modulate_color(const Color& color) { modulate_ = color; }

    void draw(CanvasDrawer& drawer, const Rect2& rect) const override;

protected:
    float get_default_margin(Side side) const override { return texture_margin_[side]; }

private:
    Ref<Texture> texture_;
    float texture_margin_[4] = {0, 0, 0, 0};
    Rect2 region_;
    Color modulate_ = Color::white();
    bool draw_center_ = true;
};

} // namespace engine
