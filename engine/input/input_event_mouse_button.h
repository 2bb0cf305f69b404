#pragma once

#include <cstdint>

#include "engine/input/input_event.h"
#include "engine/input/keys.h"

namespace engine {

// A mouse button press or release. The wheel is reported as buttons MOUSE_BUTTON_WHEEL_UP/DOWN/LEFT/
// RIGHT with pressed true and a `factor` (how far the wheel turned, 1 for one notch).
class InputEventMouseButton : public InputEvent {
public:
    static constexpr Type TYPE = MOUSE_BUTTON;

    InputEventMouseButton() : InputEvent(TYPE) {}
    static std::shared_ptr<InputEventMouseButton> make(MouseButton button, bool pressed,
                                                       Vector2 position = {}, bool double_click = false);

    bool is_pressed() const override { return pressed; }
    bool is_wheel() const { return is_wheel_button(button_index); }
    InputEventPtr duplicate() const override { return std::make_shared<InputEventMouseButton>(*this); }
    std::string as_text() const override;
    bool has_position() const override { return true; }
    Vector2 get_position() const override { return position; }
    void set_position(const Vector2& p) override { position = p; }
    bool matches_binding(const InputBinding& binding, bool exact_match) const override;

    Vector2 position;        // where the event is delivered (canvas, or local after set_position)
    Vector2 global_position; // canvas position, unchanged by set_position
    MouseButton button_index = MOUSE_BUTTON_NONE;
    bool pressed = false;
    bool double_click = false;
    float factor = 1.0f;
    uint32_t button_mask = 0; // buttons held after this event (mouse_button_mask bits)
    uint32_t modifiers = KEY_MOD_NONE;
};

} // namespace engine
