/*
 * Draws one texture into the control's rectangle, as a single quad or as a grid of copies.
 * get_draw_rects() turns the stretch mode into a destination and a source, which _draw() passes on
 * with the flips. Tiling needs many such pairs, so _draw() builds those itself.
 */
#include "engine/ui/texture_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

TextureRect::TextureRect() : TextureRect("TextureRect") {}

TextureRect::TextureRect(std::string name, Ref<Texture> texture)
    : Control(std::move(name)), texture_(std::move(texture)) {
    add_theme_type("TextureRect");
    set_mouse_filter(MOUSE_FILTER_PASS);
}

void TextureRect::set_texture(Ref<Texture> texture) {
    texture_ = std::move(texture);
    queue_redraw();
    update_minimum_size();
}

void TextureRect::set_expand_mode(ExpandMode mode) {
    expand_ = mode;
    update_minimum_size();
}

Vector2 TextureRect::_get_minimum_size() const {
    return texture_ && expand_ == EXPAND_KEEP_SIZE ? texture_->get_size() : Vector2();
}

void TextureRect::get_draw_rects(Rect2& dst, Rect2& src) const {
    const Vector2 size = get_size();
    const Vector2 tex = texture_ ? texture_->get_size() : Vector2();
    dst = Rect2(Vector2(), size);
    src = Rect2(Vector2(), tex);
    // The aspect modes below divide by the texture's size, so an empty one leaves with the
    // defaults set above.
    if (!texture_ || tex.x <= 0.0f || tex.y <= 0.0f) return;
    switch (stretch_) {
        case STRETCH_SCALE:
        case STRETCH_TILE:
            break;
        case STRETCH_KEEP:
            dst = Rect2(Vector2(), tex);
            break;
        case STRETCH_KEEP_CENTERED:
            dst = Rect2(((size - tex) / 2.0f).floor(), tex);
            break;
        case STRETCH_KEEP_ASPECT:
        case STRETCH_KEEP_ASPECT_CENTERED: {
            // The smaller ratio keeps the whole texture inside: 100 by 50 in 200 by 200 gives k 2
            // and a 200 by 100 picture, at y 50 when centred.
            const float k = std::min(size.x / tex.x, size.y / tex.y);
            const Vector2 s = tex * k;
            dst = Rect2(stretch_ == STRETCH_KEEP_ASPECT ? Vector2() : ((size - s) / 2.0f).floor(), s);
            break;
        }
        case STRETCH_KEEP_ASPECT_COVERED: {
            // Fill the rect, cutting the texture's overflow evenly.
            const float k = std::max(size.x / tex.x, size.y / tex.y);
            // The part of the texture seen at scale k: 100 by 50 in 200 by 200 gives k 4 and shows
            // 50 by 50, starting at x 25.
            const Vector2 shown = size / k;
            src = Rect2(((tex - shown) / 2.0f), shown);
            break;
        }
    }
}

void TextureRect::_draw(CanvasDrawer& drawer) {
    if (!texture_) return;
    if (stretch_ == STRETCH_TILE) {
        const Vector2 tex = texture_->get_size();
        // A step of zero would keep the loops below from ending.
        if (tex.x <= 0.0f || tex.y <= 0.0f) return;
        const Vector2 size = get_size();
        for (float y = 0.0f; y < size.y; y += tex.y)
            for (float x = 0.0f; x < size.x; x += tex.x) {
                // Edge tiles are cut in source and destination alike, so they keep their scale: 32
                // wide tiles over 80 end with one of 16.
                const Vector2 part(std::min(tex.x, size.x - x), std::min(tex.y, size.y - y));
                drawer.draw_texture_rect_region(texture_, Rect2(Vector2(x, y), part), Rect2(Vector2(), part),
                                                Color::white(), flip_h_, flip_v_);
            }
        return;
    }
    Rect2 dst, src;
    get_draw_rects(dst, src);
    drawer.draw_texture_rect_region(texture_, dst, src, Color::white(), flip_h_, flip_v_);
}

} // namespace engine
