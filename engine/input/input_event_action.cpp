/*
 * Builds named-action events and their log text; Input applies such an event by its name, without
 * looking for a binding.
 */
#include "engine/input/input_event_action.h"

#include <utility>

namespace engine {

std::shared_ptr<InputEventAction> InputEventAction::make(StringName action, bool pressed, float strength) {
    auto e = std::make_shared<InputEventAction>();
    e->action = std::move(action);
    e->pressed = pressed;
    e->strength = strength;
    return e;
}

std::string InputEventAction::as_text() const {
    return "Action \"" + action.str() + (pressed ? "\" pressed" : "\" released");
}

} // namespace engine
