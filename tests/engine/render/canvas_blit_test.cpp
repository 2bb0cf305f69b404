// The canvas's own picture copies against SDL's software renderer: every case is drawn both ways on
// the same starting canvas and must give the same pixels, every one of them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/render/canvas_blit.h"

using namespace engine;

namespace {

// The canvas size is shared by the fixture, the cases that place copies against an edge, and the
// failure messages, which turn a flat index back into a position with i % W and i / W.
constexpr int W = 120;
constexpr int H = 80;

// A picture with every kind of pixel: opaque, clear, and part-transparent, in changing colours.
std::vector<uint32_t> picture(int w, int h, uint32_t seed) {
    // The standard fixes the output of mt19937 for a given seed, so a picture is the same on every
    // run and platform.
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(size_t(w) * h);
    for (uint32_t& p : px) {
        const uint32_t roll = rng() % 4;
        // Rolls 0 and 1 give clear and opaque pixels and the other two any alpha, so about a
        // quarter of the pixels are clear and a quarter opaque. Clear pixels still get a random
        // colour below, which shows up if a copy lets the colour of a clear pixel through.
        const uint32_t a = roll == 0 ? 0u : roll == 1 ? 255u : rng() % 256;
        p = (a << 24) | (rng() & 0xffffffu);
    }
    return px;
}

// The defaults are a whole 7 x 5 picture at its own size at (10, 10), unturned, unfaded, blended
// and unclipped, so a test sets just what it is about. A test that changes the picture size has to
// set sw and sh as well.
struct Case {
    std::string name;
    int pic_w = 7, pic_h = 5;
    int sx = 0, sy = 0, sw = 7, sh = 5;
    float dx = 10, dy = 10, dw = 7, dh = 5;
    double angle = 0.0;
    bool flip_h = false, flip_v = false;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    canvas_blit::Blend blend = canvas_blit::Blend::BLEND;
    bool clipped = false;
    // Read only when clipped is set. It is kept as x, y, width and height, as SDL takes it;
    // by_blit turns it into corners.
    SDL_Rect clip{0, 0, 0, 0};
    bool opaque = false;  // a picture with no translucent pixel, which the canvas is told of
    bool patches = false; // a picture in patches of clear, opaque and translucent pixels
};

// The picture of a case: as picture() makes it, with every pixel opaque, or in patches of a few
// pixels that are all clear, all opaque or all translucent.
std::vector<uint32_t> picture_of(const Case& c) {
    std::vector<uint32_t> px = picture(c.pic_w, c.pic_h, 7);
    for (size_t i = 0; i < px.size(); ++i) {
        // Indices 0 to 4 are clear, 5 to 9 opaque, 10 to 14 translucent, and 15 starts over. The
        // runs ignore row ends: in a picture 7 wide, the opaque run covers the last two pixels of
        // row 0 and the first three of row 1. Translucent alphas are 40 + i % 200, thus 40 to 239,
        // and never meet the clear or opaque value.
        const size_t patch = (i / 5) % 3;
        // The opaque flag wins over patches, because the canvas is told of it and every pixel must
        // then hold alpha 255. With neither flag set the picture stays as picture() made it.
        if (c.opaque || (c.patches && patch == 1))
            px[i] |= 0xff000000u;
        else if (c.patches && patch == 0)
            px[i] &= 0x00ffffffu;
        else if (c.patches)
            px[i] = (px[i] & 0x00ffffffu) | (uint32_t(40 + i % 200) << 24);
    }
    return px;
}

SDL_BlendMode sdl_blend(canvas_blit::Blend b) {
    // BLEND leaves the switch for the return below, so each path returns a mode, and with no
    // default label a compiler can warn when an enumerator is added but not mapped here.
    switch (b) {
        case canvas_blit::Blend::NONE:
            return SDL_BLENDMODE_NONE;
        case canvas_blit::Blend::ADD:
            return SDL_BLENDMODE_ADD;
        case canvas_blit::Blend::BLEND:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

// Holds one surface that both ways draw on in turn. Each way first restores the background, then
// draws, then copies the pixels out, so neither result depends on what was drawn before.
// GoogleTest builds a new fixture for each test, so the counters start at zero every time.
class CanvasBlitTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas_ = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(canvas_, nullptr);
        // The software renderer draws straight into the pixels of canvas_, which is why
        // read_canvas can take SDL's result from the surface without asking the renderer.
        renderer_ = SDL_CreateSoftwareRenderer(canvas_);
        ASSERT_NE(renderer_, nullptr);
        // The background is random too, so a wrong blend shows against many different colours and
        // alphas instead of one flat colour.
        background_ = picture(W, H, 99);
    }
    void TearDown() override {
        // The renderer goes first because it draws into the surface. The null checks matter since
        // TearDown also runs after an ASSERT in SetUp has failed.
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (canvas_) SDL_FreeSurface(canvas_);
    }

    // The canvas as SDL leaves it after the copy.
    std::vector<uint32_t> by_sdl(const Case& c, const std::vector<uint32_t>& pic) {
        reset_canvas();
        SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                             c.pic_w, c.pic_h);
        // The pitch is in bytes, four for each ARGB8888 pixel, with no padding between the rows of
        // the vector.
        SDL_UpdateTexture(tex, nullptr, pic.data(), c.pic_w * 4);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_SetTextureBlendMode(tex, sdl_blend(c.blend));
        // The renderer keeps its clip from one call to the next, so it is set for every case; the
        // null pointer removes the clip of an earlier one.
        SDL_RenderSetClipRect(renderer_, c.clipped ? &c.clip : nullptr);
        const SDL_Rect src{c.sx, c.sy, c.sw, c.sh};
        const SDL_FRect dst{c.dx, c.dy, c.dw, c.dh};
        const auto flip =
            SDL_RendererFlip((c.flip_h ? SDL_FLIP_HORIZONTAL : 0) | (c.flip_v ? SDL_FLIP_VERTICAL : 0));
        // The null centre makes SDL turn the copy about the middle of dst. The angle is in
        // degrees, clockwise.
        SDL_RenderCopyExF(renderer_, tex, &src, &dst, c.angle, nullptr, flip);
        // SDL may queue the copy, so it has to be flushed before the surface is read. Without this
        // the canvas could still show the bare background.
        SDL_RenderFlush(renderer_);
        SDL_DestroyTexture(tex);
        return read_canvas();
    }

