#pragma once

#include <memory>
#include <string>

#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/input/input_binding.h"

namespace engine {

class InputEvent;
class InputMap;
using InputEventPtr = std::shared_ptr<InputEvent>;

// Base of every input event: mouse buttons (the wheel included), mouse motion, keys, text input,
// touches, screen drags and actions sent from code. Events are handed around as shared pointers
// (InputEventPtr) and read through `const InputEvent&`; as<T>() gives the concrete type or nullptr.
//
// Positions of pointer events are in canvas coordinates (the logical canvas, after the window scale).
class InputEvent {
public:
    enum Type : uint8_t { MOUSE_BUTTON, MOUSE_MOTION, KEY, TEXT, SCREEN_TOUCH, SCREEN_DRAG, ACTION };

    // Device id of events made up by the touch/mouse emulation of Input.
    static constexpr int DEVICE_ID_EMULATION = -1;

    explicit InputEvent(Type type) : type_(type) {}
    virtual ~InputEvent() = default;

    Type get_type() const { return type_; }

    // The concrete event, or nullptr when this is another type: `if (auto* mb =
    // e.as<InputEventMouseButton>())`.
    template <class T> const T* as() const {
        return type_ == T::TYPE ? static_cast<const T*>(this) : nullptr;
    }
    template <class T> T* as() { return type_ == T::TYPE ? static_cast<T*>(this) : nullptr; }

    virtual bool is_pressed() const { return false; }
    virtual bool is_echo() const { return false; }
    virtual InputEventPtr duplicate() const = 0;
    // Short readable form for logs and test messages ("Key 27 pressed", "MouseButton 1 released at (3, 4)").
    virtual std::string as_text() const = 0;

    // Pointer events (mouse buttons, motion, touches, drags) have a position; set_position moves it,
    // for example into a control's local coordinates.
    virtual bool has_position() const { return false; }
    virtual Vector2 get_position() const { return {}; }
    virtual void set_position(const Vector2&) {}

    // True when the event is one of the action's bindings (see InputMap::event_is_action).
    // `map` defaults to InputMap::get_singleton().
    bool is_action(const StringName& action, bool exact_match = false, const InputMap* map = nullptr) const;
    // is_action and pressed; echoes of held keys count only with allow_echo.
    bool is_action_pressed(const StringName& action, bool allow_echo = false, bool exact_match = false,
                           const InputMap* map = nullptr) const;
    // is_action and released.
    bool is_action_released(const StringName& action, bool exact_match = false,
                            const InputMap* map = nullptr) const;

    // True when this event triggers the binding. Keys and mouse buttons override it.
    virtual bool matches_binding(const InputBinding&, bool /*exact_match*/) const { return false; }

    int device = 0;

private:
    Type type_;
};

} // namespace engine
