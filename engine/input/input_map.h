#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/string_name.h"
#include "engine/input/input_binding.h"

namespace engine {

class InputEvent;

// Named actions and the keys and mouse buttons that trigger them. The process has one map
// (get_singleton(), filled with the default bindings on first use); tests may build their own.
// Actions keep the order in which they were added.
class InputMap {
public:
    static constexpr float DEFAULT_DEADZONE = 0.5f;

    // The process-wide map. Created with load_default() on first use.
    static InputMap& get_singleton();

    InputMap() = default;

    // Clears every action and installs the game's default actions and bindings.
    void load_default();
    void clear();

    // Adds an action without bindings; an existing action is kept as it is.
    void add_action(const StringName& action, float deadzone = DEFAULT_DEADZONE);
    void erase_action(const StringName& action);
    bool has_action(const StringName& action) const;
    // Action names in the order they were added.
    const std::vector<StringName>& get_actions() const { return order_; }

    // Adds a binding (creating the action if needed); a binding already present is not added twice.
    void action_add_binding(const StringName& action, const InputBinding& binding);
    void action_erase_binding(const StringName& action, const InputBinding& binding);
    void action_erase_bindings(const StringName& action);
    // The action's bindings; empty for an unknown action.
    const std::vector<InputBinding>& action_get_bindings(const StringName& action) const;
    bool action_has_binding(const StringName& action, const InputBinding& binding) const;

    // True when the event triggers the action: one of its bindings matches (keys by keycode, mouse
    // buttons by button index, modifiers as InputBinding::modifiers_match), or the event is an
    // InputEventAction of that name. False for an unknown action.
    bool event_is_action(const InputEvent& event, const StringName& action, bool exact_match = false) const;
    // Every action the event triggers, in action order.
    std::vector<StringName> get_actions_for_event(const InputEvent& event, bool exact_match = false) const;

private:
    struct Action {
        float deadzone = DEFAULT_DEADZONE;
        std::vector<InputBinding> bindings;
    };
    std::unordered_map<StringName, Action> actions_;
    std::vector<StringName> order_;
};

} // namespace engine
