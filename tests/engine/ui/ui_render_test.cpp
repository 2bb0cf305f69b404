/*
 * Draws small UI trees offscreen and checks the resulting pixels, along with how often the font
 * renders text. Each test builds nodes under the tree's root, then calls draw_frame, which steps
 * the tree before rendering it and reads the image back. Changes made to a node between frames are
 * checked in the next image.
 */
#include <gtest/gtest.h>

#include "common/render_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/input/input.h"
#include "engine/input/input_map.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"

namespace engine {
namespace {

class UiRenderTest : public OffscreenRenderTest {
protected:
    void SetUp() override {
        OffscreenRenderTest::SetUp();
        map.load_default();
        tree = std::make_unique<SceneTree>();
        tree->set_input(&input);
    }
    void TearDown() override {
        tree.reset();
        // Cleared after the tree is gone, so calls queued while its nodes are destroyed do not
        // reach the next test through the global queue.
        DeferredQueue::global().clear();
        OffscreenRenderTest::TearDown();
    }
    Image draw_frame() {
        // The step comes first so that layout has run by the time the renderer walks the tree.
        tree->step(1.0 / 60.0);
        renderer.render(*tree, server);
        return frame();
    }

    // Declared before input, which holds its address; members are destroyed in reverse, so the map
    // outlives input.
    InputMap map;
    Input input{&map};
    std::unique_ptr<SceneTree> tree;
    CanvasRenderer renderer;
};

TEST_F(UiRenderTest, ContainersLayOutBeforeDrawingAndScrollingClips) {
    auto* scroll = tree->get_root()->create_child<ScrollContainer>("Scroll");
    scroll->set_position({10, 10});
    scroll->set_size({40, 30});
    scroll->set_vertical_scroll_mode(ScrollContainer::SCROLL_MODE_SHOW_NEVER);
    auto* column = scroll->create_child<VBoxContainer>();
    // Without a gap blue starts exactly 20 below red, which the pixel positions below rely on.
    column->add_theme_constant_override("separation", 0);
    auto* red = column->create_child<ColorRect>("Red", Color(1, 0, 0));
    red->set_custom_minimum_size({0, 20});
    auto* blue = column->create_child<ColorRect>("Blue", Color(0, 0, 1));
    blue->set_custom_minimum_size({0, 40});

    Image img = draw_frame();
    EXPECT_EQ(rgba_at(img, 20, 15), 0xFF0000FFu);
    // The view covers y 10 to 40; red fills 10 to 30 and blue would run to 70, so 35 is blue and
    // 45 is cut off.
    EXPECT_EQ(rgba_at(img, 20, 35), 0x0000FFFFu);
    EXPECT_EQ(rgba_at(img, 20, 45), 0x000000FFu) << "clipped below the view";
    EXPECT_EQ(rgba_at(img, 55, 15), 0x000000FFu) << "clipped right of the view";
    // The content is 60 high in a view of 30, so 25 is within the scroll range of 30. Red then
    // ends at 10 + 20 - 25 = 5, and y 15 shows blue.
    scroll->set_v_scroll(25);
    img = draw_frame();
    EXPECT_EQ(rgba_at(img, 20, 15), 0x0000FFFFu);
}

TEST_F(UiRenderTest, UnchangedLabelsAreNotRenderedAgain) {
    Ref<Font> font = Font::get_default();
    if (!font) GTEST_SKIP() << "no font installed";
    auto* label = tree->get_root()->create_child<Label>("L", "Wave 3");
    label->set_position({100, 100});
    draw_frame();
    // Taken after a first frame has drawn the label, so only later renders count against it.
    const int64_t renders = font->get_render_count();
    for (int i = 0; i < 5; ++i)
        draw_frame();
    EXPECT_EQ(font->get_render_count(), renders);
    label->set_text("Wave 4");
    Image img = draw_frame();
    EXPECT_EQ(font->get_render_count(), renders + 1);
    // Something light was drawn where the text is.
    bool lit = false;
    for (int y = 100; y < 100 + int(label->get_size().y); ++y)
        for (int x = 100; x < 100 + int(label->get_size().x); ++x)
            lit = lit || (rgba_at(img, x, y) >> 24) > 0x80;
    EXPECT_TRUE(lit);
}

} // namespace
} // namespace engine
