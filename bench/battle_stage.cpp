// One drawn frame of the fullest battle on the stage (50 heroes and a Swarm wave kept at its cap, at
// game speed index 5): the battle's logic, the stage (backdrop, fighters with their bars, floating
// texts, effects, pickups) and the off-screen draw. Baseline in the same run: the same frame's logic
// alone, undrawn. Aim: the whole drawn frame in under 8 ms, half of a 60 Hz frame. p50, p99 and max.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle_cli.h"
#include "bench/support/full_battle.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "services/game_manager.h"

namespace {

using engine::Dictionary;
using engine::StringName;
using game::BattleSession;
using game::CharacterManager;
using game::GameManager;
using Clock = std::chrono::steady_clock;

class FullStage {
public:
    FullStage() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        renderer_ok_ = server_.init(engine::RenderOptions::offscreen_canvas()) == engine::OK;
        session_ = bench_support::start_full_battle();
        ok_ = session_ != nullptr;
        if (!ok_) return;
        // Warm the pools: texts, effects and pickups made once.
        for (int i = 0; i < 300; ++i) {
            top_up();
            session_->step_frame();
            draw();
        }
    }
    bool ok() const { return ok_ && renderer_ok_ && session_->director()->map_started; }
    void top_up() { bench_support::top_up_swarm(*session_->director()); }
    int64_t units() const {
        const CharacterManager* d = session_->director();
        return static_cast<int64_t>(d->heroes.size() + d->summons.size() + d->mobs.size());
    }
    void logic() { session_->step_frame(); }
    void draw() {
        server_.begin_frame();
        renderer_.render(session_->tree(), server_);
        server_.end_frame();
    }

private:
    bench_support::ScratchUser user_;
    engine::RenderServer server_;
    engine::CanvasRenderer renderer_;
    bool renderer_ok_ = false;
    std::unique_ptr<BattleSession> session_;
    bool ok_ = false;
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
    auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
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
