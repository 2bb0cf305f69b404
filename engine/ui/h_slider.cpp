/*
 * Turns pointer, wheel and action events into value changes on Range and paints the result.
 * Pointer positions pass through set_from_x as a ratio of the track, while wheel and action steps
 * are added in value units from nudge. The press, motion and release branches of _gui_input share
 * dragging_, and _draw places the grabber by the inverse of the mapping in set_from_x.
 */
#include "engine/ui/h_slider.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

HSlider::HSlider() : HSlider("HSlider") {}

HSlider::HSlider(std::string name) : Range(std::move(name)) {
    add_theme_type("HSlider");
    set_focus_mode(FOCUS_ALL);
}

void HSlider::set_tick_count(int count) {
    tick_count_ = std::max(0, count);
    queue_redraw();
}

Vector2 HSlider::_get_minimum_size() const {
    const float grabber = float(get_theme_constant("grabber_size"));
    Vector2 min(grabber * 2.0f, grabber * 2.0f);
    if (Ref<StyleBox> s = get_theme_stylebox("slider")) min = max_vector(min, s->get_minimum_size());
    return min;
}

// Without a step the result is a fraction of the range: from 0 to 200 it is 200 * 0.05 = 10.
double HSlider::nudge() const {
    return get_step() > 0.0 ? get_step() : (get_max() - get_min()) * NO_STEP_FRACTION;
}

// Maps x so that the grabber's centre lands on it. With a width of 116 and a grabber of 16 the
// track is 100, and x = 58 gives (58 - 8) / 100 = 0.5. A slider no wider than its grabber gets 0
// instead of a division by zero.
void HSlider::set_from_x(float x) {
    const float grabber = float(get_theme_constant("grabber_size"));
    const float track = get_size().x - grabber;
    set_as_ratio(track > 0.0f ? double((x - grabber / 2.0f) / track) : 0.0);
}

void HSlider::_gui_input(const InputEvent& event) {
    if (!editable_) return;
    if (const auto* mb = event.as<InputEventMouseButton>()) {
        if (mb->is_wheel()) {
            // Left unaccepted, the wheel turn bubbles on to a scroll container around the slider.
            if (!scrollable_ || !mb->pressed) return;
            if (mb->button_index == MOUSE_BUTTON_WHEEL_UP || mb->button_index == MOUSE_BUTTON_WHEEL_RIGHT)
                set_value(get_value() + nudge());
            else
                set_value(get_value() - nudge());
            accept_event();
            return;
        }
        if (mb->button_index != MOUSE_BUTTON_LEFT) return;
        accept_event();
        if (mb->pressed) {
            dragging_ = true;
            // Taken before set_from_x, so a press that makes the value jump counts as a change in
            // drag_ended.
            drag_start_value_ = get_value();
            drag_started.emit();
            set_from_x(mb->position.x);
        } else if (dragging_) {
            dragging_ = false;
            drag_ended.emit(get_value() != drag_start_value_);
        }
        return;
    }
    if (const auto* mm = event.as<InputEventMouseMotion>()) {
        if (dragging_) {
            set_from_x(mm->position.x);
            accept_event();
        }
        return;
    }
    if (event.get_type() == InputEvent::TEXT) return;
    if (event.is_action_pressed("ui_left", true)) {
        set_value(get_value() - nudge());
        accept_event();
    } else if (event.is_action_pressed("ui_right", true)) {
        set_value(get_value() + nudge());
        accept_event();
    }
}

void HSlider::_draw(CanvasDrawer& drawer) {
    const Vector2 size = get_size();
    const float grabber = float(get_theme_constant("grabber_size"));
    const float track_h = std::max(2.0f, std::floor(size.y / 3.0f));
    const Rect2 track(0.0f, std::floor((size.y - track_h) / 2.0f), size.x, track_h);
    if (Ref<StyleBox> s = get_theme_stylebox("slider")) s->draw(drawer, track);
    const float gx = float(get_as_ratio()) * (size.x - grabber);
    if (Ref<StyleBox> area = get_theme_stylebox("grabber_area"))
        area->draw(drawer, Rect2(track.position, Vector2(gx + grabber / 2.0f, track.size.y)));
    // A count of 1 would divide by zero below. Three ticks on a width of 116 with a grabber of 16
    // land at 8, 58 and 108.
    if (tick_count_ > 1) {
        const Color tick = get_theme_color("grabber_color").with_alpha(0.6f);
        for (int i = 0; i < tick_count_; ++i) {
            if (!ticks_on_borders_ && (i == 0 || i == tick_count_ - 1)) continue;
            const float x =
                std::round(grabber / 2.0f + (size.x - grabber) * float(i) / float(tick_count_ - 1));
            drawer.draw_rect(Rect2(x, track.get_end().y, 1.0f, 2.0f), tick);
        }
    }
    const Color color =
        editable_ ? get_theme_color("grabber_color") : get_theme_color("grabber_color") * 0.6f;
    drawer.draw_rect(Rect2(std::round(gx), 0.0f, grabber, size.y), color);
    if (has_focus()) drawer.draw_rect(Rect2(Vector2(), size), Color(0.9f, 0.8f, 0.35f), false);
}

} // namespace engine
