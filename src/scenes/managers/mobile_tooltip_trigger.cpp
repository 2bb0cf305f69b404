/*
 * Listens to the input of one control and asks the manager to show that control's tooltip when a
 * touch ends as a tap or, if enabled, on a left mouse press. A press is remembered, a long drag
 * cancels it, and the release decides. Control and manager are held weakly, so either may be freed
 * first.
 */
#include "scenes/managers/mobile_tooltip_trigger.h"

#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/ui/control.h"
#include "scenes/managers/mobile_tooltip_manager.h"

namespace game {

MobileTooltipTrigger::MobileTooltipTrigger() : engine::Node(NODE_NAME) {}

void MobileTooltipTrigger::setup(engine::Control* control, MobileTooltipManager* manager) {
    target_control = engine::WeakRef<engine::Control>(control);
    tooltip_manager = engine::WeakRef<MobileTooltipManager>(manager);
}

void MobileTooltipTrigger::_enter_tree() {
    // Without a target from setup, the parent control is used. A trigger that lacks a control or a
    // manager has no work and removes itself.
    if (!target_control.is_valid()) {
        if (auto* parent = dynamic_cast<engine::Control*>(get_parent()))
            target_control = engine::WeakRef<engine::Control>(parent);
    }
    engine::Control* control = target_control.get();
    if (!control || !tooltip_manager.is_valid()) {
        queue_free();
        return;
    }
    input_connection_ =
        control->gui_input.connect(this, [this](const engine::InputEvent& event) { on_gui_input(event); });
}

void MobileTooltipTrigger::_exit_tree() {
    input_connection_.disconnect();
}

// Input positions are local to the control, while the manager places its panel in canvas
// coordinates.
engine::Vector2 MobileTooltipTrigger::to_screen(engine::Vector2 local) const {
    engine::Control* control = target_control.get();
    return control ? control->get_global_transform_with_canvas().xform(local) : local;
}

void MobileTooltipTrigger::on_gui_input(const engine::InputEvent& event) {
    MobileTooltipManager* manager = tooltip_manager.get();
    engine::Control* control = target_control.get();
    if (!manager || !control) return;
    if (const auto* touch = event.as<engine::InputEventScreenTouch>()) {
        if (touch->pressed) {
            touch_inside_ = true;
            touch_index_ = touch->index;
            touch_start_ = touch->position;
            return;
        }
        // Consumed before the other tests, so the mark is used up even if this release turns out
        // not to be a tap.
        const bool suppressed = manager->consume_touch_release_suppression(touch->index);
        if (!suppressed && touch_inside_ && touch_index_ == touch->index)
            manager->show_for_control(control, to_screen(touch->position));
        touch_inside_ = false;
        touch_index_ = -1;
        return;
    }
    if (const auto* drag = event.as<engine::InputEventScreenDrag>()) {
        // With the default distance of 12, moving by (8, 8) is about 11.3 and still a tap, while
        // (9, 9) is about 12.7 and cancels it. Moving back does not restore the tap.
        if (drag->index == touch_index_ &&
            drag->position.distance_to(touch_start_) > manager->drag_cancel_distance)
            touch_inside_ = false;
        return;
    }
    if (const auto* mouse = event.as<engine::InputEventMouseButton>()) {
        if (!manager->enable_mouse_clicks || !mouse->pressed ||
            mouse->button_index != engine::MOUSE_BUTTON_LEFT)
            return;
        // Asked after the button test, so a release or another button does not use up the mark.
        if (manager->consume_mouse_press_suppression()) return;
        manager->show_for_control(control, to_screen(mouse->position));
    }
}

} // namespace game
