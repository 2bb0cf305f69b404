#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/input/input_event.h"
#include "engine/input/keys.h"

namespace engine {

class InputMap;

// The state of the input devices and of the named actions, fed by parse_input_event. The scene tree
// feeds every event it dispatches to the process-wide instance (get_singleton()) and calls
// advance_frame() at the start of each frame, so "just pressed" means "pressed during this frame".
//
// An action is pressed while at least one of its triggers is held (two keys bound to one action:
// releasing one keeps it pressed) or while action_press() holds it.
class Input {
public:
    static Input& get_singleton();

    // Uses `map` for the action bindings (the process-wide map when null). The map must outlive this.
    explicit Input(const InputMap* map = nullptr);

    // Updates the state from one event. With an emulation switch on, the events made up from it
    // (marked with InputEvent::DEVICE_ID_EMULATION) are appended to `emulated` when given, so the
    // caller can dispatch them too; they have already been applied to the state.
    void parse_input_event(const InputEvent& event, std::vector<InputEventPtr>* emulated = nullptr);
    // Starts a new frame: "just pressed/released" answers refer to changes made after this call.
    void advance_frame();
    uint64_t get_frame() const { return frame_; }

    bool is_action_pressed(const StringName& action) const;
    bool is_action_just_pressed(const StringName& action) const;
    bool is_action_just_released(const StringName& action) const;
    // 0..1; 1 for a held key or button.
    float get_action_strength(const StringName& action) const;

    // Presses or releases an action from code (as if one extra trigger were held).
    void action_press(const StringName& action, float strength = 1.0f);
    void action_release(const StringName& action);

    bool is_key_pressed(Key key) const;
    bool is_mouse_button_pressed(MouseButton button) const;
    uint32_t get_mouse_button_mask() const { return mouse_button_mask_; }
    Vector2 get_mouse_position() const { return mouse_position_; }
    // Whether a pointer has reported itself (moved or pressed) since the start or the last reset; a
    // headless run has none, and nothing under it can be hovered.
    bool has_pointer() const { return has_pointer_; }
    bool is_touch_pressed(int index) const;
    int get_pressed_touch_count() const { return static_cast<int>(touches_.size()); }

    // Emulation: touches also produce mouse events (finger 0 only), or the left mouse button also
    // produces touch events (finger 0).
    void set_emulate_mouse_from_touch(bool enable) { emulate_mouse_from_touch_ = enable; }
    bool is_emulating_mouse_from_touch() const { return emulate_mouse_from_touch_; }
    void set_emulate_touch_from_mouse(bool enable) { emulate_touch_from_mouse_ = enable; }
    bool is_emulating_touch_from_mouse() const { return emulate_touch_from_mouse_; }

    // Releases every held key, button, touch and action (the window lost focus).
    void release_all();
    // Forgets all state and switches emulation off (for tests).
    void reset();

private:
    struct ActionState {
        std::set<int64_t> sources; // what holds the action pressed (see source_id in input.cpp)
        float strength = 0.0f;
        uint64_t pressed_frame = UINT64_MAX;
        uint64_t released_frame = UINT64_MAX;
    };

    const InputMap& map() const;
    void press_source(const StringName& action, int64_t source, float strength);
    void release_source(const StringName& action, int64_t source);
    void apply_event(const InputEvent& event);

    const InputMap* map_ = nullptr;
    uint64_t frame_ = 0;
    std::unordered_map<StringName, ActionState> actions_;
    std::set<int32_t> keys_;
    std::set<int> touches_;
    uint32_t mouse_button_mask_ = 0;
    Vector2 mouse_position_;
    bool has_pointer_ = false;
    bool emulate_mouse_from_touch_ = false;
    bool emulate_touch_from_mouse_ = false;
};

} // namespace engine
