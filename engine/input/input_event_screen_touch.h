/*
 * Declares the event for a finger going down or up, from which Input keeps its set of touching
 * fingers.
 */
#pragma once

#include "engine/input/input_event.h"

namespace engine {

// A finger touched (pressed) or left (released) the screen. `index` tells the fingers apart.
class InputEventScreenTouch : public InputEvent {
public:
    static constexpr Type TYPE = SCREEN_TOUCH;

    InputEventScreenTouch() : InputEvent(TYPE) {}
    static std::shared_ptr<InputEventScreenTouch> make(int index, bool pressed, Vector2 position = {});

    bool is_pressed() const override { return pressed; }
    InputEventPtr duplicate() const override { return std::make_shared<InputEventScreenTouch>(*this); }
    std::string as_text() const override;
    bool has_position() const override { return true; }
    Vector2 get_position() const override { return position; }
    void set_position(const Vector2& p) override { position = p; }

    // Input stores this index while the finger is down; touches it makes up from the mouse use 0.
    int index = 0;
    Vector2 position;
    bool pressed = false;
    // Becomes double_click when Input emulates a mouse, and is filled from double_click the other
    // way round.
    bool double_tap = false;
};

} // namespace engine
