#pragma once

#include <string>

#include "engine/input/input_event.h"

namespace engine {

// Text typed by the user (after the keyboard layout and input method), as UTF-8.
class InputEventText : public InputEvent {
public:
    static constexpr Type TYPE = TEXT;

    InputEventText() : InputEvent(TYPE) {}
    static std::shared_ptr<InputEventText> make(std::string text);

    InputEventPtr duplicate() const override { return std::make_shared<InputEventText>(*this); }
    std::string as_text() const override;

    std::string text;
};

} // namespace engine
