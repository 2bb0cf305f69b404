/*
 * Turns each SDL event into zero or more engine events appended to the caller's Result, or into
 * one of its two flags. The mouse position and the held-button mask live on between calls, because
 * motion needs the last position for its delta and the wheel reports both. Touches are kept in two
 * maps, SDL id to index and index to last position, which a finger must enter and leave together.
 * The viewport and output size are applied during the call, so they have to be current before
 * translate() runs.
 */
#include "engine/app/sdl_input_translator.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/input/input_events.h"

namespace engine {

namespace {

// Buttons other than these three become MOUSE_BUTTON_NONE, on which translate() drops the event.
MouseButton from_sdl_button(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MOUSE_BUTTON_LEFT;
        case SDL_BUTTON_MIDDLE:
            return MOUSE_BUTTON_MIDDLE;
        case SDL_BUTTON_RIGHT:
            return MOUSE_BUTTON_RIGHT;
        default:
            return MOUSE_BUTTON_NONE;
    }
}

// The bits are rebuilt one at a time, so the engine's mask does not depend on SDL's bit layout;
// other held buttons are left out.
uint32_t from_sdl_mask(uint32_t state) {
    uint32_t mask = 0;
    if (state & SDL_BUTTON_LMASK) mask |= mouse_button_mask(MOUSE_BUTTON_LEFT);
    if (state & SDL_BUTTON_MMASK) mask |= mouse_button_mask(MOUSE_BUTTON_MIDDLE);
    if (state & SDL_BUTTON_RMASK) mask |= mouse_button_mask(MOUSE_BUTTON_RIGHT);
    return mask;
}

// Each KMOD constant tested here covers the left and right key, so either one sets the single
// engine flag.
uint32_t from_sdl_modifiers(uint16_t mod) {
    uint32_t m = KEY_MOD_NONE;
    if (mod & KMOD_SHIFT) m |= KEY_MOD_SHIFT;
    if (mod & KMOD_CTRL) m |= KEY_MOD_CTRL;
    if (mod & KMOD_ALT) m |= KEY_MOD_ALT;
    if (mod & KMOD_GUI) m |= KEY_MOD_META;
    return m;
}

// One wheel movement becomes a press followed at once by a release, so no wheel button stays held.
// The mask passed in is sent unchanged and does not gain the wheel button.
void add_wheel(std::vector<InputEventPtr>& out, MouseButton button, float amount, const Vector2& at,
               uint32_t mask, uint32_t modifiers) {
    for (bool pressed : {true, false}) {
        auto e = InputEventMouseButton::make(button, pressed, at);
        e->global_position = at;
        e->factor = amount;
        e->button_mask = mask;
        e->modifiers = modifiers;
        out.push_back(e);
    }
}

} // namespace

void SdlInputTranslator::set_output_size(int width, int height) {
    // Zero and negative sizes become 1.
    output_width_ = width > 0 ? width : 1;
    output_height_ = height > 0 ? height : 1;
}

Vector2 SdlInputTranslator::finger_to_canvas(float nx, float ny) const {
    // With the default width of 480, nx = 0.5 gives pixel 240 before the viewport mapping.
    return to_canvas(nx * float(output_width_), ny * float(output_height_));
}

// Returns the index a finger already has; an unknown finger gets a new one only with allocate,
// otherwise -1.
int SdlInputTranslator::finger_index(int64_t finger, bool allocate) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    int index = 0;
    // Free slots are searched in finger_positions_, which the caller fills, so it must store a
    // position after allocating or the next finger would get the same index. With 0, 1 and 2 down
    // and 1 lifted, the next finger gets 1.
    while (finger_positions_.count(index))
        ++index;
    fingers_[finger] = index;
    return index;
}

void SdlInputTranslator::translate(const SDL_Event& event, Result& out) {
    const uint32_t mods = from_sdl_modifiers(uint16_t(SDL_GetModState()));
    switch (event.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) out.close_requested = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            auto e = InputEventKey::make(Key(event.key.keysym.sym), event.type == SDL_KEYDOWN,
                                         from_sdl_modifiers(event.key.keysym.mod), event.key.repeat != 0);
            out.events.push_back(e);
            break;
        }
        case SDL_TEXTINPUT:
            out.events.push_back(InputEventText::make(event.text.text));
            break;
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            const Vector2 p = to_canvas(float(event.motion.x), float(event.motion.y));
            // Taking the whole mask from the event also corrects it after a press or release that
            // never arrived here.
            button_mask_ = from_sdl_mask(event.motion.state);
            // The delta is in canvas units and needs the old mouse_, so mouse_ is overwritten only
            // afterwards.
            auto e = InputEventMouseMotion::make(p, p - mouse_, button_mask_);
            e->global_position = p;
            e->modifiers = mods;
            mouse_ = p;
            out.events.push_back(e);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            const MouseButton b = from_sdl_button(event.button.button);
            if (b == MOUSE_BUTTON_NONE) break;
            const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
            const Vector2 p = to_canvas(float(event.button.x), float(event.button.y));
            // The mask changes before the event is built: a press already includes its own button,
            // a release no longer does.
            if (pressed)
                button_mask_ |= mouse_button_mask(b);
            else
                button_mask_ &= ~mouse_button_mask(b);
            // A third quick click also counts as a double click; a release never does.
            auto e = InputEventMouseButton::make(b, pressed, p, pressed && event.button.clicks >= 2);
            e->global_position = p;
            e->button_mask = button_mask_;
            e->modifiers = mods;
            mouse_ = p;
            out.events.push_back(e);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A flipped preciseY of -1.5 becomes 1.5, sent as wheel up with factor 1.5.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            const float y = event.wheel.preciseY * flip;
            const float x = event.wheel.preciseX * flip;
            if (y != 0.0f)
                add_wheel(out.events, y > 0 ? MOUSE_BUTTON_WHEEL_UP : MOUSE_BUTTON_WHEEL_DOWN, std::fabs(y),
                          mouse_, button_mask_, mods);
            if (x != 0.0f)
                add_wheel(out.events, x > 0 ? MOUSE_BUTTON_WHEEL_RIGHT : MOUSE_BUTTON_WHEEL_LEFT,
                          std::fabs(x), mouse_, button_mask_, mods);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            // Touches that SDL makes up from the mouse are skipped, since the mouse cases already
            // report them.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            const bool pressed = event.type == SDL_FINGERDOWN;
            const int index = finger_index(event.tfinger.fingerId, pressed);
            // A release without a known press is dropped.
            if (index < 0) break;
            const Vector2 p = finger_to_canvas(event.tfinger.x, event.tfinger.y);
            out.events.push_back(InputEventScreenTouch::make(index, pressed, p));
            if (pressed) {
                finger_positions_[index] = p;
            } else {
                fingers_.erase(event.tfinger.fingerId);
                finger_positions_.erase(index);
            }
            break;
        }
        case SDL_FINGERMOTION: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            const int index = finger_index(event.tfinger.fingerId, false);
            if (index < 0) break;
            const Vector2 p = finger_to_canvas(event.tfinger.x, event.tfinger.y);
            // The press stored a position for this index, so the lookup finds one; it must be read
            // before the new one replaces it.
            out.events.push_back(InputEventScreenDrag::make(index, p, p - finger_positions_[index]));
            finger_positions_[index] = p;
            break;
        }
        default:
            break;
    }
}

} // namespace engine