    // The canvas as the canvas's own copy leaves it.
    std::vector<uint32_t> by_blit(const Case& c, const std::vector<uint32_t>& pic, bool& drawn) {
        reset_canvas();
        canvas_blit::Canvas canvas = whole_canvas();
        // The clip becomes half-open corners cut to the canvas: {-5, -5, 20, 20} gives 0 to 15
        // both ways. A clip wholly to the left gives x1 below x0, as {-10, 0, 1, 5} does with x0 =
        // 0 and x1 = -9, so draw has to take an inverted range as empty.
        if (c.clipped) {
            canvas.x0 = std::max(0, c.clip.x);
            canvas.y0 = std::max(0, c.clip.y);
            canvas.x1 = std::min(W, c.clip.x + c.clip.w);
            canvas.y1 = std::min(H, c.clip.y + c.clip.h);
        }
        canvas_blit::Copy copy;
        copy.src_x = c.sx;
        copy.src_y = c.sy;
        copy.src_w = c.sw;
        copy.src_h = c.sh;
        copy.dst_x = c.dx;
        copy.dst_y = c.dy;
        copy.dst_w = c.dw;
        copy.dst_h = c.dh;
        copy.angle = c.angle;
        copy.flip_h = c.flip_h;
        copy.flip_v = c.flip_v;
        copy.r = c.r;
        copy.g = c.g;
        copy.b = c.b;
        copy.a = c.a;
        copy.blend = c.blend;
        // Picture is handed a bare pointer into pic, which must stay alive and unresized during
        // the call. The last field passes on the promise that no pixel is translucent, which
        // picture_of keeps.
        drawn = canvas_blit::draw(canvas, canvas_blit::Picture{pic.data(), c.pic_w, c.pic_h, c.opaque}, copy);
        return read_canvas();
    }

    // Both ways; the first differing pixel, if any, in the failure message.
    void expect_same(const Case& c) {
        // Adds the case's name to every failure reported until the function returns.
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> pic = picture_of(c);
        const std::vector<uint32_t> want = by_sdl(c, pic);
        bool drawn = false;
        // Both ways use the same surface, so SDL's result has to be copied out into want before
        // by_blit resets the canvas.
        const std::vector<uint32_t> got = by_blit(c, pic, drawn);
        // A failed ASSERT returns from this helper only, not from the test. The loops that call it
        // have to check HasFailure themselves if they want to stop.
        ASSERT_TRUE(drawn) << "left to SDL";
        size_t changed = 0;
        // Counts the pixels SDL changed. A case that changes none matches trivially, so this
        // number tells whether the comparison proved anything.
        for (size_t i = 0; i < want.size(); ++i)
            changed += want[i] != background_[i];
        for (size_t i = 0; i < want.size(); ++i)
            if (want[i] != got[i]) {
                // Reports the first difference and stops, as one wrong step often spoils many
                // pixels. Index 250 is pixel (10, 2): 250 % 120 is 10 and 250 / 120 is 2.
                ADD_FAILURE() << "pixel (" << i % W << ", " << i / W << "): SDL " << std::hex << want[i]
                              << ", canvas " << got[i] << std::dec << " (" << changed << " pixels changed)";
                return;
            }
        // Reached only when the canvas drew the case and all pixels matched, so compared_ counts
        // passed cases and visible_ those among them that changed the canvas.
        ++compared_;
        if (changed > 0) ++visible_;
    }

    int compared_ = 0;
    int visible_ = 0;

    // Describes the surface without owning it; x0 and y0 keep the defaults of Canvas. SDL gives
    // the pitch in bytes, while Canvas wants it in pixels, hence the division by 4.
    canvas_blit::Canvas whole_canvas() {
        canvas_blit::Canvas canvas;
        canvas.pixels = static_cast<uint32_t*>(canvas_->pixels);
        canvas.pitch = canvas_->pitch / 4;
        canvas.width = W;
        canvas.height = H;
        canvas.x1 = W;
        canvas.y1 = H;
        return canvas;
    }
    // Copies row by row because the pitch of the surface may be larger than W. The surface is not
    // run-length encoded, so its pixels can be reached without locking.
    void reset_canvas() {
        for (int y = 0; y < H; ++y)
            std::copy(background_.begin() + y * W, background_.begin() + (y + 1) * W,
                      static_cast<uint32_t*>(canvas_->pixels) + y * (canvas_->pitch / 4));
    }
    std::vector<uint32_t> read_canvas() const {
        // The result is packed with no padding, so index i means the same pixel here and in
        // background_. The end of each source row is the start of the next one less the padding,
        // which is W pixels after the row's start.
        std::vector<uint32_t> out(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            std::copy(static_cast<const uint32_t*>(canvas_->pixels) + y * (canvas_->pitch / 4),
                      static_cast<const uint32_t*>(canvas_->pixels) + (y + 1) * (canvas_->pitch / 4) -
                          (canvas_->pitch / 4 - W),
                      out.begin() + y * W);
        return out;
    }

    SDL_Surface* canvas_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<uint32_t> background_;
};

Case named(std::string name) {
    Case c;
    c.name = std::move(name);
    return c;
}

} // namespace

