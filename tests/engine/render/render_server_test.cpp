#include <gtest/gtest.h>

#include <SDL.h>

#include <numbers>
#include <random>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/image_texture.h"
#include "engine/render/render_server.h"
#include "engine/render/sprite_batch.h"
#include "engine/render/texture_cache.h"
#include "tests/common/io_test_support.h"
#include "tests/common/render_test_support.h"

using namespace engine;

namespace {

constexpr uint32_t BLACK = 0x000000ffu;
constexpr uint32_t RED = 0xff0000ffu;
constexpr uint32_t GREEN = 0x00ff00ffu;
constexpr uint32_t BLUE = 0x0000ffffu;
constexpr uint32_t WHITE = 0xffffffffu;

// A 4x2 texture: left half red, right half green, opaque; column 3 of row 1 is transparent.
Ref<ImageTexture> two_colour_texture() {
    Image img = Image::create(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            img.set_pixel(x, y, x < 2 ? Color(1, 0, 0) : Color(0, 1, 0));
    img.set_pixel(3, 1, Color::transparent());
    return ImageTexture::create_from_image(img);
}

// A 2x2 mid-grey opaque square in a 4x4 transparent texture (room for outlines around it).
Ref<ImageTexture> grey_square_texture() {
    Image img = Image::create(4, 4);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            img.set_pixel(x, y, Color::from_rgba8(100, 100, 100, 255));
    return ImageTexture::create_from_image(img);
}

} // namespace

using RenderServerTest = OffscreenRenderTest;

TEST_F(RenderServerTest, PrimitivesLandOnTheirPixels) {
    server.set_clear_color(Color(0, 0, 1));
    server.draw_rect(Rect2(10, 10, 20, 10), Color(1, 0, 0));
    server.draw_rect(Rect2(50, 50, 10, 10), Color(0, 1, 0), false, 2.0f);
    server.draw_line(Vector2(100, 20.5f), Vector2(140, 20.5f), Color::white(), 3.0f);
    server.draw_circle(Vector2(200, 100), 10, Color(1, 0, 0));
    const Vector2 tri[3] = {{300, 10}, {340, 10}, {300, 50}};
    server.draw_polygon(tri, Color(0, 1, 0));
    // A concave "L": the notch must stay empty.
    const Vector2 ell[6] = {{400, 10}, {440, 10}, {440, 20}, {410, 20}, {410, 50}, {400, 50}};
    server.draw_polygon(ell, Color::white());
    const Vector2 zig[3] = {{20, 200}, {60, 200}, {60, 240}};
    server.draw_polyline(zig, Color(1, 0, 0), 2.0f);
    Image img = frame();
    ASSERT_EQ(img.get_size(), Vector2i(480, 270));

    EXPECT_EQ(rgba_at(img, 0, 0), BLUE); // clear colour
    EXPECT_EQ(rgba_at(img, 10, 10), RED);
    EXPECT_EQ(rgba_at(img, 29, 19), RED);
    EXPECT_EQ(rgba_at(img, 30, 20), BLUE);
    EXPECT_EQ(rgba_at(img, 50, 50), GREEN); // outline edge
    EXPECT_EQ(rgba_at(img, 51, 58), GREEN);
    EXPECT_EQ(rgba_at(img, 55, 55), BLUE); // outline inside stays empty
    EXPECT_EQ(rgba_at(img, 120, 20), WHITE);
    EXPECT_EQ(rgba_at(img, 120, 24), BLUE);
    EXPECT_EQ(rgba_at(img, 200, 100), RED);
    EXPECT_EQ(rgba_at(img, 200, 94), RED);
    EXPECT_EQ(rgba_at(img, 213, 100), BLUE);
    EXPECT_EQ(rgba_at(img, 305, 15), GREEN);
    EXPECT_EQ(rgba_at(img, 335, 45), BLUE); // beyond the hypotenuse
    EXPECT_EQ(rgba_at(img, 405, 45), WHITE);
    EXPECT_EQ(rgba_at(img, 435, 15), WHITE);
    EXPECT_EQ(rgba_at(img, 430, 40), BLUE); // notch of the L
    EXPECT_EQ(rgba_at(img, 40, 200), RED);
    EXPECT_EQ(rgba_at(img, 60, 220), RED);
    EXPECT_EQ(rgba_at(img, 40, 220), BLUE);
}

// Off screen, fills are written into the canvas by the server itself: they must land exactly as SDL's
// software renderer would lay them (whole pixels cut from fractional corners, translucent colours
// blended, clips kept, the order with other draws kept).
TEST_F(RenderServerTest, FillsDrawTheSamePixelsAsSdlsSoftwareRenderer) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 480, 270, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    std::mt19937 rng(7);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto byte = [&rng]() { return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng)); };
    for (int i = 0; i < 400; ++i) {
        const Rect2 r(uniform(-30.0f, 470.0f), uniform(-30.0f, 260.0f), uniform(0.2f, 60.0f),
                      uniform(0.2f, 40.0f));
        // Opaque first, then a mix, so the blended fills fall on varied pixels.
        const uint8_t alpha = i < 100 || i % 3 == 0 ? 255 : byte();
        const uint8_t red = byte(), green = byte(), blue = byte();
        const bool clipped = i % 7 == 0;
        const Rect2 clip(uniform(0.0f, 300.0f), uniform(0.0f, 150.0f), uniform(10.5f, 150.0f),
                         uniform(10.5f, 100.0f));
        if (clipped) server.push_clip_rect(clip);
        server.draw_rect(r, Color::from_rgba8(red, green, blue, alpha));
        if (clipped) server.pop_clip_rect();

        if (clipped) {
            const SDL_Rect c{int(std::floor(clip.position.x)), int(std::floor(clip.position.y)),
                             int(std::ceil(clip.size.x)), int(std::ceil(clip.size.y))};
            SDL_RenderSetClipRect(sdl, &c);
        }
        SDL_SetRenderDrawBlendMode(sdl, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl, red, green, blue, alpha);
        const SDL_FRect f{r.position.x, r.position.y, r.size.x, r.size.y};
        SDL_RenderFillRectF(sdl, &f);
        SDL_RenderSetClipRect(sdl, nullptr);
    }
    // A picture over the fills and a fill over the picture keep their order.
    Ref<ImageTexture> tex = two_colour_texture();
    server.draw_texture_rect(tex, Rect2(), Rect2(100, 100, 40, 20), Color::white());
    server.draw_rect(Rect2(110, 105, 10, 5), Color::from_rgba8(10, 20, 30, 128));
    const Image img = frame();
    const Image drawn_by_sdl = [&] {
        Image mine = Image::create(480, 270);
        std::vector<uint8_t> pixels(size_t(480) * 270 * 4);
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), 480 * 4);
        return Image::create_from_data(480, 270, Image::FORMAT_RGBA8, std::move(pixels));
    }();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    int differ = 0;
    for (int y = 0; y < 270; ++y)
        for (int x = 0; x < 480; ++x)
            if (!(x >= 100 && x < 140 && y >= 100 && y < 120) &&
                rgba_at(img, x, y) != rgba_at(drawn_by_sdl, x, y) && differ++ < 5)
                ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << rgba_at(img, x, y)
                              << " against " << rgba_at(drawn_by_sdl, x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(rgba_at(img, 105, 102), RED);
    EXPECT_EQ(rgba_at(img, 125, 102), GREEN);
    // The translucent fill lies over the picture's red.
    EXPECT_NE(rgba_at(img, 112, 107), RED);
}

