#pragma once

#include <cstdint>

// Key, modifier and mouse-button codes.
//
// Key values equal SDL2's SDL_Keycode values (printable keys are their lower-case character, the
// others are the scancode with bit 30 set), so the platform layer hands SDL key codes through as they
// are. Mouse buttons use our own numbering (the wheel counts as buttons 4 to 7); the platform layer
// converts SDL's button numbers.

namespace engine {

namespace detail {
constexpr int32_t key_from_scancode(int32_t scancode) {
    return scancode | (1 << 30);
}
} // namespace detail

enum Key : int32_t {
    KEY_NONE = 0,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_PLUS = '+',
    KEY_COMMA = ',',
    KEY_MINUS = '-',
    KEY_PERIOD = '.',
    KEY_SLASH = '/',
    KEY_0 = '0',
    KEY_1 = '1',
    KEY_2 = '2',
    KEY_3 = '3',
    KEY_4 = '4',
    KEY_5 = '5',
    KEY_6 = '6',
    KEY_7 = '7',
    KEY_8 = '8',
    KEY_9 = '9',
    KEY_EQUALS = '=',
    KEY_BACKQUOTE = '`',
    KEY_A = 'a',
    KEY_B = 'b',
    KEY_C = 'c',
    KEY_D = 'd',
    KEY_E = 'e',
    KEY_F = 'f',
    KEY_G = 'g',
    KEY_H = 'h',
    KEY_I = 'i',
    KEY_J = 'j',
    KEY_K = 'k',
    KEY_L = 'l',
    KEY_M = 'm',
    KEY_N = 'n',
    KEY_O = 'o',
    KEY_P = 'p',
    KEY_Q = 'q',
    KEY_R = 'r',
    KEY_S = 's',
    KEY_T = 't',
    KEY_U = 'u',
    KEY_V = 'v',
    KEY_W = 'w',
    KEY_X = 'x',
    KEY_Y = 'y',
    KEY_Z = 'z',
    KEY_DELETE = 127,
    KEY_F1 = detail::key_from_scancode(58),
    KEY_F2 = detail::key_from_scancode(59),
    KEY_F3 = detail::key_from_scancode(60),
    KEY_F4 = detail::key_from_scancode(61),
    KEY_F5 = detail::key_from_scancode(62),
    KEY_F6 = detail::key_from_scancode(63),
    KEY_F7 = detail::key_from_scancode(64),
    KEY_F8 = detail::key_from_scancode(65),
    KEY_F9 = detail::key_from_scancode(66),
    KEY_F10 = detail::key_from_scancode(67),
    KEY_F11 = detail::key_from_scancode(68),
    KEY_F12 = detail::key_from_scancode(69),
    KEY_HOME = detail::key_from_scancode(74),
    KEY_PAGEUP = detail::key_from_scancode(75),
    KEY_END = detail::key_from_scancode(77),
    KEY_PAGEDOWN = detail::key_from_scancode(78),
    KEY_RIGHT = detail::key_from_scancode(79),
    KEY_LEFT = detail::key_from_scancode(80),
    KEY_DOWN = detail::key_from_scancode(81),
    KEY_UP = detail::key_from_scancode(82),
    KEY_KP_MINUS = detail::key_from_scancode(86),
    KEY_KP_PLUS = detail::key_from_scancode(87),
    KEY_KP_ENTER = detail::key_from_scancode(88),
    KEY_LCTRL = detail::key_from_scancode(224),
    KEY_LSHIFT = detail::key_from_scancode(225),
    KEY_LALT = detail::key_from_scancode(226),
    KEY_RCTRL = detail::key_from_scancode(228),
    KEY_RSHIFT = detail::key_from_scancode(229),
    KEY_RALT = detail::key_from_scancode(230),
    // The platform's "back" request (Android back button); SDL reports it as AC_BACK.
    KEY_AC_BACK = detail::key_from_scancode(270),
};

// Modifier flags carried by key and mouse events (combine with |).
enum KeyModifier : uint32_t {
    KEY_MOD_NONE = 0,
    KEY_MOD_SHIFT = 1u << 0,
    KEY_MOD_CTRL = 1u << 1,
    KEY_MOD_ALT = 1u << 2,
    KEY_MOD_META = 1u << 3,
};

enum MouseButton : int32_t {
    MOUSE_BUTTON_NONE = 0,
    MOUSE_BUTTON_LEFT = 1,
    MOUSE_BUTTON_RIGHT = 2,
    MOUSE_BUTTON_MIDDLE = 3,
    MOUSE_BUTTON_WHEEL_UP = 4,
    MOUSE_BUTTON_WHEEL_DOWN = 5,
    MOUSE_BUTTON_WHEEL_LEFT = 6,
    MOUSE_BUTTON_WHEEL_RIGHT = 7,
};

// Bit of a button in a button mask (MOUSE_BUTTON_LEFT -> 1, MOUSE_BUTTON_RIGHT -> 2, ...).
constexpr uint32_t mouse_button_mask(MouseButton button) {
    return button <= MOUSE_BUTTON_NONE ? 0u : (1u << (static_cast<int32_t>(button) - 1));
}

constexpr bool is_wheel_button(MouseButton button) {
    return button >= MOUSE_BUTTON_WHEEL_UP && button <= MOUSE_BUTTON_WHEEL_RIGHT;
}

} // namespace engine
