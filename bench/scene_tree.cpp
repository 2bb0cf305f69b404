// One frame of the scene tree with 10,000 nodes, against a plain loop over 10,000 virtual calls; and a
// frame in which 1% of them stop processing and as many start again, as timers and pooled effects do.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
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

// Each frame 100 processing nodes, scattered over the tree, stop and 100 stopped ones start again.
void BM_TreeFrameNodesStoppingAndStarting(benchmark::State& state) {
    engine::SceneTree tree;
    build_tree(tree, true);
    std::vector<engine::Node*> all;
    for (engine::Node* group : tree.get_root()->get_children()) {
        all.push_back(group);
        for (engine::Node* child : group->get_children())
            all.push_back(child);
    }
    std::mt19937 rng(5);
    std::shuffle(all.begin(), all.end(), rng);
    constexpr size_t SWITCHED = 100;
    // all[0, SWITCHED) are stopped; each frame the next SWITCHED stop and the stopped ones start.
    for (size_t i = 0; i < SWITCHED; ++i)
        all[i]->set_process(false);
    tree.step(1.0 / 60.0);
    size_t first = 0;
    for (auto _ : state) {
        const size_t next = (first + SWITCHED) % all.size();
        for (size_t i = 0; i < SWITCHED; ++i) {
            all[(next + i) % all.size()]->set_process(false);
            all[(first + i) % all.size()]->set_process(true);
        }
        first = next;
        tree.step(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
}
BENCHMARK(BM_TreeFrameNodesStoppingAndStarting);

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
