#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/rect2.h"
#include "engine/render/font.h"
#include "engine/render/text_cache.h"
#include "engine/render/text_layout.h"

namespace engine {

class CanvasDrawer;
enum class VerticalAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

// A control's text broken into lines, kept until the text, font, size, spacing, wrap width or mode
// changes (measuring is not free), and drawn line by line through the render server's text cache.
class TextParagraph {
public:
    // The layout of text at these settings (made again only when one of them changed). A null font
    // gives an empty layout.
    const TextLayout& get(const Ref<Font>& font, std::string_view text, int size, float wrap_width,
                          AutowrapMode mode, int line_spacing);
    void invalidate() { valid_ = false; }
    // The last layout made (empty before the first get).
    const TextLayout& last() const { return layout_; }
    bool is_valid() const { return valid_; }

    // Draws the lines of layout inside area, each aligned on its own, the block aligned vertically.
    // params gives size, colours and outline; at most visible_characters code points are drawn
    // (-1: all).
    static void draw(CanvasDrawer& drawer, const Ref<Font>& font, const TextLayout& layout, const Rect2& area,
                     HorizontalAlignment h_align, VerticalAlignment v_align, TextCache::Params params,
                     int visible_characters = -1);

private:
    TextLayout layout_;
    bool valid_ = false;
    std::string text_;
    uint64_t font_id_ = 0;
    int size_ = 0;
    float wrap_width_ = -1.0f;
    AutowrapMode mode_ = AutowrapMode::OFF;
    int line_spacing_ = 0;
};

} // namespace engine
