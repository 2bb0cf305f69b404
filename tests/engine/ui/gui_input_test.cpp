/*
 * Sends pointer and key events through the GUI and checks which control reacts. A pointer event
 * goes to the topmost control under the point, as decided by drawing order, layers, clipping and
 * mouse filters; a passing control hands it on to its parent, and what nobody takes ends in
 * unhandled input. Keys go to the focus owner. The later tests let time pass with frames() to
 * follow tooltips and hover under a pointer that does not move. Controls are added to the
 * fixture's screen, where a later sibling covers an earlier one.
 */
#include <gtest/gtest.h>

#include "common/ui_test_support.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"

namespace engine::testing {
namespace {

// Records a button's signals. The handlers hold this probe's address, so it must not be copied or
// moved, and the button must not emit once the probe is gone.
class ButtonProbe {
public:
    explicit ButtonProbe(BaseButton* b) {
        b->pressed.connect([this] { ++pressed; });
        b->toggled.connect([this](bool on) { toggles.push_back(on); });
        b->button_down.connect([this] { ++down; });
        b->button_up.connect([this] { ++up; });
    }
    int pressed = 0, down = 0, up = 0;
    std::vector<bool> toggles;
};

using GuiInputTest = UiTest;

TEST_F(GuiInputTest, ClickingAButtonEmitsPressedOnRelease) {
    Button* b = add_rect<Button>(screen, Rect2(10, 10, 60, 20), "Ok");
    ButtonProbe probe(b);
    press({20, 15});
    EXPECT_EQ(probe.down, 1);
    EXPECT_EQ(probe.pressed, 0) << "acts on release";
    EXPECT_TRUE(b->is_pressing());
    release({20, 15});
    EXPECT_EQ(probe.up, 1);
    EXPECT_EQ(probe.pressed, 1);
    EXPECT_FALSE(b->is_pressing());
}

TEST_F(GuiInputTest, ReleaseOutsideTheButtonDoesNotAct) {
    Button* b = add_rect<Button>(screen, Rect2(10, 10, 60, 20), "Ok");
    ButtonProbe probe(b);
    press({20, 15});
    // The motion carries the held left button in its mask, as a real drag does.
    move({200, 200}, mouse_button_mask(MOUSE_BUTTON_LEFT));
    release({200, 200});
    EXPECT_EQ(probe.down, 1);
    EXPECT_EQ(probe.up, 1) << "the release still goes to the pressed button";
    EXPECT_EQ(probe.pressed, 0);
}

TEST_F(GuiInputTest, DisabledButtonDoesNotActButStillTakesTheClick) {
    // Lies under the button and counts whatever leaks through it.
    ColorRect* below = add_rect<ColorRect>(screen, Rect2(0, 0, 100, 100), "Below");
    int below_events = 0;
    below->gui_input.connect([&](const InputEvent&) { ++below_events; });
    Button* b = add_rect<Button>(screen, Rect2(10, 10, 60, 20), "Ok");
    b->set_disabled(true);
    ButtonProbe probe(b);
    click({20, 15});
    EXPECT_EQ(probe.pressed, 0);
    EXPECT_EQ(probe.down, 0);
    // Disabled does not mean transparent: the button still stops the click, so the control beneath
    // sees nothing.
    EXPECT_EQ(below_events, 0);
    b->set_disabled(false);
    click({20, 15});
    EXPECT_EQ(probe.pressed, 1);
}

TEST_F(GuiInputTest, ToggleButtonTogglesAndCodeChangesEmitToggled) {
    Button* b = add_rect<Button>(screen, Rect2(10, 10, 60, 20), "Toggle");
    b->set_toggle_mode(true);
    ButtonProbe probe(b);
    click({20, 15});
    EXPECT_TRUE(b->is_pressed());
    click({20, 15});
    EXPECT_FALSE(b->is_pressed());
    b->set_pressed(true);
    b->set_pressed(true); // no change, no signal
    b->set_pressed_no_signal(false);
    // Two clicks give true and false, the first set_pressed(true) gives true; the repeated call
    // and the silent one add nothing.
    EXPECT_EQ(probe.toggles, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(probe.pressed, 2) << "code changes do not emit pressed";

    CheckBox* check = add_rect<CheckBox>(screen, Rect2(10, 40, 60, 20), "Check");
    // A check box toggles without set_toggle_mode being called on it.
    click({15, 45});
    EXPECT_TRUE(check->is_pressed());
}

TEST_F(GuiInputTest, ActionModePressAndRightButtonMask) {
    Button* b = add_rect<Button>(screen, Rect2(10, 10, 60, 20), "B");
    ButtonProbe probe(b);
    click({20, 15}, MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(probe.pressed, 0) << "left only by default";
    // The mask now accepts both buttons; together with the press mode below, a right press acts at
    // once and its release must not act again.
    b->set_button_mask(mouse_button_mask(MOUSE_BUTTON_LEFT) | mouse_button_mask(MOUSE_BUTTON_RIGHT));
    b->set_action_mode(BaseButton::ACTION_MODE_BUTTON_PRESS);
    press({20, 15}, MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(probe.pressed, 1);
    release({20, 15}, MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(probe.pressed, 1);
}

TEST_F(GuiInputTest, MouseFilterDecidesWhoSeesTheClick) {
    // Parent panel with a child on top; the child's filter decides.
    struct Case {
        Control::MouseFilter child_filter;
        int child_events;
        int parent_events;
        // Stays 0 in each case: the parent covers the point and stops what the child lets by.
        // Passing goes up to the parent, not down to the sibling behind it.
        int below_events;
    };
    const Case cases[] = {
        {Control::MOUSE_FILTER_STOP, 1, 0, 0},
        {Control::MOUSE_FILTER_PASS, 1, 1, 0},
        {Control::MOUSE_FILTER_IGNORE, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.child_filter));
        ColorRect* below = add_rect<ColorRect>(screen, Rect2(0, 0, 200, 200), "Below");
        Panel* parent = add_rect<Panel>(screen, Rect2(10, 10, 100, 100), "Parent");
        // The position is relative to the parent, so on screen the child covers 20 to 50 and the
        // click at (25, 25) hits child, parent and the control below.
        ColorRect* child = add_rect<ColorRect>(parent, Rect2(10, 10, 30, 30), "Child");
        child->set_mouse_filter(c.child_filter);
        int child_events = 0, parent_events = 0, below_events = 0;
        child->gui_input.connect([&](const InputEvent& e) {
            // A click is a press and a release; counting presses alone gives one for each click.
            if (e.is_pressed()) ++child_events;
        });
        parent->gui_input.connect([&](const InputEvent& e) {
            if (e.is_pressed()) ++parent_events;
        });
        below->gui_input.connect([&](const InputEvent& e) {
            if (e.is_pressed()) ++below_events;
        });
        click({25, 25});
        EXPECT_EQ(child_events, c.child_events);
        EXPECT_EQ(parent_events, c.parent_events);
        EXPECT_EQ(below_events, c.below_events);
        // The returned owners are dropped at once, which destroys the controls along with the
        // handlers that refer to this round's counters. The child goes with its parent.
        screen->remove_child(below);
        screen->remove_child(parent);
    }
}

TEST_F(GuiInputTest, IgnoreLetsTheClickThroughToTheControlBelow) {
    Button* below = add_rect<Button>(screen, Rect2(10, 10, 60, 20), "Below");
    ButtonProbe probe(below);
    ColorRect* cover = add_rect<ColorRect>(screen, Rect2(0, 0, 100, 100), "Cover");
    click({20, 15});
    EXPECT_EQ(probe.pressed, 0) << "the cover stops the click";
    cover->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    click({20, 15});
    EXPECT_EQ(probe.pressed, 1);
    // Back to stopping clicks, so that hiding alone explains why the next one gets through.
    cover->set_mouse_filter(Control::MOUSE_FILTER_STOP);
    cover->hide();
    click({20, 15});
    EXPECT_EQ(probe.pressed, 2) << "a hidden control takes nothing";
}

TEST_F(GuiInputTest, UnconsumedEventsReachUnhandledInput) {
    ProbeNode* probe = add_probe(root(), "World");
    probe->set_process_unhandled_input(true);
    ColorRect* passing = add_rect<ColorRect>(screen, Rect2(0, 0, 50, 50), "Pass");
    passing->set_mouse_filter(Control::MOUSE_FILTER_PASS);
    add_rect<ColorRect>(screen, Rect2(100, 0, 50, 50), "Stop");
    // Setting up may already have written to the log; only entries from the click should count.
    log.clear();
    click({10, 10});
    // Two entries, one for the press and one for the release.
    EXPECT_EQ(std::count(log.begin(), log.end(), "World:unhandled"), 2) << "PASS with no taker";
    log.clear();
    click({110, 10});
    EXPECT_EQ(std::count(log.begin(), log.end(), "World:unhandled"), 0);
    log.clear();
    click({300, 200});
    EXPECT_EQ(std::count(log.begin(), log.end(), "World:unhandled"), 2) << "no control there";
}

TEST_F(GuiInputTest, ControlAtFollowsDrawingOrderLayersAndClipping) {
    ColorRect* a = add_rect<ColorRect>(screen, Rect2(0, 0, 100, 100), "A");
    ColorRect* b = add_rect<ColorRect>(screen, Rect2(50, 50, 100, 100), "B");
    // The point (75, 75) lies in the overlap of both rectangles, 50 to 100 on each axis.
    EXPECT_EQ(gui().control_at({75, 75}), b) << "later sibling is on top";
    a->set_z_index(1);
    EXPECT_EQ(gui().control_at({75, 75}), a) << "higher z is on top";
    auto* layer = root()->create_child<CanvasLayer>("Hud");
    layer->set_layer(5);
    ColorRect* hud = add_rect<ColorRect>(layer, Rect2(70, 70, 10, 10), "HudRect");
    EXPECT_EQ(gui().control_at({75, 75}), hud) << "higher canvas layer wins over z";
    layer->hide();
    EXPECT_EQ(gui().control_at({75, 75}), a);
    layer->show();

    Control* clip = add_rect<Control>(screen, Rect2(200, 0, 20, 20), "Clip");
    // The clipping parent takes no part in the hit test itself, so a hit can only be its child and
    // a miss gives null.
    clip->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    ColorRect* inside = add_rect<ColorRect>(clip, Rect2(0, 0, 60, 60), "Inside");
    // The child reaches from 200 to 260, past the parent's edge at 220, and is hit there as long
    // as the parent does not clip.
    EXPECT_EQ(gui().control_at({230, 30}), inside);
    clip->set_clip_contents(true);
    EXPECT_EQ(gui().control_at({230, 30}), nullptr) << "outside the clipping parent";
    EXPECT_EQ(gui().control_at({210, 10}), inside);

    Control* scaled = add_rect<ColorRect>(screen, Rect2(300, 100, 20, 20), "Scaled");
    // Doubled from its top left corner, the square covers 300 to 340 and 100 to 140. The point
    // (335, 135) would miss the unscaled 20 pixels.
    scaled->set_scale({2, 2});
    EXPECT_EQ(gui().control_at({335, 135}), scaled) << "scale applies to the hit area";
}

TEST_F(GuiInputTest, HoverEnterExitAndFocusOnClick) {
    Button* b = add_rect<Button>(screen, Rect2(10, 10, 60, 20), "B");
    ColorRect* other = add_rect<ColorRect>(screen, Rect2(100, 10, 60, 20), "Other");
    std::vector<std::string> events;
    b->mouse_entered.connect([&] { events.push_back("enter"); });
    b->mouse_exited.connect([&] { events.push_back("exit"); });
    b->focus_entered.connect([&] { events.push_back("focus"); });
    b->focus_exited.connect([&] { events.push_back("unfocus"); });
    move({20, 15});
    EXPECT_TRUE(b->is_hovered());
    // Moving within the button must not report a second entry.
    move({25, 15});
    move({300, 200});
    click({20, 15});
    EXPECT_TRUE(b->has_focus());
    // The pointer leaves the button, which gives the second exit, while the button keeps the
    // focus.
    click({110, 15}); // not focusable: the focus stays
    EXPECT_TRUE(b->has_focus());
    EXPECT_FALSE(other->has_focus());
    b->release_focus();
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit", "enter", "focus", "exit", "unfocus"}));
}

TEST_F(GuiInputTest, FocusedControlGetsKeysAndUiAcceptActsOnAButton) {
    Button* b = add_rect<Button>(screen, Rect2(10, 10, 60, 20), "B");
    ButtonProbe probe(b);
    key(KEY_ENTER);
    EXPECT_EQ(probe.pressed, 0) << "not focused";
    b->grab_focus();
    key(KEY_ENTER);
    EXPECT_EQ(probe.pressed, 1);
    // Taking away the ability to hold focus also drops the focus it has now.
    b->set_focus_mode(Control::FOCUS_NONE);
    EXPECT_FALSE(b->has_focus());
}

TEST_F(GuiInputTest, RemovedOrFreedControlsLoseFocusAndHover) {
    Button* b = add_rect<Button>(screen, Rect2(10, 10, 60, 20), "B");
    move({20, 15});
    b->grab_focus();
    press({20, 15});
    int exits = 0;
    // Connected after the pointer came in, so the one exit counted is the one caused by the
    // removal.
    b->mouse_exited.connect([&] { ++exits; });
    // Holding the owner keeps the button alive, so leaving the tree is tested apart from being
    // destroyed. Focus and hover must be gone already at this point.
    std::unique_ptr<Node> owned = screen->remove_child(b);
    EXPECT_EQ(gui().get_focus_owner(), nullptr);
    EXPECT_EQ(gui().get_hovered_control(), nullptr);
    EXPECT_EQ(exits, 1);
    owned.reset();
    release({20, 15}); // the pressed control is gone: nothing to deliver to, no crash
    EXPECT_EQ(gui().get_mouse_focus(), nullptr);
}

TEST_F(GuiInputTest, TooltipShowsAfterTheDelayAndHidesOnLeave) {
    ColorRect* r = add_rect<ColorRect>(screen, Rect2(10, 10, 60, 20), "R");
    r->set_tooltip_text("Strength of the hero");
    move({20, 15});
    frames(10); // 1/6 s
    EXPECT_EQ(gui().get_tooltip_control(), nullptr);
    // With the 10 frames before, 40 in all, which is past the delay.
    frames(30);
    Control* tip = gui().get_tooltip_control();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->get_theme_type_variation(), "TooltipPanel");
    auto* label = dynamic_cast<Label*>(tip->find_child("TooltipLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_text(), "Strength of the hero");
    // The tooltip must not take the pointer itself, or it would steal the hover from the control
    // it describes.
    EXPECT_EQ(tip->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
    EXPECT_TRUE(tip->get_screen_rect().get_area() > 0);
    // Leaving closes the tooltip at once, with no frame in between.
    move({300, 200});
    EXPECT_EQ(gui().get_tooltip_control(), nullptr);
}

// Under a pointer that rests, a control may tell another text or move away (a shop card takes its
// next offer, cards are rearranged): the shown tooltip closes on the next frame, and what lies under
// the pointer then brings up its own tooltip after the delay.
TEST_F(GuiInputTest, ATooltipFollowsWhatLiesUnderARestingPointer) {
    ColorRect* r = add_rect<ColorRect>(screen, Rect2(10, 10, 60, 20), "R");
    ColorRect* other = add_rect<ColorRect>(screen, Rect2(100, 10, 60, 20), "Other");
    r->set_tooltip_text("Frostkeeper");
    other->set_tooltip_text("Ember");
    // Gives the text of the tooltip on show, or a marker when there is none, so that both states
    // can be compared as strings.
    const auto shown = [&]() -> std::string {
        const Control* tip = gui().get_tooltip_control();
        const auto* label =
            tip != nullptr ? dynamic_cast<const Label*>(tip->find_child("TooltipLabel")) : nullptr;
        return label != nullptr ? label->get_text() : std::string("(none)");
    };
    move({20, 15});
    frames(40);
    EXPECT_EQ(shown(), "Frostkeeper");

    r->set_tooltip_text("Stonehide");
    frames(1);
    EXPECT_EQ(shown(), "(none)") << "the old text closes at once";
    // The delay starts anew for the changed text, without any motion of the pointer.
    frames(40);
    EXPECT_EQ(shown(), "Stonehide");

    // The controls trade places under the pointer.
    r->set_position({100, 10});
    // With both moved, the other control lies under the resting pointer at (20, 15).
    other->set_position({10, 10});
    frames(1);
    EXPECT_EQ(shown(), "(none)");
    EXPECT_EQ(gui().get_hovered_control(), other) << "the hover follows too";
    frames(40);
    EXPECT_EQ(shown(), "Ember");

    // Nothing changed: the tooltip stays.
    frames(60);
    EXPECT_EQ(shown(), "Ember");
}

// No tooltip is up and the pointer rests: a control that comes under it, while the wait runs or after
// the wait ended on something with nothing to tell, takes the hover and, after the delay, shows its
// own tooltip, with no motion of the pointer.
TEST_F(GuiInputTest, AControlComingUnderARestingPointerWithNoTooltipUpBringsItsOwn) {
    struct Case {
        const char* name;
        // Ten frames fall within the wait; 60 let it end over the control without a tooltip text.
        int frames_before_it_comes; // the wait is 40 frames here
    };
    const Case cases[] = {{"while the wait runs", 10}, {"after the wait found nothing", 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColorRect* bare = add_rect<ColorRect>(screen, Rect2(10, 10, 60, 20), "Bare");
        // Added after the bare control, so it will be on top when it moves to the same place;
        // until then it is far from the pointer.
        ColorRect* card = add_rect<ColorRect>(screen, Rect2(200, 10, 60, 20), "Card");
        card->set_tooltip_text("Salamander Scale");
        move({20, 15});
        frames(c.frames_before_it_comes);
        EXPECT_EQ(gui().get_tooltip_control(), nullptr) << "the bare control has nothing to tell";
        card->set_position({10, 10}); // the card comes in over the bare control
        frames(1);
        EXPECT_EQ(gui().get_hovered_control(), card) << "the hover follows";
        frames(40);
        const Control* tip = gui().get_tooltip_control();
        ASSERT_NE(tip, nullptr);
        const auto* label = dynamic_cast<const Label*>(tip->find_child("TooltipLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->get_text(), "Salamander Scale");
        // A press closes the tooltip, and a control coming under the pointer after it waits for motion.
        click({20, 15});
        card->set_position({200, 10});
        // Well past the delay, so a missing tooltip is not merely a late one.
        frames(60);
        EXPECT_EQ(gui().get_tooltip_control(), nullptr);
        // Freed only later, so the frames below let it happen. The pointer is moved off first, so
        // that the next round begins with a fresh entry.
        card->queue_free();
        bare->queue_free();
        move({400, 250});
        frames(2);
    }
}

// The control whose tooltip is up goes away under a resting pointer: the control beneath it takes the
// hover and, after the delay, shows its own tooltip.
TEST_F(GuiInputTest, WhenTheHoveredControlGoesTheOneBeneathTakesTheRestingPointer) {
    ColorRect* beneath = add_rect<ColorRect>(screen, Rect2(10, 10, 60, 20), "Beneath");
    // Covers the same rectangle and was added later, so it takes the hover and its text shows
    // first.
    ColorRect* top = add_rect<ColorRect>(screen, Rect2(10, 10, 60, 20), "Top");
    beneath->set_tooltip_text("Tavil");
    top->set_tooltip_text("Manual of Might");
    move({20, 15});
    frames(40);
    ASSERT_NE(gui().get_tooltip_control(), nullptr);
    std::unique_ptr<Node> gone = top->get_parent()->remove_child(top); // taken out between frames
    // The tooltip closes with the removal itself, while the hover finds the control beneath only
    // on the next frame.
    EXPECT_EQ(gui().get_tooltip_control(), nullptr);
    frames(1);
    EXPECT_EQ(gui().get_hovered_control(), beneath);
    frames(40);
    const Control* tip = gui().get_tooltip_control();
    ASSERT_NE(tip, nullptr);
    const auto* label = dynamic_cast<const Label*>(tip->find_child("TooltipLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_text(), "Tavil");
}

TEST_F(GuiInputTest, CustomTooltipHookBuildsTheTooltip) {
    ColorRect* r = add_rect<ColorRect>(screen, Rect2(10, 10, 60, 20), "R");
    r->set_tooltip_text("line one\nline two");
    std::string seen;
    // The hook receives the tooltip text unchanged, line break included, and returns ownership of
    // the control to show.
    r->set_tooltip_hook([&](const std::string& text) {
        seen = text;
        auto c = std::make_unique<ColorRect>("Custom");
        // An empty rectangle has no content to size it, so it asks for a size of its own.
        c->set_custom_minimum_size({40, 12});
        return std::unique_ptr<Control>(std::move(c));
    });
    move({20, 15});
    frames(40);
    ASSERT_NE(gui().get_tooltip_control(), nullptr);
    // The hook's control is itself the tooltip, not a child of a standard panel.
    EXPECT_EQ(gui().get_tooltip_control()->get_name(), "Custom");
    EXPECT_EQ(seen, "line one\nline two");
    press({20, 15});
    EXPECT_EQ(gui().get_tooltip_control(), nullptr) << "a press hides it";
}

} // namespace
} // namespace engine::testing
