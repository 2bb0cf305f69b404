/*
 * Every input helper builds an event and hands it to send, which dispatches it on the tree at
 * once, without stepping a frame. The mouse button and motion helpers share pointer_, the last
 * position, so that a motion can carry its relative offset. Gestures such as click and drag are
 * put together from press, move and release.
 */
#pragma once

// Helpers for tests of the ui controls: a scene tree with a full-screen root control, and input
// sent through the tree's pipeline as a player would send it.

#include <memory>
#include <string>

#include "common/scene_test_support.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/input/input_event_text.h"
#include "engine/ui/control.h"
#include "engine/ui/gui_manager.h"

namespace engine::testing {

class UiTest : public SceneTest {
protected:
    void SetUp() override {
        // Has to run first: it creates the tree that root() reads.
        SceneTest::SetUp();
        screen = root()->create_child<Control>("Screen");
        screen->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
        // The root covers the whole canvas, so it is kept from taking mouse events itself.
        screen->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    }

    GuiManager& gui() { return GuiManager::get(*tree); }
    void layout() { gui().layout_now(); }

    void send(const InputEventPtr& e) { tree->dispatch_input(e); }
    void move(Vector2 to, uint32_t mask = 0) {
        // After a press at (10, 10), a move to (14, 10) carries the relative offset (4, 0).
        send(InputEventMouseMotion::make(to, to - pointer_, mask));
        pointer_ = to;
    }
    void press(Vector2 at, MouseButton b = MOUSE_BUTTON_LEFT) {
        // Jumps there without a motion event; a test that needs one calls move first.
        pointer_ = at;
        send(InputEventMouseButton::make(b, true, at));
    }
    void release(Vector2 at, MouseButton b = MOUSE_BUTTON_LEFT) {
        pointer_ = at;
        send(InputEventMouseButton::make(b, false, at));
    }
    void click(Vector2 at, MouseButton b = MOUSE_BUTTON_LEFT) {
        press(at, b);
        release(at, b);
    }
    // Press at from, move there in steps with the left button held, release at to.
    void drag(Vector2 from, Vector2 to, int steps = 4) {
        press(from);
        // From (0, 0) to (40, 0) in 4 steps this visits x = 10, 20, 30 and 40, so the last motion
        // lands on the release point. With steps at 0 no motion is sent.
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * (float(i) / float(steps)), mouse_button_mask(MOUSE_BUTTON_LEFT));
        release(to);
    }
    void wheel(Vector2 at, MouseButton b = MOUSE_BUTTON_WHEEL_DOWN) {
        // Leaves pointer_ as it was, so the next move is still measured from the earlier position.
        send(InputEventMouseButton::make(b, true, at));
        send(InputEventMouseButton::make(b, false, at));
    }
    void type(const std::string& text) { send(InputEventText::make(text)); }
    void key(Key k, uint32_t modifiers = KEY_MOD_NONE) {
        send(InputEventKey::make(k, true, modifiers));
        send(InputEventKey::make(k, false, modifiers));
    }
    void touch(int index, bool pressed, Vector2 at) { send(InputEventScreenTouch::make(index, pressed, at)); }
    void touch_drag(int index, Vector2 at, Vector2 relative) {
        send(InputEventScreenDrag::make(index, at, relative));
    }

    template <class T, class... A> T* add(Node* parent, A&&... args) {
        // The parent takes the node over; the returned pointer only borrows it.
        return parent->add_child(std::make_unique<T>(std::forward<A>(args)...));
    }
    template <class T> T* add_rect(Node* parent, const Rect2& rect, const std::string& name = "C") {
        T* c = parent->add_child(std::make_unique<T>(name));
        c->set_position(rect.position);
        c->set_size(rect.size);
        return c;
    }

    Control* screen = nullptr;
    Vector2 pointer_;
};

} // namespace engine::testing
