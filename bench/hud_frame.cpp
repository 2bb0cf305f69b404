// One drawn frame of the battle HUD over the fullest battle (50 heroes and a Swarm wave kept at its
// cap, about 200 units), with the counters changing every frame, a boss bar and the ascension bar
// filling. Each iteration steps the battle once and draws the frame twice, with the HUD shown and
// hidden (in alternating order); the hidden draw is the baseline of the same run, and "hud_ms" is
// what the HUD adds. Text drawn from the text cache, against text rendered again every frame.
// Aim: the HUD adds at most 1 ms to a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/support/drawn_battle.h"
#include "game_services.h"
#include "scenes/screens/hud.h"
#include "services/game_manager.h"

namespace {

using game::GameManager;
using game::HUD;
using Clock = std::chrono::steady_clock;

class HudOverBattle : public bench_support::DrawnFullBattle {
public:
    HudOverBattle() {
        if (!started()) return;
        hud_ = session().services().run_hud();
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
    bool ok() const { return DrawnFullBattle::ok() && hud_ != nullptr; }
    // The battle's step, with the HUD's counters and bars changing as in a busy battle.
    void step() {
        bench_support::top_up_swarm(*session().director());
        GameManager* gm = session().game_manager();
        gm->change_resource("coins", 1);
        gm->supply_changed.emit(gm->resources().supply_current, gm->resources().supply_max);
        progress_ = progress_ >= 0.95 ? 0.3 : progress_ + 0.001;
        hud_->set_ascension_progress(progress_);
        session().step_frame();
    }
    // One drawn frame with the HUD shown or hidden, in milliseconds.
    double draw(bool with_hud) {
        hud_->set_visible(with_hud);
        const auto t0 = Clock::now();
        DrawnFullBattle::draw();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }

private:
    HUD* hud_ = nullptr;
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
