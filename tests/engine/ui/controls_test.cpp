/*
 * Checks the values, texts, geometry and theme lookup of UI controls. Controls are placed under
 * the fixture's screen, changed through setters or through pointer helpers at screen coordinates,
 * and read back through getters and through vectors filled by signal handlers. Several coordinates
 * are worked out from theme constants and font heights, so a changed theme moves the points to
 * click. The project default theme is shared between tests, so those that change its font size set
 * it to 0 at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/ui_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/render/image_texture.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/label.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/spin_box.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/texture_progress_bar.h"
#include "engine/ui/texture_rect.h"

namespace engine::testing {
namespace {

using ControlsTest = UiTest;

TEST_F(ControlsTest, RangeClampsSnapsAndRefusesBadBounds) {
    // A progress bar serves as a plain range here, with bounds 0 and 100 by default.
    auto* range = screen->create_child<ProgressBar>();
    std::vector<double> values;
    range->value_changed.connect([&](double v) { values.push_back(v); });
    range->set_step(5);
    range->set_value(12);
    // Snapped to the step: 12 lies nearer to 10 than to 15.
    EXPECT_EQ(range->get_value(), 10.0);
    range->set_value(1000);
    EXPECT_EQ(range->get_value(), 100.0);
    // The page takes room off the upper end, so the present value of 100 is pulled down to 100 -
    // 20 = 80 at once, with a signal.
    range->set_page(20);
    EXPECT_EQ(range->get_value(), 80.0) << "max - page";
    // NaN compares false with everything and could slip through a plain clamp; it must end at the
    // minimum.
    range->set_value(std::nan(""));
    EXPECT_EQ(range->get_value(), 0.0);
    {
        // Limited to this block so that only the refused call is counted. A minimum of 500 above
        // the maximum of 100 changes nothing and logs one error.
        LogCapture capture;
        range->set_min(500);
        EXPECT_EQ(range->get_min(), 0.0);
        EXPECT_EQ(capture.error_count(), 1u);
    }
    // One entry for each real change; the refused minimum adds none.
    EXPECT_EQ(values, (std::vector<double>{10, 100, 80, 0}));
    range->set_value_no_signal(50);
    EXPECT_EQ(values.size(), 4u);
    // The ratio is taken over the full span of 0 to 100. With the page taken off it would be 50 /
    // 80.
    EXPECT_DOUBLE_EQ(range->get_as_ratio(), 0.5);
}

TEST_F(ControlsTest, SliderFollowsThePointerAndTheWheel) {
    // A width of 106 less the grabber's 6 leaves 100 pixels of travel, so one pixel is one unit
    // and value 0 has the grabber's centre at x = 3. The drag from 3 to 53 therefore gives 50.
    auto* slider = add_rect<HSlider>(screen, Rect2(0, 0, 106, 10), "Speed");
    const float grabber = float(slider->get_theme_constant("grabber_size"));
    // The coordinates below hold only for this grabber size, so the test stops here if the theme
    // differs.
    ASSERT_EQ(grabber, 6.0f);
    int started = 0;
    std::vector<bool> ended;
    slider->drag_started.connect([&] { ++started; });
    slider->drag_ended.connect([&](bool changed) { ended.push_back(changed); });
    drag({3, 5}, {53, 5});
    EXPECT_EQ(slider->get_value(), 50.0);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, (std::vector<bool>{true}));
    drag({53, 5}, {500, 5});
    EXPECT_EQ(slider->get_value(), 100.0) << "clamped past the end";
    wheel({50, 5}, MOUSE_BUTTON_WHEEL_DOWN);
    EXPECT_EQ(slider->get_value(), 99.0);
    // Lowering the maximum pulls the value from 99 to 10.
    slider->set_max(10);
    slider->set_tick_count(11);
    EXPECT_EQ(slider->get_value(), 10.0);
    slider->set_editable(false);
    // On an editable slider this point would mean 0, so an unchanged 10 shows that the click was
    // ignored.
    click({3, 5});
    EXPECT_EQ(slider->get_value(), 10.0);
}

TEST_F(ControlsTest, SpinBoxShowsPrefixAndSuffixAndStepsByItsArrows) {
    auto* spin = add_rect<SpinBox>(screen, Rect2(0, 0, 100, 20), "Count");
    spin->set_max(5);
    spin->set_prefix("x");
    spin->set_suffix("heroes");
    std::vector<double> values;
    spin->value_changed.connect([&](double v) { values.push_back(v); });
    EXPECT_EQ(spin->get_text(), "x 0 heroes");
    // One pixel inside the arrow column at the right edge, whatever width the theme gives it.
    const float arrows = 100.0f - float(spin->get_theme_constant("arrow_width")) + 1.0f;
    click({arrows, 3});
    click({arrows, 3});
    // The upper half of the column steps up and the lower half down: 0, 1, 2, then back to 1.
    click({arrows, 17});
    EXPECT_EQ(spin->get_text(), "x 1 heroes");
    click({10, 3}); // on the number: no step
    wheel({10, 10}, MOUSE_BUTTON_WHEEL_UP);
    EXPECT_EQ(values, (std::vector<double>{1, 2, 1, 2}));
    spin->set_step(0.25);
    spin->set_value(1.5);
    // The step decides the number of decimals: 0.25 needs two, so 1.5 is padded to 1.50.
    EXPECT_EQ(spin->get_text(), "x 1.50 heroes");
}

TEST_F(ControlsTest, OptionButtonSelectsFromItsList) {
    auto* option = add_rect<OptionButton>(screen, Rect2(10, 10, 80, 20), "Difficulty");
    option->add_item("Easy", 10);
    option->add_item("Hard", 20);
    option->add_item("Locked", 30);
    option->set_item_disabled(2, true);
    std::vector<int> selected;
    // The signal carries the item's index, not the id passed to add_item.
    option->item_selected.connect([&](int i) { selected.push_back(i); });
    // The first item added becomes the selection without a call to select.
    EXPECT_EQ(option->get_selected(), 0);
    EXPECT_EQ(option->get_text(), "Easy");
    click({20, 15});
    ASSERT_TRUE(option->is_popup_open());
    Ref<Font> font = option->get_theme_font("font");
    // Row positions depend on the font's height, so without a font there is nothing to aim at.
    if (!font) GTEST_SKIP() << "no font installed";
    const float row = font->get_height(option->get_theme_font_size("font_size")) + 2.0f;
    const float list_top = option->get_screen_rect().get_end().y + 2.0f; // the list's style margin
    // One and a half rows down is the middle of the second row, index 1.
    click({20, list_top + row * 1.5f});
    EXPECT_FALSE(option->is_popup_open());
    EXPECT_EQ(option->get_selected_id(), 20);
    EXPECT_EQ(option->get_text(), "Hard");
    click({20, 15});
    click({20, list_top + row * 2.5f}); // disabled: stays open
    EXPECT_TRUE(option->is_popup_open());
    click({400, 250}); // outside: closes
    EXPECT_FALSE(option->is_popup_open());
    // A single signal in all: opening the list, clicking the disabled row and closing from outside
    // selected nothing.
    EXPECT_EQ(selected, (std::vector<int>{1}));
    EXPECT_EQ(option->get_item_index(30), 2);
    LogCapture capture;
    // An index past the end logs an error and keeps the selection.
    option->select(9);
    EXPECT_EQ(option->get_selected(), 1);
    EXPECT_EQ(capture.error_count(), 1u);
}

TEST_F(ControlsTest, ProgressBarFillUsesItsOwnStyle) {
    auto* bar = add_rect<ProgressBar>(screen, Rect2(0, 0, 102, 12), "Hp");
    auto* other = add_rect<ProgressBar>(screen, Rect2(0, 20, 102, 12), "Mana");
    Ref<StyleBoxFlat> fill = StyleBoxFlat::create(Color(1, 0, 0));
    // A margin of 1 on each side leaves 100 of the 102 pixels for the value, so 25% is 25 plus the
    // 2 margin pixels, 27 wide.
    fill->set_content_margin_all(1);
    bar->add_theme_stylebox_override("fill", fill);
    EXPECT_EQ(bar->get_theme_stylebox("fill").get(), fill.get());
    EXPECT_NE(other->get_theme_stylebox("fill").get(), fill.get()) << "per instance";
    bar->set_value(25);
    EXPECT_EQ(bar->get_fill_rect(), Rect2(0, 0, 27, bar->get_size().y)) << "25% of 100 plus the fill margins";
    EXPECT_EQ(bar->get_percentage_text(), "25%");
    bar->set_value(0);
    // At zero nothing is drawn at all, not even the 2 pixels of the margins.
    EXPECT_FALSE(bar->get_fill_rect().has_area());
}

TEST_F(ControlsTest, TextureBarsAndRectsUseTheirTextures) {
    Image img = Image::create(40, 10);
    Ref<ImageTexture> tex = ImageTexture::create_from_image(img);
    // Created with no size, so the size checked below can come only from the texture.
    auto* bar = add_rect<TextureProgressBar>(screen, Rect2(0, 0, 0, 0), "Bar");
    bar->set_progress_texture(tex);
    bar->set_value(50);
    EXPECT_EQ(bar->get_size(), Vector2(40, 10));
    EXPECT_EQ(bar->get_progress_region(), Rect2(0, 0, 20, 10));
    bar->set_fill_mode(TextureProgressBar::FILL_BOTTOM_TO_TOP);
    // Half of the height of 10 is filled from below, so the region starts at y = 5 and keeps the
    // full width.
    EXPECT_EQ(bar->get_progress_region(), Rect2(0, 5, 40, 5));

    auto* rect = add_rect<TextureRect>(screen, Rect2(0, 0, 0, 0), "Pic");
    rect->set_texture(tex);
    EXPECT_EQ(rect->get_size(), Vector2(40, 10)) << "keep size";
    // Without this the texture's size would hold and the stretch modes below would have no square
    // to fit into.
    rect->set_expand_mode(TextureRect::EXPAND_IGNORE_SIZE);
    rect->set_size({80, 80});
    Rect2 dst, src;
    rect->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_CENTERED);
    rect->get_draw_rects(dst, src);
    // The smaller scale wins: min(80 / 40, 80 / 10) = 2 gives 80 by 20, centred at y = (80 - 20) /
    // 2 = 30.
    EXPECT_EQ(dst, Rect2(0, 30, 80, 20));
    rect->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_COVERED);
    rect->get_draw_rects(dst, src);
    EXPECT_EQ(dst, Rect2(0, 0, 80, 80));
    // The larger scale, 8, covers the square, so only 80 / 8 = 10 of the 40 source columns are
    // seen, starting at (40 - 10) / 2 = 15.
    EXPECT_EQ(src, Rect2(15, 0, 10, 10));
}

TEST_F(ControlsTest, ThemeLookupUsesOverridesVariationsAncestorsAndDefaults) {
    Ref<Theme> theme = make_ref<Theme>();
    theme->set_color("font_color", "Label", Color(0, 1, 0));
    theme->set_type_variation("HeaderLabel", "Label");
    theme->set_color("font_color", "HeaderLabel", Color(1, 0, 0));
    theme->set_font_size("font_size", "HeaderLabel", 24);
    auto* panel = screen->create_child<PanelContainer>();
    panel->set_theme(theme);
    auto* plain = panel->create_child<Label>("Plain", "a");
    auto* header = panel->create_child<Label>("Header", "b");
    header->set_theme_type_variation("HeaderLabel");
    auto* outside = screen->create_child<Label>("Outside", "c");

    EXPECT_EQ(plain->get_theme_color("font_color"), Color(0, 1, 0)) << "ancestor's theme";
    EXPECT_EQ(header->get_theme_color("font_color"), Color(1, 0, 0)) << "variation first";
    EXPECT_EQ(header->get_theme_font_size("font_size"), 24);
    // The variation sets no line spacing, so the lookup goes on with Label, the type it varies.
    EXPECT_EQ(header->get_theme_constant("line_spacing"), 0) << "falls back to the base type";
    EXPECT_EQ(plain->get_theme_font_size("font_size"), Theme::DEFAULT_FONT_SIZE);
    // No themed ancestor here, so the expected colour is read from the engine's default theme
    // instead of being written out.
    EXPECT_EQ(outside->get_theme_color("font_color"),
              *Theme::get_engine_default()->find_color("font_color", "Label"));
    header->add_theme_color_override("font_color", Color(0, 0, 1));
    EXPECT_EQ(header->get_theme_color("font_color"), Color(0, 0, 1)) << "override wins";
    Theme::get_project_default()->set_default_font_size(10);
    EXPECT_EQ(outside->get_theme_font_size("font_size"), 10) << "project default theme";
    // The project theme outlives this test; the 10 must not reach the tests that run after it.
    Theme::get_project_default()->set_default_font_size(0);
    EXPECT_TRUE(panel->get_theme_stylebox("panel")) << "engine default style";
}

// A label keeps the theme items it measures with between measures: each kind of change reaches it,
// inside the tree or not.
TEST_F(ControlsTest, LabelMeasuresWithTheThemeItemsInForceAfterEveryKindOfChange) {
    auto grand = std::make_unique<Control>("Grand");
    auto* holder = grand->create_child<Control>("Holder");
    auto owned = std::make_unique<Label>("Plain", "abc");
    // Taken before the label's ownership moves into the holder in the second step; the label stays
    // at the same address.
    Label* label = owned.get();
    const Ref<Theme> near = make_ref<Theme>();
    near->set_font_size("font_size", "Label", 20);
    const Ref<Theme> far = make_ref<Theme>();
    far->set_font_size("font_size", "Label", 25);
    far->set_constant("outline_size", "Label", 3);
    const Ref<Theme> project = Theme::get_project_default();
    // Steps build on one another and run once, in order, since two of them move a node away. The
    // font size follows the nearest source: 12 from the project, 20 then 22 from the parent, 30
    // from the override, 22 again, 12 once the parent's theme goes, and 25 from further up.
    struct Step {
        const char* change;
        std::function<void()> apply;
        int font_size;
        float outline;
    };
    const Step steps[] = {
        {"the project theme gets an item", [&] { project->set_font_size("font_size", "Label", 12); }, 12, 0},
        {"moved under a themed control outside the tree",
         [&] {
             holder->set_theme(near);
             holder->add_child(std::move(owned));
         },
         20, 0},
        {"the parent's theme changes", [&] { near->set_font_size("font_size", "Label", 22); }, 22, 0},
        {"its own override", [&] { label->add_theme_font_size_override("font_size", 30); }, 30, 0},
        {"the override goes", [&] { label->remove_theme_font_size_override("font_size"); }, 22, 0},
        {"the parent's theme goes", [&] { holder->set_theme(Ref<Theme>()); }, 12, 0},
        {"a theme set further up", [&] { grand->set_theme(far); }, 25, 3},
        {"the tree entered",
         [&] {
             // Changed while no control uses this theme. Once set again it gives size 18, but it
             // has no outline entry, so the 3 still comes from the theme further up.
             near->set_font_size("font_size", "Label", 18);
             holder->set_theme(near);
             screen->add_child(std::move(grand));
         },
         18, 3},
    };
    for (const Step& step : steps) {
        step.apply();
        EXPECT_EQ(label->get_font_size(), step.font_size) << step.change;
        // Compares the size the label keeps with a fresh lookup, which would expose a stale copy.
        EXPECT_EQ(label->get_font_size(), label->get_theme_font_size("font_size")) << step.change;
        // The outline adds its width on both sides of the text: 3 makes the minimum 6 wider than
        // the layout.
        EXPECT_FLOAT_EQ(label->get_minimum_size().x - label->get_layout().size.x, 2.0f * step.outline)
            << step.change;
    }
    project->set_font_size("font_size", "Label", 0);
}

} // namespace
} // namespace engine::testing
