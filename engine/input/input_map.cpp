/*
 * Stores which bindings belong to which named action and answers which actions an event triggers.
 * Two containers share the work: actions_ gives lookup by name, order_ keeps the names in the
 * order they were added, and both must hold the same names. Adding, erasing and clearing actions
 * therefore change both. Event queries end in event_is_action, which leaves the binding test to
 * the event's own matches_binding.
 */
#include "engine/input/input_map.h"

#include <algorithm>
#include <string>

#include "engine/input/input_event.h"
#include "engine/input/input_event_action.h"

namespace engine {

namespace {
// Gives action_get_bindings something to return by reference when the action is unknown.
const std::vector<InputBinding>& no_bindings() {
    static const std::vector<InputBinding> empty;
    return empty;
}
} // namespace

// The lambda fills the map before the static pointer is set, so no caller gets it without its
// defaults. load_default must not call get_singleton, as that would re-enter the initialisation.
InputMap& InputMap::get_singleton() {
    static InputMap* map = [] {
        auto* m = new InputMap();
        m->load_default();
        return m;
    }();
    return *map;
}

void InputMap::clear() {
    actions_.clear();
    order_.clear();
}

// The game's actions and their default bindings. Keys follow common desktop habits: digits for the
// spell hotkeys, the function keys for developer actions, arrows and page keys for menus.
void InputMap::load_default() {
    // Starting empty makes a repeated call restore the defaults instead of adding them to changed
    // bindings.
    clear();
    using B = InputBinding;
    auto add = [this](const char* action, std::initializer_list<InputBinding> bindings) {
        add_action(action);
        for (const InputBinding& b : bindings)
            action_add_binding(action, b);
    };
    add("escape", {B::key(KEY_ESCAPE)});
    add("pause_key", {B::key(KEY_SPACE), B::key(KEY_P)});
    add("left_mouse", {B::mouse_button(MOUSE_BUTTON_LEFT)});
    add("right_mouse", {B::mouse_button(MOUSE_BUTTON_RIGHT)});
    static constexpr Key digits[9] = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9};
    // i counts from 0 and the names from 1: i = 0 ties "magic_shortcut1" to KEY_1, i = 8 ties
    // "magic_shortcut9" to KEY_9.
    for (int i = 0; i < 9; ++i)
        add(("magic_shortcut" + std::to_string(i + 1)).c_str(), {B::key(digits[i])});
    add("debug", {B::key(KEY_BACKQUOTE)});
    add("show_health", {B::key(KEY_LALT), B::key(KEY_RALT)});
    add("ui_accept", {B::key(KEY_ENTER), B::key(KEY_KP_ENTER)});
    // Actions may share a trigger: one Escape press matches both "escape" and "ui_cancel".
    add("ui_cancel", {B::key(KEY_ESCAPE)});
    add("ui_home", {B::key(KEY_HOME)});
    add("ui_left", {B::key(KEY_LEFT)});
    add("ui_right", {B::key(KEY_RIGHT)});
    add("ui_up", {B::key(KEY_UP)});
    add("ui_down", {B::key(KEY_DOWN)});
    add("ui_page_up", {B::key(KEY_PAGEUP)});
    add("ui_page_down", {B::key(KEY_PAGEDOWN)});
    add("zoom_in", {B::mouse_button(MOUSE_BUTTON_WHEEL_UP), B::key(KEY_EQUALS), B::key(KEY_KP_PLUS)});
    add("zoom_out", {B::mouse_button(MOUSE_BUTTON_WHEEL_DOWN), B::key(KEY_MINUS), B::key(KEY_KP_MINUS)});
    add("take_locale_screenshots", {B::key(KEY_F11)});
    static constexpr Key fkeys[9] = {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9};
    for (int i = 0; i < 9; ++i)
        add(("debug_input" + std::to_string(i + 1)).c_str(), {B::key(fkeys[i])});
    add("debug_syn", {B::key(KEY_F10)});
    add("camera_pan", {B::mouse_button(MOUSE_BUTTON_MIDDLE)});
    add("overworld_move", {B::mouse_button(MOUSE_BUTTON_RIGHT)});
    add("continue_placing", {B::key(KEY_LSHIFT), B::key(KEY_RSHIFT)});
}

// An existing action keeps its bindings and deadzone, and an empty name is ignored.
void InputMap::add_action(const StringName& action, float deadzone) {
    if (action.empty() || actions_.count(action)) return;
    actions_[action].deadzone = deadzone;
    order_.push_back(action);
}

void InputMap::erase_action(const StringName& action) {
    if (actions_.erase(action) == 0) return;
    // The search cannot miss: a name that was in actions_ is in order_ too, exactly once.
    order_.erase(std::find(order_.begin(), order_.end(), action));
}

bool InputMap::has_action(const StringName& action) const {
    return actions_.count(action) != 0;
}

void InputMap::action_add_binding(const StringName& action, const InputBinding& binding) {
    add_action(action);
    auto it = actions_.find(action);
    // Taken for an empty name, which add_action refuses to create.
    if (it == actions_.end()) return;
    auto& list = it->second.bindings;
    if (std::find(list.begin(), list.end(), binding) == list.end()) list.push_back(binding);
}

void InputMap::action_erase_binding(const StringName& action, const InputBinding& binding) {
    auto it = actions_.find(action);
    if (it == actions_.end()) return;
    std::erase(it->second.bindings, binding);
}

// Keeps the action itself, so has_action stays true and its place in order_ does not change.
void InputMap::action_erase_bindings(const StringName& action) {
    auto it = actions_.find(action);
    if (it != actions_.end()) it->second.bindings.clear();
}

// The reference is to the stored list, so it shows later changes and must not be used once the
// action is erased.
const std::vector<InputBinding>& InputMap::action_get_bindings(const StringName& action) const {
    auto it = actions_.find(action);
    return it == actions_.end() ? no_bindings() : it->second.bindings;
}

bool InputMap::action_has_binding(const StringName& action, const InputBinding& binding) const {
    const auto& list = action_get_bindings(action);
    return std::find(list.begin(), list.end(), binding) != list.end();
}

// An event sent from code matches by name alone, whatever the bindings or exact_match, but the
// action must be in the map.
bool InputMap::event_is_action(const InputEvent& event, const StringName& action, bool exact_match) const {
    auto it = actions_.find(action);
    if (it == actions_.end()) return false;
    if (const auto* a = event.as<InputEventAction>()) return a->action == action;
    for (const InputBinding& b : it->second.bindings)
        if (event.matches_binding(b, exact_match)) return true;
    return false;
}

// Walks order_ so that the result follows the order in which actions were added; a name appears
// once even when several of its bindings match.
std::vector<StringName> InputMap::get_actions_for_event(const InputEvent& event, bool exact_match) const {
    std::vector<StringName> out;
    for (const StringName& name : order_)
        if (event_is_action(event, name, exact_match)) out.push_back(name);
    return out;
}

} // namespace engine