// Off screen, a picture mirrored left to right is copied from mirrored pixels: it must land as SDL's
// software renderer lays a flipped copy (whose scratch surfaces round translucent pixels a few steps
// apart from a plain copy), at whole scales, from parts of the picture, faded and tinted, at fractional
// corners and across the canvas edge.
TEST_F(RenderServerTest, MirroredCopiesDrawTheSamePixelsAsSdlsFlippedCopies) {
    Image picture = Image::create(13, 9);
    std::mt19937 rng(11);
    auto byte = [&rng]() { return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng)); };
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            picture.set_pixel(x, y, Color::from_rgba8(byte(), byte(), byte(), x % 4 == 0 ? 0 : byte()));
    Ref<ImageTexture> tex = ImageTexture::create_from_image(picture);

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 480, 270, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    SDL_Texture* sdl_tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 13, 9);
    {
        std::vector<uint32_t> argb;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x) {
                const uint32_t p = picture.get_pixel_rgba32(x, y);
                argb.push_back((p << 24) | (p >> 8));
            }
        SDL_UpdateTexture(sdl_tex, nullptr, argb.data(), 13 * 4);
    }
    SDL_SetTextureBlendMode(sdl_tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sdl_tex, SDL_ScaleModeNearest);
    std::uniform_real_distribution<float> where(-20.0f, 460.0f);
    for (int i = 0; i < 300; ++i) {
        const int scale = 1 + i % 4;
        const Rect2 src = i % 3 == 0 ? Rect2(2, 1, 7, 6) : Rect2(0, 0, 13, 9);
        const Rect2 dst(where(rng), where(rng) * 0.55f, src.size.x * float(scale), src.size.y * float(scale));
        const uint8_t alpha = i % 2 == 0 ? 255 : byte(), tint = i % 5 == 0 ? byte() : 255;
        server.draw_texture_rect(tex, src, dst, Color::from_rgba8(tint, 255, 255, alpha), true);
        SDL_SetTextureColorMod(sdl_tex, tint, 255, 255);
        SDL_SetTextureAlphaMod(sdl_tex, alpha);
        const SDL_Rect s{int(src.position.x), int(src.position.y), int(src.size.x), int(src.size.y)};
        const SDL_FRect d{dst.position.x, dst.position.y, dst.size.x, dst.size.y};
        SDL_RenderCopyExF(sdl, sdl_tex, &s, &d, 0.0, nullptr, SDL_FLIP_HORIZONTAL);
    }
    const Image img = frame();
    std::vector<uint8_t> pixels(size_t(480) * 270 * 4);
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), 480 * 4);
    const Image drawn_by_sdl = Image::create_from_data(480, 270, Image::FORMAT_RGBA8, std::move(pixels));
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    int differ = 0, painted = 0;
    for (int y = 0; y < 270; ++y)
        for (int x = 0; x < 480; ++x) {
            const uint32_t mine = rgba_at(img, x, y), theirs = rgba_at(drawn_by_sdl, x, y);
            if (theirs != BLACK) ++painted;
            int most = 0;
            for (int shift = 0; shift < 32; shift += 8)
                most =
                    std::max(most, std::abs(int((mine >> shift) & 0xffu) - int((theirs >> shift) & 0xffu)));
            if (most > 6 && differ++ < 5)
                ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << mine << " against " << theirs;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(painted, 20000);
}

