/*
 * Builds text events and prints them between quotes, with the text itself left unescaped.
 */
#include "engine/input/input_event_text.h"

#include <utility>

namespace engine {

std::shared_ptr<InputEventText> InputEventText::make(std::string text) {
    auto e = std::make_shared<InputEventText>();
    e->text = std::move(text);
    return e;
}

std::string InputEventText::as_text() const {
    return "Text \"" + text + "\"";
}

} // namespace engine
