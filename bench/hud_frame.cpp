// One drawn frame of the battle HUD over the fullest battle (50 heroes and a Swarm wave kept at its
// cap, about 200 units), with the counters changing every frame, a boss bar and the ascension bar
// filling. Each iteration steps the battle once and draws the frame twice, with the HUD shown and
// hidden (in alternating order); the hidden draw is the baseline of the same run, and "hud_ms" is
// what the HUD adds. Text drawn from the text cache, against text rendered again every frame.
// Aim: the HUD adds at most 1 ms to a frame.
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
#include "scenes/managers/character_manager.h"
#include "scenes/screens/hud.h"
#include "services/game_manager.h"

namespace {

using game::BattleSession;
using game::CharacterManager;
using game::GameManager;
using game::HUD;
using Clock = std::chrono::steady_clock;

class HudOverBattle {
public:
    HudOverBattle() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        renderer_ok_ = server_.init(engine::RenderOptions::offscreen_canvas()) == engine::OK;
        session_ = bench_support::start_full_battle();
        ok_ = session_ != nullptr;
        if (!ok_) return;
        hud_ = HUD::live_instance();
        if (hud_ != nullptr) {
            if (auto* bar = hud_->get_new_bossbar()) {
                bar->set_name("BOSS", " LVL 12");
                hud_->boss_arrived(bar);
            }
        }
        for (int i = 0; i < 300; ++i) {
            step();
            draw(true);
        }
    }
    bool ok() const { return ok_ && renderer_ok_ && hud_ != nullptr && session_->director()->map_started; }
    int64_t units() const {
        const CharacterManager* d = session_->director();
        return static_cast<int64_t>(d->heroes.size() + d->summons.size() + d->mobs.size());
    }
    // The battle's step, with the HUD's counters and bars changing as in a busy battle.
    void step() {
        bench_support::top_up_swarm(*session_->director());
        GameManager* gm = session_->game_manager();
        gm->change_resource("coins", 1);
        gm->supply_changed.emit(gm->supply_current, gm->supply_max);
        progress_ = progress_ >= 0.95 ? 0.3 : progress_ + 0.001;
        hud_->set_ascension_progress(progress_);
        session_->step_frame();
    }
    double draw(bool with_hud) {
        hud_->set_visible(with_hud);
        const auto t0 = Clock::now();
        server_.begin_frame();
        renderer_.render(session_->tree(), server_);
        server_.end_frame();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    engine::RenderServer& server() { return server_; }

private:
    bench_support::ScratchUser user_;
    engine::RenderServer server_;
    engine::CanvasRenderer renderer_;
    bool renderer_ok_ = false;
    std::unique_ptr<BattleSession> session_;
    HUD* hud_ = nullptr;
    bool ok_ = false;
    double progress_ = 0.3;
};

void hud_frames(benchmark::State& state, bool render_text_every_frame) {
    HudOverBattle battle;
    if (!battle.ok()) {
        state.SkipWithError("the battle, its HUD or the off-screen renderer did not start");
        return;
    }
    std::vector<double> with_hud, without_hud, added;
    double units = 0.0;
    bool hud_first = true;
    for (auto _ : state) {
        state.PauseTiming();
        battle.step();
        units += static_cast<double>(battle.units());
        state.ResumeTiming();
        double shown = 0.0, hidden = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool hud = (pass == 0) == hud_first;
            if (render_text_every_frame) battle.server().get_text_cache().clear();
            (hud ? shown : hidden) = battle.draw(hud);
        }
        hud_first = !hud_first;
        with_hud.push_back(shown);
        without_hud.push_back(hidden);
        added.push_back(shown - hidden);
    }
    auto p50 = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["frame_with_hud_p50_ms"] = p50(with_hud);
    state.counters["baseline_without_hud_p50_ms"] = p50(without_hud);
    state.counters["hud_ms"] = p50(added);
    state.counters["aim_ms"] = 1.0;
    state.counters["units"] = units / std::max<double>(static_cast<double>(state.iterations()), 1.0);
}

void BM_HudFrameCachedText(benchmark::State& state) {
    hud_frames(state, false);
}
BENCHMARK(BM_HudFrameCachedText)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_HudFrameTextRenderedEveryFrame(benchmark::State& state) {
    hud_frames(state, true);
}
BENCHMARK(BM_HudFrameTextRenderedEveryFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace
