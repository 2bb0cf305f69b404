/*
 * Records canvas commands from the nine-patch and style box code into a CanvasDrawer and compares
 * their rectangles, source regions, colours and counts with values worked out by hand. Nothing is
 * rasterised, so the checks depend on the order in which commands are recorded as well as on their
 * geometry.
 */
#include <gtest/gtest.h>

#include "engine/nodes2d/canvas_drawer.h"
#include "engine/render/image_texture.h"
#include "engine/ui/nine_patch.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/style_box_texture.h"

namespace engine {
namespace {

// Keeps recording order, so an index into the result counts texture draws alone.
std::vector<CanvasDrawer::Command> textures(const CanvasDrawer& d) {
    std::vector<CanvasDrawer::Command> out;
    for (const auto& c : d.get_commands())
        if (c.op == CanvasDrawer::Op::TEXTURE) out.push_back(c);
    return out;
}

TEST(NinePatchTest, CornersKeepTheirSizeAndTheCentreStretches) {
    Ref<ImageTexture> tex = ImageTexture::create_from_image(Image::create(12, 12));
    CanvasDrawer d;
    const float margins[4] = {4, 4, 4, 4};
    draw_nine_patch(d, tex, Rect2(10, 10, 40, 20), Rect2(), margins);
    const auto cmds = textures(d);
    ASSERT_EQ(cmds.size(), 9u);
    EXPECT_EQ(cmds[0].rect, Rect2(10, 10, 4, 4));
    EXPECT_EQ(cmds[0].src, Rect2(0, 0, 4, 4));
    // The centre takes what the margins leave: 40 - 4 - 4 = 32 wide and 20 - 4 - 4 = 12 high,
    // starting at 10 + 4.
    EXPECT_EQ(cmds[4].rect, Rect2(14, 14, 32, 12));
    EXPECT_EQ(cmds[4].src, Rect2(4, 4, 4, 4));
    EXPECT_EQ(cmds[8].rect, Rect2(46, 26, 4, 4));

    CanvasDrawer no_centre;
    draw_nine_patch(no_centre, tex, Rect2(0, 0, 40, 20), Rect2(), margins, false);
    EXPECT_EQ(textures(no_centre).size(), 8u);
}

TEST(NinePatchTest, MarginsWiderThanTheTargetShrinkWithoutOverlap) {
    Ref<ImageTexture> tex = ImageTexture::create_from_image(Image::create(12, 12));
    CanvasDrawer d;
    // Left and right together ask for 10 units of a target 6 wide, so they cannot keep their full
    // size.
    const float margins[4] = {5, 5, 5, 5};
    draw_nine_patch(d, tex, Rect2(0, 0, 6, 40), Rect2(), margins);
    for (const auto& c : textures(d)) {
        EXPECT_GT(c.rect.size.x, 0.0f);
        EXPECT_LE(c.rect.get_end().x, 6.0f);
    }
    CanvasDrawer none;
    draw_nine_patch(none, Ref<Texture>(), Rect2(0, 0, 6, 40), Rect2(), margins);
    EXPECT_TRUE(none.is_empty()) << "no texture: nothing";
}

TEST(StyleBoxTest, FlatBoxDrawsBorderAndCentreAndReportsMargins) {
    Ref<StyleBoxFlat> s = StyleBoxFlat::create(Color(0, 1, 0), Color(1, 0, 0), 2);
    EXPECT_EQ(s->get_minimum_size(), Vector2(4, 4)) << "borders are the default margins";
    s->set_content_margin(SIDE_LEFT, 6);
    // The left override of 6 replaces the border's 2 while the other sides keep it: width 20 - 6 -
    // 2 = 12, height 10 - 2 - 2 = 6.
    EXPECT_EQ(s->get_content_rect(Rect2(0, 0, 20, 10)), Rect2(6, 2, 12, 6));
    EXPECT_EQ(s->get_content_rect(Rect2(0, 0, 3, 3)).size, Vector2(0, 0)) << "never negative";
    CanvasDrawer d;
    s->draw(d, Rect2(0, 0, 20, 10));
    ASSERT_EQ(d.get_command_count(), 5u);
    // The centre is recorded first and is inset by the border width of 2, not by the content
    // margin of 6.
    EXPECT_EQ(d.get_commands()[0].rect, Rect2(2, 2, 16, 6));
    EXPECT_EQ(d.get_commands()[0].color, Color(0, 1, 0));
    CanvasDrawer empty;
    s->draw(empty, Rect2(0, 0, 0, 10));
    EXPECT_TRUE(empty.is_empty());

    Ref<StyleBoxTexture> t = StyleBoxTexture::create(ImageTexture::create_from_image(Image::create(9, 9)), 3);
    EXPECT_EQ(t->get_minimum_size(), Vector2(6, 6));
}

} // namespace
} // namespace engine
