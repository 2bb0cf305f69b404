// The battle director under load, each with its baseline in the same run:
// - a whole standard battle played headless, as game seconds per wall second (aim: 2,000x real time),
//   against the same number of frames of an empty scene tree;
// - one frame of battle logic with the field full at game speed index 5 (aim: at most 0.5 ms), with
//   p50, p99 and max, against a frame of the same battle with the default party of eight;
// - heap allocations per frame once the pools are warm (aim: 0), against an empty scene tree;
// - get_targets with 75 candidates, against a plain shuffle of 75 pointers;
// - the report ring's store at a full ring, against one insert and one erase in a plain hash map.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"
#include "bench/support/frame_times.h"
#include "bench/support/full_battle.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle_cli.h"
#include "engine/core/deferred_queue.h"
#include "engine/scene/scene_tree.h"
#include "resources/ability_report.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "services/game_manager.h"

namespace {
std::atomic<int64_t>& g_allocations = bench_support::allocations;
}

namespace {

using engine::Dictionary;
using engine::StringName;
using game::BattleSession;
using game::CharacterManager;
using game::GameManager;

using Clock = std::chrono::steady_clock;

// Processor time of this process, in seconds.
double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using bench_support::ScratchUser;

BattleSession::Options standard_battle(uint64_t seed) {
    BattleSession::Options o;
    o.seed = seed;
    o.speed_index = 5;
    o.max_seconds = 6.0 * 3600.0;
    return o;
}

// A whole battle of the default party on the first map, until the party falls.
void BM_WholeBattleHeadless(benchmark::State& state) {
    ScratchUser user;
    double game_seconds = 0.0, wall_seconds = 0.0, cpu_seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        BattleSession s(standard_battle(3));
        std::string error;
        if (!s.start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto t0 = Clock::now();
        const double c0 = cpu_now();
        s.run();
        wall_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        cpu_seconds += cpu_now() - c0;
        game_seconds += static_cast<double>(s.director()->combat_msec()) / 1000.0;
        frames += s.frames();
    }
    state.counters["game_s_per_wall_s"] = game_seconds / std::max(wall_seconds, 1e-9);
    // On a machine shared with other work the processor time tells what the battle itself costs.
    state.counters["game_s_per_cpu_s"] = game_seconds / std::max(cpu_seconds, 1e-9);
    state.counters["aim_game_s_per_wall_s"] = 2000.0;
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeBattleHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: the same number of frames of a scene tree with nothing in it.
void BM_BaselineEmptyTreeFrames(benchmark::State& state) {
    engine::SceneTree tree;
    tree.change_scene_to_node(std::make_unique<engine::Node>("Empty"));
    for (auto _ : state) {
        for (int i = 0; i < 20000; ++i)
            tree.step(1.0 / 60.0);
    }
    state.counters["frames"] = 20000;
}
BENCHMARK(BM_BaselineEmptyTreeFrames)->Unit(benchmark::kMillisecond);

// A battle with the field as full as it gets: 50 heroes, a Swarm wave kept at 75 mobs, at speed 5.
class FullField {
public:
    explicit FullField(int heroes) {
        BattleSession::Options o = standard_battle(9);
        o.mode = GameManager::ENDLESS;
        // The store the game ships with, rather than the tests' recording one.
        o.store_backend = "local";
        for (int i = 0; i < heroes; ++i) {
            static const char* classes[] = {"knight", "warrior", "ranger",  "wizard",
                                            "cleric", "rogue",   "paladin", "druid"};
            o.party.append(Dictionary{{StringName("hero_class"), classes[i % 8]}, {StringName("level"), 60}});
        }
        session_ = std::make_unique<BattleSession>(o);
        std::string error;
        ok_ = session_->start(error);
        for (int i = 0; ok_ && i < 60 * 60 && !session_->director()->map_started; ++i)
            session_->step_frame();
    }
    bool ok() const { return ok_ && session_->director()->map_started; }
    // Fills the field with mobs of a Swarm wave.
    void top_up() {
        CharacterManager* d = session_->director();
        d->waves().set_wave_type(CharacterManager::Swarm);
        while (d->spawn_mob()) {
        }
    }
    int64_t units() const {
        const CharacterManager* d = session_->director();
        return static_cast<int64_t>(d->heroes().size() + d->summons().size() + d->mobs().size());
    }
    BattleSession& session() { return *session_; }

private:
    ScratchUser user_;
    std::unique_ptr<BattleSession> session_;
    bool ok_ = false;
};

void frame_times(benchmark::State& state, int heroes) {
    FullField field(heroes);
    if (!field.ok()) {
        state.SkipWithError("the battle did not start");
        return;
    }
    std::vector<double> ms, cpu_ms;
    bench_support::FrameLog log;
    double units = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        field.top_up();
        units += static_cast<double>(field.units());
        state.ResumeTiming();
        log.begin();
        // The frame's own processor time: the thread that plays it, not the save thread beside it,
        // which writes the profile on another core while the frame goes on.
        const auto t0 = Clock::now();
        const double c0 = bench_support::thread_cpu_ms();
        field.session().step_frame();
        cpu_ms.push_back(bench_support::thread_cpu_ms() - c0);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        log.end();
    }
    bench_support::report_times(state, ms, "_ms");
    bench_support::report_times(state, cpu_ms, "_cpu_ms");
    state.counters["aim_ms"] = 0.5;
    state.counters["units"] = units / std::max<double>(static_cast<double>(state.iterations()), 1.0);
}

void BM_FrameWithFullField(benchmark::State& state) {
    frame_times(state, BattleSession::MAX_PARTY);
}
BENCHMARK(BM_FrameWithFullField)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Baseline: a frame of a battle with the default party of eight.
void BM_BaselineFrameWithEightHeroes(benchmark::State& state) {
    frame_times(state, 8);
}
BENCHMARK(BM_BaselineFrameWithEightHeroes)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Heap allocations per frame of the full battle once warm.
void BM_AllocationsPerFrame(benchmark::State& state) {
    FullField field(BattleSession::MAX_PARTY);
    if (!field.ok()) {
        state.SkipWithError("the battle did not start");
        return;
    }
    // Warm: at least 600 frames (ROWGUARD_BENCH_WARM_FRAMES to change), and until the report ring is
    // full, so its records and map entries are handed on rather than made.
    const CharacterManager* director = field.session().director();
    const char* warm_env = std::getenv("ROWGUARD_BENCH_WARM_FRAMES");
    const int warm = warm_env != nullptr ? std::max(0, std::atoi(warm_env)) : 600;
    for (int i = 0; i < warm ||
                    (i < 60 * 600 && director->report_ring().count() < CharacterManager::MAX_ABILITY_REPORTS);
         ++i) {
        field.top_up();
        field.session().step_frame();
    }
    int64_t allocations = 0, frames = 0;
    // ROWGUARD_BENCH_ALLOC_SITES=N prints the N call stacks that allocated most during the frames.
    const int sites = bench_support::AllocationSites::wanted();
    for (auto _ : state) {
        state.PauseTiming();
        field.top_up();
        state.ResumeTiming();
        const int64_t before = g_allocations.load(std::memory_order_relaxed);
        if (sites > 0) bench_support::AllocationSites::start();
        field.session().step_frame();
        if (sites > 0) bench_support::AllocationSites::stop();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    if (sites > 0) bench_support::AllocationSites::report(sites, 14, frames);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["aim_allocs_per_frame"] = 0.0;
}
BENCHMARK(BM_AllocationsPerFrame)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// Baseline: allocations per frame of an empty scene tree.
void BM_BaselineAllocationsEmptyTree(benchmark::State& state) {
    engine::SceneTree tree;
    tree.change_scene_to_node(std::make_unique<engine::Node>("Empty"));
    for (int i = 0; i < 60; ++i)
        tree.step(1.0 / 60.0);
    int64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        const int64_t before = g_allocations.load(std::memory_order_relaxed);
        tree.step(1.0 / 60.0);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(frames, 1));
}
BENCHMARK(BM_BaselineAllocationsEmptyTree)->Iterations(1000);

// get_targets of a hero picking three of 75 mobs.
void BM_GetTargets75(benchmark::State& state) {
    FullField field(8);
    if (!field.ok()) {
        state.SkipWithError("the battle did not start");
        return;
    }
    field.top_up();
    CharacterManager* d = field.session().director();
    for (game::Mob* m : d->mobs()) {
        m->active = true;
        m->presence().set_targetable(true);
    }
    game::Hero* caster = d->heroes().front();
    const Dictionary target_tags{{StringName("multiple"), int64_t{3}}};
    const Dictionary none;
    std::vector<game::Character*> out;
    out.reserve(128);
    for (auto _ : state) {
        out.clear();
        d->get_targets(caster, target_tags, none, none, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["candidates"] = static_cast<double>(d->mobs().size());
}
BENCHMARK(BM_GetTargets75);

// Baseline: a shuffle of 75 pointers and taking three.
void BM_BaselineShuffle75(benchmark::State& state) {
    std::vector<int*> v(75);
    std::vector<int> storage(75);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = &storage[i];
    std::mt19937_64 gen(1);
    std::vector<int*> out;
    out.reserve(8);
    for (auto _ : state) {
        std::shuffle(v.begin(), v.end(), gen);
        out.assign(v.begin(), v.begin() + 3);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BaselineShuffle75);

// The report ring's store with the ring full: one eviction per new report.
void BM_StoreAbilityReportFullRing(benchmark::State& state) {
    ScratchUser user;
    BattleSession s(standard_battle(1));
    std::string error;
    if (!s.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    s.step_frame();
    CharacterManager* d = s.director();
    engine::Ref<game::AbilityReport> report = engine::make_ref<game::AbilityReport>();
    int64_t id = 1;
    for (; id <= CharacterManager::MAX_ABILITY_REPORTS; ++id)
        d->report_ring().store(id, report);
    for (auto _ : state)
        d->report_ring().store(id++, report);
    state.counters["count"] = static_cast<double>(d->report_ring().count());
}
BENCHMARK(BM_StoreAbilityReportFullRing);

// Baseline: one insert and one erase in a plain hash map of 5000 entries.
void BM_BaselineHashMapInsertErase(benchmark::State& state) {
    std::unordered_map<int64_t, engine::Ref<game::AbilityReport>> map;
    map.reserve(5001);
    engine::Ref<game::AbilityReport> report = engine::make_ref<game::AbilityReport>();
    int64_t id = 1;
    for (; id <= 5000; ++id)
        map[id] = report;
    for (auto _ : state) {
        map.erase(id - 5000);
        map[id++] = report;
    }
}
BENCHMARK(BM_BaselineHashMapInsertErase);

} // namespace
