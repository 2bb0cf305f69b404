/*
 * Holds the texture, region and margins and hands them to draw_nine_patch at each draw, over the
 * control's whole rect.
 */
#include "engine/ui/nine_patch_rect.h"

#include <algorithm>

#include "engine/ui/nine_patch.h"

namespace engine {

NinePatchRect::NinePatchRect() : NinePatchRect("NinePatchRect") {}

NinePatchRect::NinePatchRect(std::string name) : Control(std::move(name)) {
    add_theme_type("NinePatchRect");
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

void NinePatchRect::set_texture(Ref<Texture> texture) {
    texture_ = std::move(texture);
    queue_redraw();
}

void NinePatchRect::set_patch_margin(Side side, int margin) {
    // margins_ is indexed by Side but read by draw_nine_patch as left, top, right, bottom, so
    // Side's values must keep that order. Negative margins are stored as 0.
    margins_[side] = float(std::max(0, margin));
    queue_redraw();
    update_minimum_size();
}

Vector2 NinePatchRect::_get_minimum_size() const {
    return Vector2(margins_[SIDE_LEFT] + margins_[SIDE_RIGHT], margins_[SIDE_TOP] + margins_[SIDE_BOTTOM]);
}

void NinePatchRect::_draw(CanvasDrawer& drawer) {
    draw_nine_patch(drawer, texture_, Rect2(Vector2(), get_size()), region_, margins_, draw_center_);
}

} // namespace engine
