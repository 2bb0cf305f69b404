// One frame of 2,000 sprites from one atlas on the off-screen renderer: queued in a SpriteBatch and
// flushed with one geometry call, against one draw call per sprite.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "engine/render/image_texture.h"
#include "engine/render/render_server.h"
#include "engine/render/sprite_batch.h"

using namespace engine;

namespace {

// Both benchmarks build the same scene and draw the same source and target rectangles in the same
// order, so only the way of submitting them differs. The sdl_calls counter, read after the last
// frame, sets the two side by side.
constexpr int SPRITES = 2000;
constexpr int CELL = 16;

struct Scene {
    RenderServer server;
    Ref<ImageTexture> atlas;

    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        server.init(RenderOptions::offscreen_canvas());
        Image img = Image::create(CELL * 8, CELL * 8);
        // Leaves the first three columns and rows of each 16-pixel cell as Image::create made them
        // and gives the rest a colour gradient.
        for (int y = 0; y < img.get_height(); ++y)
            for (int x = 0; x < img.get_width(); ++x)
                if ((x % CELL) > 2 && (y % CELL) > 2)
                    img.set_pixel(x, y, Color(x / 128.0f, y / 128.0f, 0.5f));
        atlas = ImageTexture::create_from_image(img);
    }
    // Cycles through the 64 atlas cells: sprite 77 becomes cell 13, column 5, row 1, at (80, 16).
    static Rect2 src(int i) {
        return Rect2(float((i % 64) % 8 * CELL), float((i % 64) / 8 * CELL), CELL, CELL);
    }
    // Spreads the sprites with wrapping steps: sprite 100 lands at (236, 30). No right edge passes
    // 479 and no bottom edge 269.
    static Rect2 dst(int i) { return Rect2(float(i * 7 % 464), float(i * 13 % 254), CELL, CELL); }
};

void BM_Sprites_Batched(benchmark::State& state) {
    Scene scene;
    SpriteBatch batch(scene.atlas);
    for (auto _ : state) {
        scene.server.begin_frame();
        for (int i = 0; i < SPRITES; ++i)
            batch.add(Scene::src(i), Scene::dst(i));
        // Has to follow the last add and come before end_frame, so that the queued sprites belong
        // to this frame.
        batch.flush(scene.server);
        scene.server.end_frame();
    }
    state.counters["sdl_calls"] = double(scene.server.get_stats().sdl_draw_calls);
    state.SetItemsProcessed(state.iterations() * SPRITES);
}
BENCHMARK(BM_Sprites_Batched)->Unit(benchmark::kMillisecond);

void BM_Sprites_OneCallEach(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.server.begin_frame();
        for (int i = 0; i < SPRITES; ++i)
            scene.server.draw_texture_rect(scene.atlas, Scene::src(i), Scene::dst(i));
        scene.server.end_frame();
    }
    state.counters["sdl_calls"] = double(scene.server.get_stats().sdl_draw_calls);
    state.SetItemsProcessed(state.iterations() * SPRITES);
}
BENCHMARK(BM_Sprites_OneCallEach)->Unit(benchmark::kMillisecond);

} // namespace
