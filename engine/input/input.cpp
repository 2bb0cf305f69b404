/*
 * Keeps the live input state by turning each event into changes of two kinds: raw records of held
 * keys, touches and mouse buttons, and a set of sources for each action. parse_input_event applies
 * an event through apply_event, then builds and applies the emulated ones. Key and mouse button
 * presses are looked up in the InputMap and go to press_source, which records a source id that a
 * later release is matched against. The just pressed and just released queries compare a stored
 * frame number with frame_, so they depend on advance_frame running once per frame.
 */
#include "engine/input/input.h"

#include "engine/input/input_events.h"
#include "engine/input/input_map.h"

namespace engine {

namespace {
// What holds an action pressed: a key, a mouse button, or code (action_press / InputEventAction).
enum SourceKind : int64_t { SOURCE_KEY = 1, SOURCE_MOUSE = 2, SOURCE_CODE = 3 };
// Packs the kind into the high 32 bits and the code into the low ones, so a key and a mouse button
// with equal codes stay different sources: key 27 gives (1 << 32) + 27 = 4294967323. The uint32_t
// cast stops a negative code from sign-extending over the kind.
constexpr int64_t source_id(SourceKind kind, int32_t code) {
    return (static_cast<int64_t>(kind) << 32) | static_cast<uint32_t>(code);
}
} // namespace

// Allocated once and never deleted, so it can still be used while other static objects are being
// destroyed.
Input& Input::get_singleton() {
    static Input* input = new Input();
    return *input;
}

Input::Input(const InputMap* map) : map_(map) {}

// Resolved at each call, so constructing an Input without a map does not build the process-wide
// one.
const InputMap& Input::map() const {
    return map_ ? *map_ : InputMap::get_singleton();
}

void Input::advance_frame() {
    ++frame_;
}

// Creates the action's entry on first use, without asking the map whether the action exists. Only
// the step from no source to one stamps pressed_frame, so a second key on a held action is not a
// new press. Strength keeps the highest value seen while held: 0.4 then 1.0 gives 1.0.
void Input::press_source(const StringName& action, int64_t source, float strength) {
    ActionState& state = actions_[action];
    bool was_pressed = !state.sources.empty();
    state.sources.insert(source);
    if (strength > state.strength) state.strength = strength;
    if (!was_pressed) state.pressed_frame = frame_;
}

// Does nothing for an unknown action or a source that does not hold it, so a stray release never
// stamps released_frame.
void Input::release_source(const StringName& action, int64_t source) {
    auto it = actions_.find(action);
    if (it == actions_.end()) return;
    ActionState& state = it->second;
    if (state.sources.erase(source) == 0) return;
    if (state.sources.empty()) {
        state.strength = 0.0f;
        state.released_frame = frame_;
    }
}

void Input::apply_event(const InputEvent& event) {
    switch (event.get_type()) {
        case InputEvent::KEY: {
            const auto& k = *event.as<InputEventKey>();
            // Repeats are dropped, so a key still held down after release_all stays released until
            // it is pressed anew.
            if (k.echo) return;
            const int64_t source = source_id(SOURCE_KEY, k.keycode);
            if (k.pressed) {
                keys_.insert(k.keycode);
                for (const StringName& action : map().get_actions_for_event(event))
                    press_source(action, source, 1.0f);
            } else {
                // Release from every action the key holds, whatever the modifiers are now, so letting go
                // of Ctrl before S cannot leave Ctrl+S pressed.
                keys_.erase(k.keycode);
                // release_source edits the state in place and neither adds nor removes a map
                // entry, so calling it inside this loop keeps the iterators valid.
                for (auto& [action, state] : actions_)
                    if (state.sources.count(source)) release_source(action, source);
            }
            return;
        }
        case InputEvent::MOUSE_BUTTON: {
            const auto& mb = *event.as<InputEventMouseButton>();
            mouse_position_ = mb.position;
            has_pointer_ = true;
            const int64_t source = source_id(SOURCE_MOUSE, mb.button_index);
            if (mb.is_wheel()) {
                // A wheel notch has no release: it is pressed and released within the frame.
                if (!mb.pressed) return;
                // When nothing else holds the action, both frame stamps get the current frame:
                // just pressed and just released are both true while is_action_pressed is false.
                // The factor is capped at 1, so 3 gives 1 and 0.25 stays 0.25.
                for (const StringName& action : map().get_actions_for_event(event)) {
                    press_source(action, source, mb.factor > 1.0f ? 1.0f : mb.factor);
                    release_source(action, source);
                }
                return;
            }
            if (mb.pressed) {
                mouse_button_mask_ |= mouse_button_mask(mb.button_index);
                for (const StringName& action : map().get_actions_for_event(event))
                    press_source(action, source, 1.0f);
            } else {
                mouse_button_mask_ &= ~mouse_button_mask(mb.button_index);
                // Matched by source id, as for keys, so modifiers or bindings changed since the
                // press do not matter.
                for (auto& [action, state] : actions_)
                    if (state.sources.count(source)) release_source(action, source);
            }
            return;
        }
        case InputEvent::MOUSE_MOTION:
            mouse_position_ = event.as<InputEventMouseMotion>()->position;
            has_pointer_ = true;
            return;
        case InputEvent::SCREEN_TOUCH: {
            const auto& t = *event.as<InputEventScreenTouch>();
            if (t.pressed) {
                touches_.insert(t.index);
            } else {
                touches_.erase(t.index);
            }
            return;
        }
        // Uses the same source id as action_press, so either can end what the other began, and two
        // presses from code need only one release.
        case InputEvent::ACTION: {
            const auto& a = *event.as<InputEventAction>();
            if (a.pressed) {
                press_source(a.action, source_id(SOURCE_CODE, 0), a.strength);
            } else {
                release_source(a.action, source_id(SOURCE_CODE, 0));
            }
            return;
        }
        case InputEvent::TEXT:
        case InputEvent::SCREEN_DRAG:
            return;
    }
}

void Input::parse_input_event(const InputEvent& event, std::vector<InputEventPtr>* emulated) {
    apply_event(event);
    if (event.device == InputEvent::DEVICE_ID_EMULATION) return; // never emulate from an emulated event

    // Applies directly instead of calling parse_input_event, so with both switches on a touch
    // turned into a mouse event is not turned back into a touch. The event is applied before it is
    // moved into the list, since e is empty afterwards.
    auto emit = [&](InputEventPtr e) {
        e->device = InputEvent::DEVICE_ID_EMULATION;
        apply_event(*e);
        if (emulated) emulated->push_back(std::move(e));
    };
    if (emulate_mouse_from_touch_) {
        if (const auto* t = event.as<InputEventScreenTouch>(); t && t->index == 0) {
            auto mb = InputEventMouseButton::make(MOUSE_BUTTON_LEFT, t->pressed, t->position, t->double_tap);
            mb->button_mask = t->pressed ? mouse_button_mask(MOUSE_BUTTON_LEFT) : 0;
            emit(mb);
        } else if (const auto* d = event.as<InputEventScreenDrag>(); d && d->index == 0) {
            emit(InputEventMouseMotion::make(d->position, d->relative, mouse_button_mask(MOUSE_BUTTON_LEFT)));
        }
    }
    if (emulate_touch_from_mouse_) {
        if (const auto* mb = event.as<InputEventMouseButton>(); mb && mb->button_index == MOUSE_BUTTON_LEFT) {
            auto t = InputEventScreenTouch::make(0, mb->pressed, mb->position);
            t->double_tap = mb->double_click;
            emit(t);
        } else if (const auto* mm = event.as<InputEventMouseMotion>();
                   mm && (mm->button_mask & mouse_button_mask(MOUSE_BUTTON_LEFT))) {
            // Motion becomes a drag only with the left button in the event's own mask; a hovering
            // mouse has no touch counterpart.
            emit(InputEventScreenDrag::make(0, mm->position, mm->relative));
        }
    }
}

bool Input::is_action_pressed(const StringName& action) const {
    auto it = actions_.find(action);
    return it != actions_.end() && !it->second.sources.empty();
}

// Tests the stamp alone, so a press that was released within the same frame still counts.
bool Input::is_action_just_pressed(const StringName& action) const {
    auto it = actions_.find(action);
    return it != actions_.end() && it->second.pressed_frame == frame_;
}

bool Input::is_action_just_released(const StringName& action) const {
    auto it = actions_.find(action);
    return it != actions_.end() && it->second.released_frame == frame_;
}

float Input::get_action_strength(const StringName& action) const {
    auto it = actions_.find(action);
    return it == actions_.end() ? 0.0f : it->second.strength;
}

void Input::action_press(const StringName& action, float strength) {
    press_source(action, source_id(SOURCE_CODE, 0), strength);
}

void Input::action_release(const StringName& action) {
    release_source(action, source_id(SOURCE_CODE, 0));
}

bool Input::is_key_pressed(Key key) const {
    return keys_.count(key) != 0;
}

bool Input::is_mouse_button_pressed(MouseButton button) const {
    return (mouse_button_mask_ & mouse_button_mask(button)) != 0;
}

bool Input::is_touch_pressed(int index) const {
    return touches_.count(index) != 0;
}

// Empties the action states instead of erasing them, so released_frame survives and code waiting
// for a release sees it this frame. No events are produced, and the pointer position and emulation
// switches stay.
void Input::release_all() {
    for (auto& [action, state] : actions_) {
        if (state.sources.empty()) continue;
        state.sources.clear();
        state.strength = 0.0f;
        state.released_frame = frame_;
    }
    keys_.clear();
    touches_.clear();
    mouse_button_mask_ = 0;
}

// Erases the action entries, so unlike after release_all no action reads as just released. The
// frame counter and the map pointer are kept.
void Input::reset() {
    actions_.clear();
    keys_.clear();
    touches_.clear();
    mouse_button_mask_ = 0;
    mouse_position_ = Vector2();
    has_pointer_ = false;
    emulate_mouse_from_touch_ = false;
    emulate_touch_from_mouse_ = false;
}

} // namespace engine
