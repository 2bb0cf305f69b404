/*
 * Paints a flat box as up to five rectangles: the centre first, then the border strips, each
 * fitted into what the rectangle has room for.
 */
#include "engine/ui/style_box_flat.h"

#include <algorithm>

#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

Ref<StyleBoxFlat> StyleBoxFlat::create(const Color& bg, const Color& border, int border_width) {
    Ref<StyleBoxFlat> style = make_ref<StyleBoxFlat>();
    style->set_bg_color(bg);
    style->set_border_color(border);
    style->set_border_width_all(border_width);
    return style;
}

void StyleBoxFlat::set_border_width_all(int width) {
    for (int& w : border_width_)
        w = std::max(width, 0);
}

void StyleBoxFlat::draw(CanvasDrawer& drawer, const Rect2& rect) const {
    if (!rect.has_area()) return;
    // The left and top borders take their room first. In a width of 5 with borders of 4 and 4, l
    // is 4, r is 1 and the centre gets 0.
    const float l = std::min(float(border_width_[SIDE_LEFT]), rect.size.x);
    const float r = std::min(float(border_width_[SIDE_RIGHT]), rect.size.x - l);
    const float t = std::min(float(border_width_[SIDE_TOP]), rect.size.y);
    const float b = std::min(float(border_width_[SIDE_BOTTOM]), rect.size.y - t);
    const Vector2 p = rect.position;
    const Vector2 s = rect.size;
    if (draw_center_ && bg_color_.a > 0.0f)
        drawer.draw_rect(Rect2(p.x + l, p.y + t, s.x - l - r, s.y - t - b), bg_color_);
    if (border_color_.a <= 0.0f) return;
    if (t > 0) drawer.draw_rect(Rect2(p.x, p.y, s.x, t), border_color_);
    if (b > 0) drawer.draw_rect(Rect2(p.x, p.y + s.y - b, s.x, b), border_color_);
    // The side strips run between the top and bottom ones, so a translucent border is not blended
    // twice in the corners.
    if (l > 0) drawer.draw_rect(Rect2(p.x, p.y + t, l, s.y - t - b), border_color_);
    if (r > 0) drawer.draw_rect(Rect2(p.x + s.x - r, p.y + t, r, s.y - t - b), border_color_);
}

} // namespace engine