TEST_F(CanvasBlitTest, RepresentativeCopiesMatchSdlPixelForPixel) {
    std::vector<Case> cases;
    // Takes the case by value, so a block can go on changing the same c for its next case.
    // Settings therefore carry over from one case to the next until they are set back, as c.angle
    // = 0 does further down.
    auto add = [&](Case c) { cases.push_back(std::move(c)); };
    add(named("plain"));
    {
        Case c = named("fractional position");
        // Positions between pixels need the same rounding as SDL's. The negative one matters most:
        // -0.4 cut towards zero gives row 0, while rounding down gives row -1.
        c.dx = 10.7f;
        c.dy = -0.4f;
        add(c);
    }
    {
        Case c = named("part of the picture");
        c.sx = 2;
        c.sy = 1;
        c.sw = 3;
        c.sh = 3;
        c.dw = 3;
        c.dh = 3;
        add(c);
    }
    {
        Case c = named("part reaching past the picture");
        // Of the 6 x 6 part from (-2, 3), just columns 0 to 3 and rows 3 and 4 lie in the picture.
        // SDL cuts the part down to these 4 x 2 pixels but keeps the 6 x 6 target, so this is a
        // stretched copy even though the sizes given are equal.
        c.sx = -2;
        c.sy = 3;
        c.sw = 6;
        c.sh = 6;
        c.dw = 6;
        c.dh = 6;
        add(c);
    }
    // The factors cover whole steps, shrinking and sizes that are no whole number of pixels: 2.37
    // gives 16.59 x 11.85.
    for (float k : {2.0f, 3.0f, 0.5f, 1.6f, 2.37f}) {
        Case c = named("scaled by " + std::to_string(k));
        c.dw = 7 * k;
        c.dh = 5 * k;
        add(c);
        c.name += ", over the left and top edges";
        c.dx = -9.3f;
        c.dy = -4.6f;
        add(c);
        // The name is set anew because the case before has added its own ending to it.
        c.name = "scaled by " + std::to_string(k) + ", over the right and bottom edges";
        c.dx = W - 5.5f;
        c.dy = H - 3.2f;
        add(c);
    }
    {
        Case c = named("alpha faded");
        c.a = 128;
        add(c);
        c.name = "alpha faded, scaled";
        c.dw = 14;
        c.dh = 10;
        add(c);
    }
    {
        Case c = named("colour modulated");
        c.r = 255;
        c.g = 90;
        c.b = 10;
        add(c);
        c.name = "colour modulated and faded, turned";
        c.a = 200;
        c.angle = 33.0;
        add(c);
    }
    {
        Case c = named("added (glow)");
        c.blend = canvas_blit::Blend::ADD;
        c.a = 180;
        add(c);
        c.name = "added, scaled over the edge";
        c.dx = -3;
        c.dw = 14;
        c.dh = 10;
        add(c);
    }
    {
        Case c = named("opaque copy without blending");
        // Without blending the picture replaces what is beneath, so its clear and translucent
        // pixels change the canvas too instead of letting it show through.
        c.blend = canvas_blit::Blend::NONE;
        add(c);
        c.name = "opaque copy without blending, tinted and scaled";
        c.r = 100;
        c.dw = 21;
        c.dh = 15;
        add(c);
        c.name = "opaque copy without blending, scaled over the edge";
        c.r = 255;
        c.dx = W - 10;
        add(c);
    }
    for (bool h : {false, true})
        for (bool v : {false, true}) {
            // The copy mirrored neither way is what the cases above already draw.
            if (!h && !v) continue;
            Case c = named(std::string("mirrored") + (h ? " left-right" : "") + (v ? " top-bottom" : ""));
            c.flip_h = h;
            c.flip_v = v;
            add(c);
            c.name += ", scaled";
            // The width grows 1.5 times and the height 2.4 times, so mixing up the two directions
            // would show.
            c.dw = 10.5f;
            c.dh = 12;
            add(c);
            c.name += " and turned";
            c.angle = 20.0;
            add(c);
        }
    // Besides slants and quarter turns, these include whole turns and more: 360 ends upright
    // without being 0, 450 is a quarter turn, and 1000 is two turns and 280 degrees.
    for (double angle : {0.5, 15.0, 45.0, 90.0, 180.0, 270.0, -90.0, -33.3, 123.0, 360.0, 450.0, 1000.0}) {
        Case c = named("turned " + std::to_string(angle));
        c.angle = angle;
        add(c);
        c.name += ", scaled by 3 and clipped at the canvas corner";
        c.dx = -4;
        c.dy = -6;
        c.dw = 21;
        c.dh = 15;
        add(c);
    }
    {
        Case c = named("turned copy far larger than the canvas");
        // The box runs from -200 to 300 across and -150 to 250 down, with its middle at (50, 50).
        // Turned by 12 degrees it still covers the whole canvas, so its own edges are all outside.
        c.dx = -200;
        c.dy = -150;
        c.dw = 500;
        c.dh = 400;
        c.angle = 12.0;
        add(c);
    }
    {
        Case c = named("clipped");
        c.clipped = true;
        // The clip lies inside the copy, which covers 10 to 17 across and 10 to 15 down, so no
        // more than 3 x 2 pixels may change.
        c.clip = SDL_Rect{12, 11, 3, 2};
        add(c);
        c.name = "clipped, scaled";
        c.dw = 17;
        c.dh = 9;
        add(c);
        c.name = "clipped, turned";
        c.angle = 70;
        add(c);
        c.name = "clip partly off the canvas, scaled";
        c.angle = 0;
        c.clip = SDL_Rect{-5, -5, 20, 20};
        add(c);
    }
    {
        // An opaque picture blended unfaded is copied as it is, wherever the copy goes.
        Case c = named("opaque picture");
        c.opaque = true;
        add(c);
        c.name = "opaque picture, stretched over the edge";
        c.dx = -4.5f;
        c.dw = 30;
        c.dh = 11;
        add(c);
        c.name = "opaque picture, turned slightly and stretched like a shaken backdrop";
        c.dx = -3.6f;
        c.dy = -2.2f;
        // Larger than the canvas by a few pixels each way and moved up and left: 129 wide from
        // -3.6 reaches 125.4, and 85 high from -2.2 reaches 82.8.
        c.dw = W + 9.0f;
        c.dh = H + 5.0f;
        c.angle = -1.5;
        add(c);
        c.name = "opaque picture, mirrored";
        c.angle = 0;
        c.flip_h = true;
        add(c);
        c.name = "opaque picture, faded";
        c.flip_h = false;
        // Fading makes every pixel of the opaque picture translucent, so here the picture's opaque
        // flag must not lead to a plain copy. The same holds for adding, below.
        c.a = 90;
        add(c);
        c.name = "opaque picture, added";
        c.a = 255;
        c.blend = canvas_blit::Blend::ADD;
        add(c);
    }
    for (double angle : {0.0, 30.0, 90.0})
        for (canvas_blit::Blend blend : {canvas_blit::Blend::BLEND, canvas_blit::Blend::ADD}) {
            Case c = named("faded out, turned " + std::to_string(angle));
            // Alpha 0 leaves the canvas as it was in both blend modes. The canvas still has to
            // report such a copy as drawn, since expect_same takes a false as a failure.
            c.a = 0;
            c.angle = angle;
            c.blend = blend;
            c.dw = 12;
            add(c);
        }
    {
        Case c = named("wholly off the canvas");
        c.dx = W + 3;
        add(c);
    }
    for (const Case& c : cases)
        expect_same(c);
    EXPECT_EQ(compared_, int(cases.size()));
    // Seven cases change nothing by design: the six faded out and the one off the canvas. That
    // leaves 72 of the 79, and the limit asks for at least 71.
    EXPECT_GT(visible_, int(cases.size()) - 9); // the cases draw something (but the faded out and off canvas)
}

