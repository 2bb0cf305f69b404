/*
 * Picks one texture from the button's draw mode and paints it, then a focus texture over it. Both
 * go through target_rect(), so the stretch mode places each by its own size. The minimum size
 * comes from the normal texture alone, so its setter also refreshes that size, while the other
 * texture setters just redraw.
 */
#include "engine/ui/texture_button.h"

#include <cmath>

#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

TextureButton::TextureButton() : TextureButton("TextureButton") {}

TextureButton::TextureButton(std::string name) : BaseButton(std::move(name)) {
    add_theme_type("TextureButton");
}

void TextureButton::set_texture_normal(Ref<Texture> t) {
    normal_tex_ = std::move(t);
    queue_redraw();
    update_minimum_size();
}

void TextureButton::set_ignore_texture_size(bool ignore) {
    ignore_size_ = ignore;
    update_minimum_size();
}

Ref<Texture> TextureButton::get_current_texture() const {
    Ref<Texture> t;
    switch (get_draw_mode()) {
        case DRAW_DISABLED:
            t = disabled_tex_;
            break;
        case DRAW_PRESSED:
        case DRAW_HOVER_PRESSED:
            t = pressed_tex_;
            break;
        case DRAW_HOVER:
            t = hover_tex_;
            break;
        case DRAW_NORMAL:
            break;
    }
    return t ? t : normal_tex_;
}

Vector2 TextureButton::_get_minimum_size() const {
    return ignore_size_ || !normal_tex_ ? Vector2() : normal_tex_->get_size();
}

Rect2 TextureButton::target_rect(const Ref<Texture>& t) const {
    if (stretch_ == STRETCH_SCALE) return Rect2(Vector2(), get_size());
    if (stretch_ == STRETCH_KEEP) return Rect2(Vector2(), t->get_size());
    // Centres on whole pixels: a 15 wide texture in a 20 wide button gives 2.5, floored to 2. A
    // larger texture gets a negative offset and overhangs on both sides.
    return Rect2(((get_size() - t->get_size()) / 2.0f).floor(), t->get_size());
}

void TextureButton::_draw(CanvasDrawer& drawer) {
    if (Ref<Texture> t = get_current_texture()) drawer.draw_texture_rect(t, target_rect(t));
    if (focused_tex_ && has_focus()) drawer.draw_texture_rect(focused_tex_, target_rect(focused_tex_));
}

} // namespace engine
