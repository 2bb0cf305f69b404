/*
 * Shows the first layout child through a clipped view and scrolls by placing that child at the
 * negative scroll offset. h_scroll_ and v_scroll_ are the offset shown, while target_ is where a
 * smooth scroll is heading. With smooth scrolling on, the wheel moves only target_, and
 * _process_internal brings the offset closer each frame. Drags and the setters move the offset at
 * once and set target_ to match. The scroll limits come from the child's laid-out size, so
 * _sort_children sets that size before it clamps the offset.
 */
#include "engine/ui/scroll_container.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

ScrollContainer::ScrollContainer() : ScrollContainer("ScrollContainer") {}

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    add_theme_type("ScrollContainer");
    set_clip_contents(true);
    set_mouse_filter(MOUSE_FILTER_STOP);
}

Control* ScrollContainer::get_content() const {
    const auto children = get_layout_children();
    return children.empty() ? nullptr : children.front();
}

// Compares with the full size and not get_view_size, which calls this method and would recurse.
bool ScrollContainer::v_bar_shown() const {
    if (v_mode_ == SCROLL_MODE_SHOW_ALWAYS) return true;
    if (v_mode_ != SCROLL_MODE_AUTO) return false;
    const Control* c = get_content();
    return c && c->get_combined_minimum_size().y > get_size().y;
}

bool ScrollContainer::h_bar_shown() const {
    if (h_mode_ == SCROLL_MODE_SHOW_ALWAYS) return true;
    if (h_mode_ != SCROLL_MODE_AUTO) return false;
    const Control* c = get_content();
    return c && c->get_combined_minimum_size().x > get_size().x;
}

Vector2 ScrollContainer::get_view_size() const {
    const float bar = float(std::max(0, get_theme_constant("scroll_bar_width")));
    Vector2 view = get_size();
    if (v_bar_shown()) view.x = std::max(0.0f, view.x - bar);
    if (h_bar_shown()) view.y = std::max(0.0f, view.y - bar);
    return view;
}

float ScrollContainer::get_h_scroll_max() const {
    const Control* c = get_content();
    return c ? c->get_size().x : 0.0f;
}
float ScrollContainer::get_h_scroll_page() const {
    return get_view_size().x;
}
float ScrollContainer::get_v_scroll_max() const {
    const Control* c = get_content();
    return c ? c->get_size().y : 0.0f;
}
float ScrollContainer::get_v_scroll_page() const {
    return get_view_size().y;
}

// Keeps whole pixels between 0 and content minus view: content of 500 in a view of 200 allows 0 to
// 300, smaller content only 0. A non-finite value becomes 0. Writing target_ ends a smooth scroll
// on this axis, which would otherwise pull the offset away again.
void ScrollContainer::set_h_scroll(float value) {
    const float top = std::max(0.0f, get_h_scroll_max() - get_h_scroll_page());
    h_scroll_ = std::isfinite(value) ? std::clamp(std::round(value), 0.0f, top) : 0.0f;
    target_.x = h_scroll_;
    apply_scroll();
}

void ScrollContainer::set_v_scroll(float value) {
    const float top = std::max(0.0f, get_v_scroll_max() - get_v_scroll_page());
    v_scroll_ = std::isfinite(value) ? std::clamp(std::round(value), 0.0f, top) : 0.0f;
    target_.y = v_scroll_;
    apply_scroll();
}

void ScrollContainer::set_horizontal_scroll_mode(ScrollMode mode) {
    h_mode_ = mode;
    update_minimum_size();
    queue_sort();
}

void ScrollContainer::set_vertical_scroll_mode(ScrollMode mode) {
    v_mode_ = mode;
    update_minimum_size();
    queue_sort();
}

void ScrollContainer::apply_scroll() {
    if (Control* c = get_content())
        c->set_rect_from_container(Rect2(Vector2(-h_scroll_, -v_scroll_), c->get_size()));
    queue_redraw();
}

