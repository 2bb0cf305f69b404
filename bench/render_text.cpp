// 200 unchanged labels per frame on the off-screen renderer: drawn from the text cache, against
// laid out and rendered again every frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/render/image_texture.h"
#include "engine/render/render_server.h"

using namespace engine;

namespace {

constexpr int LABELS = 200;

struct Scene {
    RenderServer server;
    Ref<Font> font;
    std::vector<std::string> texts;

    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        server.init(RenderOptions::offscreen_canvas());
        font = Font::load("assets/themes/alagard.ttf");
        for (int i = 0; i < LABELS; ++i)
            texts.push_back("Hero " + std::to_string(i) + " HP 120/120");
    }
    static Vector2 at(int i) { return Vector2(float(i % 4 * 120), float(i / 4 * 5 % 260)); }
};

void BM_Labels_Cached(benchmark::State& state) {
    Scene scene;
    TextCache::Params p;
    for (auto _ : state) {
        scene.server.begin_frame();
        for (int i = 0; i < LABELS; ++i)
            scene.server.draw_string(scene.font, Scene::at(i), scene.texts[i], p);
        scene.server.end_frame();
    }
    state.counters["renders"] = double(scene.font->get_render_count());
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_Labels_Cached)->Unit(benchmark::kMillisecond);

void BM_Labels_RenderedEveryFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.server.begin_frame();
        for (int i = 0; i < LABELS; ++i) {
            TextLayout layout = scene.font->layout(scene.texts[i], 16);
            Ref<ImageTexture> tex =
                ImageTexture::create_from_image(scene.font->render(layout, 16, Color::white()));
            scene.server.draw_texture(tex, Scene::at(i));
        }
        scene.server.end_frame();
    }
    state.counters["renders"] = double(scene.font->get_render_count());
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_Labels_RenderedEveryFrame)->Unit(benchmark::kMillisecond);

} // namespace
