/*
 * Mouse and "ui_accept" input both end in act(), which flips the toggle state through set_pressed
 * and then reports the press. pressing_ marks a held press and pairs button_down with button_up;
 * disabling, hiding or losing the mouse focus clears it without a button_up or an action. Signal
 * handlers may destroy the button, so act() and _gui_input hold a weak reference and check it
 * before they go on.
 */
#include "engine/ui/base_button.h"

#include "engine/input/input_event_mouse_button.h"

namespace engine {

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {
    add_theme_type("BaseButton");
    set_focus_mode(FOCUS_ALL);
}

void BaseButton::set_disabled(bool disabled) {
    if (disabled_ == disabled) return;
    disabled_ = disabled;
    if (disabled) {
        pressing_ = false;
        release_focus();
    }
    queue_redraw();
}

// The new state is stored before _toggled and toggled run, so handlers read the new value, and
// setting the same value again from a handler ends at the first line.
void BaseButton::set_pressed(bool on) {
    if (!toggle_mode_ || pressed_ == on) return;
    pressed_ = on;
    queue_redraw();
    _toggled(on);
    toggled.emit(on);
}

void BaseButton::set_pressed_no_signal(bool on) {
    if (!toggle_mode_) return;
    pressed_ = on;
    queue_redraw();
}

BaseButton::DrawMode BaseButton::get_draw_mode() const {
    if (disabled_) return DRAW_DISABLED;
    const bool down = pressing_ || (toggle_mode_ && pressed_);
    // A held press shows DRAW_PRESSED even under the pointer; DRAW_HOVER_PRESSED is left for a
    // toggle that is on, hovered and not held.
    if (down) return is_hovered() && !pressing_ ? DRAW_HOVER_PRESSED : DRAW_PRESSED;
    return is_hovered() ? DRAW_HOVER : DRAW_NORMAL;
}

void BaseButton::act() {
    WeakRef<BaseButton> alive(this);
    if (toggle_mode_) set_pressed(!pressed_);
    if (!alive) return;
    _pressed();
    if (alive) pressed.emit();
}

void BaseButton::_mouse_focus_lost() {
    if (!pressing_) return;
    pressing_ = false;
    queue_redraw();
}

void BaseButton::_visibility_changed() {
    Control::_visibility_changed();
    if (!is_visible()) pressing_ = false;
}

void BaseButton::_gui_input(const InputEvent& event) {
    if (const auto* mb = event.as<InputEventMouseButton>()) {
        if (mb->is_wheel() || !(mouse_button_mask(mb->button_index) & button_mask_)) return;
        if (disabled_) {
            accept_event();
            return;
        }
        accept_event();
        WeakRef<BaseButton> alive(this);
        if (mb->pressed) {
            if (pressing_) return;
            pressing_ = true;
            queue_redraw();
            button_down.emit();
            if (alive && action_mode_ == ACTION_MODE_BUTTON_PRESS) act();
        } else {
            if (!pressing_) return;
            pressing_ = false;
            queue_redraw();
            button_up.emit();
            // A release outside the button still emits button_up but does not act, so a press can
            // be abandoned by dragging away.
            if (alive && action_mode_ == ACTION_MODE_BUTTON_RELEASE && has_point(mb->position)) act();
        }
        return;
    }
    if (disabled_ || event.get_type() == InputEvent::TEXT) return;
    if (event.is_action_pressed("ui_accept") && has_focus()) {
        accept_event();
        act();
    }
}

} // namespace engine
