// One drawn frame of the fullest battle on the stage (50 heroes and a Swarm wave kept at its cap, at
// game speed index 5): the battle's logic, the stage (backdrop, fighters with their bars, floating
// texts, effects, pickups) and the off-screen draw. Baseline in the same run: the same frame's logic
// alone, undrawn. Aim: the whole drawn frame at most 2 ms on average and 4 ms at p99. Mean, p50, p99
// and max, of the wall clock and of the thread's processor time (which tells the frame's own cost on a
// machine shared with other work).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/support/drawn_battle.h"
#include "bench/support/frame_times.h"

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
    std::vector<double> ms, cpu_ms;
    bench_support::FrameLog log;
    double units = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        stage.top_up();
        units += static_cast<double>(stage.units());
        state.ResumeTiming();
        log.begin();
        const auto t0 = Clock::now();
        const double c0 = bench_support::thread_cpu_ms();
        stage.logic();
        if (drawn) stage.draw();
        cpu_ms.push_back(bench_support::thread_cpu_ms() - c0);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        log.end();
    }
    bench_support::report_times(state, ms, "_ms");
    bench_support::report_times(state, cpu_ms, "_cpu_ms");
    state.counters["aim_mean_ms"] = 2.0;
    state.counters["aim_p99_ms"] = 4.0;
    state.counters["units"] = units / std::max<double>(static_cast<double>(state.iterations()), 1.0);
}

// The frames measured: 1500, or ROWGUARD_BENCH_FRAMES (fewer for a run under callgrind).
int64_t measured_frames() {
    const char* v = std::getenv("ROWGUARD_BENCH_FRAMES");
    return v != nullptr && std::atoll(v) > 0 ? std::atoll(v) : 1500;
}

void BM_DrawnFrameOfTheFullBattle(benchmark::State& state) {
    frame_times(state, true);
}
BENCHMARK(BM_DrawnFrameOfTheFullBattle)->Unit(benchmark::kMicrosecond)->Iterations(measured_frames());

// Baseline: the same frame's logic alone.
void BM_BaselineLogicOfTheSameFrame(benchmark::State& state) {
    frame_times(state, false);
}
BENCHMARK(BM_BaselineLogicOfTheSameFrame)->Unit(benchmark::kMicrosecond)->Iterations(measured_frames());

} // namespace