// Only a disabled axis asks for the child's size, since content cut off there could not be
// scrolled into view.
Vector2 ScrollContainer::_get_minimum_size() const {
    Vector2 min;
    if (const Control* c = get_content()) {
        const Vector2 m = c->get_combined_minimum_size();
        if (h_mode_ == SCROLL_MODE_DISABLED) min.x = m.x;
        if (v_mode_ == SCROLL_MODE_DISABLED) min.y = m.y;
    }
    return min;
}

void ScrollContainer::_sort_children() {
    Control* c = get_content();
    if (!c) return;
    const Vector2 view = get_view_size();
    const Vector2 m = c->get_combined_minimum_size();
    // The child gets at least its minimum and grows to the view if it fills or the axis is
    // disabled: a minimum of 300 in a view of 200 stays 300 and scrolls, one of 100 with SIZE_FILL
    // becomes 200.
    Vector2 size = m;
    if ((c->get_h_size_flags() & SIZE_FILL) || h_mode_ == SCROLL_MODE_DISABLED)
        size.x = std::max(m.x, view.x);
    if ((c->get_v_size_flags() & SIZE_FILL) || v_mode_ == SCROLL_MODE_DISABLED)
        size.y = std::max(m.y, view.y);
    // The size must be set first, because the setters below read it for their limits.
    c->set_rect_from_container(Rect2(Vector2(-h_scroll_, -v_scroll_), size));
    // The content may have shrunk: keep the scroll inside the new range.
    set_h_scroll(h_scroll_);
    set_v_scroll(v_scroll_);
}

void ScrollContainer::scroll_to(const Vector2& target) {
    if (!smooth_) {
        set_h_scroll(target.x);
        set_v_scroll(target.y);
        return;
    }
    // Clamped here because _process_internal moves to the target without checking limits.
    target_ = Vector2(std::clamp(target.x, 0.0f, std::max(0.0f, get_h_scroll_max() - get_h_scroll_page())),
                      std::clamp(target.y, 0.0f, std::max(0.0f, get_v_scroll_max() - get_v_scroll_page())));
    set_process_internal(true);
}

void ScrollContainer::move_by(const Vector2& delta, bool smooth) {
    if (smooth && smooth_) {
        // Adds to the target, not the current offset, so wheel notches during a glide add up: two
        // of 60 from 0 aim at 120.
        scroll_to(target_ + delta);
        return;
    }
    set_h_scroll(h_scroll_ + delta.x);
    set_v_scroll(v_scroll_ + delta.y);
}

void ScrollContainer::_process_internal(const FrameTime& time) {
    if (!can_process()) return;
    // The share of the remaining way depends on elapsed time, not on the number of frames: two
    // frames of half the length leave the same rest as one full frame.
    const float k = 1.0f - std::exp(-SMOOTH_SCROLL_SPEED * float(time.engine));
    const Vector2 now(h_scroll_, v_scroll_);
    Vector2 next = now + (target_ - now) * k;
    // An exponential approach only gets ever closer, so a short rest is snapped; the comparison
    // below can then hold and stop the processing.
    if (std::abs(target_.x - next.x) < SMOOTH_SNAP) next.x = target_.x;
    if (std::abs(target_.y - next.y) < SMOOTH_SNAP) next.y = target_.y;
    const Vector2 target = target_;
    h_scroll_ = next.x;
    v_scroll_ = next.y;
    apply_scroll();
    // Should moving the child lead to a setter call, that would overwrite target_ with the current
    // offset; putting it back keeps the glide going.
    target_ = target;
    if (next == target_) set_process_internal(false);
}

