/*
 * Builds textured boxes with equal patch margins and hands the drawing to draw_nine_patch.
 */
#include "engine/ui/style_box_texture.h"

#include "engine/ui/nine_patch.h"

namespace engine {

Ref<StyleBoxTexture> StyleBoxTexture::create(Ref<Texture> texture, float margin_all) {
    Ref<StyleBoxTexture> style = make_ref<StyleBoxTexture>();
    style->set_texture(std::move(texture));
    // Side runs from 0 to 3, so the loop covers all four; the setter turns negative margins into
    // 0.
    for (int s = 0; s < 4; ++s)
        style->set_texture_margin(Side(s), margin_all);
    return style;
}

void StyleBoxTexture::draw(CanvasDrawer& drawer, const Rect2& rect) const {
    draw_nine_patch(drawer, texture_, rect, region_, texture_margin_, draw_center_, modulate_);
}

} // namespace engine