// Many copies with mixed settings, each compared in full: whatever SDL's rounding does at some size,
// position or angle, the canvas does too.
TEST_F(CanvasBlitTest, MixedCopiesMatchSdlPixelForPixel) {
    std::mt19937 rng(2024);
    // The standard does not fix how uniform_real_distribution turns random bits into floats. A
    // numbered case may therefore differ between standard libraries, although the generator
    // beneath it does not.
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int i = 0; i < 2000; ++i) {
        Case c = named("mixed copy " + std::to_string(i));
        c.pic_w = 1 + int(rng() % 12);
        c.pic_h = 1 + int(rng() % 12);
        // Starts from one pixel before the picture to one pixel inside it. With a picture one
        // pixel wide, a start of -1 or 1 leaves no part of it at all, and the canvas must then
        // report the copy as drawn yet change nothing.
        c.sx = int(rng() % 3) - 1;
        c.sy = int(rng() % 3) - 1;
        c.sw = 1 + int(rng() % c.pic_w);
        c.sh = 1 + int(rng() % c.pic_h);
        // A third of the copies keep the part's own size, which random floats would hardly ever
        // hit.
        const bool same_size = rng() % 3 == 0;
        c.dw = same_size ? float(c.sw) : uni(1.0f, 40.0f);
        c.dh = same_size ? float(c.sh) : uni(1.0f, 40.0f);
        c.dx = uni(-30.0f, float(W) + 5.0f);
        c.dy = uni(-30.0f, float(H) + 5.0f);
        const uint32_t turn = rng() % 4;
        // A quarter of the copies stay unturned, a quarter take a multiple of 90 from 0 to 630,
        // and the rest take any angle, some beyond a whole turn either way.
        c.angle = turn == 0 ? 0.0 : turn == 1 ? 90.0 * int(rng() % 8) : double(uni(-400.0f, 400.0f));
        c.flip_h = rng() % 3 == 0;
        c.flip_v = rng() % 4 == 0;
        if (rng() % 3 == 0) c.a = uint8_t(rng() % 256);
        if (rng() % 4 == 0) {
            c.r = uint8_t(rng() % 256);
            c.g = uint8_t(rng() % 256);
        }
        c.patches = rng() % 3 == 0;
        const uint32_t blend = rng() % 5;
        // Whole turns count as upright: 360 / 360 is 1 and equals its integer part, while 90 / 360
        // is 0.25 and does not. Copies without blending are compared only when upright and
        // unmirrored; the others that draw this blend value fall back to BLEND.
        const bool upright = !c.flip_h && !c.flip_v && int(c.angle / 360) == c.angle / 360;
        c.blend = blend == 0              ? canvas_blit::Blend::ADD
                  : blend == 1 && upright ? canvas_blit::Blend::NONE
                                          : canvas_blit::Blend::BLEND;
        if (rng() % 4 == 0) {
            c.clipped = true;
            // The corner may lie up to 10 pixels outside the canvas, so some clips are cut by its
            // edge and a few miss it altogether.
            c.clip =
                SDL_Rect{int(rng() % W) - 10, int(rng() % H) - 10, 1 + int(rng() % 60), 1 + int(rng() % 60)};
        }
        expect_same(c);
        // Stops at the first bad case, so that one fault does not fill the log with up to 2000
        // reports.
        if (HasFailure()) return;
    }
    // The limit is far below 2000 because copies that are clear, faded out, off the canvas or
    // clipped away match without showing anything.
    EXPECT_GT(visible_, 700);
}

// Quarter turns, mirrored every way, at their size and stretched, inside the canvas and over each of
// its edges: the walk along a row of the box stops where the part ends, whichever way it runs.
TEST_F(CanvasBlitTest, QuarterTurnsMirroredOverEveryEdgeMatchSdl) {
    struct Place {
        const char* name;
        float dx, dy;
    };
    const Place places[] = {{"inside", 30.4f, 20.7f},
                            {"over the left edge", -6.5f, 20},
                            {"over the right edge", W - 8.2f, 25},
                            {"over the top edge", 40, -3.3f},
                            {"over the bottom edge", 50, H - 6.6f}};
    int cases = 0;
    for (int quarter = 0; quarter < 4; ++quarter)
        for (int flips = 0; flips < 4; ++flips)
            for (bool stretched : {false, true})
                for (const Place& place : places) {
                    Case c = named("quarter " + std::to_string(quarter) + ", flips " + std::to_string(flips) +
                                   (stretched ? ", stretched, " : ", ") + place.name);
                    c.pic_w = 9;
                    c.pic_h = 6;
                    c.sw = 9;
                    c.sh = 6;
                    c.dw = stretched ? 20.5f : 9.0f;
                    c.dh = stretched ? 13.0f : 6.0f;
                    c.dx = place.dx;
                    c.dy = place.dy;
                    c.angle = 90.0 * quarter;
                    c.flip_h = (flips & 1) != 0;
                    c.flip_v = (flips & 2) != 0;
                    if (quarter == 0 && flips == 0) c.angle = 360.0; // upright is another path
                    // Plain, faded and tinted copies take turns. With five places and three
                    // settings, any 15 cases in a row pair every place with every setting.
                    if (cases % 3 == 1) c.a = 150;
                    if (cases % 3 == 2) c.r = 90;
                    ++cases;
                    expect_same(c);
                    if (HasFailure()) return;
                }
    // Stricter than in the other tests: none of the 160 cases is placed or faded so as to vanish,
    // so each has to change the canvas.
    EXPECT_EQ(visible_, cases);
}

