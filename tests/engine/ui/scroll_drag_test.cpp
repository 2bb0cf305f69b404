/*
 * Exercises pointer-driven behaviour: scrolling by wheel, touch and mouse, drag and drop between
 * controls, and tab selection. Input goes in at screen positions through the fixture's helpers, so
 * the rects set at the start of a test decide which control is hit. Scroll tests share a fixture
 * with one tall child in a small view. Drag tests use a small slot class whose overrides supply,
 * accept and store the data, while gui() holds the state of the running drag. Tests that expect a
 * logged error capture the log around that call.
 */
#include <gtest/gtest.h>

#include "common/ui_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/tab_container.h"
#include "engine/ui/v_box_container.h"

namespace engine::testing {
namespace {

class ScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        scroll = add_rect<ScrollContainer>(screen, Rect2(10, 10, 100, 80), "Scroll");
        content = scroll->create_child<ColorRect>("Content");
        // The height of 400 against a view of 80 leaves 320 to scroll. The zero width lets the
        // view decide how wide the content is.
        content->set_custom_minimum_size({0, 400});
        content->set_mouse_filter(Control::MOUSE_FILTER_PASS);
        layout();
    }
    ScrollContainer* scroll = nullptr;
    ColorRect* content = nullptr;
};

TEST_F(ScrollTest, ContentFillsTheViewAndTheBarRangesFollow) {
    // Read from the theme, since the vertical bar takes its width out of the content's 100.
    const float bar = float(scroll->get_theme_constant("scroll_bar_width"));
    EXPECT_EQ(content->get_size(), Vector2(100 - bar, 400));
    EXPECT_EQ(scroll->get_v_scroll_max(), 400.0f);
    EXPECT_EQ(scroll->get_v_scroll_page(), 80.0f);
    scroll->set_v_scroll(1000);
    EXPECT_EQ(scroll->get_v_scroll(), 320.0f) << "clamped to max - page";
    EXPECT_EQ(content->get_position().y, -320.0f);
    scroll->set_v_scroll(-5);
    EXPECT_EQ(scroll->get_v_scroll(), 0.0f);
}

TEST_F(ScrollTest, WheelScrollsEvenOverAStopControlInside) {
    wheel({50, 50});
    // 80 / 8 = 10 for each wheel step.
    EXPECT_EQ(scroll->get_v_scroll(), 10.0f) << "an eighth of the page";
    content->set_mouse_filter(Control::MOUSE_FILTER_STOP);
    wheel({50, 50});
    EXPECT_EQ(scroll->get_v_scroll(), 20.0f);
    wheel({50, 50}, MOUSE_BUTTON_WHEEL_UP);
    EXPECT_EQ(scroll->get_v_scroll(), 10.0f);
    wheel({300, 200});
    EXPECT_EQ(scroll->get_v_scroll(), 10.0f) << "outside the container";
}

TEST_F(ScrollTest, TouchDragAndOptionalMouseDragScroll) {
    touch(0, true, {50, 70});
    // The last argument is the movement since the previous point. Moving the finger up scrolls
    // down, so 30 + 20 gives 50.
    touch_drag(0, {50, 40}, {0, -30});
    touch_drag(0, {50, 20}, {0, -20});
    touch(0, false, {50, 20});
    EXPECT_EQ(scroll->get_v_scroll(), 50.0f);
    drag({50, 70}, {50, 30});
    EXPECT_EQ(scroll->get_v_scroll(), 50.0f) << "mouse drag is off by default";
    scroll->set_drag_with_mouse(true);
    drag({50, 70}, {50, 30});
    // The mouse moves 40 upwards, which adds to the 50 left by the touch drag.
    EXPECT_EQ(scroll->get_v_scroll(), 90.0f);
}

