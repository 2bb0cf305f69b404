/*
 * Declares the event for a finger moving on the screen; is_pressed stays at the base's false here,
 * even though the finger is down.
 */
#pragma once

#include "engine/input/input_event.h"

namespace engine {

// A finger that is down moved.
class InputEventScreenDrag : public InputEvent {
public:
    static constexpr Type TYPE = SCREEN_DRAG;

    InputEventScreenDrag() : InputEvent(TYPE) {}
    static std::shared_ptr<InputEventScreenDrag> make(int index, Vector2 position, Vector2 relative = {});

    InputEventPtr duplicate() const override { return std::make_shared<InputEventScreenDrag>(*this); }
    std::string as_text() const override;
    bool has_position() const override { return true; }
    Vector2 get_position() const override { return position; }
    // Relative is a difference between positions, so it stays as it is.
    void set_position(const Vector2& p) override { position = p; }

    // Tells the fingers apart; mouse emulation follows index 0 alone.
    int index = 0;
    Vector2 position;
    Vector2 relative;
};

} // namespace engine