// Turned copies whose rows cross the part's edges at every slant, mirrored or not, over the canvas
// edges and under a clip: only the run of each row inside the part is drawn, to the pixel.
TEST_F(CanvasBlitTest, TurnedCopiesAtEverySlantMatchSdl) {
    std::mt19937 rng(4711);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int i = 0; i < 600; ++i) {
        Case c = named("slant " + std::to_string(i));
        c.pic_w = 2 + int(rng() % 20);
        c.pic_h = 2 + int(rng() % 20);
        c.sw = c.pic_w;
        c.sh = c.pic_h;
        c.angle = double(uni(-720.0f, 720.0f));
        // The cast cuts towards zero, so -33.7 becomes -33.
        if (i % 10 == 0) c.angle = double(int(c.angle)); // whole degrees, as the game turns most things
        // Gives 0.001 to 0.007 degrees: case 1 gets 0.002 and case 11 gets 0.005. An angle this
        // small must not be taken for upright unless the pixels come out the same.
        if (i % 10 == 1) c.angle = 0.001 * (i % 7 + 1);  // a hair off upright
        c.dw = uni(2.0f, 70.0f);
        c.dh = uni(2.0f, 70.0f);
        // Before turning, at least 0.3 of the width stays on the canvas: a copy 20 wide starts
        // between -14 and 114, leaving 6 pixels inside at either end. The height works the same
        // way.
        c.dx = uni(-0.7f * c.dw, float(W) - 0.3f * c.dw);
        c.dy = uni(-0.7f * c.dh, float(H) - 0.3f * c.dh);
        c.flip_h = rng() % 2 == 0;
        c.flip_v = rng() % 3 == 0;
        if (rng() % 2 == 0) c.a = uint8_t(rng() % 256);
        if (rng() % 3 == 0) c.b = uint8_t(rng() % 256);
        if (rng() % 4 == 0) c.blend = canvas_blit::Blend::ADD;
        c.opaque = rng() % 4 == 0;
        // Opaque and patches exclude each other, since picture_of would ignore the patches of an
        // opaque picture.
        c.patches = !c.opaque && rng() % 3 == 0;
        if (rng() % 5 == 0) {
            c.clipped = true;
            c.clip =
                SDL_Rect{int(rng() % W) - 10, int(rng() % H) - 10, 1 + int(rng() % 70), 1 + int(rng() % 70)};
        }
        expect_same(c);
        if (HasFailure()) return;
    }
    EXPECT_GT(visible_, 500);
}

TEST_F(CanvasBlitTest, LeavesToSdlWhatItDoesNotDraw) {
    const std::vector<uint32_t> pic = picture(4, 4, 1);
    // A plain buffer of zeros stands in for the surface, as no comparison with SDL is needed: any
    // pixel written with a value other than zero shows.
    std::vector<uint32_t> px(size_t(W) * H, 0);
    canvas_blit::Canvas canvas;
    canvas.pixels = px.data();
    canvas.pitch = W;
    canvas.width = W;
    canvas.height = H;
    canvas.x1 = W;
    canvas.y1 = H;
    const canvas_blit::Picture p{pic.data(), 4, 4};
    struct Refused {
        const char* name;
        float dw;
        float dh;
        float dx;
    };
    // Each row spoils one value of an otherwise valid 4 x 4 copy. The NaN rows matter because a
    // NaN compares false with everything, so a test such as dw < 1 alone would let it pass.
    const Refused refused[] = {{"under a pixel wide", 0.5f, 4.0f, 0.0f},
                               {"no number", std::nanf(""), 4.0f, 0.0f},
                               {"beyond the stretch limit", 70000.0f, 4.0f, 0.0f},
                               {"position no number", 4.0f, 4.0f, std::nanf("")}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        canvas_blit::Copy copy;
        copy.src_w = copy.src_h = 4;
        copy.dst_x = r.dx;
        copy.dst_w = r.dw;
        copy.dst_h = r.dh;
        EXPECT_FALSE(canvas_blit::draw(canvas, p, copy));
        // Asks again with a turn, because upright copies take another path and both have to
        // refuse.
        copy.angle = 30.0;
        EXPECT_FALSE(canvas_blit::draw(canvas, p, copy));
    }
    // A refusal must come before the first pixel is written. Otherwise a copy then left to SDL
    // would land on a canvas already partly drawn.
    for (uint32_t v : px)
        ASSERT_EQ(v, 0u);
}

namespace {

// An indexed triangle list as SDL_RenderGeometry takes it: every three indices name one triangle,
// and the colour sits in the vertices. As in Case, clip counts only when clipped is set.
struct Shape {
    std::string name;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    bool clipped = false;
    SDL_Rect clip{0, 0, 0, 0};
};

SDL_Vertex corner(float x, float y, SDL_Color c) {
    return SDL_Vertex{SDL_FPoint{x, y}, c, SDL_FPoint{0, 0}};
}

void add_quad(Shape& s, const SDL_FPoint (&q)[4], SDL_Color c) {
    // The indices are offset by the vertices already there, so several quads fit in one shape: the
    // second one gets 4, 5, 6 and 4, 5, 7's partner 6, with 4 and 6 on the shared diagonal. The
    // four points must go round the quad in order.
    const int first = int(s.vertices.size());
    for (const SDL_FPoint& p : q)
        s.vertices.push_back(corner(p.x, p.y, c));
    for (int i : {0, 1, 2, 0, 2, 3})
        s.indices.push_back(first + i);
}

// A filled fan of `n` triangles round a centre, as circles are drawn.
Shape fan(std::string name, float cx, float cy, float r, int n, SDL_Color c, bool counter = false) {
    Shape s{std::move(name), {}, {}};
    s.vertices.push_back(corner(cx, cy, c));
    for (int i = 0; i < n; ++i) {
        // Counting the angle backwards reverses the winding of every triangle without changing the
        // circle.
        const float t = 6.2831853f * float(i) / float(n) * (counter ? -1.0f : 1.0f);
        s.vertices.push_back(corner(cx + r * std::cos(t), cy + r * std::sin(t), c));
    }
    // The modulo closes the circle: with n = 32 the last triangle is 0, 32, 1, which joins the
    // last rim vertex to the first.
    for (int i = 0; i < n; ++i)
        s.indices.insert(s.indices.end(), {0, 1 + i, 1 + (i + 1) % n});
    return s;
}

} // namespace

