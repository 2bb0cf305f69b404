/*
 * Caches one text layout by comparing each call's settings with those of the last, and draws a
 * layout by walking its lines from the top. get() returns a reference to the single stored layout,
 * so a later get() with other settings rewrites what an earlier caller still holds. draw() is
 * static and reads none of that state.
 */
#include "engine/ui/text_paragraph.h"

#include <cmath>

#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

const TextLayout& TextParagraph::get(const Ref<Font>& font, std::string_view text, int size, float wrap_width,
                                     AutowrapMode mode, int line_spacing) {
    const uint64_t id = font ? font->get_id() : 0;
    if (valid_ && id == font_id_ && size == size_ && wrap_width == wrap_width_ && mode == mode_ &&
        line_spacing == line_spacing_ && text == text_)
        return layout_;
    if (font)
        font->layout_into(layout_, text, size, wrap_width, mode, line_spacing);
    else
        layout_ = TextLayout();
    valid_ = true;
    text_.assign(text);
    font_id_ = id;
    size_ = size;
    wrap_width_ = wrap_width;
    mode_ = mode;
    line_spacing_ = line_spacing;
    return layout_;
}

void TextParagraph::draw(CanvasDrawer& drawer, const Ref<Font>& font, const TextLayout& layout,
                         const Rect2& area, HorizontalAlignment h_align, VerticalAlignment v_align,
                         TextCache::Params params, int visible_characters) {
    if (!font) return;
    // The lines are already broken, so wrapping and alignment are switched off here and each line
    // is drawn as one run from the x worked out below.
    params.wrap_width = -1.0f;
    params.mode = AutowrapMode::OFF;
    params.align = HorizontalAlignment::LEFT;
    params.line_spacing = 0;
    float y = area.position.y;
    if (v_align == VerticalAlignment::CENTER)
        y += std::floor((area.size.y - layout.size.y) / 2.0f);
    else if (v_align == VerticalAlignment::BOTTOM)
        y += area.size.y - layout.size.y;
    int remaining = visible_characters;
    std::string cut;
    for (const TextLayout::Line& line : layout.lines) {
        if (remaining == 0) break;
        std::string_view shown = line.text;
        // With 7 visible and two lines of 5 code points, the first leaves 2, the second is cut to
        // 2 and the next pass stops.
        if (remaining > 0) {
            const std::u32string cps = utf8_to_utf32(line.text);
            if (int(cps.size()) > remaining) {
                cut.clear();
                for (int i = 0; i < remaining; ++i)
                    append_utf8(cut, cps[size_t(i)]);
                shown = cut;
                remaining = 0;
            } else {
                remaining -= int(cps.size());
            }
        }
        float x = area.position.x;
        // Uses the full line's width even when the text is cut, so letters stay put as more of
        // them are shown.
        if (h_align == HorizontalAlignment::CENTER)
            x += std::floor((area.size.x - line.width) / 2.0f);
        else if (h_align == HorizontalAlignment::RIGHT)
            x += area.size.x - line.width;
        if (!shown.empty()) drawer.draw_string(font, Vector2(x, y), shown, params);
        y += layout.line_height + float(layout.line_spacing);
    }
}

} // namespace engine
