/*
 * Lays out, measures and draws a block of text, with an optional conversion to capitals. Setters
 * that affect the layout go through text_changed, which drops the laid-out paragraph and asks for
 * a redraw and a new minimum size. Measuring and drawing both take their lines from get_layout, so
 * they agree on font, spacing and wrap width. The paragraph, the theme items and the capitals are
 * mutable caches filled from const methods.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

// Maps one code point to one code point, so the character count stays the same. Most ranges lie
// 0x20 above their capitals (0xE9 becomes 0xC9), while 0x450 to 0x45F lie 0x50 above (0x451
// becomes 0x401). 0xF7 is the division sign and 0x3C2 the final sigma, which has no capital at
// that distance, so both stay as they are.
void to_upper_utf8_into(std::string& out, std::string_view text) {
    // Kept per thread so that repeated calls reuse its storage.
    thread_local std::u32string code_points;
    utf8_to_utf32_into(code_points, text);
    out.clear();
    out.reserve(text.size());
    for (char32_t c : code_points) {
        if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
            (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
            c -= 0x20;
        else if (c >= 0x450 && c <= 0x45F)
            c -= 0x50;
        append_utf8(out, c);
    }
}

std::string to_upper_utf8(std::string_view text) {
    std::string out;
    to_upper_utf8_into(out, text);
    return out;
}

Label::Label() : Label("Label") {}

Label::Label(std::string name, std::string text) : Control(std::move(name)), text_(std::move(text)) {
    add_theme_type("Label");
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

void Label::text_changed() {
    invalidate();
    queue_redraw();
    update_minimum_size();
}

void Label::set_text(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    text_changed();
}

// Alignment only moves finished lines, so a redraw is enough and the layout stays valid.
void Label::set_horizontal_alignment(HorizontalAlignment align) {
    h_align_ = align;
    queue_redraw();
}

void Label::set_vertical_alignment(VerticalAlignment align) {
    v_align_ = align;
    queue_redraw();
}

void Label::set_autowrap_mode(AutowrapMode mode) {
    if (mode == autowrap_) return;
    autowrap_ = mode;
    text_changed();
}

void Label::set_clip_text(bool clip) {
    if (clip == clip_text_) return;
    clip_text_ = clip;
    text_changed();
}

void Label::set_uppercase(bool uppercase) {
    if (uppercase == uppercase_) return;
    uppercase_ = uppercase;
    text_changed();
}

void Label::set_visible_characters(int count) {
    visible_characters_ = count < 0 ? -1 : count;
    queue_redraw();
}

std::string Label::get_displayed_text() const {
    return uppercase_ ? to_upper_utf8(text_) : text_;
}

int Label::get_total_character_count() const {
    return int(utf8_to_utf32(get_displayed_text()).size());
}

// The key is stored after the items are read, and a matching key skips the theme lookups. The
// reference is to the cache itself, so a later call after a theme change rewrites what it shows.
const Label::ThemeItems& Label::theme_items() const {
    const ThemeKey key = theme_key();
    if (!(key == theme_items_.key)) {
        theme_items_.font = get_theme_font("font");
        theme_items_.font_size = get_theme_font_size("font_size");
        theme_items_.line_spacing = get_theme_constant("line_spacing");
        theme_items_.outline_size = get_theme_constant("outline_size");
        theme_items_.key = key;
    }
    return theme_items_;
}

// Negative means there is no width to wrap at, which also covers a label that has not been given a
// size yet.
float Label::wrap_width() const {
    if (autowrap_ == AutowrapMode::OFF) return -1.0f;
    return get_size().x > 0.0f ? get_size().x : -1.0f;
}

const TextLayout& Label::get_layout() const {
    // The text as it stands, or its capitals written into kept room: no string is made each time.
    std::string_view shown = text_;
    if (uppercase_) {
        to_upper_utf8_into(upper_scratch_, text_);
        shown = upper_scratch_;
    }
    const ThemeItems& items = theme_items();
    return paragraph_.get(items.font, shown, items.font_size, wrap_width(), autowrap_, items.line_spacing);
}

int Label::get_line_count() const {
    return int(get_layout().lines.size());
}

float Label::get_line_height() const {
    return get_layout().line_height;
}

Vector2 Label::_get_minimum_size() const {
    const TextLayout& layout = get_layout();
    Vector2 min = layout.size;
    if (text_.empty()) {
        // An empty label still takes one line of height.
        const Ref<Font> font = get_font();
        min = Vector2(0.0f, font ? font->get_height(get_font_size()) : 0.0f);
    }
    // Wrapped or clipped text must not force its full width on the parent, so the width drops to 1
    // or 0.
    if (clip_text_ || autowrap_ != AutowrapMode::OFF) min.x = autowrap_ != AutowrapMode::OFF ? 1.0f : 0.0f;
    if (clip_text_) min.y = std::min(min.y, layout.line_height);
    const int outline = std::max(0, theme_items().outline_size);
    // The outline sticks out on both sides: text 40 wide with an outline of 2 needs 44.
    if (!clip_text_ && autowrap_ == AutowrapMode::OFF) min.x += 2.0f * float(outline);
    return min;
}

// A new width can break the lines differently and so change the height needed. The old height has
// to be read before get_layout, which may replace the layout; -1 matches no real height, so a
// missing layout leads to an update.
void Label::_resized() {
    if (autowrap_ == AutowrapMode::OFF) return;
    const float old_height = paragraph_.is_valid() ? paragraph_.last().size.y : -1.0f;
    if (get_layout().size.y != old_height) update_minimum_size();
}

void Label::_draw(CanvasDrawer& drawer) {
    const Ref<Font> font = get_font();
    if (!font || text_.empty()) return;
    const Rect2 area(Vector2(), get_size());
    if (clip_text_) drawer.push_clip_rect(area);
    TextCache::Params params;
    params.size = get_font_size();
    params.color = get_theme_color("font_color");
    params.outline_size = std::max(0, theme_items().outline_size);
    params.outline_color = get_theme_color("font_outline_color");
    TextParagraph::draw(drawer, font, get_layout(), area, h_align_, v_align_, params, visible_characters_);
    if (clip_text_) drawer.pop_clip_rect();
}

} // namespace engine
