/*
 * Resolves the margin of each side, explicit or default, and derives the minimum size and content
 * rectangle from it, so both follow a subclass's get_default_margin.
 */
#include "engine/ui/style_box.h"

namespace engine {

void StyleBox::set_content_margin_all(float margin) {
    for (float& m : content_margin_)
        m = margin;
}

float StyleBox::get_margin(Side side) const {
    return content_margin_[side] >= 0.0f ? content_margin_[side] : get_default_margin(side);
}

Vector2 StyleBox::get_minimum_size() const {
    return Vector2(get_margin(SIDE_LEFT) + get_margin(SIDE_RIGHT),
                   get_margin(SIDE_TOP) + get_margin(SIDE_BOTTOM));
}

Rect2 StyleBox::get_content_rect(const Rect2& rect) const {
    const float l = get_margin(SIDE_LEFT), t = get_margin(SIDE_TOP);
    Vector2 size(rect.size.x - l - get_margin(SIDE_RIGHT), rect.size.y - t - get_margin(SIDE_BOTTOM));
    // Margins of 8 and 6 in a width of 10 leave -4, which becomes 0.
    if (size.x < 0.0f) size.x = 0.0f;
    if (size.y < 0.0f) size.y = 0.0f;
    return Rect2(rect.position + Vector2(l, t), size);
}

} // namespace engine
