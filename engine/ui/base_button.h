#pragma once

#include <string>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace engine {

// What every button shares. A press of a button in button_mask (left by default) inside the button
// emits button_down; the release emits button_up and, when the pointer is still over the button,
// acts (or the press acts, with ACTION_MODE_BUTTON_PRESS). Acting toggles a toggle button (toggled)
// and then emits pressed. The "ui_accept" action acts on a focused button. A disabled button takes
// the pointer but does nothing.
class BaseButton : public Control {
public:
    enum ActionMode { ACTION_MODE_BUTTON_PRESS, ACTION_MODE_BUTTON_RELEASE };
    enum DrawMode { DRAW_NORMAL, DRAW_PRESSED, DRAW_HOVER, DRAW_DISABLED, DRAW_HOVER_PRESSED };

    explicit BaseButton(std::string name = "BaseButton");
    const char* get_class_name() const override { return "BaseButton"; }

    void set_disabled(bool disabled);
    bool is_disabled() const { return disabled_; }
    void set_toggle_mode(bool toggle) { toggle_mode_ = toggle; }
    bool is_toggle_mode() const { return toggle_mode_; }
    // The toggle state (only for toggle buttons); changing it emits toggled.
    void set_pressed(bool pressed);
    void set_pressed_no_signal(bool pressed);
    bool is_pressed() const { return toggle_mode_ ? pressed_ : pressing_; }
    void set_action_mode(ActionMode mode) { action_mode_ = mode; }
    ActionMode get_action_mode() const { return action_mode_; }
    // Mouse buttons that press the button (mouse_button_mask bits).
    void set_button_mask(uint32_t mask) { button_mask_ = mask; }
    uint32_t get_button_mask() const { return button_mask_; }
    // Is a press held down on the button now?
    bool is_pressing() const { return pressing_; }
    DrawMode get_draw_mode() const;

    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> button_down;
    Signal<> button_up;

protected:
    void _gui_input(const InputEvent& event) override;
    void _mouse_entered() override { queue_redraw(); }
    void _mouse_exited() override { queue_redraw(); }
    void _mouse_focus_lost() override;
    void _visibility_changed() override;
    // Called when the button acts (before pressed) and when the toggle state changes.
    virtual void _pressed() {}
    virtual void _toggled(bool /*on*/) {}

private:
    void act();

    bool disabled_ = false;
    bool toggle_mode_ = false;
    bool pressed_ = false;
    bool pressing_ = false;
    ActionMode action_mode_ = ACTION_MODE_BUTTON_RELEASE;
    uint32_t button_mask_ = 1u; // left
};

} // namespace engine
