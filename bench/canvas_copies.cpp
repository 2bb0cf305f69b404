// The off-screen canvas's own copies and fills (engine/render/canvas_blit.h) against SDL's software
// renderer drawing the same thing onto the same canvas, the baseline in the same run: the kinds of
// draw that cost most in a crowded battle (turned and mirrored sprites, a stretched effect over the
// canvas edge, faded copies, filled circles, a batch of spinning particles, the backdrop turned and
// stretched by a camera shake).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/canvas_blit.h"

using namespace engine;

namespace {

// Times pairs of benchmarks in which one side writes straight into a software surface's pixels
// through canvas_blit and the other sends the same shapes through an SDL renderer. Stage owns the
// surface, renderer and test picture, and a new one is set up before each timed loop. Both sides
// of a pair take their shapes from the same helper (copy_of, circles, spinning or Backdrop), so a
// change there moves both together. The canvas is not cleared between iterations, so later draws
// land on what earlier ones left. The SDL loops end each iteration with a flush, because SDL may
// queue draws instead of doing them at once.
constexpr int W = 480;
constexpr int H = 270;
constexpr int PIC = 32;

// The members are initialised in the order they are declared: the renderer is made on the canvas,
// so canvas has to stay above it.
struct Stage {
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> pixels;

    Stage() {
        pixels.resize(size_t(PIC) * PIC);
        for (int y = 0; y < PIC; ++y)
            for (int x = 0; x < PIC; ++x) {
                const int dx = x - PIC / 2, dy = y - PIC / 2;
                // The picture is a disc of radius 14 around (16, 16) that mixes three alphas: 0
                // outside, 128 on every third diagonal inside and 255 on the rest. Texel (16, 17)
                // sums to 33 and gets 128, (16, 16) sums to 32 and gets 255, and the corner (0, 0)
                // lies outside and gets 0.
                const uint32_t a = dx * dx + dy * dy < 14 * 14 ? (x + y) % 3 == 0 ? 128u : 255u : 0u;
                pixels[size_t(y) * PIC + x] = (a << 24) | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x40;
            }
        // Leaves texture null, which is how ok() reports the failure.
        if (renderer == nullptr) return;
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, PIC, PIC);
        // The last argument is the length of a row in bytes, 32 * 4 = 128.
        SDL_UpdateTexture(texture, nullptr, pixels.data(), PIC * 4);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    ~Stage() {
        // The renderer draws into the canvas, so it goes first. Destroying it also frees its
        // textures, which is why texture has no call of its own.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (canvas) SDL_FreeSurface(canvas);
    }
    // The texture is made last and needs the renderer, which needs the canvas, so this one test
    // covers all three.
    bool ok() const { return texture != nullptr; }
    // A view that borrows the surface's pixels, valid only as long as this Stage lives.
    canvas_blit::Canvas target() const {
        canvas_blit::Canvas c;
        c.pixels = static_cast<uint32_t*>(canvas->pixels);
        // SDL gives the pitch in bytes, while the pixels here are addressed as 32-bit values, so
        // it is divided by 4.
        c.pitch = canvas->pitch / 4;
        c.width = c.x1 = W;
        c.height = c.y1 = H;
        return c;
    }
};

// One frame's worth of a kind of copy.
struct Kind {
    int count;
    float size;  // side on the canvas
    double turn; // degrees per copy
    bool mirrored;
    uint8_t alpha;
    float offset; // a copy's first position, to put it over the edge
};

// The benchmarks pick a row by its index, and their DenseRange(0, 3) has to follow when rows are
// added or removed.
const Kind KINDS[] = {
    {100, 32.0f, 0.0, true, 255, 0.0f},     // mirrored fighters
    {60, 40.0f, 7.5, false, 255, 0.0f},     // turned projectiles and dice
    {60, 48.0f, 0.0, false, 160, 0.0f},     // faded, stretched effects
    {4, 600.0f, 13.0, false, 200, -150.0f}, // a turned effect far larger than the canvas
};

// Places copy i by arithmetic alone, so both sides and every iteration get the same layout. With
// no offset, copy 12 lands at x = 444 % 440 + 0.3 = 4.3 and y = 276 % 230 + 0.6 = 46.6; the
// fractions keep the edges off whole pixels.
canvas_blit::Copy copy_of(const Kind& k, int i) {
    canvas_blit::Copy c;
    c.src_w = c.src_h = PIC;
    c.dst_x = k.offset + float((i * 37) % (W - 40)) + 0.3f;
    c.dst_y = k.offset + float((i * 23) % (H - 40)) + 0.6f;
    c.dst_w = c.dst_h = k.size;
    c.angle = k.turn * i;
    // In a mirrored kind only the even copies are flipped, so the first row draws 50 flipped and
    // 50 plain.
    c.flip_h = k.mirrored && i % 2 == 0;
    c.a = k.alpha;
    return c;
}

void BM_CanvasCopies_Own(benchmark::State& state) {
    Stage stage;
    if (!stage.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    const Kind& kind = KINDS[state.range(0)];
    const canvas_blit::Canvas target = stage.target();
    const canvas_blit::Picture pic{stage.pixels.data(), PIC, PIC};
    for (auto _ : state)
        for (int i = 0; i < kind.count; ++i)
            canvas_blit::draw(target, pic, copy_of(kind, i));
    // Counts single copies, so the rates of a row of 4 and a row of 100 can be read per copy.
    state.SetItemsProcessed(state.iterations() * kind.count);
}
BENCHMARK(BM_CanvasCopies_Own)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Baseline: the same copies by SDL.
void BM_CanvasCopies_Sdl(benchmark::State& state) {
    Stage stage;
    if (!stage.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    const Kind& kind = KINDS[state.range(0)];
    for (auto _ : state) {
        for (int i = 0; i < kind.count; ++i) {
            // Worked out inside the timed loop, as on the other side, so its small cost weighs on
            // both.
            const canvas_blit::Copy c = copy_of(kind, i);
            // The alpha belongs to the texture and scales that of each texel: at 160, a texel of
            // 128 blends at about 80.
            SDL_SetTextureAlphaMod(stage.texture, c.a);
            const SDL_Rect src{0, 0, PIC, PIC};
            const SDL_FRect dst{c.dst_x, c.dst_y, c.dst_w, c.dst_h};
            // The null centre turns the copy around the middle of dst.
            SDL_RenderCopyExF(stage.renderer, stage.texture, &src, &dst, c.angle, nullptr,
                              c.flip_h ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
        // Without the flush the loop could time the queueing of the draws and not the drawing.
        SDL_RenderFlush(stage.renderer);
    }
    state.SetItemsProcessed(state.iterations() * kind.count);
}
BENCHMARK(BM_CanvasCopies_Sdl)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// 20 translucent filled circles of 32 triangles (areas of effect).
std::vector<SDL_Vertex> circles(std::vector<int>& indices) {
    std::vector<SDL_Vertex> v;
    indices.clear();
    for (int c = 0; c < 20; ++c) {
        // Centres stay within 20 to 459 across and 20 to 249 down, so with a radius of 18 no
        // circle crosses the canvas edge.
        const float cx = 20.0f + float(c * 23 % 440), cy = 20.0f + float(c * 41 % 230), r = 18.0f;
        const int first = int(v.size());
        v.push_back(SDL_Vertex{SDL_FPoint{cx, cy}, SDL_Color{200, 60, 30, 90}, SDL_FPoint{0, 0}});
        for (int i = 0; i < 32; ++i) {
            const float t = 6.2831853f * float(i) / 32.0f;
            v.push_back(SDL_Vertex{SDL_FPoint{cx + r * std::cos(t), cy + r * std::sin(t)},
                                   SDL_Color{200, 60, 30, 90}, SDL_FPoint{0, 0}});
        }
        // The modulo closes the fan: the last triangle, i = 31, joins rim vertex 32 back to rim
        // vertex 1.
        for (int i = 0; i < 32; ++i)
            indices.insert(indices.end(), {first, first + 1 + i, first + 1 + (i + 1) % 32});
    }
    return v;
}

void BM_CanvasCircles_Own(benchmark::State& state) {
    Stage stage;
    std::vector<int> idx;
    const std::vector<SDL_Vertex> v = circles(idx);
    const canvas_blit::Canvas target = stage.target();
    // Positions and colours are read from the same interleaved array, so each pointer starts at
    // its field in the first vertex and steps by the size of a whole SDL_Vertex.
    for (auto _ : state)
        canvas_blit::fill_triangles(target, &v[0].position.x, &v[0].color.r, int(sizeof(SDL_Vertex)),
                                    int(v.size()), idx.data(), int(idx.size()));
}
BENCHMARK(BM_CanvasCircles_Own)->Unit(benchmark::kMicrosecond);

// Baseline: the same circles by SDL.
void BM_CanvasCircles_Sdl(benchmark::State& state) {
    Stage stage;
    if (!stage.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    std::vector<int> idx;
    const std::vector<SDL_Vertex> v = circles(idx);
    // Geometry without a texture takes the renderer's draw blend mode, which starts as no
    // blending; without this the circles would overwrite the canvas instead of tinting it.
    SDL_SetRenderDrawBlendMode(stage.renderer, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_RenderGeometry(stage.renderer, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
        SDL_RenderFlush(stage.renderer);
    }
}
BENCHMARK(BM_CanvasCircles_Sdl)->Unit(benchmark::kMicrosecond);

// 150 spinning particles of 10 to 40 pixels in one batch (two triangles each), some faded: each is
// copied texel by texel.
std::vector<SDL_Vertex> spinning(std::vector<int>& indices) {
    std::vector<SDL_Vertex> v;
    indices.clear();
    for (int p = 0; p < 150; ++p) {
        const float cx = 20.0f + float(p * 37 % 440), cy = 20.0f + float(p * 53 % 230);
        const float half = 5.0f + float(p % 16), turn = 0.1f + 0.37f * float(p);
        // Cosine and sine already carry the half side, so the corner formula below turns and
        // scales in one step.
        const float cs = std::cos(turn) * half, sn = std::sin(turn) * half;
        const uint8_t a = p % 3 == 0 ? 140 : 255;
        const int first = int(v.size());
        // Each row holds a corner's x and y in half sides, then its texture coordinates from 0 to
        // 1.
        const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
        for (const auto& k : corners)
            v.push_back(SDL_Vertex{SDL_FPoint{cx + k[0] * cs - k[1] * sn, cy + k[0] * sn + k[1] * cs},
                                   SDL_Color{255, 255, 255, a}, SDL_FPoint{k[2], k[3]}});
        // Two triangles that share the diagonal from corner 0 to corner 2.
        for (int i : {0, 1, 2, 0, 2, 3})
            indices.push_back(first + i);
    }
    return v;
}

void BM_CanvasSpinningBatch_Own(benchmark::State& state) {
    Stage stage;
    std::vector<int> idx;
    const std::vector<SDL_Vertex> v = spinning(idx);
    const canvas_blit::Canvas target = stage.target();
    const canvas_blit::Picture pic{stage.pixels.data(), PIC, PIC};
    for (auto _ : state)
        canvas_blit::copy_triangles(target, pic, &v[0].position.x, &v[0].tex_coord.x, &v[0].color.r,
                                    int(sizeof(SDL_Vertex)), int(v.size()), idx.data(), int(idx.size()));
}
BENCHMARK(BM_CanvasSpinningBatch_Own)->Unit(benchmark::kMicrosecond);

// Baseline: the same batch by SDL.
void BM_CanvasSpinningBatch_Sdl(benchmark::State& state) {
    Stage stage;
    if (!stage.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    std::vector<int> idx;
    const std::vector<SDL_Vertex> v = spinning(idx);
    SDL_SetRenderDrawBlendMode(stage.renderer, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_RenderGeometry(stage.renderer, stage.texture, v.data(), int(v.size()), idx.data(),
                           int(idx.size()));
        SDL_RenderFlush(stage.renderer);
    }
}
BENCHMARK(BM_CanvasSpinningBatch_Sdl)->Unit(benchmark::kMicrosecond);

// The opaque backdrop, as big as the canvas, turned a little and stretched past every edge, as a
// camera shake draws it.
struct Backdrop {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(W) * H);
    // Coordinates above 255 spill into the next channel, but alpha stays 255: x reaches 479, whose
    // extra bit falls on an alpha bit that is already set.
    Backdrop() {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                pixels[size_t(y) * W + x] =
                    0xff000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x ^ y);
    }
    // Shifts the picture by 0 to 6 pixels across and 0 to 4 down. At i = 0 it spans -20 to 500 by
    // -12 to 282, past the 480 by 270 canvas on every side before turning.
    static SDL_FRect place(int i) {
        return SDL_FRect{-20.0f + float(i % 7), -12.0f + float(i % 5), W + 40.0f, H + 24.0f};
    }
    // Runs from -2 to 2 degrees in steps of a half, then starts again.
    static double turn(int i) { return -2.0 + 0.5 * (i % 9); }
};

void BM_CanvasShakenBackdrop_Own(benchmark::State& state) {
    Stage stage;
    const Backdrop backdrop;
    const canvas_blit::Canvas target = stage.target();
    const canvas_blit::Picture pic{backdrop.pixels.data(), W, H, true};
    int i = 0;
    for (auto _ : state) {
        const SDL_FRect at = Backdrop::place(i);
        canvas_blit::Copy c;
        c.src_w = W;
        c.src_h = H;
        c.dst_x = at.x;
        c.dst_y = at.y;
        c.dst_w = at.w;
        c.dst_h = at.h;
        // The step moves on only here, after place(i) has used it, so position and angle belong to
        // the same step.
        c.angle = Backdrop::turn(i++);
        canvas_blit::draw(target, pic, c);
    }
}
BENCHMARK(BM_CanvasShakenBackdrop_Own)->Unit(benchmark::kMicrosecond);

// Baseline: the same backdrop by SDL.
void BM_CanvasShakenBackdrop_Sdl(benchmark::State& state) {
    Stage stage;
    if (!stage.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    const Backdrop backdrop;
    SDL_Texture* tex =
        SDL_CreateTexture(stage.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, W, H);
    SDL_UpdateTexture(tex, nullptr, backdrop.pixels.data(), W * 4);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    int i = 0;
    for (auto _ : state) {
        const SDL_FRect at = Backdrop::place(i);
        SDL_RenderCopyExF(stage.renderer, tex, nullptr, &at, Backdrop::turn(i++), nullptr, SDL_FLIP_NONE);
        SDL_RenderFlush(stage.renderer);
    }
    // Has to come before stage goes out of scope, since its destructor destroys the renderer and
    // the textures with it.
    SDL_DestroyTexture(tex);
}
BENCHMARK(BM_CanvasShakenBackdrop_Sdl)->Unit(benchmark::kMicrosecond);

} // namespace
