/*
 * Checks how a horizontal strip is cut into square frames as high as the strip, and how those
 * frames are copied into larger ones with a clear margin. Cutting fills the animation "default";
 * padding takes that result, with animations added by hand. Repeated calls must return the same
 * object, so pointers are compared too.
 */
#include <gtest/gtest.h>

#include "engine/core/color.h"
#include "engine/nodes2d/sprite_frames.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "resources/strip_frames.h"

namespace game {
namespace {

using engine::Ref;

// The single opaque red pixel in the top left corner is a marker: the padding test looks for it to
// see how far a frame was shifted.
Ref<engine::ImageTexture> strip(int w, int h) {
    engine::Image image = engine::Image::create(w, h);
    image.set_pixel(0, 0, engine::Color(1, 0, 0, 1));
    return engine::ImageTexture::create_from_image(image);
}

TEST(StripFrames, FrameCountFollowsTheStripHeight) {
    struct Case {
        int w, h, frames;
    };
    // Only whole squares count: 100 / 32 gives 3 and the last 4 columns are left over, while 20 is
    // narrower than one frame and gives 0.
    for (const Case& c : {Case{96, 32, 3}, Case{100, 32, 3}, Case{20, 32, 0}}) {
        const auto frames = StripFrames::create_frames_from_horizontal_strip(strip(c.w, c.h));
        ASSERT_TRUE(frames);
        EXPECT_EQ(frames->get_frame_count("default"), c.frames) << c.w;
        for (int i = 0; i < c.frames; ++i) {
            EXPECT_EQ(frames->get_frame_texture("default", i)->get_width(), 32);
            EXPECT_EQ(frames->get_frame_texture("default", i)->get_height(), 32);
        }
    }
    EXPECT_FALSE(StripFrames::create_frames_from_horizontal_strip(Ref<engine::Texture>()));
}

TEST(StripFrames, CachedByTextureAndByMargin) {
    const Ref<engine::Texture> texture = strip(96, 32);
    const auto a = StripFrames::create_frames_from_horizontal_strip(texture);
    const auto b = StripFrames::create_frames_from_horizontal_strip(texture);
    EXPECT_EQ(a.get(), b.get());
    // This strip has the same size and pixels but is another texture object: the cache goes by
    // identity, not content.
    EXPECT_NE(a.get(), StripFrames::create_frames_from_horizontal_strip(strip(96, 32)).get());

    const auto p12 = StripFrames::build_padded_spriteframes_from_existing(a, 12);
    const auto p8 = StripFrames::build_padded_spriteframes_from_existing(a, 8);
    EXPECT_NE(p12.get(), p8.get());
    EXPECT_EQ(p12.get(), StripFrames::build_padded_spriteframes_from_existing(a, 12).get());
}

TEST(StripFrames, PaddedFramesKeepTheFigureAtTheMargin) {
    const auto frames = StripFrames::create_frames_from_horizontal_strip(strip(64, 32));
    frames->add_animation("attack");
    frames->set_animation_speed("attack", 12.0);
    frames->set_animation_loop("attack", false);
    frames->add_frame("attack", frames->get_frame_texture("default", 1));
    frames->add_frame("attack", Ref<engine::Texture>()); // no texture: left out
    const auto padded = StripFrames::build_padded_spriteframes_from_existing(frames, 12);
    ASSERT_EQ(padded->get_frame_count("default"), 2);
    ASSERT_EQ(padded->get_frame_count("attack"), 1);
    EXPECT_DOUBLE_EQ(padded->get_animation_speed("attack"), 12.0);
    EXPECT_FALSE(padded->get_animation_loop("attack"));
    const engine::Image first = padded->get_frame_texture("default", 0)->get_image();
    // 32 plus 12 on both sides gives 56, so the marker from (0, 0) lands on (12, 12) and (11, 11)
    // is still clear.
    EXPECT_EQ(first.get_width(), 56);
    EXPECT_EQ(first.get_height(), 56);
    EXPECT_EQ(first.get_pixel_rgba32(12, 12), 0xff0000ffu);
    EXPECT_EQ(first.get_pixel_rgba32(0, 0), 0u);
    EXPECT_EQ(first.get_pixel_rgba32(11, 11), 0u);
}

TEST(StripFrames, AStripWithoutHeightHasNoFrames) {
    // A region of no height must not divide by zero.
    const auto frames = StripFrames::create_frames_from_horizontal_strip(
        engine::AtlasTexture::create(strip(10, 10), engine::Rect2(0, 0, 10, 0)));
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->get_frame_count("default"), 0);
}

} // namespace
} // namespace game
