/*
 * Checks the rectangles that containers, anchors and labels work out from minimum sizes, size
 * flags and theme constants. The first test runs a table: each row builds a container under the
 * fixture's screen, fills it with plain rects, sets its size, runs a layout pass and compares the
 * children. Later tests build small trees by hand. Children of containers are read after layout()
 * or a frame, because their placement is deferred, while anchored rects are read straight after
 * the setter. The wrapping test takes its expected values from the default font, so it is skipped
 * when there is none.
 */
#include <gtest/gtest.h>

#include "common/ui_test_support.h"
#include "engine/render/font.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/v_box_container.h"

namespace engine::testing {
namespace {

using LayoutTest = UiTest;

// Rows give only the leading fields they need: {{20, 5}} sets min and leaves both flags at
// SIZE_FILL and ratio at 1, while a row that needs ratio must spell out both flags first.
// Reordering h_flags and v_flags would still compile and silently swap their meaning in the table.
struct ChildSpec {
    Vector2 min;
    int h_flags = Control::SIZE_FILL;
    int v_flags = Control::SIZE_FILL;
    float ratio = 1.0f;
};

// make is a factory because add_child takes ownership, which a const table could not hand over
// from a stored pointer. expected holds one rect per child, in child order and relative to the
// container's own corner.
struct LayoutCase {
    const char* name;
    std::function<std::unique_ptr<Container>()> make;
    Vector2 size;
    std::vector<ChildSpec> children;
    std::vector<Rect2> expected;
};

// The separation is an override, so the expected rects do not depend on the theme's value.
std::unique_ptr<Container> hbox(int separation,
                                BoxContainer::AlignmentMode align = BoxContainer::ALIGNMENT_BEGIN) {
    auto c = std::make_unique<HBoxContainer>();
    c->add_theme_constant_override("separation", separation);
    c->set_alignment(align);
    return c;
}

TEST_F(LayoutTest, ContainersPlaceChildrenAtTheSizesTheRulesGive) {
    // E takes a share of the spare room along the container's axis. C and END hold a child at its
    // minimum size and only decide where it sits in its slot.
    const int E = Control::SIZE_EXPAND_FILL;
    const int C = Control::SIZE_SHRINK_CENTER;
    const int END = Control::SIZE_SHRINK_END;
    // In the hbox rows the separations and the minimums of non-expanding children come off first,
    // and the rest is split by ratio. With one expander, 200 - 8 - 20 - 40 = 132, so the last
    // child starts at 24 + 132 + 4 = 160. Ratios 1:3 split 204 - 4 = 200 into 50 and 150. An even
    // split of 150 would give 75, under the first child's minimum of 100, so it keeps 100 and the
    // other gets 50. With no expander the group moves as a whole: (200 - 54) / 2 = 73 when
    // centred, 100 - 54 = 46 at the end.
    const std::vector<LayoutCase> cases = {
        {"hbox minimum sizes",
         [] { return hbox(4); },
         {200, 50},
         {{{20, 5}}, {{30, 5}}, {{40, 5}}},
         {{0, 0, 20, 50}, {24, 0, 30, 50}, {58, 0, 40, 50}}},
        {"hbox one expands",
         [] { return hbox(4); },
         {200, 50},
         {{{20, 5}}, {{30, 5}, E}, {{40, 5}}},
         {{0, 0, 20, 50}, {24, 0, 132, 50}, {160, 0, 40, 50}}},
        {"hbox stretch ratios 1:3",
         [] { return hbox(4); },
         {204, 10},
         {{{10, 5}, E, Control::SIZE_FILL, 1.0f}, {{10, 5}, E, Control::SIZE_FILL, 3.0f}},
         {{0, 0, 50, 10}, {54, 0, 150, 10}}},
        {"hbox share below minimum keeps the minimum",
         [] { return hbox(0); },
         {150, 10},
         {{{100, 5}, E}, {{10, 5}, E}},
         {{0, 0, 100, 10}, {100, 0, 50, 10}}},
        {"hbox centred without expand",
         [] { return hbox(4, BoxContainer::ALIGNMENT_CENTER); },
         {200, 10},
         {{{20, 5}}, {{30, 5}}},
         {{73, 0, 20, 10}, {97, 0, 30, 10}}},
        {"hbox at the end, child shrinks vertically",
         [] { return hbox(4, BoxContainer::ALIGNMENT_END); },
         {100, 20},
         {{{20, 6}, Control::SIZE_FILL, END}, {{30, 6}, Control::SIZE_FILL, C}},
         {{46, 14, 20, 6}, {70, 7, 30, 6}}},
        {"vbox separation and horizontal shrink",
         [] {
             // The shrunk child sits at (100 - 30) / 2 = 35. The expander starts at 10 + 2 + 20 +
             // 2 = 34 and takes the remaining 66 of the height.
             auto c = std::make_unique<VBoxContainer>();
             c->add_theme_constant_override("separation", 2);
             return std::unique_ptr<Container>(std::move(c));
         },
         {100, 100},
         {{{30, 10}, C}, {{10, 20}}, {{10, 10}, Control::SIZE_FILL, E}},
         {{35, 0, 30, 10}, {0, 12, 100, 20}, {0, 34, 100, 66}}},
        {"grid two columns, one expands",
         [] {
             // Column widths and row heights are shared by their cells. The second column expands
             // to 100 - 4 - 10 = 86, and the third child wraps to a row at 10 + 4 = 14. That row
             // keeps its minimum height of 30, since no child expands vertically.
             auto c = std::make_unique<GridContainer>();
             c->set_columns(2);
             c->add_theme_constant_override("h_separation", 4);
             c->add_theme_constant_override("v_separation", 4);
             return std::unique_ptr<Container>(std::move(c));
         },
         {100, 100},
         {{{10, 10}}, {{20, 10}, E}, {{10, 30}}},
         {{0, 0, 10, 10}, {14, 0, 86, 10}, {0, 14, 10, 30}}},
        {"margins",
         [] {
             // The arguments run left, top, right, bottom: the child gets 100 - 5 - 7 = 88 by 60 -
             // 6 - 8 = 46.
             auto c = std::make_unique<MarginContainer>();
             c->set_margins(5, 6, 7, 8);
             return std::unique_ptr<Container>(std::move(c));
         },
         {100, 60},
         {{{10, 10}}},
         {{5, 6, 88, 46}}},
        {"centre",
         [] { return std::unique_ptr<Container>(std::make_unique<CenterContainer>()); },
         {100, 60},
         {{{20, 10}}, {{7, 8}}},
         {{40, 25, 20, 10}, {46, 26, 7, 8}}},
    };
    // In the last row the two children are centred independently and overlap. The odd width shows
    // the rounding: (100 - 7) / 2 = 46.5 becomes 46.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Container* box = screen->add_child(c.make());
        std::vector<ColorRect*> kids;
        for (const ChildSpec& spec : c.children) {
            ColorRect* kid = box->create_child<ColorRect>("Kid");
            kid->set_custom_minimum_size(spec.min);
            kid->set_h_size_flags(spec.h_flags);
            kid->set_v_size_flags(spec.v_flags);
            kid->set_stretch_ratio(spec.ratio);
            kids.push_back(kid);
        }
        // Each size in the table is at least the container's combined minimum. A smaller one would
        // be raised to that minimum, and the expected rects would no longer describe the size
        // given.
        box->set_size(c.size);
        layout();
        // The loop below indexes expected by child, so a count mismatch has to end the test before
        // anything is read out of range.
        ASSERT_EQ(kids.size(), c.expected.size());
        for (size_t i = 0; i < kids.size(); ++i)
            EXPECT_EQ(kids[i]->get_rect(), c.expected[i]) << "child " << i;
        screen->remove_child(box);
    }
}

TEST_F(LayoutTest, ContainerMinimumSizeFollowsChildrenAndGrowsTheContainer) {
    auto* box = screen->create_child<HBoxContainer>();
    box->add_theme_constant_override("separation", 4);
    auto* a = box->create_child<ColorRect>("A");
    a->set_custom_minimum_size({20, 10});
    auto* b = box->create_child<ColorRect>("B");
    b->set_custom_minimum_size({30, 15});
    // Along the row the minimums add up with the separation, 20 + 4 + 30 = 54; across it the
    // largest counts, 15.
    EXPECT_EQ(box->get_combined_minimum_size(), Vector2(54, 15));
    EXPECT_EQ(box->get_size(), Vector2(54, 15)) << "the size never falls below the minimum";
    // A hidden child drops out together with its separation, which leaves 20 and not 24.
    b->hide();
    EXPECT_EQ(box->get_combined_minimum_size(), Vector2(20, 10));
    int resized = 0;
    // Connected after the first growth, so only later changes count. The check at the end is a
    // lower bound, as the number of steps from 54 to 84 is not fixed.
    box->resized.connect([&] { ++resized; });
    b->show();
    b->set_custom_minimum_size({60, 15});
    layout();
    EXPECT_EQ(box->get_size(), Vector2(84, 15));
    EXPECT_EQ(b->get_rect(), Rect2(24, 0, 60, 15));
    EXPECT_GE(resized, 1);
}

TEST_F(LayoutTest, NestedContainersSettleInOnePass) {
    auto* outer = screen->create_child<VBoxContainer>();
    outer->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    auto* row = outer->create_child<HBoxContainer>();
    // Without this flag the row would get just its minimum height instead of the full 270.
    row->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    auto* cell = row->create_child<ColorRect>("Cell");
    cell->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    layout();
    EXPECT_EQ(row->get_rect(), Rect2(0, 0, 480, 270));
    EXPECT_EQ(cell->get_rect(), Rect2(0, 0, 480, 270));
    EXPECT_FALSE(gui().is_layout_pending());
    // The deferred pass runs by itself at the end of a frame.
    cell->set_custom_minimum_size({0, 300});
    // The new minimum of 300 is taller than the 270 the screen offers, so the height seen after
    // the frame can only come from the minimum pushing up through both containers.
    EXPECT_TRUE(gui().is_layout_pending());
    frames(1);
    EXPECT_FALSE(gui().is_layout_pending());
    EXPECT_EQ(cell->get_size().y, 300.0f);
}

TEST_F(LayoutTest, AnchorPresetsFollowTheParent) {
    auto* holder = screen->create_child<Control>("Holder");
    holder->set_size({200, 100});
    auto* corner = holder->create_child<ColorRect>("Corner");
    corner->set_size({40, 20});
    // The last argument is a margin kept from the edges: 200 - 40 - 5 = 155 and 100 - 20 - 5 = 75.
    // The size is set first because the preset places the rect by its current size.
    corner->set_anchors_and_offsets_preset(Control::PRESET_BOTTOM_RIGHT, 5);
    EXPECT_EQ(corner->get_rect(), Rect2(155, 75, 40, 20));
    auto* centred = holder->create_child<ColorRect>("Centre");
    centred->set_size({21, 11});
    // Halves round up here, (200 - 21) / 2 = 89.5 to 90 and 44.5 to 45, unlike in CenterContainer,
    // where 46.5 gives 46.
    centred->set_anchors_and_offsets_preset(Control::PRESET_CENTER);
    EXPECT_EQ(centred->get_rect(), Rect2(90, 45, 21, 11));
    auto* wide = holder->create_child<ColorRect>("Wide");
    wide->set_size({10, 10});
    wide->set_anchors_and_offsets_preset(Control::PRESET_TOP_WIDE);
    EXPECT_EQ(wide->get_rect(), Rect2(0, 0, 200, 10));
    // No layout() follows: anchored children move with the parent's size at once. The corner
    // shifts by the full growth of 100 and 50, the centred rect by half of it, and the wide one
    // stretches.
    holder->set_size({300, 150});
    EXPECT_EQ(corner->get_rect(), Rect2(255, 125, 40, 20));
    EXPECT_EQ(centred->get_rect(), Rect2(140, 70, 21, 11));
    EXPECT_EQ(wide->get_rect(), Rect2(0, 0, 300, 10));
    // An anchor moved without keeping the offset leaves the side where it was.
    corner->set_anchor(SIDE_LEFT, 0.0f);
    EXPECT_EQ(corner->get_rect(), Rect2(255, 125, 40, 20));
    // The global rect equals the local one only because the holder was left at the origin.
    EXPECT_EQ(corner->get_global_rect(), Rect2(255, 125, 40, 20));
}

TEST_F(LayoutTest, PanelContainerShrinksToItsContent) {
    auto* panel = screen->create_child<PanelContainer>();
    auto* content = panel->create_child<ColorRect>("Content");
    content->set_custom_minimum_size({50, 20});
    layout();
    Ref<StyleBox> style = panel->get_theme_stylebox("panel");
    ASSERT_TRUE(style);
    // The margins are read from the style, so the test holds for whatever panel style the theme
    // supplies.
    const Vector2 margins = style->get_minimum_size();
    EXPECT_EQ(panel->get_size(), Vector2(50, 20) + margins);
    EXPECT_EQ(content->get_rect(),
              Rect2(Vector2(style->get_margin(SIDE_LEFT), style->get_margin(SIDE_TOP)), Vector2(50, 20)));
}

TEST_F(LayoutTest, WrappedLabelLineCountMatchesTheFontMeasurement) {
    Ref<Font> font = Font::get_default();
    if (!font) GTEST_SKIP() << "no font installed";
    struct Case {
        const char* text;
        AutowrapMode mode;
        float width;
    };
    const Case cases[] = {
        {"The heroes in the front row take the first blows of every wave.", AutowrapMode::WORD, 120},
        {"Averyveryveryverylongwordthatcannotbreak at spaces", AutowrapMode::WORD_SMART, 80},
        {"前排的英雄会先承受每一波敌人的攻击。", AutowrapMode::WORD, 90},
        {"Line one\nline two", AutowrapMode::OFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto* label = screen->create_child<Label>("L", c.text);
        label->set_autowrap_mode(c.mode);
        // A height of 1 is too small on purpose, so the height checked below must come from the
        // label growing to fit its lines.
        if (c.width > 0) label->set_size({c.width, 1});
        // This must use the same font size, wrap mode and line spacing as the label, or the two
        // line counts could differ for reasons unrelated to wrapping. A width of -1 stands for no
        // limit.
        const TextLayout expected =
            font->layout(c.text, label->get_font_size(), c.mode == AutowrapMode::OFF ? -1.0f : c.width,
                         c.mode, label->get_theme_constant("line_spacing"));
        EXPECT_EQ(label->get_line_count(), int(expected.lines.size()));
        // Guards the comparison above: text that fitted on one line would match without testing
        // any break.
        EXPECT_GE(label->get_line_count(), 2);
        EXPECT_EQ(label->get_combined_minimum_size().y, expected.size.y);
        EXPECT_EQ(label->get_size().y, expected.size.y) << "the label grew to its wrapped height";
        if (c.mode != AutowrapMode::OFF) {
            for (const TextLayout::Line& line : label->get_layout().lines)
                EXPECT_LE(line.width, c.width) << line.text;
        }
        screen->remove_child(label);
    }
}

TEST_F(LayoutTest, LabelOptionsChangeTheShownText) {
    Ref<Font> font = Font::get_default();
    if (!font) GTEST_SKIP() << "no font installed";
    auto* label = screen->create_child<Label>("L", "straße ёж");
    label->set_uppercase(true);
    // The ß stays as it is, so upper-casing keeps the number of characters. The total of 9 below
    // relies on that: six letters, a space and two more.
    EXPECT_EQ(label->get_displayed_text(), "STRAßE ЁЖ");
    label->add_theme_font_size_override("font_size", 32);
    EXPECT_EQ(label->get_line_height(), font->get_height(32));
    label->set_clip_text(true);
    // Clipped text no longer demands its width, so a container may make the label narrower than
    // its text.
    EXPECT_EQ(label->get_combined_minimum_size().x, 0.0f);
    label->set_visible_characters(3);
    // The total counts the whole text, not the 3 characters made visible.
    EXPECT_EQ(label->get_total_character_count(), 9);
}

} // namespace
} // namespace engine::testing