class CanvasFillTest : public CanvasBlitTest {
protected:
    // Works like expect_same, but each shape has to change the canvas, and the counters are left
    // alone. A shape that may be clear or off the canvas cannot go through here.
    void expect_same_fill(const Shape& s) {
        SCOPED_TRACE(s.name);
        const std::vector<uint32_t> want = by_sdl_fill(s);
        bool drawn = false;
        const std::vector<uint32_t> got = by_fill(s, drawn);
        ASSERT_TRUE(drawn) << "left to SDL";
        size_t changed = 0;
        for (size_t i = 0; i < want.size(); ++i)
            changed += want[i] != background_[i];
        EXPECT_GT(changed, 0u) << "the shape draws nothing";
        for (size_t i = 0; i < want.size(); ++i)
            if (want[i] != got[i]) {
                ADD_FAILURE() << "pixel (" << i % W << ", " << i / W << "): SDL " << std::hex << want[i]
                              << ", canvas " << got[i] << std::dec << " (" << changed << " pixels changed)";
                return;
            }
    }
    std::vector<uint32_t> by_sdl_fill(const Shape& s) {
        reset_canvas();
        SDL_RenderSetClipRect(renderer_, s.clipped ? &s.clip : nullptr);
        // Without a texture, SDL blends geometry by the renderer's draw blend mode, so this is
        // what makes translucent colours mix with the canvas.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, nullptr, s.vertices.data(), int(s.vertices.size()), s.indices.data(),
                           int(s.indices.size()));
        SDL_RenderFlush(renderer_);
        return read_canvas();
    }
    std::vector<uint32_t> by_fill(const Shape& s, bool& drawn) {
        reset_canvas();
        canvas_blit::Canvas canvas = whole_canvas();
        if (s.clipped) {
            canvas.x0 = std::max(0, s.clip.x);
            canvas.y0 = std::max(0, s.clip.y);
            canvas.x1 = std::min(W, s.clip.x + s.clip.w);
            canvas.y1 = std::min(H, s.clip.y + s.clip.h);
        }
        // Positions and colours are read from the SDL_Vertex array through pointers to the first
        // of each and the size of a vertex as the step. Taking those pointers needs a shape with
        // at least one vertex.
        drawn = canvas_blit::fill_triangles(canvas, &s.vertices[0].position.x, &s.vertices[0].color.r,
                                            int(sizeof(SDL_Vertex)), int(s.vertices.size()), s.indices.data(),
                                            int(s.indices.size()));
        return read_canvas();
    }
};

TEST_F(CanvasFillTest, ShapesMatchSdlPixelForPixel) {
    const SDL_Color red{255, 0, 0, 255}, glass{40, 200, 90, 120}, faint{250, 250, 10, 20};
    std::vector<Shape> shapes;
    shapes.push_back(fan("opaque circle", 40.3f, 30.6f, 12.0f, 32, red));
    shapes.push_back(fan("translucent circle", 60.0f, 40.0f, 25.5f, 32, glass));
    shapes.push_back(fan("circle turning the other way", 30.0f, 50.0f, 9.7f, 32, faint, true));
    shapes.push_back(fan("circle over the canvas corner", 3.0f, 2.0f, 20.0f, 32, glass));
    shapes.push_back(fan("circle larger than the canvas", 60.0f, 40.0f, 300.0f, 32, glass));
    {
        Shape s{"upright rectangles (filled as rectangles)", {}, {}};
        add_quad(s, {{10, 10}, {30.5f, 10}, {30.5f, 12.4f}, {10, 12.4f}}, red);
        // Overlaps the red rectangle, so the list has to be drawn in order: the translucent colour
        // must blend over the red.
        add_quad(s, {{20.2f, 5.7f}, {50, 5.7f}, {50, 40}, {20.2f, 40}}, glass);
        add_quad(s, {{5, 60}, {5.4f, 60}, {5.4f, 60.3f}, {5, 60.3f}}, glass); // under a pixel: one pixel
        add_quad(s, {{60, 50}, {90, 50}, {90, 70}, {60, 70}}, SDL_Color{200, 10, 10, 0}); // clear: nothing
        shapes.push_back(s);
    }
    {
        // The side bars run from 12 to 48, just between the top and bottom bars, so the four meet
        // without overlapping and no pixel should be blended twice.
        Shape s{"outline of a rectangle", {}, {}};
        add_quad(s, {{10, 10}, {60, 10}, {60, 12}, {10, 12}}, glass);
        add_quad(s, {{10, 48}, {60, 48}, {60, 50}, {10, 50}}, glass);
        add_quad(s, {{10, 12}, {12, 12}, {12, 48}, {10, 48}}, glass);
        add_quad(s, {{58, 12}, {60, 12}, {60, 48}, {58, 48}}, glass);
        shapes.push_back(s);
    }
    {
        Shape s{"slanted lines", {}, {}};
        add_quad(s, {{10, 10}, {90, 40}, {89.2f, 42}, {9.2f, 12}}, red);
        add_quad(s, {{100, 5}, {20, 70.5f}, {21.5f, 71.8f}, {101.5f, 6.3f}}, glass);
        shapes.push_back(s);
    }
    {
        Shape s{"concave polygon", {}, {}};
        for (SDL_FPoint p : {SDL_FPoint{70, 10}, {110, 10}, {110, 20}, {80, 20}, {80, 50}, {70, 50}})
            s.vertices.push_back(corner(p.x, p.y, faint));
        // All four triangles start at vertex 5. Triangles 5, 1, 2 and 5, 2, 3 wind opposite ways
        // and overlap, so the list mixes windings and blends some pixels twice, which the canvas
        // has to repeat exactly.
        s.indices = {5, 0, 1, 5, 1, 2, 5, 2, 3, 5, 3, 4};
        shapes.push_back(s);
    }
    {
        Shape s = fan("clipped circle", 50.0f, 40.0f, 20.0f, 32, glass);
        s.clipped = true;
        s.clip = SDL_Rect{45, 30, 12, 50};
        shapes.push_back(s);
        Shape r{"clipped rectangle", {}, {}};
        add_quad(r, {{0, 0}, {100, 0}, {100, 70}, {0, 70}}, glass);
        r.clipped = true;
        // Cut to the canvas, the clip covers 0 to 26 across and 60 to 80 down. As the rectangle
        // ends at 70, a strip 26 wide and 10 high is left.
        r.clip = SDL_Rect{-4, 60, 30, 40};
        shapes.push_back(r);
    }
    {
        Shape s{"rectangle quads off the canvas edge", {}, {}};
        add_quad(s, {{-10.5f, -3}, {20, -3}, {20, 8}, {-10.5f, 8}}, red);
        add_quad(s, {{110, 70}, {130, 70}, {130, 90}, {110, 90}}, glass);
        shapes.push_back(s);
    }
    for (const Shape& s : shapes)
        expect_same_fill(s);
}