TEST_F(RenderServerTest, SpriteSourceFlipAndScaling) {
    Ref<ImageTexture> tex = two_colour_texture();
    server.draw_texture(tex, Vector2(10, 10));
    server.draw_texture_rect(tex, Rect2(), Rect2(20, 10, 8, 4)); // scaled x2, nearest
    server.draw_texture_rect(tex, Rect2(), Rect2(40, 10, 4, 2), Color::white(), true);
    server.draw_texture_rect(tex, Rect2(2, 0, 2, 2), Rect2(60, 10, 2, 2)); // green half only
    server.draw_texture_rect(tex, Rect2(), Rect2(70, 10, 4, 2), Color(1, 1, 1, 0.5f));
    Image img = frame();
    EXPECT_EQ(rgba_at(img, 10, 10), RED);
    EXPECT_EQ(rgba_at(img, 13, 10), GREEN);
    EXPECT_EQ(rgba_at(img, 13, 11), BLACK); // transparent texel shows the clear colour
    EXPECT_EQ(rgba_at(img, 23, 13), RED);
    EXPECT_EQ(rgba_at(img, 24, 10), GREEN);
    EXPECT_EQ(rgba_at(img, 27, 13), BLACK);
    EXPECT_EQ(rgba_at(img, 40, 10), GREEN); // flipped
    EXPECT_EQ(rgba_at(img, 43, 10), RED);
    EXPECT_EQ(rgba_at(img, 40, 11), BLACK);
    EXPECT_EQ(rgba_at(img, 60, 10), GREEN);
    EXPECT_EQ(rgba_at(img, 61, 11), BLACK);
    EXPECT_EQ(rgba_at(img, 62, 10), BLACK);
    EXPECT_NEAR(img.get_pixel(70, 10).r, 0.5f, 0.01f); // half alpha over black
}

