/*
 * Measures and draws a line-up of leading part, icon and text inside a style box. Measuring and
 * drawing share the helpers for icon room, wrap width and text layout, so what is drawn matches
 * the room that was asked for. Setters that affect the size also update the minimum size, the
 * others only redraw. With wrapping the height depends on the width, so _resized has to ask for a
 * new minimum when the wrapped height changes.
 */
#include "engine/ui/button.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

Button::Button() : Button("Button") {}

Button::Button(std::string name, std::string text) : BaseButton(std::move(name)), text_(std::move(text)) {
    add_theme_type("Button");
}

void Button::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    queue_redraw();
    update_minimum_size();
}

void Button::set_icon(Ref<Texture> icon) {
    icon_ = std::move(icon);
    queue_redraw();
    update_minimum_size();
}

// Flat only skips drawing the box; the "normal" box still counts in the minimum size and the
// content area.
void Button::set_flat(bool flat) {
    flat_ = flat;
    queue_redraw();
}

void Button::set_text_alignment(HorizontalAlignment align) {
    align_ = align;
    queue_redraw();
}

void Button::set_autowrap_mode(AutowrapMode mode) {
    if (mode == autowrap_) return;
    autowrap_ = mode;
    queue_redraw();
    update_minimum_size();
}

Ref<StyleBox> Button::get_current_stylebox() const {
    switch (get_draw_mode()) {
        case DRAW_DISABLED:
            return get_theme_stylebox("disabled");
        case DRAW_PRESSED:
        case DRAW_HOVER_PRESSED:
            return get_theme_stylebox("pressed");
        case DRAW_HOVER:
            return get_theme_stylebox("hover");
        case DRAW_NORMAL:
            break;
    }
    return get_theme_stylebox("normal");
}

// The gap belongs to the icon only when text follows: a 16 x 16 icon with "h_separation" 4 takes
// 20 x 16 beside text and 16 x 16 alone.
Vector2 Button::icon_room() const {
    if (!icon_) return Vector2();
    return Vector2(icon_->get_size().x + (text_.empty() ? 0.0f : float(get_theme_constant("h_separation"))),
                   icon_->get_size().y);
}

// Returns -1 for no wrap width, both when wrapping is off and when nothing is left for the text.
// At width 120, with 10 of style box on each side and 20 of icon room, the text wraps at 80.
float Button::text_wrap_width_at(float width) const {
    if (autowrap_ == AutowrapMode::OFF) return -1.0f;
    Rect2 content(Vector2(), Vector2(width, get_size().y));
    if (Ref<StyleBox> style = get_theme_stylebox("normal")) content = style->get_content_rect(content);
    const float w = content.size.x - icon_room().x - _get_leading_width();
    return w > 0.0f ? w : -1.0f;
}

// Goes through paragraph_, which a theme change invalidates; it is mutable so the const measuring
// methods can use it.
const TextLayout& Button::get_text_layout() const {
    return paragraph_.get(get_theme_font("font"), text_, get_theme_font_size("font_size"), text_wrap_width(),
                          autowrap_, 0);
}

Vector2 Button::_get_minimum_size() const {
    Vector2 min;
    if (!text_.empty()) {
        min = get_text_layout().size;
        // Wrapped text asks for height only. Asking for its current width as well would keep the
        // button from being made narrower.
        if (autowrap_ != AutowrapMode::OFF) min.x = 0.0f;
    }
    return add_frame_room(min);
}

// Measures with the font directly instead of paragraph_, so trying several font sizes leaves the
// layout used for drawing alone. Without a font the text counts as zero size.
Vector2 Button::get_minimum_size_for(int font_size, float width) const {
    Vector2 min;
    if (!text_.empty())
        if (Ref<Font> font = get_theme_font("font"))
            min = font->get_multiline_string_size(
                text_, font_size, text_wrap_width_at(width > 0.0f ? width : get_size().x), autowrap_, 0);
    return add_frame_room(min);
}

// Widths add up while heights take the larger: text 50 x 14, icon room 20 x 16 and a box minimum
// of 20 x 8 give 90 x 24 without a leading part.
Vector2 Button::add_frame_room(Vector2 min) const {
    const Vector2 icon = icon_room();
    min.x += icon.x + _get_leading_width();
    min.y = std::max(min.y, icon.y);
    if (Ref<StyleBox> style = get_theme_stylebox("normal")) min += style->get_minimum_size();
    return min;
}

void Button::_resized() {
    if (autowrap_ == AutowrapMode::OFF) return;
    // The old height must be read before get_text_layout() replaces the last layout. With no valid
    // layout, -1 differs from any real height and forces the update.
    const float old_height = paragraph_.is_valid() ? paragraph_.last().size.y : -1.0f;
    if (get_text_layout().size.y != old_height) update_minimum_size();
}

void Button::_draw(CanvasDrawer& drawer) {
    const Rect2 rect(Vector2(), get_size());
    Ref<StyleBox> style = get_current_stylebox();
    if (style && !flat_) style->draw(drawer, rect);
    Rect2 content = rect;
    // The content area comes from the "normal" box in every state, so the text does not shift when
    // the hover or pressed box has other margins.
    if (Ref<StyleBox> normal = get_theme_stylebox("normal")) content = normal->get_content_rect(rect);

    const float lead = _get_leading_width();
    if (lead > 0.0f) _draw_leading(drawer, content);
    content.position.x += lead;
    content.size.x = std::max(0.0f, content.size.x - lead);

    const TextLayout& layout = get_text_layout();
    const Vector2 icon = icon_room();
    // The icon and the text form one block, aligned as the text alignment says.
    const float block = icon.x + (text_.empty() ? 0.0f : layout.size.x);
    float x = content.position.x;
    // Content 100 wide and a block of 61 start the block at floor(19.5) = 19. A block wider than
    // the content gets a negative offset and sticks out on both sides.
    if (align_ == HorizontalAlignment::CENTER)
        x += std::floor((content.size.x - block) / 2.0f);
    else if (align_ == HorizontalAlignment::RIGHT)
        x += content.size.x - block;
    if (icon_) {
        const float y = content.position.y + std::floor((content.size.y - icon_->get_size().y) / 2.0f);
        drawer.draw_texture_rect(icon_, Rect2(Vector2(x, y), icon_->get_size()),
                                 is_disabled() ? Color(1, 1, 1, 0.5f) : Color::white());
    }
    if (!text_.empty()) {
        const char* color_name = "font_color";
        switch (get_draw_mode()) {
            case DRAW_DISABLED:
                color_name = "font_disabled_color";
                break;
            case DRAW_PRESSED:
            case DRAW_HOVER_PRESSED:
                color_name = "font_pressed_color";
                break;
            case DRAW_HOVER:
                color_name = "font_hover_color";
                break;
            case DRAW_NORMAL:
                break;
        }
        TextCache::Params params;
        params.size = get_theme_font_size("font_size");
        params.color = get_theme_color(color_name);
        params.outline_size = std::max(0, get_theme_constant("outline_size"));
        params.outline_color = get_theme_color("font_outline_color");
        // x already holds the block's alignment and the area is exactly as wide as the layout, so
        // align_ only arranges shorter lines within wrapped or multi-line text.
        const Rect2 text_area(x + icon.x, content.position.y, layout.size.x, content.size.y);
        TextParagraph::draw(drawer, get_theme_font("font"), layout, text_area, align_,
                            VerticalAlignment::CENTER, params);
    }
    // Drawn last, over the text, and for flat buttons too.
    if (has_focus())
        if (Ref<StyleBox> focus = get_theme_stylebox("focus")) focus->draw(drawer, rect);
}

} // namespace engine