// Many triangle lists with mixed corners, windings, colours and clips, each compared in full.
TEST_F(CanvasFillTest, MixedTrianglesMatchSdlPixelForPixel) {
    std::mt19937 rng(77);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int i = 0; i < 400; ++i) {
        Shape s{"mixed triangles " + std::to_string(i), {}, {}};
        const int n = 1 + int(rng() % 6);
        for (int t = 0; t < n; ++t) {
            // One colour serves all corners of a triangle or quad, since the canvas leaves corners
            // of different colours to SDL.
            const SDL_Color c{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()),
                              uint8_t(rng() % 3 == 0 ? 255 : rng() % 256)};
            if (rng() % 3 == 0) {
                // An upright quad, sometimes whole-pixel, sometimes not.
                const float x = uni(-20, W), y = uni(-20, H), w = uni(0.2f, 50), h = uni(0.2f, 50);
                add_quad(s, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, c);
                continue;
            }
            const int first = int(s.vertices.size());
            for (int k = 0; k < 3; ++k)
                s.vertices.push_back(corner(uni(-30, W + 30), uni(-30, H + 30), c));
            s.indices.insert(s.indices.end(), {first, first + 1, first + 2});
        }
        if (rng() % 4 == 0) {
            s.clipped = true;
            s.clip =
                SDL_Rect{int(rng() % W) - 10, int(rng() % H) - 10, 1 + int(rng() % 80), 1 + int(rng() % 60)};
        }
        SCOPED_TRACE(s.name);
        // Compares here and not through expect_same_fill, because a random list may be clear,
        // clipped away or off the canvas, and that helper would report it for drawing nothing.
        const std::vector<uint32_t> want = by_sdl_fill(s);
        bool drawn = false;
        const std::vector<uint32_t> got = by_fill(s, drawn);
        ASSERT_TRUE(drawn);
        ASSERT_EQ(want, got);
    }
}

TEST_F(CanvasFillTest, LeavesToSdlCornersOfDifferentColoursAndFarCorners) {
    Shape blend{"corners of different colours", {}, {}};
    // The green corner would make SDL shade the colour across the triangle, which is not a fill of
    // one colour.
    blend.vertices = {corner(0, 0, {255, 0, 0, 255}), corner(30, 0, {0, 255, 0, 255}),
                      corner(0, 30, {255, 0, 0, 255})};
    blend.indices = {0, 1, 2};
    Shape far{"corner far off the canvas", {}, {}};
    far.vertices = {corner(0, 0, {255, 0, 0, 255}), corner(90000, 0, {255, 0, 0, 255}),
                    corner(0, 30, {255, 0, 0, 255})};
    far.indices = {0, 1, 2};
    Shape bad{"index out of range", {}, {}};
    bad.vertices = far.vertices;
    bad.indices = {0, 1, 3};
    for (const Shape& s : {blend, far, bad}) {
        SCOPED_TRACE(s.name);
        bool drawn = true;
        // by_fill returns the canvas after the attempt, so this checks that a refused list leaves
        // no pixel changed, not even from triangles before the one refused.
        EXPECT_EQ(by_fill(s, drawn), background_);
        EXPECT_FALSE(drawn);
    }
}

namespace {

SDL_Vertex textured(float x, float y, float u, float v, SDL_Color c) {
    return SDL_Vertex{SDL_FPoint{x, y}, c, SDL_FPoint{u, v}};
}

// A sprite of a batch: an upright quad showing the picture's part [u0, u1] x [v0, v1].
void add_sprite(std::vector<SDL_Vertex>& v, std::vector<int>& idx, float x, float y, float w, float h,
                float u0, float v0, float u1, float v1, SDL_Color c) {
    // The corners go top left, top right, bottom right, bottom left, and each takes its matching
    // picture corner. Swapping u0 with u1 or v0 with v1 therefore mirrors the sprite without
    // changing its box.
    const int first = int(v.size());
    v.push_back(textured(x, y, u0, v0, c));
    v.push_back(textured(x + w, y, u1, v0, c));
    v.push_back(textured(x + w, y + h, u1, v1, c));
    v.push_back(textured(x, y + h, u0, v1, c));
    for (int i : {0, 1, 2, 0, 2, 3})
        idx.push_back(first + i);
}

} // namespace

class CanvasBatchTest : public CanvasBlitTest {
protected:
    // Texture coordinates are fractions of this size: u = 0.5 is column 8 and v = 0.25 is row 2.
    static constexpr int PW = 16, PH = 8;
    int shown_ = 0; // batches that changed the canvas

