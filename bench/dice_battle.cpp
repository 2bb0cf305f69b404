// The gamble dice in battle, each with its baseline in the same run:
// - one frame of logic of a party of eight gamblers with autoplay, over their whole battle (aim: at
//   most 1 ms at p99), with the dice on the table and made; baseline: the same battle of the default
//   party, which throws no dice;
// - one tick of the dice table with no die in play and a proxy for each of 75 mobs (aim: it costs
//   nothing); baseline: the same table while a throw rolls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "battle_cli.h"
#include "bench/support/allocation_counter.h"
#include "bench/support/frame_times.h"
#include "bench/support/full_battle.h"
#include "engine/core/dictionary.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/dice_rolling.h"
#include "scenes/objects/die.h"
#include "scenes/screens/battle_scene.h"

namespace {

using engine::Dictionary;
using engine::StringName;
using game::BattleSession;
using game::DiceHolder;
using Clock = std::chrono::steady_clock;

DiceHolder* dice_holder_of(BattleSession& s) {
    for (engine::Node* child : s.scene()->get_children())
        if (auto* h = dynamic_cast<DiceHolder*>(child)) return h;
    return nullptr;
}

// A whole battle on the first map at speed index 5 with autoplay, frame by frame.
void battle_frames(benchmark::State& state, bool gamblers) {
    bench_support::ScratchUser user;
    std::vector<double> ms, cpu_ms;
    bench_support::FrameLog log;
    double dice_made = 0.0, most_dice = 0.0, frames = 0.0, allocations = 0.0;
    const int sites = bench_support::AllocationSites::wanted();
    for (auto _ : state) {
        BattleSession::Options o;
        o.seed = 3;
        o.speed_index = 5;
        o.autoplay = true;
        if (gamblers)
            for (int i = 0; i < 8; ++i)
                o.party.append(Dictionary{{StringName("hero_class"), "gambler"}, {StringName("level"), 30}});
        BattleSession s(o);
        std::string error;
        if (!s.start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        DiceHolder* holder = dice_holder_of(s);
        if (holder == nullptr) {
            state.SkipWithError("the battle has no dice table");
            return;
        }
        holder->get_table()->child_entered_tree.connect([&](engine::Node*) { ++dice_made; });
        const int64_t allocations_before = bench_support::allocations.load(std::memory_order_relaxed);
        int64_t recorded = 0;
        while (!s.is_over() && s.frames() < 60 * 60 * 20) {
            // ROWGUARD_BENCH_ALLOC_SITES=N prints the N call stacks that allocated most in the warm
            // frames (from the 3000th on).
            const bool record = sites > 0 && s.frames() >= 3000;
            if (record) {
                bench_support::AllocationSites::start();
                ++recorded;
            }
            log.begin();
            const auto t0 = Clock::now();
            const double c0 = bench_support::thread_cpu_ms();
            s.step_frame();
            cpu_ms.push_back(bench_support::thread_cpu_ms() - c0);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            log.end();
            if (record) bench_support::AllocationSites::stop();
            most_dice = std::max(most_dice, static_cast<double>(holder->get_table()->get_child_count()));
        }
        if (recorded > 0) bench_support::AllocationSites::report(sites, 14, recorded);
        frames += static_cast<double>(s.frames());
        allocations += static_cast<double>(bench_support::allocations.load(std::memory_order_relaxed) -
                                           allocations_before);
    }
    bench_support::report_times(state, ms, "_ms");
    bench_support::report_times(state, cpu_ms, "_cpu_ms");
    const double n = std::max<double>(static_cast<double>(state.iterations()), 1.0);
    state.counters["frames"] = frames / n;
    state.counters["dice_made"] = dice_made / n;
    state.counters["most_dice_at_once"] = most_dice;
    state.counters["allocs_per_frame"] = allocations / std::max(frames, 1.0);
    state.counters["aim_p99_ms"] = 1.0;
}

void BM_FrameOfEightGamblersWithAutoplay(benchmark::State& state) {
    battle_frames(state, true);
}
BENCHMARK(BM_FrameOfEightGamblersWithAutoplay)->Unit(benchmark::kMillisecond)->Iterations(1);

// Baseline: the same battle of the default party, which throws no dice.
void BM_BaselineFrameOfTheDefaultPartyWithAutoplay(benchmark::State& state) {
    battle_frames(state, false);
}
BENCHMARK(BM_BaselineFrameOfTheDefaultPartyWithAutoplay)->Unit(benchmark::kMillisecond)->Iterations(1);

// The fullest battle's dice table with a proxy for every mob on the field.
class FullTable {
public:
    FullTable() : session_(bench_support::start_full_battle()) {
        if (session_ == nullptr) return;
        for (int i = 0; i < 120; ++i) {
            bench_support::top_up_swarm(*session_->director());
            session_->step_frame();
        }
        holder_ = dice_holder_of(*session_);
        if (holder_ == nullptr) return;
        // A proxy stands for a mob in play.
        for (game::Mob* m : session_->director()->mobs())
            if (m->active) holder_->spawn_3d_at_2d_node(m);
        session_->step_frame();
    }
    DiceHolder* holder() const { return holder_; }
    size_t proxies() const { return holder_->get_spawn_parent()->get_child_count(); }

private:
    bench_support::ScratchUser user_;
    std::unique_ptr<BattleSession> session_;
    DiceHolder* holder_ = nullptr;
};

void BM_DiceTickWithNoDieAndAProxyPerMob(benchmark::State& state) {
    FullTable table;
    if (table.holder() == nullptr) {
        state.SkipWithError("the battle or its dice table did not start");
        return;
    }
    for (auto _ : state)
        table.holder()->step_dice(1.0 / 60.0);
    state.counters["proxies"] = static_cast<double>(table.proxies());
    state.counters["bodies"] = static_cast<double>(table.holder()->world().body_count());
}
BENCHMARK(BM_DiceTickWithNoDieAndAProxyPerMob);

// Baseline: the same table while a throw rolls (thrown again whenever it has gone).
void BM_BaselineDiceTickWhileAThrowRolls(benchmark::State& state) {
    FullTable table;
    if (table.holder() == nullptr) {
        state.SkipWithError("the battle or its dice table did not start");
        return;
    }
    const Dictionary stats{{StringName("str"), 10.0}};
    game::DiceRolling* dice = table.holder()->get_table();
    for (auto _ : state) {
        // Once both dice have settled (they would fade with the tree's tweens, which do not run
        // here) a new pair is thrown.
        bool rolling = false;
        for (engine::Node* child : dice->get_children())
            if (auto* d = dynamic_cast<game::Die*>(child); d != nullptr && !d->is_frozen()) rolling = true;
        if (!rolling) {
            state.PauseTiming();
            while (dice->get_child_count() > 0)
                dice->remove_child(dice->get_child(0)).reset();
            dice->spawn_dice(stats, nullptr);
            state.ResumeTiming();
        }
        table.holder()->step_dice(1.0 / 60.0);
    }
    state.counters["proxies"] = static_cast<double>(table.proxies());
}
BENCHMARK(BM_BaselineDiceTickWhileAThrowRolls)->Iterations(3000);

} // namespace
