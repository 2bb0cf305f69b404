#pragma once

#include "engine/core/string_name.h"
#include "engine/input/input_event.h"

namespace engine {

// A named action pressed or released without a physical trigger (from code, or by a test).
class InputEventAction : public InputEvent {
public:
    static constexpr Type TYPE = ACTION;

    InputEventAction() : InputEvent(TYPE) {}
    static std::shared_ptr<InputEventAction> make(StringName action, bool pressed, float strength = 1.0f);

    bool is_pressed() const override { return pressed; }
    InputEventPtr duplicate() const override { return std::make_shared<InputEventAction>(*this); }
    std::string as_text() const override;

    StringName action;
    bool pressed = false;
    float strength = 1.0f;
};

} // namespace engine
