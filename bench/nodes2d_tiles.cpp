// Rewriting 16,000 cells of a tile layer in one frame, then drawing the frame's traversal (only the
// chunks on screen are recorded).
#include <benchmark/benchmark.h>

#include "engine/nodes2d/canvas_renderer.h"
#include "engine/nodes2d/tile_map_layer.h"
#include "engine/render/image_texture.h"
#include "engine/scene/scene_tree.h"

using namespace engine;

namespace {

// Both benchmarks rewrite every cell of one layer per iteration; the second also runs the
// renderer's collect, so the difference between them is the traversal. No render server is created
// here, so nothing is submitted or drawn to a target.
constexpr int WIDTH = 160;
constexpr int HEIGHT = 100; // 16,000 cells

Ref<TileSet> tile_set() {
    auto set = make_ref<TileSet>(Vector2i(16, 16));
    // A 64 by 64 image cut into 16-pixel tiles gives a 4 by 4 grid, so atlas coordinates run from
    // 0 to 3, the range & 3 yields in rewrite.
    auto atlas = make_ref<TileSetAtlasSource>(ImageTexture::create_from_image(Image::create(64, 64)),
                                              Vector2i(16, 16));
    atlas->create_tiles_from_grid();
    set->add_source(atlas);
    return set;
}

// The pass number shifts both coordinates, so no cell is given the tile it already has: cell (5,
// 2) takes (0, 1) in pass 1 and (1, 2) in pass 2.
void rewrite(TileMapLayer& layer, int pass) {
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            layer.set_cell({x, y}, 0, {(x + y + pass) & 3, pass & 3});
}

void BM_TileRewrite16k(benchmark::State& state) {
    SceneTree tree;
    auto* layer = tree.get_root()->create_child<TileMapLayer>("Fog");
    layer->set_tile_set(tile_set());
    int pass = 0;
    for (auto _ : state) {
        rewrite(*layer, ++pass);
        benchmark::DoNotOptimize(layer->get_cell_count());
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}
BENCHMARK(BM_TileRewrite16k)->Unit(benchmark::kMicrosecond);

void BM_TileRewrite16kAndTraverse(benchmark::State& state) {
    SceneTree tree;
    auto* layer = tree.get_root()->create_child<TileMapLayer>("Fog");
    layer->set_tile_set(tile_set());
    CanvasRenderer renderer;
    int pass = 0;
    for (auto _ : state) {
        rewrite(*layer, ++pass);
        benchmark::DoNotOptimize(renderer.collect(tree).size());
    }
    state.counters["drawn_chunks"] = layer->get_drawn_chunk_count();
}
BENCHMARK(BM_TileRewrite16kAndTraverse)->Unit(benchmark::kMicrosecond);

} // namespace
