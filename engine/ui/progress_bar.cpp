/*
 * Turns the ratio from Range into a fill rectangle and a percentage text, drawn in the order
 * background, fill, text.
 */
#include "engine/ui/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/ui/text_paragraph.h"

namespace engine {

ProgressBar::ProgressBar() : ProgressBar("ProgressBar") {}

ProgressBar::ProgressBar(std::string name) : Range(std::move(name)) {
    add_theme_type("ProgressBar");
    // Range starts with a step of 1, which would snap the value to whole numbers.
    set_step(0.0);
    set_mouse_filter(MOUSE_FILTER_STOP);
}

void ProgressBar::set_show_percentage(bool show) {
    show_percentage_ = show;
    queue_redraw();
    update_minimum_size();
}

std::string ProgressBar::get_percentage_text() const {
    // Rounds down, so 99.9 shows as 99%. The 1e-9 offsets floating-point error: 0.29 * 100 comes
    // out just below 29 and would otherwise show as 28%.
    return fmt::format("{}%", int(std::floor(get_as_ratio() * 100.0 + 1e-9)));
}

Vector2 ProgressBar::_get_minimum_size() const {
    Vector2 min;
    if (Ref<StyleBox> bg = get_theme_stylebox("background")) min = bg->get_minimum_size();
    if (Ref<StyleBox> fill = get_theme_stylebox("fill")) min = max_vector(min, fill->get_minimum_size());
    if (show_percentage_)
        if (Ref<Font> font = get_theme_font("font")) {
            // Measures the text for a full bar, not the current one, so the size does not change
            // with the value.
            const Vector2 text = font->get_string_size("100%", get_theme_font_size("font_size"));
            min.x = std::max(min.x, text.x);
            min.y = std::max(min.y, text.y);
        }
    return min;
}

Rect2 ProgressBar::get_fill_rect() const {
    Ref<StyleBox> fill = get_theme_stylebox("fill");
    const float fill_min = fill ? fill->get_minimum_size().x : 0.0f;
    // The fill style's own minimum is set aside and added back: a bar 104 wide with a fill minimum
    // of 4 gives 54 at half and 104 when full. A share that rounds to 0 pixels gives no fill at
    // all.
    const float width = std::round(float(get_as_ratio()) * std::max(0.0f, get_size().x - fill_min));
    if (width <= 0.0f) return Rect2();
    return Rect2(0.0f, 0.0f, width + fill_min, get_size().y);
}

void ProgressBar::_draw(CanvasDrawer& drawer) {
    const Rect2 rect(Vector2(), get_size());
    if (Ref<StyleBox> bg = get_theme_stylebox("background")) bg->draw(drawer, rect);
    const Rect2 fill_rect = get_fill_rect();
    if (Ref<StyleBox> fill = get_theme_stylebox("fill"); fill && fill_rect.has_area())
        fill->draw(drawer, fill_rect);
    if (!show_percentage_) return;
    Ref<Font> font = get_theme_font("font");
    if (!font) return;
    TextCache::Params params;
    params.size = get_theme_font_size("font_size");
    params.color = get_theme_color("font_color");
    const TextLayout layout = font->layout(get_percentage_text(), params.size, -1.0f, AutowrapMode::OFF);
    TextParagraph::draw(drawer, font, layout, rect, HorizontalAlignment::CENTER, VerticalAlignment::CENTER,
                        params);
}

} // namespace engine
