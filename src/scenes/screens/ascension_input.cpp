#include "scenes/screens/ascension_input.h"

#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "scenes/screens/ascension_figure.h"

namespace game {

AscensionInput::AscensionInput(std::string name) : engine::Node(std::move(name)) {
    set_process(true);
    set_process_input(true);
}

AscensionFigure* AscensionInput::get_picked() const {
    return picked_.get();
}

AscensionFigure* AscensionInput::pick_at(engine::Vector2 at) const {
    if (disabled || figures == nullptr) return nullptr;
    AscensionFigure* best = nullptr;
    for (AscensionFigure* f : *figures) {
        if (f == nullptr || f->is_queued_for_deletion()) continue;
        if (target_layer >= 0 && f->input_layer != target_layer) continue;
        if (!f->is_under_pointer(at)) continue;
        if (best == nullptr || f->get_global_position().y > best->get_global_position().y) best = f;
    }
    return best;
}

void AscensionInput::update_hover() {
    AscensionFigure* now = pick_at(pointer_);
    AscensionFigure* old = picked_.get();
    if (now == old) return;
    if (old != nullptr) old->pointer_exit();
    picked_ = engine::WeakRef<AscensionFigure>(now);
    if (now != nullptr) now->pointer_enter();
}

void AscensionInput::_process(double) {
    update_hover();
}

// The picker sees the pointer before the interface does: the screen stands in the HUD above the
// veil that blocks the HUD's controls, so a press on a figure would never come back unhandled. Only a
// press that picks a figure, and the release that ends its drag, are taken; any other press goes on to
// the screen's buttons.
void AscensionInput::_input(const engine::InputEvent& event) {
    if (const auto* motion = dynamic_cast<const engine::InputEventMouseMotion*>(&event)) {
        pointer_ = motion->get_position();
        return;
    }
    const auto* button = dynamic_cast<const engine::InputEventMouseButton*>(&event);
    if (button == nullptr) return;
    pointer_ = button->get_position();
    if (disabled) {
        pressed_.reset();
        return;
    }
    if (button->button_index != engine::MOUSE_BUTTON_LEFT) return;
    if (button->is_pressed()) {
        update_hover();
        AscensionFigure* target = picked_.get();
        pressed_ = engine::WeakRef<AscensionFigure>(target);
        if (target != nullptr) {
            set_input_as_handled();
            target->pointer_left_down();
        }
    } else if (AscensionFigure* target = pressed_.get()) {
        pressed_.reset();
        set_input_as_handled();
        target->pointer_left_up();
    }
}

} // namespace game
