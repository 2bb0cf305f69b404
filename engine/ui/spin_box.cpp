/*
 * Shows a range's value as text beside a column of arrows, and turns wheel, click and action input
 * into steps of that value. text_for builds the string for both drawing and measuring, so the
 * minimum size fits what is shown. Input changes the value through set_value, and the
 * _value_changed override requests a new minimum size. The arrows take the rightmost arrow_width
 * of the control, and _gui_input and _draw have to agree on that column.
 */
#include "engine/ui/spin_box.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/input/input_event_mouse_button.h"
#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

SpinBox::SpinBox() : SpinBox("SpinBox") {}

SpinBox::SpinBox(std::string name) : Range(std::move(name)) {
    add_theme_type("SpinBox");
    set_focus_mode(FOCUS_ALL);
}

// The prefix is part of the measured text, so a change needs a new minimum size as well as a
// redraw.
void SpinBox::set_prefix(std::string prefix) {
    prefix_ = std::move(prefix);
    queue_redraw();
    update_minimum_size();
}

void SpinBox::set_suffix(std::string suffix) {
    suffix_ = std::move(suffix);
    queue_redraw();
    update_minimum_size();
}

// With prefix "x", suffix "heroes" and a value formatted as "3" this gives "x 3 heroes"; with both
// empty it gives just "3".
std::string SpinBox::text_for(double value) const {
    std::string out = prefix_;
    const std::string number = format_value(value);
    if (!out.empty()) out += ' ';
    out += number;
    if (!suffix_.empty()) out += ' ' + suffix_;
    return out;
}

std::string SpinBox::get_text() const {
    return text_for(get_value());
}

Vector2 SpinBox::_get_minimum_size() const {
    Vector2 min;
    if (Ref<Font> font = get_theme_font("font")) {
        const int size = get_theme_font_size("font_size");
        // Room for the widest of the bounds, so the box does not jump while the value changes.
        for (double v : {get_min(), get_max(), get_value()})
            min = max_vector(min, font->get_string_size(text_for(v), size));
    }
    // The arrow column is added after the loop because it sits beside the text, whichever string
    // was widest.
    min.x += float(get_theme_constant("arrow_width"));
    if (Ref<StyleBox> s = get_theme_stylebox("normal")) min += s->get_minimum_size();
    return min;
}

void SpinBox::_gui_input(const InputEvent& event) {
    // Returning before accept_event leaves the event unconsumed while the box is read-only.
    if (!editable_) return;
    if (const auto* mb = event.as<InputEventMouseButton>()) {
        if (!mb->pressed) return;
        if (mb->button_index == MOUSE_BUTTON_WHEEL_UP) {
            set_value(get_value() + nudge());
        } else if (mb->button_index == MOUSE_BUTTON_WHEEL_DOWN) {
            set_value(get_value() - nudge());
        } else if (mb->button_index == MOUSE_BUTTON_LEFT) {
            const float arrows_x = get_size().x - float(get_theme_constant("arrow_width"));
            // A left click on the text is not consumed; only the arrow column reacts.
            if (mb->position.x < arrows_x) return;
            set_value(get_value() + (mb->position.y < get_size().y / 2.0f ? nudge() : -nudge()));
        } else {
            return;
        }
        accept_event();
        return;
    }
    if (event.get_type() == InputEvent::TEXT) return;
    if (event.is_action_pressed("ui_up", true)) {
        set_value(get_value() + nudge());
        accept_event();
    } else if (event.is_action_pressed("ui_down", true)) {
        set_value(get_value() - nudge());
        accept_event();
    }
}

void SpinBox::_draw(CanvasDrawer& drawer) {
    const Rect2 rect(Vector2(), get_size());
    Rect2 content = rect;
    if (Ref<StyleBox> s = get_theme_stylebox("normal")) {
        s->draw(drawer, rect);
        content = s->get_content_rect(rect);
    }
    const float arrow_w = float(get_theme_constant("arrow_width"));
    const Color color = get_theme_color("font_color");
    if (Ref<Font> font = get_theme_font("font")) {
        TextCache::Params params;
        params.size = get_theme_font_size("font_size");
        params.color = editable_ ? color : color * 0.6f;
        const std::string text = get_text();
        const TextLayout layout = font->layout(text, params.size, -1.0f, AutowrapMode::OFF);
        // The text area stops short of the arrows, and its width is held at 0 when the box is
        // narrower than they are.
        const Rect2 area(content.position, Vector2(std::max(0.0f, content.size.x - arrow_w), content.size.y));
        TextParagraph::draw(drawer, font, layout, area, HorizontalAlignment::LEFT, VerticalAlignment::CENTER,
                            params);
    }
    // Two small triangles: up in the upper half, down in the lower half.
    const float ax = rect.size.x - arrow_w, mid = rect.size.y / 2.0f, cx = ax + arrow_w / 2.0f;
    // h is both the height and half the base of a triangle. With arrow_w 16 and a box 24 high, mid
    // is 12 and h is min(8, 10) = 8, so the up arrow spans y 3 to 11 and the down arrow 13 to 21.
    const float h = std::max(2.0f, std::min(arrow_w / 2.0f, mid - 2.0f));
    const std::array<Vector2, 3> up = {Vector2(cx, mid - 1 - h), Vector2(cx + h, mid - 1),
                                       Vector2(cx - h, mid - 1)};
    const std::array<Vector2, 3> down = {Vector2(cx - h, mid + 1), Vector2(cx + h, mid + 1),
                                         Vector2(cx, mid + 1 + h)};
    drawer.draw_polygon(up, color);
    drawer.draw_polygon(down, color);
}

} // namespace engine
