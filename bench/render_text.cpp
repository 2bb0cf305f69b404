// 200 unchanged labels per frame on the off-screen renderer: drawn from the text cache, against
// laid out and rendered again every frame. And a shop's restock of new offer texts wrapped at a
// card's width: each line measured where it could end, against measured at every character.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/render/font.h"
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

// Twelve offer texts no font has measured yet (a restock of four cards, each with its name and its
// effect twice), wrapped at a card's width at the cards' size.
void wrap_new_offers(benchmark::State& state, Font::LineSearch search) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Ref<Font> font = Font::load("assets/themes/alagard.ttf");
    const char* const effects[] = {
        "Critical hits against heroes deal 1% less per copy.",
        "Teaches the party the spell Empower.",
        "STR heroes gain 5% more experience per copy.",
        "Heroes resist freezing, and thaw twice as fast when frozen.",
    };
    TextLayout layout;
    int64_t restock = 0, lines = 0;
    for (auto _ : state) {
        ++restock;
        for (const char* effect : effects) {
            // A number of its own first makes every line of the text new to the font.
            const std::string text = std::to_string(restock) + " " + effect;
            for (int copy = 0; copy < 3; ++copy) {
                font->layout_into(layout, text, 8, 80.0f, AutowrapMode::WORD_SMART, 0, search);
                lines += int64_t(layout.lines.size());
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * 12);
}

void BM_WrapNewOffers_Searched(benchmark::State& state) {
    wrap_new_offers(state, Font::LineSearch::SEARCH);
}
BENCHMARK(BM_WrapNewOffers_Searched)->Unit(benchmark::kMicrosecond);

// Baseline: the same texts, each line measured at every character.
void BM_WrapNewOffers_Scanned(benchmark::State& state) {
    wrap_new_offers(state, Font::LineSearch::SCAN);
}
BENCHMARK(BM_WrapNewOffers_Scanned)->Unit(benchmark::kMicrosecond);

} // namespace
