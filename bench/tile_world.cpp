// The tile world's hot paths, each with its baseline in the same run:
//   - A* across the largest world (160 x 100), castle to fortress (aim: well under 1 ms); baselines:
//     the fewest-steps search between the same cells, and one pass over every cell;
//   - a fog update with the sight sources of a mid-game world (the hero, the castle and eight held
//     points) on the 80 x 60 world; baseline: clearing the visible cells alone;
//   - one ruin tick on a world whose ruin has spread for twenty ticks; baseline: one distance field
//     over the same world;
//   - generating an 80 x 60 world; baseline: adopting the same world from its dictionary form.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/log_capture.h"
#include "engine/random/random_number_generator.h"
#include "tile_world/grid_utils.h"
#include "tile_world/map_gen.h"

using namespace game;
using engine::Vector2i;

namespace {

struct World {
    engine::RandomNumberGenerator rng{11};
    MapGen gen{rng};
    engine::Ref<MapData> map;
    Vector2i castle{0, 0}, fortress{0, 0};
    std::vector<Vector2i> sites;

    World(int64_t w, int64_t h, int64_t temples) {
        engine::LogCapture quiet;
        map = gen.generate_map(w, h, temples);
        map->meta.for_each([this](const engine::Variant& key, const engine::Variant& value) {
            if (key.get_type() != engine::Variant::VECTOR2I) return;
            const int64_t type = value.as_dictionary().get("type").as_int();
            if (type == MapData::CASTLE) castle = key.as_vector2i();
            if (type == MapData::FORTRESS) fortress = key.as_vector2i();
            sites.push_back(key.as_vector2i());
        });
    }
};

World& large_world() {
    static World world(160, 100, 3);
    return world;
}

World& default_world() {
    static World world(80, 60, 1);
    return world;
}

void BM_FastestPathAcrossTheLargestWorld(benchmark::State& state) {
    World& w = large_world();
    size_t length = 0;
    for (auto _ : state) {
        const GridUtils::Cells path =
            GridUtils::fastest_path(w.castle, w.fortress, 160, 100, w.gen.passability_mask, w.gen.move_cost);
        length = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["path_cells"] = double(length);
}
BENCHMARK(BM_FastestPathAcrossTheLargestWorld)->Unit(benchmark::kMicrosecond);

void BM_BaselineShortestPathSameCells(benchmark::State& state) {
    World& w = large_world();
    for (auto _ : state) {
        const GridUtils::Cells path =
            GridUtils::shortest_path(w.castle, w.fortress, 160, 100, w.gen.passability_mask);
        benchmark::DoNotOptimize(path.data());
    }
}
BENCHMARK(BM_BaselineShortestPathSameCells)->Unit(benchmark::kMicrosecond);

void BM_BaselineOnePassOverTheLargestWorld(benchmark::State& state) {
    World& w = large_world();
    for (auto _ : state) {
        double sum = 0.0;
        for (size_t i = 0; i < w.gen.move_cost.size(); ++i)
            if (w.gen.passability_mask[i]) sum += w.gen.move_cost[i];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineOnePassOverTheLargestWorld)->Unit(benchmark::kMicrosecond);

void BM_FogUpdateOfAMidGameWorld(benchmark::State& state) {
    World& w = default_world();
    w.map->fow_init(1);
    const std::vector<uint8_t> opaque = GridUtils::build_opaque_from_terrain(w.gen.terrain_mask);
    std::vector<Vector2i> held(w.gen.possible_enemy_spawns.begin(),
                               w.gen.possible_enemy_spawns.begin() +
                                   std::ptrdiff_t(std::min<size_t>(8, w.gen.possible_enemy_spawns.size())));
    const Vector2i hero = w.castle + Vector2i(0, 1);
    for (auto _ : state) {
        w.map->fow_clear_visible(0);
        w.map->fow_reveal_from_source(0, hero, 5.0, opaque, false);
        w.map->fow_reveal_from_source(0, w.castle, 4.0, opaque, false);
        for (const Vector2i& cell : held)
            w.map->fow_reveal_from_source(0, cell, 3.0, opaque, false);
        benchmark::DoNotOptimize(w.map->fow_visible_array(0)->data());
    }
    state.counters["sources"] = double(2 + held.size());
}
BENCHMARK(BM_FogUpdateOfAMidGameWorld)->Unit(benchmark::kMicrosecond);

void BM_BaselineClearTheVisibleCells(benchmark::State& state) {
    World& w = default_world();
    w.map->fow_init(1);
    for (auto _ : state) {
        w.map->fow_clear_visible(0);
        benchmark::DoNotOptimize(w.map->fow_visible_array(0)->data());
    }
}
BENCHMARK(BM_BaselineClearTheVisibleCells)->Unit(benchmark::kMicrosecond);

// The default world with its ruin spread for twenty ticks past generation, as a dictionary form.
const engine::Dictionary& spread_world() {
    static const engine::Dictionary form = [] {
        World& w = default_world();
        engine::Ref<MapData> copy = MapData::from_dict(w.map->to_dict());
        engine::RandomNumberGenerator rng(3);
        MapGen gen(rng);
        engine::LogCapture quiet;
        gen.init_map(copy);
        for (int i = 0; i < 20; ++i)
            gen.spread_ruin();
        return copy->to_dict();
    }();
    return form;
}

void BM_OneRuinTickOfASpreadWorld(benchmark::State& state) {
    engine::RandomNumberGenerator rng(3);
    MapGen gen(rng);
    engine::LogCapture quiet;
    size_t taken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gen.init_map(MapData::from_dict(spread_world()));
        state.ResumeTiming();
        taken = gen.spread_ruin().size();
    }
    state.counters["cells_taken"] = double(taken);
}
BENCHMARK(BM_OneRuinTickOfASpreadWorld)->Unit(benchmark::kMicrosecond);

void BM_BaselineOneDistanceField(benchmark::State& state) {
    World& w = default_world();
    for (auto _ : state) {
        const std::vector<int32_t> d =
            GridUtils::multi_source_distances({w.castle}, 80, 60, w.gen.passability_mask);
        benchmark::DoNotOptimize(d.data());
    }
}
BENCHMARK(BM_BaselineOneDistanceField)->Unit(benchmark::kMicrosecond);

void BM_GenerateTheDefaultWorld(benchmark::State& state) {
    engine::RandomNumberGenerator rng(5);
    engine::LogCapture quiet;
    for (auto _ : state) {
        MapGen gen(rng);
        benchmark::DoNotOptimize(gen.generate_map(80, 60, 1).get());
    }
}
BENCHMARK(BM_GenerateTheDefaultWorld)->Unit(benchmark::kMillisecond);

void BM_BaselineAdoptTheDefaultWorld(benchmark::State& state) {
    const engine::Dictionary form = default_world().map->to_dict();
    engine::RandomNumberGenerator rng(5);
    engine::LogCapture quiet;
    for (auto _ : state) {
        MapGen gen(rng);
        gen.init_map(MapData::from_dict(form));
        benchmark::DoNotOptimize(gen.move_cost.data());
    }
}
BENCHMARK(BM_BaselineAdoptTheDefaultWorld)->Unit(benchmark::kMillisecond);

} // namespace
