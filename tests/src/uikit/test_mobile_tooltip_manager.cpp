/*
 * Drives the mobile tooltip manager with simulated touches and fixed frame counts, and checks what
 * its panel, label and hide timer do. Controls are added to the test screen first, then start()
 * sets the platform feature and adds the manager, because controls present at that moment get
 * their triggers at once while later ones need two more frames. A tap goes in as raw touch events,
 * and its result is read after three frames, since showing is deferred for layout. The panel does
 * not exist on desktop, so the helpers that read it need a mobile start.
 */
#include <gtest/gtest.h>

#include "engine/os/os.h"
#include "engine/scene/timer.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "scenes/managers/mobile_tooltip_manager.h"
#include "scenes/managers/mobile_tooltip_trigger.h"
#include "uikit_test_support.h"

namespace game {
namespace {

using engine::Rect2;
using engine::Vector2;

// The manager pointer is null until start() runs, and the scene tree owns the node behind it.
// shown() and panel_rect() go through get_panel() unchecked, so they may be called only after a
// mobile start.
class MobileTooltipTest : public testing::UiKitTest {
protected:
    void TearDown() override {
        // The feature flag is static state of the platform layer and outlives the test, so it is
        // put back to keep later tests on desktop behaviour.
        engine::OS::set_feature(MobileTooltipManager::MOBILE_FEATURE, false);
        UiKitTest::TearDown();
    }
    // Controls that share a screen get different names from their tests ("A" and "B"), while a
    // single one can keep the default.
    engine::Control* add_tip(Rect2 rect, const std::string& tip, const std::string& name = "C") {
        auto* c = add_rect<engine::Control>(screen, rect, name);
        c->set_tooltip_text(tip);
        return c;
    }
    MobileTooltipManager* start(bool mobile = true) {
        // The flag is set before the manager joins the tree, so the manager finds the wanted
        // platform from its first moment on.
        engine::OS::set_feature(MobileTooltipManager::MOBILE_FEATURE, mobile);
        manager = root()->add_child(std::make_unique<MobileTooltipManager>());
        return manager;
    }
    static bool has_trigger(engine::Control* c) {
        return c->find_child(MobileTooltipTrigger::NODE_NAME, false) != nullptr;
    }
    // Press and release land on the same point, so the drag distance is zero.
    void tap(Vector2 at, int index = 0) {
        touch(index, true, at);
        touch(index, false, at);
        frames(3); // the show waits two frames for layout
    }
    bool shown() const { return manager->get_panel()->is_visible(); }
    Rect2 panel_rect() const { return manager->get_panel()->get_rect(); }

    MobileTooltipManager* manager = nullptr;
};

TEST_F(MobileTooltipTest, DesktopAttachesNothing) {
    auto* c = add_tip(Rect2(10, 10, 50, 20), "Hello");
    start(false);
    frames(3);
    EXPECT_FALSE(manager->is_enabled());
    EXPECT_FALSE(has_trigger(c));
    EXPECT_FALSE(c->has_meta(MobileTooltipManager::TRIGGER_META_KEY));
    EXPECT_EQ(manager->get_panel(), nullptr);
    // Both ways in are tried, a real touch and a direct call, and neither may build the panel on
    // desktop. The pointer itself is tested because shown() would dereference null here.
    tap(Vector2(20, 20));
    manager->show_for_control(c, Vector2(20, 20));
    EXPECT_EQ(manager->get_panel(), nullptr);
}

TEST_F(MobileTooltipTest, TriggersAttachToControlsWithText) {
    auto* early = add_tip(Rect2(10, 10, 50, 20), "Early");
    // Text made of nothing but spaces and line breaks counts as no tooltip.
    auto* blank = add_tip(Rect2(70, 10, 50, 20), "   \n");
    start();
    EXPECT_EQ(manager->get_layer(), 1000);
    EXPECT_TRUE(has_trigger(early));
    EXPECT_EQ(early->get_meta(MobileTooltipManager::TRIGGER_META_KEY).as_bool(), true);
    EXPECT_FALSE(has_trigger(blank));

    // The control enters with empty text and gets its real text before a frame has run. The
    // delayed pick-up lets a screen fill in its texts after adding its controls.
    auto* late = add_tip(Rect2(10, 40, 50, 20), "");
    late->set_tooltip_text("Set by its screen in the same frame");
    frames(1);
    EXPECT_FALSE(has_trigger(late)); // waits one more frame
    frames(1);
    EXPECT_TRUE(has_trigger(late));
    manager->register_control(late); // at most one trigger
    // The control has no children of its own, so a count of one means the second registration
    // added nothing.
    EXPECT_EQ(late->get_child_count(), 1);

    blank->set_tooltip_text("Now it has text");
    // No frame runs between this call and the check, so a refresh attaches the trigger
    // immediately.
    manager->refresh_control(blank);
    EXPECT_TRUE(has_trigger(blank));
}

TEST_F(MobileTooltipTest, TapShowsDragDoesNot) {
    auto* c = add_tip(Rect2(200, 150, 80, 40), "Strength");
    start();
    struct Case {
        float move;
        bool shows;
    };
    // The drag limit is inclusive: 12 pixels still count as a tap and 13 do not. Both end points,
    // x 232 and 233, lie inside the control's 200 to 280, so distance alone decides.
    for (Case k : {Case{13.0f, false}, Case{12.0f, true}}) {
        SCOPED_TRACE(k.move);
        // A touch made while a tip is up is spent on hiding it, so every case has to begin with
        // nothing shown.
        manager->hide_tooltip();
        const Vector2 from(220, 160);
        const Vector2 to = from + Vector2(k.move, 0);
        touch(0, true, from);
        touch_drag(0, to, Vector2(k.move, 0));
        touch(0, false, to);
        frames(3);
        EXPECT_EQ(shown(), k.shows);
        if (k.shows) {
            EXPECT_EQ(manager->get_active_control(), c);
            EXPECT_EQ(manager->get_label()->get_text(), "Strength");
            // The panel's bottom edge sits 20 pixels over the release point: with to.y at 160 it
            // ends at 140, whatever height the text gives it.
            EXPECT_FLOAT_EQ(panel_rect().position.y, to.y - 20.0f - panel_rect().size.y); // above the finger
        }
    }
}

TEST_F(MobileTooltipTest, PlacementStaysOnScreen) {
    add_tip(Rect2(0, 0, 40, 20), "Corner text");
    add_tip(Rect2(440, 200, 40, 70), "Right edge text");
    start();
    tap(Vector2(5, 5)); // near the top-left corner: below the finger, margin from the side
    ASSERT_TRUE(shown());
    // Above the finger the panel would end at 5 - 20 = -15, off the screen, so it flips below: 5 +
    // 20 = 25.
    EXPECT_FLOAT_EQ(panel_rect().position.y, 25.0f);
    EXPECT_FLOAT_EQ(panel_rect().position.x, 12.0f);
    tap(Vector2(300, 300)); // an outside tap hides it
    EXPECT_FALSE(shown());
    // Two pixels from the right edge of the 480 by 270 screen, the panel is pushed left until its
    // right side stands at 468.
    tap(Vector2(478, 260));
    ASSERT_TRUE(shown());
    const Rect2 r = panel_rect();
    EXPECT_FLOAT_EQ(r.position.x + r.size.x, 480.0f - 12.0f);
    EXPECT_GE(r.position.y, 12.0f);
    EXPECT_LE(r.position.y + r.size.y, 270.0f - 12.0f);

    // The placement rule on its own, for a panel larger than the screen: stays at the margin.
    EXPECT_EQ(manager->place(Vector2(100, 100), Vector2(600, 400), Vector2(480, 270)), Vector2(12, 12));
}

TEST_F(MobileTooltipTest, WidthRules) {
    start();
    EXPECT_DOUBLE_EQ(manager->text_width(10.0, 480.0), 140.0);   // one word: at least 140
    EXPECT_DOUBLE_EQ(manager->text_width(1000.0, 480.0), 360.0); // long: wraps at 360
    EXPECT_DOUBLE_EQ(manager->text_width(1000.0, 300.0), 276.0); // narrow screen: width - 24
    EXPECT_DOUBLE_EQ(manager->text_width(1000.0, 100.0), 76.0);  // floor follows the limit
    // Between the floor and the cap the width is the text's own plus 10, so 200 gives 210.
    EXPECT_DOUBLE_EQ(manager->text_width(200.0, 480.0), 210.0);
    // Here the limit would be 10 - 24 = -14; the result is held at 1 so that the width never
    // becomes zero or negative.
    EXPECT_DOUBLE_EQ(manager->text_width(10.0, 10.0), 1.0);

    add_tip(Rect2(100, 100, 50, 20), "Word");
    frames(2); // picked up two frames after it appeared
    tap(Vector2(110, 110));
    ASSERT_TRUE(shown());
    // Checks that the 140 floor from text_width reaches the label that is laid out, not just the
    // calculation.
    EXPECT_GE(manager->get_label()->get_size().x, 140.0f);
}

TEST_F(MobileTooltipTest, TapWhileShownOnlyHides) {
    add_tip(Rect2(10, 100, 60, 30), "First", "A");
    auto* second = add_tip(Rect2(100, 100, 60, 30), "Second", "B");
    start();
    tap(Vector2(20, 110));
    ASSERT_TRUE(shown());
    // The finger lands on another control that has a tip, yet this tap closes the open one and
    // shows nothing new.
    tap(Vector2(110, 110));
    EXPECT_FALSE(shown());
    // The press that hides a tip marks its finger so that the release is ignored. A mark left
    // behind would swallow the next tap, which the following lines show does open the second tip.
    EXPECT_FALSE(manager->consume_touch_release_suppression(0)); // the mark did not outlive its release
    tap(Vector2(110, 110));
    ASSERT_TRUE(shown());
    EXPECT_EQ(manager->get_active_control(), second);
    EXPECT_EQ(manager->get_label()->get_text(), "Second");
}

TEST_F(MobileTooltipTest, HidesAfterDisplayTimeUnlessZero) {
    add_tip(Rect2(10, 100, 60, 30), "Timed");
    start();
    tap(Vector2(20, 110));
    ASSERT_TRUE(shown());
    // The default display time is five seconds, 300 frames; five more give it room to end.
    frames(60 * 5 + 5);
    EXPECT_FALSE(shown());

    manager->tooltip_display_time = 0.0;
    // The first tip has timed out by now, so this tap opens a new one and is not used up by
    // hiding.
    tap(Vector2(20, 110));
    frames(60 * 20);
    EXPECT_TRUE(shown());
    tree->set_paused(true);
    // The new time applies from the next show on; the tip now on screen was opened with zero and
    // has no end of its own.
    manager->tooltip_display_time = 1.0;
    tap(Vector2(300, 250)); // outside: hides, also while paused
    EXPECT_FALSE(shown());
    tap(Vector2(20, 110));
    // 70 frames are about 1.17 seconds, just past the one second set above.
    frames(70);
    EXPECT_FALSE(shown()); // the timer runs while paused
}

TEST_F(MobileTooltipTest, OvertakenShowAndVanishedControlShowNothing) {
    auto* a = add_tip(Rect2(10, 100, 60, 30), "Alpha", "A");
    start();
    manager->show_for_control(a, Vector2(20, 110));
    // The show is still waiting for layout when the hide arrives, so the hide has to cancel the
    // pending show as well as a visible panel.
    manager->hide_tooltip();
    frames(3);
    EXPECT_FALSE(shown());
    manager->show_for_control(a, Vector2(20, 110));
    // The control is freed while its show is pending, so the manager must notice on resuming that
    // its target is gone.
    a->queue_free();
    frames(3);
    EXPECT_EQ(manager->get_active_control(), nullptr);
    // A show that was dropped must not leave the hide timer running either.
    EXPECT_FALSE(manager->get_hide_timer()->get_time_left() > 0);
}

} // namespace
} // namespace game