TEST_F(RenderServerTest, RotationTurnsAboutTheCentre) {
    // 4x2 texture drawn at 8x4 and turned a quarter: it now stands 4 wide and 8 high.
    server.draw_texture_rect(two_colour_texture(), Rect2(), Rect2(100, 100, 8, 4), Color::white(), false,
                             false, std::numbers::pi_v<float> / 2);
    Image img = frame();
    EXPECT_EQ(rgba_at(img, 103, 99), RED); // clockwise: the red left half goes to the top
    EXPECT_EQ(rgba_at(img, 103, 105), GREEN);
    EXPECT_EQ(rgba_at(img, 101, 101), BLACK);
}

// Large stretched copies that run off the canvas (backdrops) are cut to what shows; each texel must
// still land where the whole copy would put it, mirrored or not.
TEST_F(RenderServerTest, StretchedSpritesCrossingTheCanvasEdgeKeepTheirTexels) {
    struct Case {
        const char* name;
        Rect2 src;
        Rect2 dst;
        bool flip_h, flip_v;
        std::vector<std::pair<Vector2i, uint32_t>> expect;
    };
    // Texels are 100 x 100 pixels (4 x 2 texture at 400 x 200), except over the bottom right (50 x 50).
    const std::vector<Case> cases = {
        {"over the top left",
         Rect2(),
         Rect2(-150, -50, 400, 200),
         false,
         false,
         {{{0, 0}, RED},
          {{49, 10}, RED},
          {{50, 10}, GREEN},
          {{249, 10}, GREEN},
          {{250, 10}, BLACK},
          {{200, 49}, GREEN},
          {{200, 50}, BLACK},
          {{149, 149}, GREEN},
          {{0, 150}, BLACK}}},
        {"over the top left, mirrored",
         Rect2(),
         Rect2(-150, -50, 400, 200),
         true,
         false,
         {{{0, 10}, GREEN},
          {{49, 10}, GREEN},
          {{50, 10}, RED},
          {{249, 10}, RED},
          {{250, 10}, BLACK},
          {{0, 100}, GREEN},
          {{100, 100}, RED}}},
        {"over the top left, upside down",
         Rect2(),
         Rect2(-150, -50, 400, 200),
         false,
         true,
         {{{200, 0}, BLACK}, {{200, 49}, BLACK}, {{200, 50}, GREEN}, {{0, 100}, RED}, {{0, 150}, BLACK}}},
        {"over the bottom right",
         Rect2(),
         Rect2(300, 200, 200, 100),
         false,
         false,
         {{{300, 200}, RED},
          {{399, 249}, RED},
          {{400, 249}, GREEN},
          {{479, 249}, GREEN},
          {{420, 260}, GREEN},
          {{460, 260}, BLACK},
          {{299, 220}, BLACK}}},
        {"the green half, over the left edge",
         Rect2(2, 0, 2, 2),
         Rect2(-100, 10, 200, 100),
         false,
         false,
         {{{0, 10}, GREEN}, {{99, 59}, GREEN}, {{50, 60}, BLACK}, {{100, 10}, BLACK}}},
    };
    Ref<ImageTexture> tex = two_colour_texture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.draw_texture_rect(tex, c.src, c.dst, Color::white(), c.flip_h, c.flip_v);
        Image img = frame();
        for (const auto& [at, colour] : c.expect)
            EXPECT_EQ(rgba_at(img, at.x, at.y), colour) << "at " << at.x << "," << at.y;
    }
}

