/*
 * Answers whether an event belongs to a named action by passing the question to
 * InputMap::event_is_action, with the process-wide map used for a null one.
 */
#include "engine/input/input_event.h"

#include "engine/input/input_map.h"

namespace engine {

namespace {
const InputMap& map_or_default(const InputMap* map) {
    return map ? *map : InputMap::get_singleton();
}
} // namespace

bool InputEvent::is_action(const StringName& action, bool exact_match, const InputMap* map) const {
    return map_or_default(map).event_is_action(*this, action, exact_match);
}

bool InputEvent::is_action_pressed(const StringName& action, bool allow_echo, bool exact_match,
                                   const InputMap* map) const {
    if (!is_pressed()) return false;
    if (is_echo() && !allow_echo) return false;
    return is_action(action, exact_match, map);
}

// Events without a pressed state, such as motion, get past the first test because is_pressed
// defaults to false; is_action then turns them down, as they match no binding.
bool InputEvent::is_action_released(const StringName& action, bool exact_match, const InputMap* map) const {
    if (is_pressed()) return false;
    return is_action(action, exact_match, map);
}

} // namespace engine
