/*
 * Declares the event for pointer movement, which has no pressed state and matches no binding, so
 * it triggers no action.
 */
#pragma once

#include <cstdint>

#include "engine/input/input_event.h"
#include "engine/input/keys.h"

namespace engine {

// The mouse moved: its new position and the motion since the last event.
class InputEventMouseMotion : public InputEvent {
public:
    static constexpr Type TYPE = MOUSE_MOTION;

    InputEventMouseMotion() : InputEvent(TYPE) {}
    static std::shared_ptr<InputEventMouseMotion> make(Vector2 position, Vector2 relative = {},
                                                       uint32_t button_mask = 0);

    InputEventPtr duplicate() const override { return std::make_shared<InputEventMouseMotion>(*this); }
    std::string as_text() const override;
    bool has_position() const override { return true; }
    Vector2 get_position() const override { return position; }
    // Leaves global_position and relative untouched, so the canvas position is still there after a
    // move to local coordinates.
    void set_position(const Vector2& p) override { position = p; }

    Vector2 position;
    Vector2 global_position;
    Vector2 relative;
    // Mouse buttons held during the motion, as mouse_button_mask bits; Input reads the left one to
    // decide whether to emulate a drag.
    uint32_t button_mask = 0;
    uint32_t modifiers = KEY_MOD_NONE;
};

} // namespace engine
