// One UI frame of 200 labels in a grid, through the scene tree, the layout pass and the canvas
// renderer on the off-screen renderer: unchanged labels drawn from the text cache, against the same
// labels rendered again every frame; and the layout pass of that screen when every container must be
// laid out again, against a frame where nothing changed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/core/deferred_queue.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/gui_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"

using namespace engine;

namespace {

constexpr int LABELS = 200;
constexpr int COLUMNS = 5;

struct Screen {
    RenderServer server;
    SceneTree tree;
    CanvasRenderer renderer;
    GridContainer* grid = nullptr;

    Screen() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        server.init(RenderOptions::offscreen_canvas());
        auto* margin = tree.get_root()->create_child<MarginContainer>();
        margin->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
        margin->set_margins(4, 4, 4, 4);
        grid = margin->create_child<GridContainer>();
        grid->set_columns(COLUMNS);
        for (int i = 0; i < LABELS; ++i) {
            auto* label = grid->create_child<Label>("L", "Hero " + std::to_string(i) + " HP 120");
            label->add_theme_font_size_override("font_size", 8);
            label->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        }
        GuiManager::get(tree).layout_now();
    }
    ~Screen() { DeferredQueue::global().clear(); }

    void draw() {
        server.begin_frame();
        renderer.render(tree, server);
        server.end_frame();
    }
};

void BM_LabelsCached(benchmark::State& state) {
    Screen s;
    s.draw();
    for (auto _ : state)
        s.draw();
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_LabelsCached)->Unit(benchmark::kMicrosecond);

void BM_LabelsRenderedEveryFrame(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.server.get_text_cache().clear();
        s.draw();
    }
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_LabelsRenderedEveryFrame)->Unit(benchmark::kMicrosecond);

void BM_LayoutPassNothingChanged(benchmark::State& state) {
    Screen s;
    for (auto _ : state)
        GuiManager::get(s.tree).layout_now();
}
BENCHMARK(BM_LayoutPassNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_LayoutPassFullRelayout(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.grid->queue_sort();
        GuiManager::get(s.tree).layout_now();
    }
}
BENCHMARK(BM_LayoutPassFullRelayout)->Unit(benchmark::kMicrosecond);

} // namespace