TEST_F(ScrollTest, SmoothScrollingMovesTowardTheTarget) {
    scroll->set_smooth_scroll_enabled(true);
    scroll->scroll_to({0, 200});
    // With smoothing on, scroll_to sets only the target; the position starts to move with the next
    // frame.
    EXPECT_EQ(scroll->get_v_scroll(), 0.0f);
    frames(1);
    const float first = scroll->get_v_scroll();
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 200.0f);
    frames(120);
    // An exact comparison, so the movement has to end on the target and not merely come close to
    // it.
    EXPECT_EQ(scroll->get_v_scroll(), 200.0f);
    wheel({50, 50});
    // The step is added to the target, 200 + 10. Targets are clamped as well: 5000 becomes 400 -
    // 80 = 320.
    EXPECT_EQ(scroll->get_scroll_target().y, 210.0f);
    scroll->scroll_to({0, 5000});
    EXPECT_EQ(scroll->get_scroll_target().y, 320.0f);
}

// A slot that hands out its item and takes items of one kind.
class Slot : public ColorRect {
public:
    // The parameters share the members' names; inside the initialisers' parentheses the name means
    // the parameter.
    Slot(std::string name, std::string item, std::string accepts)
        : ColorRect(std::move(name)), item(std::move(item)), accepts(std::move(accepts)) {}
    std::string item;
    std::string accepts;
    std::string received;

protected:
    Variant _get_drag_data(const Vector2&) override {
        // A nil Variant means there is nothing to drag, so pressing an empty slot starts no drag.
        if (item.empty()) return Variant();
        auto preview = std::make_unique<ColorRect>("Preview");
        preview->set_size({8, 8});
        // Half the preview's size, which centres it on the pointer.
        preview->set_position({-4, -4});
        set_drag_preview(std::move(preview));
        return Variant(item);
    }
    bool _can_drop_data(const Vector2&, const Variant& data) const override {
        // Tests for a prefix: "sword" accepts "sword_1". The check for empty is needed because an
        // empty prefix matches any text, and a slot that accepts nothing would then take
        // everything.
        return !accepts.empty() && data.as_string().rfind(accepts, 0) == 0;
    }
    void _drop_data(const Vector2&, const Variant& data) override { received = data.as_string(); }
};

using DragDropTest = UiTest;