// What lands wholly off the canvas, or outside the clip, is not sent to SDL at all; what reaches in,
// even by turning about its centre, is drawn.
TEST_F(RenderServerTest, OnlyWhatReachesTheCanvasIsSubmitted) {
    Ref<ImageTexture> tex = two_colour_texture();
    server.draw_circle(Vector2(-40, 50), 10, Color(1, 0, 0));
    server.draw_rect(Rect2(500, 10, 20, 20), Color(1, 0, 0));
    server.draw_texture_rect(tex, Rect2(), Rect2(10, 300, 8, 4));
    server.draw_line(Vector2(-50, -5), Vector2(600, -5), Color::white(), 2.0f);
    server.push_clip_rect(Rect2(100, 100, 50, 50));
    server.draw_rect(Rect2(10, 10, 20, 20), Color(0, 1, 0));
    server.pop_clip_rect();
    EXPECT_EQ(server.get_queued_command_count(), 0u);

    server.draw_circle(Vector2(-5, 50), 10, Color(1, 0, 0));
    // 4 wide and 200 tall beside the canvas; a quarter turn lays it across the left edge.
    server.draw_texture_rect(tex, Rect2(), Rect2(-30, 20, 4, 200), Color::white(), false, false,
                             std::numbers::pi_v<float> / 2);
    EXPECT_EQ(server.get_queued_command_count(), 2u);
    Image img = frame();
    EXPECT_EQ(server.get_stats().commands, 2);
    EXPECT_EQ(rgba_at(img, 2, 50), RED);
    EXPECT_NE(rgba_at(img, 30, 120), BLACK);
}

