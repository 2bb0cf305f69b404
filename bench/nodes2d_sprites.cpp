// One frame of a 2,000-sprite scene: the canvas traversal (transforms, modulate, z order), the
// batched submission and the off-screen draw. Baselines in the same run: the traversal alone, and
// the same scene with every sprite on its own texture (no batching possible).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <vector>

#include "engine/nodes2d/canvas_renderer.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/image_texture.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"

using namespace engine;

namespace {

// Each run builds one scene and times only the per-frame work on it: move the parents, then either
// collect the tree or render it between begin_frame and end_frame. Setup, texture creation
// included, stays outside the timed loop. The shared_atlas flag alone separates the batched run
// from the unbatched one, so their gap shows what separate textures cost.
constexpr int SPRITES = 2000;
constexpr int GROUPS = 40; // sprites hang under 40 moving parents
constexpr int CELL = 16;

// Members are destroyed in reverse order, so the tree and its sprites go before the server.
struct Scene {
    RenderServer server;
    SceneTree tree;
    CanvasRenderer renderer;
    std::vector<Node2D*> parents;

    explicit Scene(bool shared_atlas) {
        // The 0 keeps a driver already set in the environment. This must precede init, since SDL
        // reads the variable when its video starts.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        server.init(RenderOptions::offscreen_canvas());
        Image img = Image::create(CELL * 8, CELL * 8);
        img.fill(Color(0.8f, 0.4f, 0.2f, 1.0f));
        Ref<ImageTexture> atlas = ImageTexture::create_from_image(img);
        for (int g = 0; g < GROUPS; ++g) {
            auto* parent = tree.get_root()->create_child<Node2D>("G");
            parent->set_position(Vector2(float(g * 11 % 440), float(g * 7 % 250)));
            parents.push_back(parent);
        }
        for (int i = 0; i < SPRITES; ++i) {
            auto* s = parents[size_t(i % GROUPS)]->create_child<Sprite2D>("S");
            Ref<Texture> tex = atlas;
            if (!shared_atlas) tex = ImageTexture::create_from_image(Image::create(CELL, CELL));
            s->set_texture(tex);
            s->set_region_enabled(shared_atlas);
            // The atlas holds 8 by 8 cells: sprite 13 takes column 5, row 1, at (80, 16). With own
            // textures the region is set but disabled.
            s->set_region_rect(Rect2(float(i % 8 * CELL), float(i / 8 % 8 * CELL), CELL, CELL));
            s->set_position(Vector2(float(i * 3 % 40), float(i * 5 % 20)));
            s->set_z_index(i % 3);
            s->set_flip_h(i % 2 == 0);
        }
    }
    void move(int frame) {
        // Only x changes, one pixel a frame, wrapping at 440: parent 39 starts at 429 and reaches
        // 0 in frame 11. The 50 children of each parent move with it, their own positions
        // untouched.
        for (size_t g = 0; g < parents.size(); ++g)
            parents[g]->set_position(Vector2(float((int(g) * 11 + frame) % 440), float(g * 7 % 250)));
    }
};

void BM_SpriteScene_Traversal(benchmark::State& state) {
    Scene scene(true);
    int frame = 0;
    for (auto _ : state) {
        scene.move(++frame);
        benchmark::DoNotOptimize(scene.renderer.collect(scene.tree).size());
    }
}
BENCHMARK(BM_SpriteScene_Traversal)->Unit(benchmark::kMicrosecond);

void frame_bench(benchmark::State& state, bool shared_atlas) {
    Scene scene(shared_atlas);
    int frame = 0;
    for (auto _ : state) {
        scene.move(++frame);
        scene.server.begin_frame();
        scene.renderer.render(scene.tree, scene.server);
        scene.server.end_frame();
    }
    state.counters["sdl_calls"] = double(scene.server.get_stats().sdl_draw_calls);
    state.counters["batched_quads"] = double(scene.renderer.get_batched_quads());
}

void BM_SpriteScene_FrameBatched(benchmark::State& state) {
    frame_bench(state, true);
}
BENCHMARK(BM_SpriteScene_FrameBatched)->Unit(benchmark::kMicrosecond);

void BM_SpriteScene_FrameUnbatched(benchmark::State& state) {
    frame_bench(state, false);
}
BENCHMARK(BM_SpriteScene_FrameUnbatched)->Unit(benchmark::kMicrosecond);

} // namespace