namespace engine::testing {
namespace {

// The room a text fits itself to: what the placement asks, never what the text itself asks.
TEST_F(LayoutTest, TheLayoutBoxIsTheRoomThePlacementGivesNotWhatTheTextAsks) {
    const std::string long_text = "A line far longer than any of the boxes below";
    struct Case {
        const char* name;
        std::function<Label*(Control*)> place;
        Vector2 box;
    };
    // A zero in box means that the placement sets no limit on that axis.
    const Case cases[] = {
        {"anchored: the size its offsets ask, though the text grew it",
         [&](Control* s) {
             auto* l = s->create_child<Label>("L", long_text);
             l->set_position(Vector2(10, 10));
             l->set_size(Vector2(60, 12));
             return l;
         },
         Vector2(60, 12)},
        {"anchored with no size: free to grow",
         [&](Control* s) { return s->create_child<Label>("L", long_text); }, Vector2(0, 0)},
        {"the custom minimum size counts as asked",
         [&](Control* s) {
             auto* l = s->create_child<Label>("L", long_text);
             l->set_custom_minimum_size(Vector2(70, 20));
             return l;
         },
         Vector2(70, 20)},
        {"in a column: the column's width less its margins, free downwards",
         [&](Control* s) {
             // The label gets 90 - 4 - 6 = 80 across. Only the two side margins are overridden, as
             // the free height makes the others irrelevant to the result.
             auto* margins = s->create_child<MarginContainer>("M");
             margins->add_theme_constant_override("margin_left", 4);
             margins->add_theme_constant_override("margin_right", 6);
             margins->set_size(Vector2(90, 0));
             auto* column = margins->create_child<VBoxContainer>("Column");
             return column->create_child<Label>("L", long_text);
         },
         Vector2(80, 0)},
        {"in a row: free along the row",
         [&](Control* s) {
             // A row without an expand flag sets no width for the label, so only its height of 30
             // is a limit; the next case adds the flag and gets the full 400.
             auto* row = s->create_child<HBoxContainer>("Row");
             row->set_size(Vector2(90, 30));
             return row->create_child<Label>("L", long_text);
         },
         Vector2(0, 30)},
        {"given more than it asks: all it is given",
         [&](Control* s) {
             auto* row = s->create_child<HBoxContainer>("Row");
             row->set_size(Vector2(400, 30));
             Label* l = row->create_child<Label>("L", "Short");
             l->set_h_size_flags(Control::SIZE_EXPAND_FILL);
             return l;
         },
         Vector2(400, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Control* holder = screen->create_child<Control>("Holder");
        Label* label = c.place(holder);
        layout();
        EXPECT_EQ(label->get_layout_box(), c.box);
        // Freeing the holder removes whatever tree the case built around its label. The deletion
        // is queued, so a frame has to run before the next case starts.
        holder->queue_free();
        frames(1);
    }
}

} // namespace
} // namespace engine::testing