// An opaque picture over the whole canvas (a backdrop) hides what lies under it, so that is not drawn
// and the canvas is not cleared first; a picture with one see-through pixel, or faded, or turned, or
// short of an edge, hides nothing. Either way the canvas shows the same pixels.
TEST_F(RenderServerTest, WhatAnOpaqueBackdropHidesIsNotDrawn) {
    const Vector2 canvas(float(RenderServer::CANVAS_WIDTH), float(RenderServer::CANVAS_HEIGHT));
    Image opaque = Image::create(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            opaque.set_pixel(x, y, Color(0, 0, 1));
    Image holed = opaque;
    holed.set_pixel(0, 0, Color::transparent());
    const Ref<ImageTexture> blue = ImageTexture::create_from_image(opaque);
    const Ref<ImageTexture> blue_holed = ImageTexture::create_from_image(holed);
    struct Case {
        const char* name;
        Ref<ImageTexture> texture;
        Rect2 dst;
        Color modulate;
        float rotation;
        int64_t commands;  // submitted
        uint32_t top_left; // what the corner shows: the backdrop, or the red fill under it
    } cases[] = {
        {"opaque over all", blue, Rect2(Vector2(), canvas), Color::white(), 0.0f, 2, BLUE},
        {"a see-through pixel", blue_holed, Rect2(Vector2(), canvas), Color::white(), 0.0f, 3, RED},
        {"faded", blue, Rect2(Vector2(), canvas), Color(1, 1, 1, 0.5f), 0.0f, 3, 0},
        {"short of the right edge", blue, Rect2(Vector2(), canvas - Vector2(1, 0)), Color::white(), 0.0f, 3,
         BLUE},
        {"turned", blue, Rect2(Vector2(), canvas), Color::white(), 0.5f, 3, 0},
    };
    for (const Case& c : cases) {
        for (int pass = 0; pass < 2; ++pass) { // the first draw uploads the picture
            server.set_z_index(0);
            server.draw_rect(Rect2(0, 0, 40, 40), Color(1, 0, 0));
            server.set_z_index(1);
            server.draw_texture_rect(c.texture, Rect2(), c.dst, c.modulate, false, false, c.rotation);
            server.draw_rect(Rect2(100, 100, 10, 10), Color(0, 1, 0)); // over the backdrop: always drawn
            const Image img = frame();
            if (pass == 0) continue;
            EXPECT_EQ(server.get_stats().commands, c.commands) << c.name;
            if (c.top_left != 0) {
                EXPECT_EQ(rgba_at(img, 0, 0), c.top_left) << c.name;
            }
            EXPECT_EQ(rgba_at(img, 105, 105), GREEN) << c.name;
            if (c.commands == 2) {
                EXPECT_EQ(rgba_at(img, 20, 20), BLUE) << c.name << ": the fill under it is hidden";
            }
        }
    }
}

TEST_F(RenderServerTest, AtlasRegionsDrawTheirPartAndCompose) {
    Ref<ImageTexture> tex = two_colour_texture();
    Ref<AtlasTexture> right = AtlasTexture::create(tex, Rect2(2, 0, 2, 2));
    Ref<AtlasTexture> corner = AtlasTexture::create(right, Rect2(1, 0, 1, 1)); // atlas of an atlas
    EXPECT_EQ(right->get_size(), Vector2(2, 2));
    EXPECT_EQ(corner->get_base_region(), Rect2(3, 0, 1, 1));
    EXPECT_EQ(right->get_image().get_pixel_rgba32(1, 1), 0u);
    server.draw_texture(right, Vector2(10, 10));
    server.draw_texture_rect(corner, Rect2(), Rect2(20, 10, 3, 3));
    Image img = frame();
    EXPECT_EQ(rgba_at(img, 10, 10), GREEN);
    EXPECT_EQ(rgba_at(img, 11, 11), BLACK);
    EXPECT_EQ(rgba_at(img, 12, 10), BLACK);
    EXPECT_EQ(rgba_at(img, 22, 12), GREEN);
}

TEST_F(RenderServerTest, LayersAndZSortStablyBeforeSubmission) {
    // Drawn in reverse: the HUD layer first, the world last; within one (layer, z) the call order holds.
    server.set_layer(1000);
    server.draw_rect(Rect2(0, 0, 10, 10), Color(1, 0, 0));
    server.set_layer(0);
    server.set_z_index(5);
    server.draw_rect(Rect2(0, 0, 10, 10), Color(0, 1, 0));
    server.draw_rect(Rect2(20, 0, 10, 10), Color(0, 1, 0));
    server.set_z_index(0);
    server.draw_rect(Rect2(0, 0, 30, 10), Color(0, 0, 1));
    server.draw_rect(Rect2(20, 0, 10, 10), Color::white()); // same key as the blue, later: over it
    server.set_z_index(-3);
    server.draw_rect(Rect2(40, 0, 10, 10), Color(1, 0, 0));
    server.set_z_index(0);
    server.draw_rect(Rect2(40, 0, 10, 10), Color(0, 0, 1));
    Image img = frame();
    EXPECT_EQ(rgba_at(img, 5, 5), RED);    // layer 1000 over everything
    EXPECT_EQ(rgba_at(img, 25, 5), GREEN); // z 5 over z 0
    EXPECT_EQ(rgba_at(img, 15, 5), BLUE);
    EXPECT_EQ(rgba_at(img, 45, 5), BLUE); // z -3 under z 0

    // Layers and z beyond 16 bits sort the same way.
    server.set_layer(-70000);
    server.set_z_index(0);
    server.draw_rect(Rect2(60, 0, 10, 10), Color(1, 0, 0));
    server.set_layer(0);
    server.set_z_index(90000);
    server.draw_rect(Rect2(80, 0, 10, 10), Color(0, 1, 0));
    server.set_z_index(0);
    server.draw_rect(Rect2(60, 0, 30, 10), Color(0, 0, 1));
    img = frame();
    EXPECT_EQ(rgba_at(img, 65, 5), BLUE);
    EXPECT_EQ(rgba_at(img, 85, 5), GREEN);
}

TEST_F(RenderServerTest, ClipRectsNestAndLimitDrawing) {
    server.push_clip_rect(Rect2(10, 10, 20, 20));
    server.push_clip_rect(Rect2(20, 0, 100, 100)); // intersected: 20..30
    server.draw_rect(Rect2(0, 0, 100, 100), Color(1, 0, 0));
    server.pop_clip_rect();
    server.draw_rect(Rect2(0, 40, 100, 10), Color(0, 1, 0)); // outer clip still on: nothing at y 40
    server.pop_clip_rect();
    server.pop_clip_rect(); // an extra pop is harmless
    server.draw_rect(Rect2(0, 60, 10, 10), Color::white());
    Image img = frame();
    EXPECT_EQ(rgba_at(img, 25, 25), RED);
    EXPECT_EQ(rgba_at(img, 15, 25), BLACK);
    EXPECT_EQ(rgba_at(img, 35, 25), BLACK);
    EXPECT_EQ(rgba_at(img, 25, 45), BLACK);
    EXPECT_EQ(rgba_at(img, 5, 65), WHITE);
}

TEST_F(RenderServerTest, SpriteBatchDrawsManyQuadsInOneCall) {
    Ref<ImageTexture> tex = two_colour_texture();
    SpriteBatch batch(tex);
    for (int i = 0; i < 100; ++i)
        batch.add(Rect2(0, 0, 2, 2), Rect2(float(i * 3), 100, 2, 2));
    batch.add(Rect2(2, 0, 2, 1), Rect2(0, 120, 4, 2), Color::white(), true); // flipped green strip
    EXPECT_EQ(batch.get_quad_count(), 101u);
    batch.flush(server);
    EXPECT_TRUE(batch.is_empty());
    batch.flush(server); // empty: queues nothing
    EXPECT_EQ(server.get_queued_command_count(), 1u);
    Image img = frame();
    EXPECT_EQ(server.get_stats().geometry_calls, 1);
    EXPECT_EQ(server.get_stats().sdl_draw_calls, 1);
    EXPECT_EQ(rgba_at(img, 0, 100), RED);
    EXPECT_EQ(rgba_at(img, 297, 101), RED);
    EXPECT_EQ(rgba_at(img, 2, 100), BLACK);
    EXPECT_EQ(rgba_at(img, 0, 120), GREEN);
    EXPECT_EQ(rgba_at(img, 3, 121), GREEN);

    // The same sprites one call each: one SDL call per sprite.
    for (int i = 0; i < 100; ++i)
        server.draw_texture_rect(tex, Rect2(0, 0, 2, 2), Rect2(float(i * 3), 100, 2, 2));
    frame();
    EXPECT_EQ(server.get_stats().texture_copies, 100);
}

TEST_F(RenderServerTest, BadGeometryIsRefused) {
    const SpriteBatch::Vertex v[3] = {};
    const int bad[3] = {0, 1, 3};
    LogCapture log;
    server.draw_geometry(Ref<Texture>(), v, bad);
    EXPECT_EQ(server.get_queued_command_count(), 0u);
    EXPECT_TRUE(log.has_error("out of range"));
}

TEST_F(RenderServerTest, MaterialModesChangePixelsAsDocumented) {
    Ref<ImageTexture> tex = grey_square_texture();
    struct Case {
        const char* name;
        Material material;
        uint32_t centre;   // pixel inside the sprite
        uint32_t beside;   // pixel one left of the sprite (transparent in the texture)
        uint32_t diagonal; // pixel diagonally off a corner (outside the 4-direction offsets)
    };
    const Case cases[] = {
        {"normal", Material::normal(), 0x646464ffu, BLACK, BLACK},
        {"flash full", Material::flash(1.0f), WHITE, BLACK, BLACK},
        {"flash half", Material::flash(0.5f), 0xe4e4e4ffu, BLACK, BLACK},
        {"tint", Material::tint(Color(1, 0, 0)), 0x640000ffu, BLACK, BLACK},
        {"outline", Material::outline(Color(0, 1, 0)), 0x646464ffu, GREEN, BLACK},
        {"glow", Material::glow(Color(0, 0, 0.5f)), 0x646464ffu, 0x000080ffu, BLACK},
        {"dissolve none", Material::dissolve(0.0f), 0x646464ffu, BLACK, BLACK},
        {"dissolve half", Material::dissolve(0.5f), 0x323232ffu, BLACK, BLACK},
        {"dissolve all", Material::dissolve(1.0f), BLACK, BLACK, BLACK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.draw_texture_rect(tex, Rect2(), Rect2(100, 100, 4, 4), Color::white(), false, false, 0.0f,
                                 c.material);
        Image img = frame();
        EXPECT_EQ(rgba_at(img, 101, 101), c.centre);
        EXPECT_EQ(rgba_at(img, 100, 101), c.beside);
        EXPECT_EQ(rgba_at(img, 100, 100), c.diagonal);
    }
}

TEST_F(RenderServerTest, TexturesUploadOnceUntilUpdated) {
    Ref<ImageTexture> tex = two_colour_texture();
    for (int i = 0; i < 3; ++i) {
        server.draw_texture(tex, Vector2(0, 0));
        frame();
    }
    EXPECT_EQ(tex->get_upload_count(), 1);
    Image blue = Image::create(4, 2);
    blue.fill(Color(0, 0, 1));
    tex->update(blue);
    server.draw_texture(tex, Vector2(0, 0));
    Image img = frame();
    EXPECT_EQ(tex->get_upload_count(), 2);
    EXPECT_EQ(rgba_at(img, 0, 0), BLUE);
}

TEST_F(RenderServerTest, CaptureSavesTheCanvasAsPng) {
    TempUserDir dir;
    server.draw_rect(Rect2(1, 2, 3, 4), Color(1, 0, 0));
    server.end_frame();
    ASSERT_EQ(server.save_screenshot(dir.file("shot.png")), OK);
    Image back = Image::load_from_file(dir.file("shot.png"));
    EXPECT_EQ(back.get_size(), Vector2i(480, 270));
    EXPECT_EQ(rgba_at(back, 1, 2), RED);
    EXPECT_EQ(rgba_at(back, 4, 2), BLACK);
}

TEST_F(RenderServerTest, OutputIsScaledByWholeNumbersWithLetterbox) {
    ASSERT_EQ(server.resize_output(1280, 720), OK);
    EXPECT_EQ(server.get_output_size(), Vector2i(1280, 720));
    CanvasViewport vp = server.get_viewport();
    EXPECT_EQ(vp.scale, 2.0f);
    EXPECT_EQ(server.output_to_canvas(Vector2(162, 92)), Vector2(1, 1));
    // A texture made for the old renderer is uploaded again for the new one.
    Ref<ImageTexture> tex = two_colour_texture();
    server.draw_texture(tex, Vector2(0, 0));
    frame();
    ASSERT_EQ(server.resize_output(960, 540), OK);
    server.draw_texture(tex, Vector2(0, 0));
    Image img = frame();
    EXPECT_EQ(tex->get_upload_count(), 2);
    EXPECT_EQ(rgba_at(img, 0, 0), RED);
}

TEST_F(RenderServerTest, OnlyOneServerAtATime) {
    RenderServer second;
    LogCapture log;
    RenderOptions options;
    options.headless = true;
    EXPECT_EQ(second.init(options), ERR_ALREADY_IN_USE);
    EXPECT_EQ(RenderServer::get_singleton(), &server);
    EXPECT_TRUE(log.has_error("already running"));
}

TEST(RenderServerStandalone, CaptureWithoutInitIsAnError) {
    RenderServer server;
    LogCapture log;
    EXPECT_TRUE(server.capture_frame().is_empty());
    EXPECT_EQ(log.error_count(), 1u);
    RenderOptions bad;
    bad.headless = true;
    bad.window_width = 0;
    EXPECT_EQ(server.init(bad), ERR_INVALID_PARAMETER);
}

TEST(TextureCacheTest, SharesOneTexturePerPathAndForgetsFailures) {
    TempUserDir dir;
    Image img = Image::create(2, 3);
    img.fill(Color(1, 0, 0));
    ASSERT_EQ(img.save_png(dir.file("a.png")), OK);
    TextureCache& cache = TextureCache::get_singleton();
    cache.clear();
    Ref<ImageTexture> a = cache.load(dir.file("a.png"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get_size(), Vector2(2, 3));
    EXPECT_EQ(cache.load(dir.file("a.png")).get(), a.get());
    {
        LogCapture log;
        EXPECT_FALSE(cache.load(dir.file("b.png")));
        EXPECT_EQ(log.error_count(), 1u);
    }
    ASSERT_EQ(img.save_png(dir.file("b.png")), OK);
    EXPECT_TRUE(cache.load(dir.file("b.png")));
    EXPECT_EQ(cache.size(), 2u);
    cache.clear();
}

TEST_F(RenderServerTest, DrawStringRendersOnceForAnUnchangedLabel) {
    Ref<Font> font = Font::load("assets/themes/alagard.ttf");
    ASSERT_TRUE(font);
    TextCache::Params p;
    p.color = Color(1, 1, 0);
    int64_t renders = font->get_render_count();
    Vector2 size;
    Image img;
    for (int i = 0; i < 3; ++i) {
        size = server.draw_string(font, Vector2(10, 10), "Gold 42", p);
        img = frame();
    }
    EXPECT_EQ(font->get_render_count(), renders + 1);
    EXPECT_EQ(server.get_text_cache().get_hits(), 2);
    EXPECT_GT(size.x, 20.0f);
    int ink = 0;
    for (int y = 10; y < 10 + int(size.y); ++y)
        for (int x = 10; x < 10 + int(size.x); ++x)
            ink += rgba_at(img, x, y) == 0xffff00ffu;
    EXPECT_GT(ink, 20);
    EXPECT_EQ(rgba_at(img, 9, 9), BLACK);
}