void ScrollContainer::_gui_input(const InputEvent& event) {
    if (const auto* mb = event.as<InputEventMouseButton>()) {
        if (mb->is_wheel()) {
            // Only the press scrolls, so a notch that also sends a release counts once.
            if (!mb->pressed) return;
            const bool horizontal = mb->button_index == MOUSE_BUTTON_WHEEL_LEFT ||
                                    mb->button_index == MOUSE_BUTTON_WHEEL_RIGHT ||
                                    (mb->modifiers & KEY_MOD_SHIFT);
            const bool back =
                mb->button_index == MOUSE_BUTTON_WHEEL_UP || mb->button_index == MOUSE_BUTTON_WHEEL_LEFT;
            const float factor = mb->factor > 0.0f ? mb->factor : 1.0f;
            // Shift turns a vertical wheel into a horizontal one. On a disabled axis the event is
            // left unaccepted.
            if (horizontal && h_mode_ != SCROLL_MODE_DISABLED) {
                const float step = std::max(1.0f, get_h_scroll_page() * WHEEL_PAGE_FRACTION) * factor;
                move_by(Vector2(back ? -step : step, 0.0f), true);
                accept_event();
            } else if (!horizontal && v_mode_ != SCROLL_MODE_DISABLED) {
                const float step = std::max(1.0f, get_v_scroll_page() * WHEEL_PAGE_FRACTION) * factor;
                move_by(Vector2(0.0f, back ? -step : step), true);
                accept_event();
            }
            return;
        }
        if (drag_with_mouse_ && mb->button_index == MOUSE_BUTTON_LEFT) {
            if (mb->pressed && !dragging_) {
                dragging_ = true;
                scroll_started.emit();
            } else if (!mb->pressed && dragging_) {
                dragging_ = false;
                scroll_ended.emit();
            }
        }
        return;
    }
    if (const auto* mm = event.as<InputEventMouseMotion>()) {
        // The content follows the pointer, so the scroll goes against its movement, hence the
        // minus. While a finger holds the drag, mouse motion is ignored.
        if (dragging_ && drag_touch_ < 0 && (mm->button_mask & mouse_button_mask(MOUSE_BUTTON_LEFT))) {
            move_by(-mm->relative, false);
            accept_event();
        }
        return;
    }
    if (const auto* st = event.as<InputEventScreenTouch>()) {
        // The first finger down owns the drag until it lifts; movements of other fingers would
        // otherwise be added to it.
        if (st->pressed && drag_touch_ < 0) {
            drag_touch_ = st->index;
            dragging_ = true;
            scroll_started.emit();
            accept_event();
        } else if (!st->pressed && st->index == drag_touch_) {
            drag_touch_ = -1;
            dragging_ = false;
            scroll_ended.emit();
            accept_event();
        }
        return;
    }
    if (const auto* sd = event.as<InputEventScreenDrag>()) {
        if (sd->index == drag_touch_) {
            move_by(-sd->relative, false);
            accept_event();
        }
    }
}

void ScrollContainer::_draw(CanvasDrawer& drawer) {
    if (Ref<StyleBox> panel = get_theme_stylebox("panel")) panel->draw(drawer, Rect2(Vector2(), get_size()));
    const float bar = float(std::max(0, get_theme_constant("scroll_bar_width")));
    const Color track = get_theme_color("scroll_bar_color"), grab = get_theme_color("scroll_grabber_color");
    const Vector2 view = get_view_size();
    if (v_bar_shown() && get_v_scroll_max() > 0.0f) {
        const float max = get_v_scroll_max();
        drawer.draw_rect(Rect2(view.x, 0.0f, bar, view.y), track);
        // A view of 100 over content of 400 at scroll 150 puts the grabber at 37.5 with length 25.
        // Content shorter than the view would make it longer than the track, so the length is
        // capped.
        drawer.draw_rect(
            Rect2(view.x, view.y * v_scroll_ / max, bar, std::min(view.y, view.y * view.y / max)), grab);
    }
    if (h_bar_shown() && get_h_scroll_max() > 0.0f) {
        const float max = get_h_scroll_max();
        drawer.draw_rect(Rect2(0.0f, view.y, view.x, bar), track);
        drawer.draw_rect(
            Rect2(view.x * h_scroll_ / max, view.y, std::min(view.x, view.x * view.x / max), bar), grab);
    }
}

} // namespace engine
