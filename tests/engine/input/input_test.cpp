/*
 * Drives an Input object with hand-made events and checks the action, key, mouse and touch state
 * it reports. An InputMap with the default bindings turns events into named actions, and Input
 * reads it through a pointer, so a binding added halfway through a test counts for the events fed
 * after it. State enters through parse_input_event or action_press and is read back through
 * queries, while advance_frame ends the span in which an action counts as just pressed or just
 * released. The matching and copying tests look at events on their own, without Input.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/input_events.h"
#include "engine/input/input_map.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so bindings added by one test never reach the
    // next. Input already holds the map's address by now, so filling the map afterwards is enough.
    void SetUp() override { map.load_default(); }
    // The event is dereferenced, so it must not be null. When a list is passed, generated events
    // are appended to what it already holds, so a test that reuses the list has to clear it first.
    void feed(const InputEventPtr& e, std::vector<InputEventPtr>* emulated = nullptr) {
        input.parse_input_event(*e, emulated);
    }
    // Must be declared before input: members are built in this order and input takes this one's
    // address. Destruction runs the other way, so the map also outlives input.
    InputMap map;
    Input input{&map};
};

TEST_F(InputTest, DefaultActionsExistWithBindings) {
    std::vector<std::string> names = {
        "escape",    "pause_key",  "left_mouse",     "right_mouse",     "debug",    "show_health",
        "ui_accept", "ui_cancel",  "ui_home",        "ui_left",         "ui_right", "ui_up",
        "ui_down",   "ui_page_up", "ui_page_down",   "zoom_in",         "zoom_out", "take_locale_screenshots",
        "debug_syn", "camera_pan", "overworld_move", "continue_placing"};
    // Adds 18 numbered names to the 22 above, so 40 actions are checked.
    for (int i = 1; i <= 9; ++i) {
        names.push_back("magic_shortcut" + std::to_string(i));
        names.push_back("debug_input" + std::to_string(i));
    }
    for (const std::string& n : names) {
        EXPECT_TRUE(map.has_action(n)) << n;
        // An action can exist without bindings, and then no key or button could trigger it, so
        // existence alone is not enough.
        EXPECT_FALSE(map.action_get_bindings(n).empty()) << n;
    }
    // Each spell and developer key triggers exactly its own action.
    const Key digits[] = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9};
    const Key fkeys[] = {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9};
    for (int i = 0; i < 9; ++i) {
        // Comparing the whole list also catches a key that triggers a second action. For i = 0,
        // KEY_1 must give magic_shortcut1 and nothing else.
        EXPECT_EQ(map.get_actions_for_event(*InputEventKey::make(digits[i], true)),
                  (std::vector<StringName>{"magic_shortcut" + std::to_string(i + 1)}));
        EXPECT_EQ(map.get_actions_for_event(*InputEventKey::make(fkeys[i], true)),
                  (std::vector<StringName>{"debug_input" + std::to_string(i + 1)}));
    }
}

TEST_F(InputTest, EventMatchingWithModifiers) {
    map.add_action("save");
    map.action_add_binding("save", InputBinding::key(KEY_S, KEY_MOD_CTRL));
    map.action_add_binding("save", InputBinding::key(KEY_S, KEY_MOD_CTRL)); // not added twice
    EXPECT_EQ(map.action_get_bindings("save").size(), 1u);
    // A loose match needs the binding's modifiers and tolerates extra ones; an exact match wants
    // the same set. Ctrl+Shift+S therefore matches Ctrl+S loosely but not exactly, and a plain S
    // does not match even loosely.
    struct Case {
        uint32_t mods;
        bool exact;
        bool matches;
    };
    const Case cases[] = {{KEY_MOD_CTRL, false, true},
                          {KEY_MOD_CTRL | KEY_MOD_SHIFT, false, true},
                          {KEY_MOD_CTRL | KEY_MOD_SHIFT, true, false},
                          {KEY_MOD_NONE, false, false},
                          {KEY_MOD_CTRL, true, true}};
    for (const Case& c : cases) {
        auto e = InputEventKey::make(KEY_S, true, c.mods);
        EXPECT_EQ(e->is_action("save", c.exact, &map), c.matches) << c.mods << " " << c.exact;
    }
    // The last argument marks a key repeat. A repeat counts as a press only when the caller allows
    // echoes with the second argument of is_action_pressed.
    auto echo = InputEventKey::make(KEY_ESCAPE, true, KEY_MOD_NONE, true);
    EXPECT_FALSE(echo->is_action_pressed("escape", false, false, &map));
    EXPECT_TRUE(echo->is_action_pressed("escape", true, false, &map));
    EXPECT_TRUE(InputEventKey::make(KEY_ESCAPE, false)->is_action_released("escape", false, &map));
    EXPECT_TRUE(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true)
                    ->is_action_pressed("left_mouse", false, false, &map));
    EXPECT_FALSE(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true)->is_action("right_mouse", false, &map));
    // An action event names its action directly, so it matches without going through a key or
    // button.
    EXPECT_TRUE(InputEventAction::make("escape", true)->is_action_pressed("escape", false, false, &map));
    EXPECT_FALSE(InputEventKey::make(KEY_ESCAPE, true)->is_action("no_such_action", false, &map));
}

TEST_F(InputTest, JustPressedBelongsToTheFrameOfThePress) {
    input.advance_frame();
    feed(InputEventKey::make(KEY_ESCAPE, true));
    EXPECT_TRUE(input.is_action_pressed("escape"));
    EXPECT_TRUE(input.is_action_just_pressed("escape"));
    EXPECT_TRUE(input.is_key_pressed(KEY_ESCAPE));
    feed(InputEventKey::make(KEY_ESCAPE, true, KEY_MOD_NONE, true)); // echo changes nothing
    // The key is still down in the new frame, so the action stays pressed while its just-pressed
    // answer expires.
    input.advance_frame();
    EXPECT_TRUE(input.is_action_pressed("escape"));
    EXPECT_FALSE(input.is_action_just_pressed("escape"));
    feed(InputEventKey::make(KEY_ESCAPE, false));
    EXPECT_FALSE(input.is_action_pressed("escape"));
    EXPECT_TRUE(input.is_action_just_released("escape"));
    input.advance_frame();
    EXPECT_FALSE(input.is_action_just_released("escape"));

    // A press and release inside one frame still counts as just pressed (and just released).
    feed(InputEventKey::make(KEY_ESCAPE, true));
    // Nothing is held after this line, so just pressed cannot be worked out from the held state;
    // the press has to be remembered for the frame.
    feed(InputEventKey::make(KEY_ESCAPE, false));
    EXPECT_TRUE(input.is_action_just_pressed("escape"));
    EXPECT_TRUE(input.is_action_just_released("escape"));
    EXPECT_FALSE(input.is_action_pressed("escape"));
}

TEST_F(InputTest, TwoTriggersAndReleasedModifiers) {
    // "pause_key" has two keys: letting go of one keeps the action held.
    feed(InputEventKey::make(KEY_SPACE, true));
    feed(InputEventKey::make(KEY_P, true));
    feed(InputEventKey::make(KEY_SPACE, false));
    EXPECT_TRUE(input.is_action_pressed("pause_key"));
    feed(InputEventKey::make(KEY_P, false));
    EXPECT_FALSE(input.is_action_pressed("pause_key"));

    // Ctrl released before S: the Ctrl+S action must not stay pressed.
    map.action_add_binding("save", InputBinding::key(KEY_S, KEY_MOD_CTRL));
    // The press carries Ctrl but the release below does not, so matching the release against
    // Ctrl+S would miss it. The release has to be found by its key alone, or "save" would stay
    // held.
    feed(InputEventKey::make(KEY_S, true, KEY_MOD_CTRL));
    EXPECT_TRUE(input.is_action_pressed("save"));
    feed(InputEventKey::make(KEY_S, false, KEY_MOD_NONE));
    EXPECT_FALSE(input.is_action_pressed("save"));

    // Code and keys together.
    input.action_press("escape");
    // A press from code and a press from a key hold the action separately. Releasing the one from
    // code leaves Escape holding it, until the key itself goes up.
    feed(InputEventKey::make(KEY_ESCAPE, true));
    input.action_release("escape");
    EXPECT_TRUE(input.is_action_pressed("escape"));
    feed(InputEventKey::make(KEY_ESCAPE, false));
    EXPECT_FALSE(input.is_action_pressed("escape"));
    input.action_press("show_health", 0.5f);
    EXPECT_FLOAT_EQ(input.get_action_strength("show_health"), 0.5f);
}

TEST_F(InputTest, MouseWheelAndTouchState) {
    feed(InputEventMouseMotion::make({3, 4}));
    EXPECT_EQ(input.get_mouse_position(), Vector2(3, 4));
    // A button event carries a position too, so the pointer moves to (7, 8) without a motion
    // event.
    feed(InputEventMouseButton::make(MOUSE_BUTTON_RIGHT, true, {7, 8}));
    EXPECT_TRUE(input.is_mouse_button_pressed(MOUSE_BUTTON_RIGHT));
    EXPECT_EQ(input.get_mouse_button_mask(), mouse_button_mask(MOUSE_BUTTON_RIGHT));
    EXPECT_EQ(input.get_mouse_position(), Vector2(7, 8));
    EXPECT_TRUE(input.is_action_pressed("right_mouse"));
    feed(InputEventMouseButton::make(MOUSE_BUTTON_RIGHT, false, {7, 8}));
    EXPECT_FALSE(input.is_action_pressed("right_mouse"));

    // A wheel notch is a press that does not stay held.
    input.advance_frame();
    // No release is fed for the notch, so the press itself must leave zoom_in not held, or it
    // would stay down for good.
    feed(InputEventMouseButton::make(MOUSE_BUTTON_WHEEL_UP, true));
    EXPECT_TRUE(input.is_action_just_pressed("zoom_in"));
    EXPECT_FALSE(input.is_action_pressed("zoom_in"));

    feed(InputEventScreenTouch::make(0, true, {1, 1}));
    // Touches are tracked by finger index, with gaps allowed: lifting finger 0 leaves finger 2
    // under its own index.
    feed(InputEventScreenTouch::make(2, true, {5, 5}));
    EXPECT_EQ(input.get_pressed_touch_count(), 2);
    feed(InputEventScreenTouch::make(0, false, {1, 1}));
    EXPECT_FALSE(input.is_touch_pressed(0));
    EXPECT_TRUE(input.is_touch_pressed(2));
    input.release_all();
    EXPECT_EQ(input.get_pressed_touch_count(), 0);
}

TEST_F(InputTest, Emulation) {
    std::vector<InputEventPtr> made;
    input.set_emulate_mouse_from_touch(true);
    feed(InputEventScreenTouch::make(1, true, {9, 9}), &made); // only finger 0 drives the mouse
    EXPECT_TRUE(made.empty());
    feed(InputEventScreenTouch::make(0, true, {4, 5}), &made);
    // Press, drag and release of finger 0 become a button press, a motion and a button release, in
    // that order. The motion takes over the drag's relative movement of (2, 0).
    feed(InputEventScreenDrag::make(0, {6, 5}, {2, 0}), &made);
    feed(InputEventScreenTouch::make(0, false, {6, 5}), &made);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->get_type(), InputEvent::MOUSE_BUTTON);
    EXPECT_EQ(made[0]->device, InputEvent::DEVICE_ID_EMULATION);
    EXPECT_EQ(made[1]->as<InputEventMouseMotion>()->relative, Vector2(2, 0));
    EXPECT_FALSE(made[2]->is_pressed());
    // The generated events were applied to Input as well as listed: the pointer followed the
    // finger and the left button is up again.
    EXPECT_EQ(input.get_mouse_position(), Vector2(6, 5));
    EXPECT_FALSE(input.is_action_pressed("left_mouse"));

    made.clear();
    input.set_emulate_mouse_from_touch(false);
    input.set_emulate_touch_from_mouse(true);
    feed(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true, {1, 2}), &made);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->as<InputEventScreenTouch>()->index, 0);
    EXPECT_TRUE(input.is_touch_pressed(0));
    // Emulated events are not emulated again, so both switches on cannot loop.
    input.set_emulate_mouse_from_touch(true);
    made.clear();
    // With both switches on, this release yields one touch event and stops there. Had that touch
    // been turned back into a mouse event, the list would hold more than one.
    feed(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, false, {1, 2}), &made);
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(InputTest, EventsDescribeThemselvesAndCopy) {
    auto key = InputEventKey::make(KEY_A, true);
    InputEventPtr copy = key->duplicate();
    // Changing the copy must not reach the original, which shows that duplicate makes a separate
    // event of the same concrete type.
    copy->as<InputEventKey>()->pressed = false;
    EXPECT_TRUE(key->pressed);
    // Asking for the wrong event type gives null, so callers can use the cast as a type test.
    EXPECT_EQ(key->as<InputEventMouseButton>(), nullptr);
    EXPECT_FALSE(key->as_text().empty());
    auto mb = InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true, {1, 2});
    // Only the local position moves; global_position keeps the (1, 2) given to make.
    mb->set_position({10, 20});
    EXPECT_EQ(mb->get_position(), Vector2(10, 20));
    EXPECT_EQ(mb->global_position, Vector2(1, 2));
    EXPECT_TRUE(InputEventMouseButton::make(MOUSE_BUTTON_WHEEL_DOWN, true)->is_wheel());
    EXPECT_EQ(InputEventText::make("é")->text, "é");
}

} // namespace
} // namespace engine
