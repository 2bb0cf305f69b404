// Start of the game binary to its first drawn main-menu frame (headless, one frame, a fresh user
// folder, so the profile and the settings are made new), against a run of the same binary that quits
// before it opens any scene (it only prints its usage): the difference is what the menu's start
// costs the player — the platform layer, the services with their profile and settings, the records,
// the menu itself and its first frame. Aim: under 300 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/game_process.h"

namespace {

void BM_StartToFirstMainMenuFrame(benchmark::State& state) {
    bench_support::time_game_runs(state, "menu",
                                  {"--headless", "--fixed-fps", "60", "--frames", "1", "--store", "absent",
                                   "--scene", "scenes/screens/Main_Menu"});
}
BENCHMARK(BM_StartToFirstMainMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_StartAndQuitBeforeTheFirstScene(benchmark::State& state) {
    bench_support::time_game_runs(state, "quit", {"--help"});
}
BENCHMARK(BM_StartAndQuitBeforeTheFirstScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
