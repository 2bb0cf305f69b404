#pragma once

#include <cstdint>

#include "engine/input/input_event.h"
#include "engine/input/keys.h"

namespace engine {

// A key press or release. `echo` marks the repeats the platform sends while a key is held.
class InputEventKey : public InputEvent {
public:
    static constexpr Type TYPE = KEY;

    InputEventKey() : InputEvent(TYPE) {}
    static std::shared_ptr<InputEventKey> make(Key keycode, bool pressed, uint32_t modifiers = KEY_MOD_NONE,
                                               bool echo = false);

    bool is_pressed() const override { return pressed; }
    bool is_echo() const override { return echo; }
    InputEventPtr duplicate() const override { return std::make_shared<InputEventKey>(*this); }
    std::string as_text() const override;
    bool matches_binding(const InputBinding& binding, bool exact_match) const override;

    Key keycode = KEY_NONE;
    bool pressed = false;
    bool echo = false;
    uint32_t modifiers = KEY_MOD_NONE;
};

} // namespace engine