    // The batch drawn by SDL and by the canvas; false when the canvas leaves it to SDL.
    bool compare(const std::vector<SDL_Vertex>& v, const std::vector<int>& idx, bool must_show = true) {
        const std::vector<uint32_t> pic = picture(PW, PH, 5);
        reset_canvas();
        SDL_Texture* tex =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, PW, PH);
        SDL_UpdateTexture(tex, nullptr, pic.data(), PW * 4);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, tex, v.data(), int(v.size()), idx.data(), int(idx.size()));
        SDL_RenderFlush(renderer_);
        SDL_DestroyTexture(tex);
        const std::vector<uint32_t> want = read_canvas();
        reset_canvas();
        const bool drawn = canvas_blit::copy_triangles(
            whole_canvas(), canvas_blit::Picture{pic.data(), PW, PH}, &v[0].position.x, &v[0].tex_coord.x,
            &v[0].color.r, int(sizeof(SDL_Vertex)), int(v.size()), idx.data(), int(idx.size()));
        // On a refusal SDL's picture is not compared; what counts is that the canvas is untouched.
        if (!drawn) {
            EXPECT_EQ(read_canvas(), background_) << "left to SDL, yet drawn";
            return false;
        }
        if (must_show) {
            EXPECT_NE(want, background_) << "the batch draws nothing";
        }
        shown_ += want != background_;
        // A pixel difference is recorded as a failure but does not change the result, so true
        // means drawn, not equal. Callers that loop have to check HasFailure as well.
        EXPECT_EQ(read_canvas(), want);
        return true;
    }
};

TEST_F(CanvasBatchTest, UprightSpritesMatchSdlPixelForPixel) {
    const SDL_Color white{255, 255, 255, 255}, faded{255, 255, 255, 100}, tinted{255, 120, 40, 200};
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    // Half of 16 columns by all 8 rows is an 8 x 8 part, so this sprite is copied one pixel to
    // one.
    add_sprite(v, idx, 10, 10, 8, 8, 0, 0, 0.5f, 1, white);                // a cell at its size
    add_sprite(v, idx, 30.6f, 12.2f, 16, 16, 0.5f, 0, 1, 1, faded);        // stretched, faded
    add_sprite(v, idx, 50, 30, 8, 8, 0.5f, 0, 0, 1, tinted);               // mirrored left to right
    add_sprite(v, idx, 70, 30, 12, 6, 0, 1, 1, 0, white);                  // upside down
    add_sprite(v, idx, -5, H - 6, 20, 12, 0.25f, 0.25f, 0.75f, 1, tinted); // over the corner
    add_sprite(v, idx, 90, 50, 10, 10, 0.5f, 0.5f, 0.5f, 1, tinted); // no width of picture: a coloured box
    EXPECT_TRUE(compare(v, idx));
}

TEST_F(CanvasBatchTest, TurnedSpritesMatchSdlPixelForPixel) {
    const SDL_Color white{255, 255, 255, 255}, tinted{255, 120, 40, 200};
    std::vector<SDL_Vertex> v = {textured(10, 10, 0, 0, white),       textured(30, 14, 1, 0, white),
                                 textured(26.5f, 24.2f, 1, 1, white), textured(6.4f, 20, 0, 1, white),
                                 textured(60, 40, 0.5f, 0, tinted),   textured(50, 60, 0, 0.5f, tinted),
                                 textured(72, 58, 0.5f, 1, tinted)};
    // The first two triangles form a turned quad, and 4, 5, 6 is a triangle with no partner, so
    // the batch cannot be read as quads throughout.
    std::vector<int> idx = {0, 1, 2, 0, 2, 3, 4, 5, 6};
    EXPECT_TRUE(compare(v, idx));
}

// Many batches of sprites, upright or turned, whole or in part, faded or tinted, each compared in full.
TEST_F(CanvasBatchTest, MixedSpritesMatchSdlPixelForPixel) {
    std::mt19937 rng(31);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE("batch " + std::to_string(i));
        std::vector<SDL_Vertex> v;
        std::vector<int> idx;
        for (int n = 1 + int(rng() % 5); n > 0; --n) {
            const SDL_Color c{uint8_t(rng() % 2 ? 255 : rng()), uint8_t(rng() % 2 ? 255 : rng()), 255,
                              uint8_t(rng() % 2 ? 255 : rng())};
            // The ends are drawn independently, so about half of the sprites are mirrored in each
            // direction, and the part rarely starts on a whole pixel of the picture.
            const float u0 = uni(0, 1), v0 = uni(0, 1), u1 = uni(0, 1), v1 = uni(0, 1);
            const float x = uni(-20, W), y = uni(-20, H), w = uni(1, 40), h = uni(1, 40);
            if (rng() % 2) {
                add_sprite(v, idx, x, y, w, h, u0, v0, u1, v1, c);
                continue;
            }
            const float turn = uni(0, 6.28f), cs = std::cos(turn), sn = std::sin(turn);
            const int first = int(v.size());
            const float corners[4][4] = {{0, 0, u0, v0}, {w, 0, u1, v0}, {w, h, u1, v1}, {0, h, u0, v1}};
            // Turns each corner about the sprite's top left corner, which stays at (x, y). With a
            // quarter turn and w = 10, the top right corner goes from (x + 10, y) to about (x, y +
            // 10).
            for (const auto& k : corners)
                v.push_back(textured(x + k[0] * cs - k[1] * sn, y + k[0] * sn + k[1] * cs, k[2], k[3], c));
            for (int j : {0, 1, 2, 0, 2, 3})
                idx.push_back(first + j);
        }
        // The last argument allows a batch that changes nothing, since sprites may be clear or off
        // the canvas; the count after the loop makes sure that enough of them show.
        ASSERT_TRUE(compare(v, idx, false));
        if (HasFailure()) return;
    }
    EXPECT_GT(shown_, 200);
}

TEST_F(CanvasBatchTest, LeavesToSdlCornersOfDifferentColoursAndCoordinatesOutsideThePicture) {
    std::vector<SDL_Vertex> v = {textured(10, 10, 0, 0, {255, 255, 255, 255}),
                                 textured(20, 12, 1, 0, {255, 0, 255, 255}),
                                 textured(18, 22, 1, 1, {255, 255, 255, 255})};
    std::vector<int> idx = {0, 1, 2};
    // The second corner has no green while the others are white, so SDL would shade the tint
    // across the triangle.
    EXPECT_FALSE(compare(v, idx));
    // Texture coordinates outside the picture: SDL refuses the whole batch, so the canvas leaves it too.
    std::vector<SDL_Vertex> w;
    std::vector<int> widx;
    add_sprite(w, widx, 10, 10, 8, 8, 0, 0, 1.5f, 1, {255, 255, 255, 255});
    EXPECT_FALSE(compare(w, widx));
}
