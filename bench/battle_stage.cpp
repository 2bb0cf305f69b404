// One drawn frame of the fullest battle on the stage (50 heroes and a Swarm wave kept at its cap, at
// game speed index 5): the battle's logic, the stage (backdrop, fighters with their bars, floating
// texts, effects, pickups) and the off-screen draw. Baseline in the same run: the same frame's logic
// alone, undrawn. Aim: the whole drawn frame in under 8 ms, half of a 60 Hz frame. p50, p99 and max.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/support/drawn_battle.h"

namespace {

using Clock = std::chrono::steady_clock;

class FullStage : public bench_support::DrawnFullBattle {
public:
    FullStage() {
        if (!started()) return;
        // Warm the pools: texts, effects and pickups made once.
        for (int i = 0; i < 300; ++i) {
            top_up();
            logic();
            draw();
        }
    }
    void top_up() { bench_support::top_up_swarm(*session().director()); }
    void logic() { session().step_frame(); }
};

void frame_times(benchmark::State& state, bool drawn) {
    FullStage stage;
    if (!stage.ok()) {
        state.SkipWithError("the battle or the off-screen renderer did not start");
        return;
    }
    std::vector<double> ms;
    double units = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        stage.top_up();
        units += static_cast<double>(stage.units());
        state.ResumeTiming();
        const auto t0 = Clock::now();
        stage.logic();
        if (drawn) stage.draw();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.empty() ? 0.0 : ms.back();
    state.counters["aim_ms"] = 8.0;
    state.counters["units"] = units / std::max<double>(static_cast<double>(state.iterations()), 1.0);
}

void BM_DrawnFrameOfTheFullBattle(benchmark::State& state) {
    frame_times(state, true);
}
BENCHMARK(BM_DrawnFrameOfTheFullBattle)->Unit(benchmark::kMicrosecond)->Iterations(1500);

// Baseline: the same frame's logic alone.
void BM_BaselineLogicOfTheSameFrame(benchmark::State& state) {
    frame_times(state, false);
}
BENCHMARK(BM_BaselineLogicOfTheSameFrame)->Unit(benchmark::kMicrosecond)->Iterations(1500);

} // namespace
