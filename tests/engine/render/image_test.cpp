/*
 * Checks the image class on small pictures built in memory, comparing single pixels as packed
 * 32-bit values so that one assertion covers all four channels. Creation, pixel access and format
 * conversion come first, then copying, blending, multiplying, PNG files and cropping. Calls that
 * must fail run under a log capture, because several of them answer only with an empty image or an
 * unchanged target, and the logged errors show that the refusal was noticed. Tests that touch the
 * disk work inside a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log_capture.h"
#include "engine/render/image.h"
#include "tests/common/io_test_support.h"

using engine::Color;
using engine::Image;
using engine::Rect2i;
using engine::Vector2i;

namespace {

// Fills all four channels, so a colour with partial alpha gives an evenly translucent image.
Image solid(int w, int h, const Color& c) {
    Image img = Image::create(w, h);
    img.fill(c);
    return img;
}

} // namespace

TEST(Image, CreateIsTransparentAndRejectsBadSizes) {
    Image img = Image::create(3, 2);
    ASSERT_FALSE(img.is_empty());
    EXPECT_EQ(img.get_data().size(), 3u * 2u * 4u);
    EXPECT_EQ(img.get_pixel_rgba32(2, 1), 0u);

    engine::LogCapture log;
    EXPECT_TRUE(Image::create(0, 5).is_empty());
    EXPECT_TRUE(Image::create(-1, 5).is_empty());
    EXPECT_TRUE(Image::create(Image::MAX_SIZE + 1, 1).is_empty());
    // A 2x2 RGBA8 image needs 16 bytes; 15 is one short, and the size must match before the data
    // is accepted.
    EXPECT_TRUE(Image::create_from_data(2, 2, Image::FORMAT_RGBA8, std::vector<uint8_t>(15)).is_empty());
    // One error for each of the four refused calls: a refusal that logged twice or stayed silent
    // would change the count.
    EXPECT_EQ(log.error_count(), 4u);
}

TEST(Image, PixelsOutsideReadTransparentAndIgnoreWrites) {
    Image img = Image::create(2, 2);
    img.set_pixel(1, 0, Color::from_rgba8(10, 20, 30, 40));
    // Red sits in the highest byte and alpha in the lowest: 10, 20, 30, 40 become 0a, 14, 1e, 28.
    EXPECT_EQ(img.get_pixel_rgba32(1, 0), 0x0a141e28u);
    img.set_pixel(2, 0, Color::white());
    img.set_pixel(-1, 0, Color::white());
    EXPECT_EQ(img.get_pixel(5, 5), Color::transparent());
    EXPECT_EQ(img.get_pixel_rgba32(0, 0), 0u);
}

TEST(Image, ConvertBetweenRgbAndRgba) {
    Image img = Image::create_from_data(1, 1, Image::FORMAT_RGB8, {1, 2, 3});
    img.convert(Image::FORMAT_RGBA8);
    EXPECT_EQ(img.get_format(), Image::FORMAT_RGBA8);
    // RGB8 carries no alpha, so the conversion fills in 255; going back below simply drops the
    // alpha of 6.
    EXPECT_EQ(img.get_pixel_rgba32(0, 0), 0x010203ffu);
    img.set_pixel(0, 0, Color::from_rgba8(9, 8, 7, 6));
    img.convert(Image::FORMAT_RGB8);
    EXPECT_EQ(img.get_data(), (std::vector<uint8_t>{9, 8, 7}));
}

TEST(Image, BlitRectClipsAtEveryEdge) {
    Image src = solid(4, 4, Color::from_rgba8(255, 0, 0, 128));
    src.set_pixel(0, 0, Color::from_rgba8(0, 255, 0, 255));
    struct Case {
        const char* name;
        Rect2i src_rect;
        Vector2i dst;
        std::vector<Vector2i> red;  // expected copied pixels (from the red area)
        std::vector<Vector2i> none; // expected untouched
    };
    // Clipping must shift source and target together. With the target at (-2, -2), source pixel
    // (2, 2) lands on (0, 0) and the green corner falls outside. In "past the end" the green
    // corner lands on (2, 2), so only (3, 3) is listed as red.
    const Case cases[] = {
        {"inside", Rect2i(1, 1, 2, 2), Vector2i(0, 0), {{0, 0}, {1, 1}}, {{2, 2}, {2, 0}}},
        {"negative dst", Rect2i(0, 0, 4, 4), Vector2i(-2, -2), {{0, 0}, {1, 1}}, {{2, 2}}},
        {"past the end", Rect2i(0, 0, 4, 4), Vector2i(2, 2), {{3, 3}}, {{1, 1}, {2, 1}}},
        {"src rect outside src", Rect2i(3, 3, 5, 5), Vector2i(0, 0), {{0, 0}}, {{1, 0}, {0, 1}}},
        {"fully outside", Rect2i(0, 0, 4, 4), Vector2i(10, 0), {}, {{0, 0}, {3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image dst = Image::create(4, 4);
        dst.blit_rect(src, c.src_rect, c.dst);
        for (Vector2i p : c.red)
            EXPECT_EQ(dst.get_pixel_rgba32(p.x, p.y), 0xff000080u) << p.x << "," << p.y;
        for (Vector2i p : c.none)
            EXPECT_EQ(dst.get_pixel_rgba32(p.x, p.y), 0u) << p.x << "," << p.y;
    }
    // The green corner arrives where the source's origin lands.
    Image dst = Image::create(4, 4);
    dst.blit_rect(src, Rect2i(0, 0, 4, 4), Vector2i(1, 2));
    EXPECT_EQ(dst.get_pixel_rgba32(1, 2), 0x00ff00ffu);
}

TEST(Image, BlitRectWithMismatchedFormatsIsRefused) {
    Image dst = Image::create(2, 2);
    Image rgb = Image::create(2, 2, Image::FORMAT_RGB8);
    rgb.fill(Color::white());
    engine::LogCapture log;
    dst.blit_rect(rgb, Rect2i(0, 0, 2, 2), Vector2i());
    EXPECT_TRUE(log.has_error("Image formats differ"));
    EXPECT_EQ(dst.get_pixel_rgba32(0, 0), 0u);
}

TEST(Image, BlendRectComposesAlphaOver) {
    struct Case {
        const char* name;
        Color under;
        Color over;
        uint32_t expected;
    };
    // Colours are stored without premultiplied alpha, so the result is divided by its own alpha.
    // Half over half: alpha is 128 + 128 * 127/255, about 192 (c0); red is 255 * 128/191.75, about
    // 170 (aa); blue gets the remaining 85 (55).
    const Case cases[] = {
        {"opaque over anything replaces", Color::from_rgba8(0, 0, 255, 255),
         Color::from_rgba8(255, 0, 0, 255), 0xff0000ffu},
        {"transparent over keeps", Color::from_rgba8(0, 0, 255, 255), Color::from_rgba8(255, 0, 0, 0),
         0x0000ffffu},
        {"half over opaque mixes", Color::from_rgba8(0, 0, 255, 255), Color::from_rgba8(255, 0, 0, 128),
         0x80007fffu},
        {"half over transparent keeps colour", Color::transparent(), Color::from_rgba8(255, 0, 0, 128),
         0xff000080u},
        {"half over half", Color::from_rgba8(0, 0, 255, 128), Color::from_rgba8(255, 0, 0, 128), 0xaa0055c0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image base = solid(2, 1, c.under);
        Image top = solid(1, 1, c.over);
        base.blend_rect(top, Rect2i(0, 0, 1, 1), Vector2i(1, 0));
        EXPECT_EQ(base.get_pixel_rgba32(1, 0), c.expected);
        EXPECT_EQ(base.get_pixel(0, 0), solid(1, 1, c.under).get_pixel(0, 0)); // outside the blended area
    }
}

TEST(Image, MultiplyScalesColourNotAlpha) {
    Image img = solid(2, 2, Color::from_rgba8(200, 100, 50, 77));
    img.multiply(Color(0.5f, 1.0f, 0.0f, 0.1f));
    // 200 * 0.5 and 100 * 1.0 both give 100 (64), blue becomes 0, and alpha stays 77 (4d) despite
    // the factor of 0.1.
    EXPECT_EQ(img.get_pixel_rgba32(1, 1), 0x6464004du);
}

TEST(Image, PngRoundTripKeepsEveryPixel) {
    TempUserDir dir;
    Image img = Image::create(5, 3);
    // Every pixel gets a different colour, so swapped rows or columns would show. Alpha falls from
    // 255 to 95 across a row, which also proves that translucency survives the file.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            img.set_pixel(x, y, Color::from_rgba8(x * 50, y * 80, 7, 255 - x * 40));
    std::string file = dir.file("round.png");
    ASSERT_EQ(img.save_png(file), engine::OK);
    Image back = Image::load_from_file(file);
    EXPECT_EQ(back, img);
}

TEST(Image, LoadAndSaveFailuresAreReported) {
    TempUserDir dir;
    engine::LogCapture log;
    EXPECT_TRUE(Image::load_from_file(dir.file("missing.png")).is_empty());
    dir.write("junk.png", "not a picture");
    EXPECT_TRUE(Image::load_from_file(dir.file("junk.png")).is_empty());
    EXPECT_TRUE(Image::load_from_memory(nullptr, 0).is_empty());
    EXPECT_EQ(Image().save_png(dir.file("empty.png")), engine::ERR_INVALID_DATA);
    // Saving does not create missing parent folders; it reports that the file can't be written.
    EXPECT_EQ(solid(1, 1, Color::white()).save_png(dir.file("no/such/folder/x.png")),
              engine::ERR_FILE_CANT_WRITE);
    EXPECT_EQ(log.error_count(), 5u);
}

TEST(Image, GetRegionClipsToTheImage) {
    Image img = solid(4, 4, Color::white());
    img.set_pixel(3, 3, Color::black());
    // Only 2x2 pixels of the requested 10x10 lie inside, and the result shrinks to them instead of
    // being padded. Source pixel (3, 3) becomes (1, 1).
    Image r = img.get_region(Rect2i(2, 2, 10, 10));
    EXPECT_EQ(r.get_size(), Vector2i(2, 2));
    EXPECT_EQ(r.get_pixel_rgba32(1, 1), 0x000000ffu);
    EXPECT_TRUE(img.get_region(Rect2i(5, 5, 2, 2)).is_empty());
}
