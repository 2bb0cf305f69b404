/*
 * Stacks up to three textures at the control's origin, the middle one cut to the share of the
 * range that is filled. get_progress_region() works out the cut, and _draw() uses it as both
 * source and destination, so the texture is uncovered in place and not squeezed. The minimum size
 * takes in every texture that is set, so each texture setter refreshes it.
 */
#include "engine/ui/texture_progress_bar.h"

#include <cmath>

#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

TextureProgressBar::TextureProgressBar() : TextureProgressBar("TextureProgressBar") {}

TextureProgressBar::TextureProgressBar(std::string name) : Range(std::move(name)) {
    add_theme_type("TextureProgressBar");
    set_mouse_filter(MOUSE_FILTER_PASS);
}

void TextureProgressBar::set_under_texture(Ref<Texture> t) {
    under_ = std::move(t);
    queue_redraw();
    update_minimum_size();
}
void TextureProgressBar::set_progress_texture(Ref<Texture> t) {
    progress_ = std::move(t);
    queue_redraw();
    update_minimum_size();
}
void TextureProgressBar::set_over_texture(Ref<Texture> t) {
    over_ = std::move(t);
    queue_redraw();
    update_minimum_size();
}

Vector2 TextureProgressBar::_get_minimum_size() const {
    Vector2 min;
    for (const Ref<Texture>* t : {&under_, &progress_, &over_})
        if (*t) min = max_vector(min, (*t)->get_size());
    return min;
}

Rect2 TextureProgressBar::get_progress_region() const {
    if (!progress_) return Rect2();
    const Vector2 s = progress_->get_size();
    const float r = float(get_as_ratio());
    switch (fill_mode_) {
        case FILL_LEFT_TO_RIGHT:
            return Rect2(0.0f, 0.0f, std::round(s.x * r), s.y);
        case FILL_RIGHT_TO_LEFT: {
            // The width is rounded before the left edge is taken from it, so the right edge stays
            // at s.x: 64 wide at 0.3 gives w 19 and x 45.
            const float w = std::round(s.x * r);
            return Rect2(s.x - w, 0.0f, w, s.y);
        }
        case FILL_TOP_TO_BOTTOM:
            return Rect2(0.0f, 0.0f, s.x, std::round(s.y * r));
        case FILL_BOTTOM_TO_TOP: {
            const float h = std::round(s.y * r);
            return Rect2(0.0f, s.y - h, s.x, h);
        }
    }
    return Rect2();
}

void TextureProgressBar::_draw(CanvasDrawer& drawer) {
    if (under_) drawer.draw_texture(under_, Vector2(), tint_under_);
    const Rect2 region = get_progress_region();
    // A share that rounds to nothing, such as 10 wide at 0.04, is not drawn.
    if (progress_ && region.has_area())
        drawer.draw_texture_rect_region(progress_, region, region, tint_progress_);
    if (over_) drawer.draw_texture(over_, Vector2(), tint_over_);
}

} // namespace engine
