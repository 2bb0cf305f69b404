/*
 * Feeds hand-made SDL events to an SdlInputTranslator and checks the engine events that come out,
 * with no window open. The translator turns window pixels or touch fractions into canvas
 * coordinates through its viewport and adds what it makes to a Result, which several calls may
 * share. It also keeps state between calls, such as the last pointer position, the held buttons
 * and the fingers that are down, so the order of the translate calls matters within a test.
 */
#include "engine/app/sdl_input_translator.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/input/input_events.h"

namespace {

using engine::CanvasViewport;
using engine::SdlInputTranslator;
using engine::Vector2;

// A 1440 x 810 window: the canvas is scaled by 3 and fills it.
SdlInputTranslator window_translator() {
    SdlInputTranslator t;
    t.set_viewport(CanvasViewport::compute(1440, 810, 480, 270));
    // SDL gives finger positions as fractions of the window from 0 to 1, so the translator needs
    // the window's size to turn them into pixels; mouse events come in pixels already.
    t.set_output_size(1440, 810);
    return t;
}

// SDL_Event is a union, so the whole of it is cleared; a field that a test does not set is then
// zero and not leftover memory.
SDL_Event blank(Uint32 type) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    return e;
}

// With which at 0 the event comes from an ordinary mouse; SDL_TOUCH_MOUSEID there marks one that
// SDL made from a touch.
SDL_Event mouse_button(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1, Uint32 which = 0) {
    SDL_Event e = blank(type);
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    e.button.which = which;
    return e;
}

// x and y are fractions of the window, not pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e = blank(type);
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(SdlInputTranslator, MouseButtonsGoToCanvasCoordinates) {
    struct Case {
        Uint8 sdl_button;
        engine::MouseButton button;
        int x, y;
        Vector2 canvas;
    } cases[] = {
        {SDL_BUTTON_LEFT, engine::MOUSE_BUTTON_LEFT, 30, 60, {10, 20}},
        {SDL_BUTTON_RIGHT, engine::MOUSE_BUTTON_RIGHT, 1439, 809, {479.6667f, 269.6667f}},
        {SDL_BUTTON_MIDDLE, engine::MOUSE_BUTTON_MIDDLE, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        // A new translator for each case, or the button held from the case before would still be
        // in the mask.
        SdlInputTranslator t = window_translator();
        SdlInputTranslator::Result r;
        t.translate(mouse_button(SDL_MOUSEBUTTONDOWN, c.sdl_button, c.x, c.y), r);
        ASSERT_EQ(r.events.size(), 1u);
        auto* mb = r.events[0]->as<engine::InputEventMouseButton>();
        ASSERT_NE(mb, nullptr);
        EXPECT_EQ(mb->button_index, c.button);
        // The helper leaves the event's own state field at zero, which is SDL_RELEASED, so pressed
        // has to come from the event's type.
        EXPECT_TRUE(mb->pressed);
        // Positions keep their fraction: 1439 / 3 is 479.6667, neither rounded nor cut to a whole
        // pixel.
        EXPECT_NEAR(mb->position.x, c.canvas.x, 1e-3);
        EXPECT_NEAR(mb->position.y, c.canvas.y, 1e-3);
        EXPECT_EQ(mb->button_mask, engine::mouse_button_mask(c.button));
    }
}

TEST(SdlInputTranslator, LetterboxedWindowAndDoubleClick) {
    SdlInputTranslator t;
    // 1000 x 600: scale 2, the canvas at (20, 30).
    t.set_viewport(CanvasViewport::compute(1000, 600, 480, 270));
    SdlInputTranslator::Result r;
    t.translate(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 50, 2), r);
    t.translate(mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 50, 2), r);
    ASSERT_EQ(r.events.size(), 2u);
    auto* down = r.events[0]->as<engine::InputEventMouseButton>();
    auto* up = r.events[1]->as<engine::InputEventMouseButton>();
    // The margin comes off before the scale: (40 - 20) / 2 = 10 and (50 - 30) / 2 = 10.
    EXPECT_EQ(down->position, Vector2(10, 10));
    // Both events carry a click count of 2, but only the press is a double click.
    EXPECT_TRUE(down->double_click);
    EXPECT_FALSE(up->pressed);
    EXPECT_FALSE(up->double_click);
    EXPECT_EQ(up->button_mask, 0u);
}

// SDL can send a touch a second time as a mouse event; if that were kept, one tap would act twice,
// as a touch and as a click.
TEST(SdlInputTranslator, MouseEventsMadeFromTouchesAreDropped) {
    SdlInputTranslator t = window_translator();
    SdlInputTranslator::Result r;
    t.translate(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 30, 1, SDL_TOUCH_MOUSEID), r);
    EXPECT_TRUE(r.events.empty());
}