TEST_F(DragDropTest, DataGoesFromOneControlToAnotherAndIsRefusedWhereCanDropSaysNo) {
    auto* source = screen->add_child(std::make_unique<Slot>("Source", "sword_1", ""));
    source->set_rect(Rect2(0, 0, 40, 40));
    auto* weapons = screen->add_child(std::make_unique<Slot>("Weapons", "", "sword"));
    weapons->set_rect(Rect2(100, 0, 40, 40));
    auto* armour = screen->add_child(std::make_unique<Slot>("Armour", "", "shield"));
    armour->set_rect(Rect2(200, 0, 40, 40));
    std::vector<bool> ends;
    gui().drag_ended.connect([&](bool ok) { ends.push_back(ok); });

    press({20, 20});
    // Only 5 from the press point, too little to count as a drag; the next move is 40 away.
    move({25, 20}, mouse_button_mask(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(gui().is_dragging()) << "within the threshold";
    move({60, 20}, mouse_button_mask(MOUSE_BUTTON_LEFT));
    ASSERT_TRUE(gui().is_dragging());
    EXPECT_EQ(gui().get_drag_data().as_string(), "sword_1");
    ASSERT_NE(gui().get_drag_preview(), nullptr);
    move({120, 20}, mouse_button_mask(MOUSE_BUTTON_LEFT));
    // The pointer at (120, 20) plus the preview's own (-4, -4).
    EXPECT_EQ(gui().get_drag_preview()->get_position(), Vector2(116, 16)) << "offset kept from the pointer";
    EXPECT_EQ(gui().control_at({120, 20}), weapons) << "the preview ignores the pointer";
    release({120, 20});
    EXPECT_EQ(weapons->received, "sword_1");
    EXPECT_FALSE(gui().is_dragging());
    EXPECT_TRUE(source->is_drag_successful());

    drag({20, 20}, {220, 20});
    EXPECT_EQ(armour->received, "") << "can_drop said no";
    // Released over none of the slots. This and the refused drop each report false, so the list
    // ends as one success and two failures.
    drag({20, 20}, {400, 200});
    EXPECT_EQ(ends, (std::vector<bool>{true, false, false}));
    // Previews are not gone at the moment of release; a frame has to pass before the overlay is
    // empty.
    frames(1);
    EXPECT_EQ(gui().get_overlay()->get_child_count(), 0) << "previews are freed";
}

TEST_F(DragDropTest, ForceDragFromCodeDropsOnTheNextTouchRelease) {
    auto* source = screen->add_child(std::make_unique<Slot>("Source", "", ""));
    source->set_rect(Rect2(0, 0, 40, 40));
    auto* target = screen->add_child(std::make_unique<Slot>("Target", "", "gem"));
    target->set_rect(Rect2(100, 0, 40, 40));
    // The source has no item, so this touch cannot start a drag by itself. It only provides the
    // finger whose movement and release the forced drag follows.
    touch(0, true, {20, 20});
    auto preview = std::make_unique<ColorRect>("P");
    preview->set_size({6, 6});
    source->force_drag(Variant("gem_red"), std::move(preview));
    EXPECT_TRUE(gui().is_dragging());
    touch_drag(0, {110, 10}, {90, -10});
    // The preview was given no position of its own, so it sits exactly at the pointer.
    EXPECT_EQ(gui().get_drag_preview()->get_position(), Vector2(110, 10));
    touch(0, false, {110, 10});
    EXPECT_EQ(target->received, "gem_red");
    EXPECT_FALSE(gui().is_dragging());
    LogCapture capture;
    source->force_drag(Variant(), nullptr);
    EXPECT_FALSE(gui().is_dragging()) << "nil data starts nothing";
    EXPECT_EQ(capture.error_count(), 1u);
}

using TabTest = UiTest;

TEST_F(TabTest, TabsComeFromChildrenAndDisabledTabsCannotBeSelected) {
    auto* tabs = add_rect<TabContainer>(screen, Rect2(0, 0, 300, 150), "Tabs");
    auto* a = tabs->create_child<ColorRect>("Heroes");
    auto* b = tabs->create_child<ColorRect>("Items");
    auto* c = tabs->create_child<ColorRect>("Relics");
    layout();
    std::vector<int> changes;
    // Connected after the children were added, so the initial selection of the first tab is not
    // recorded.
    tabs->tab_changed.connect([&](int i) { changes.push_back(i); });
    EXPECT_EQ(tabs->get_tab_count(), 3);
    EXPECT_EQ(tabs->get_current_tab(), 0);
    EXPECT_TRUE(a->is_visible());
    EXPECT_FALSE(b->is_visible());
    EXPECT_EQ(tabs->get_tab_title(1), "Items");
    EXPECT_GT(a->get_position().y, 0.0f) << "below the tab row";

    tabs->set_tab_disabled(1, true);
    // The container sits at the origin, so tab rects serve directly as click positions. This one
    // is reused below and relies on the tab row not moving when the selection changes.
    const Rect2 second = tabs->get_tab_rect(1);
    click(second.get_center());
    EXPECT_EQ(tabs->get_current_tab(), 0);
    click(tabs->get_tab_rect(2).get_center());
    EXPECT_EQ(tabs->get_current_tab(), 2);
    EXPECT_TRUE(c->is_visible());
    EXPECT_FALSE(a->is_visible());
    tabs->set_tab_disabled(1, false);
    click(second.get_center());
    EXPECT_EQ(tabs->get_current_tab(), 1);
    {
        // The block limits the capture to the one call that should log an error.
        LogCapture capture;
        tabs->set_current_tab(7);
        EXPECT_EQ(tabs->get_current_tab(), 1) << "out of range is refused";
        EXPECT_EQ(capture.error_count(), 1u);
    }
    // The click on the disabled tab and the refused index left no entry, so only the two real
    // changes appear.
    EXPECT_EQ(changes, (std::vector<int>{2, 1}));
    tabs->set_tab_title(0, "Party");
    EXPECT_EQ(tabs->get_tab_title(0), "Party");
}

} // namespace
} // namespace engine::testing
