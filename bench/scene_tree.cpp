// One frame of the scene tree with 10,000 nodes, against a plain loop over 10,000 virtual calls.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_map.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"

namespace {

constexpr int NODE_COUNT = 10000;

// 100 groups of 99 children under the root: 10,000 nodes.
void build_tree(engine::SceneTree& tree, bool processing) {
    struct Busy : engine::Node {
        explicit Busy(bool on) { set_process(on); }
        void _process(double delta) override { benchmark::DoNotOptimize(delta); }
    };
    for (int g = 0; g < NODE_COUNT / 100; ++g) {
        auto* group = tree.get_root()->add_child(std::make_unique<Busy>(processing));
        for (int i = 0; i < 99; ++i)
            group->add_child(std::make_unique<Busy>(processing));
    }
}

void BM_TreeFrameIdleNodes(benchmark::State& state) {
    engine::SceneTree tree;
    build_tree(tree, false);
    tree.step(1.0 / 60.0);
    for (auto _ : state)
        tree.step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
}
BENCHMARK(BM_TreeFrameIdleNodes);

void BM_TreeFrameProcessingNodes(benchmark::State& state) {
    engine::SceneTree tree;
    build_tree(tree, true);
    tree.step(1.0 / 60.0);
    for (auto _ : state)
        tree.step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
}
BENCHMARK(BM_TreeFrameProcessingNodes);

// Baseline: what 10,000 virtual calls cost on their own.
struct Base {
    virtual ~Base() = default;
    virtual void tick(double delta) = 0;
};
struct Impl : Base {
    void tick(double delta) override { benchmark::DoNotOptimize(delta); }
};

void BM_BaselineVirtualCalls(benchmark::State& state) {
    std::vector<std::unique_ptr<Base>> objects;
    for (int i = 0; i < NODE_COUNT; ++i)
        objects.push_back(std::make_unique<Impl>());
    for (auto _ : state) {
        for (auto& o : objects)
            o->tick(1.0 / 60.0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
}
BENCHMARK(BM_BaselineVirtualCalls);

} // namespace
