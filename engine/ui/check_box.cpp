/*
 * Builds on Button by reserving a leading strip and drawing the box in it; the toggling itself
 * comes from BaseButton.
 */
#include "engine/ui/check_box.h"

#include <cmath>

#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

CheckBox::CheckBox() : CheckBox("CheckBox") {}

CheckBox::CheckBox(std::string name, std::string text) : Button(std::move(name), std::move(text)) {
    add_theme_type("CheckBox");
    set_toggle_mode(true);
    set_text_alignment(HorizontalAlignment::LEFT);
}

// Button subtracts this from the wrap width and adds it to the minimum: a check size of 16 and
// separation 4 move icon and text 20 to the right.
float CheckBox::_get_leading_width() const {
    return float(get_theme_constant("check_size") + get_theme_constant("h_separation"));
}

void CheckBox::_draw_leading(CanvasDrawer& drawer, const Rect2& content) {
    const float size = float(get_theme_constant("check_size"));
    const Rect2 box(content.position.x, content.position.y + std::floor((content.size.y - size) / 2.0f), size,
                    size);
    const Color frame =
        is_disabled() ? get_theme_color("font_disabled_color") : get_theme_color("font_color");
    drawer.draw_rect(box, frame, false, 1.0f);
    // The tick is inset by 2 on each side, so a 16 box holds a 12 square.
    if (is_pressed())
        drawer.draw_rect(Rect2(box.position + Vector2(2, 2), box.size - Vector2(4, 4)),
                         get_theme_color("check_color"));
}

} // namespace engine