// The first motion only sets the place to measure from. The event's xrel and yrel stay zero, so
// the move has to come from the two positions: from (10, 10) to (20, 30) is (10, 20).
TEST(SdlInputTranslator, MotionCarriesCanvasRelativeMoveAndHeldButtons) {
    SdlInputTranslator t = window_translator();
    SdlInputTranslator::Result r;
    SDL_Event e = blank(SDL_MOUSEMOTION);
    e.motion.x = 30;
    e.motion.y = 30;
    t.translate(e, r);
    e.motion.x = 60;
    e.motion.y = 90;
    e.motion.state = SDL_BUTTON_RMASK;
    t.translate(e, r);
    ASSERT_EQ(r.events.size(), 2u);
    auto* m = r.events[1]->as<engine::InputEventMouseMotion>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->position, Vector2(20, 30));
    EXPECT_EQ(m->relative, Vector2(10, 20));
    EXPECT_EQ(m->button_mask, engine::mouse_button_mask(engine::MOUSE_BUTTON_RIGHT));
}

// A turn of 2 gives one press and release with a factor of 2, not two pairs. A flipped wheel has
// its sign turned round, so +1 counts as down as well. Only preciseY is set, so the whole-number
// field cannot be what is read.
TEST(SdlInputTranslator, WheelBecomesButtonPairsAtThePointer) {
    SdlInputTranslator t = window_translator();
    SdlInputTranslator::Result r;
    SDL_Event e = blank(SDL_MOUSEWHEEL);
    e.wheel.preciseY = -2.0f;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    t.translate(e, r);
    e.wheel.preciseY = 1.0f;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    t.translate(e, r);
    ASSERT_EQ(r.events.size(), 4u);
    auto* first = r.events[0]->as<engine::InputEventMouseButton>();
    EXPECT_EQ(first->button_index, engine::MOUSE_BUTTON_WHEEL_DOWN);
    EXPECT_TRUE(first->pressed);
    EXPECT_FLOAT_EQ(first->factor, 2.0f);
    EXPECT_FALSE(r.events[1]->is_pressed());
    EXPECT_EQ(r.events[2]->as<engine::InputEventMouseButton>()->button_index,
              engine::MOUSE_BUTTON_WHEEL_DOWN);
}

// The left shift key arrives as the general shift modifier and a repeated key as an echo. The text
// holds two bytes beyond ASCII that have to stay together. Closing the window and quitting set two
// separate flags of the result.
TEST(SdlInputTranslator, KeysTextAndWindowRequests) {
    SdlInputTranslator t = window_translator();
    SdlInputTranslator::Result r;
    SDL_Event e = blank(SDL_KEYDOWN);
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.mod = KMOD_LSHIFT;
    e.key.repeat = 1;
    t.translate(e, r);
    e = blank(SDL_TEXTINPUT);
    std::strcpy(e.text.text, "\xc3\xa9");
    t.translate(e, r);
    ASSERT_EQ(r.events.size(), 2u);
    auto* k = r.events[0]->as<engine::InputEventKey>();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->keycode, engine::KEY_ESCAPE);
    EXPECT_TRUE(k->echo);
    EXPECT_EQ(k->modifiers, engine::KEY_MOD_SHIFT);
    EXPECT_EQ(r.events[1]->as<engine::InputEventText>()->text, "\xc3\xa9");

    EXPECT_FALSE(r.close_requested);
    e = blank(SDL_WINDOWEVENT);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    t.translate(e, r);
    EXPECT_TRUE(r.close_requested);
    e.type = SDL_QUIT;
    t.translate(e, r);
    EXPECT_TRUE(r.quit);
}

TEST(SdlInputTranslator, FingersGetTheLowestFreeIndex) {
    SdlInputTranslator t = window_translator();
    SdlInputTranslator::Result r;
    t.translate(finger(SDL_FINGERDOWN, 500, 0.5f, 0.5f), r); // index 0
    t.translate(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f), r); // index 1
    t.translate(finger(SDL_FINGERUP, 500, 0.5f, 0.5f), r);   // 0 is free again
    t.translate(finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f), r);   // index 0
    t.translate(finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f), r);
    t.translate(finger(SDL_FINGERMOTION, 12345, 0.5f, 0.5f), r); // never went down: dropped
    // Six calls give five events, as the motion of the unknown finger adds none.
    ASSERT_EQ(r.events.size(), 5u);
    // Downs and ups are touch events and motions are drags, each with an index of its own, so the
    // type is tried first.
    auto index = [&](size_t i) {
        if (auto* touch = r.events[i]->as<engine::InputEventScreenTouch>()) return touch->index;
        return r.events[i]->as<engine::InputEventScreenDrag>()->index;
    };
    EXPECT_EQ(index(0), 0);
    EXPECT_EQ(index(1), 1);
    EXPECT_EQ(index(2), 0);
    EXPECT_EQ(index(3), 0);
    EXPECT_EQ(index(4), 1);
    EXPECT_EQ(r.events[0]->get_position(), Vector2(240, 135));
    auto* drag = r.events[4]->as<engine::InputEventScreenDrag>();
    EXPECT_EQ(drag->position, Vector2(240, 135));
    // Finger 77 went down at 0.25 x 1440 / 3 = 120 and moved to 240. The move is measured from its
    // own last place, not from that of finger 9, which went down in between.
    EXPECT_EQ(drag->relative, Vector2(120, 0));
    // Fingers 77 and 9 are still down; the unknown one was not added by its motion.
    EXPECT_EQ(t.get_finger_count(), 2);
}

} // namespace
