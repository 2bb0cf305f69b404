// 100,000 requests delivered through the ability queue to test units, against the same hits made by
// calling the units directly (the baseline), with heap allocations counted per hit.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"
#include "bench/support/plain_tag_rules.h"
#include "tests/common/fake_director.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/character.h"

namespace {
std::atomic<int64_t>& g_allocations = bench_support::allocations;
}

namespace {

using engine::Dictionary;
using engine::StringName;
using game::AbilityManager;
using game::AbilityRequest;
using game::Character;

constexpr int kRequests = 100000;
constexpr int kUnits = 64;
constexpr int kRequestsPerCast = 10;
// Requests submitted between two delivery ticks (100 casts of ten).
constexpr int kRequestsPerTick = 1000;

using bench_support::PlainRules;

struct Battle {
    engine::SceneTree tree;
    AbilityManager* am = nullptr;
    // A director that answers from its list of mobs and drops what the units report.
    game::testing::FakeDirector director;
    Character* sender = nullptr;
    Dictionary stats;
    Dictionary tags{{StringName("damage"), 1}, {StringName("physical"), 1}, {StringName("no_crit"), 1}};
    Dictionary snapshot;
    std::vector<engine::Ref<AbilityRequest>> batch;

    Battle() {
        am = tree.get_root()->create_child<AbilityManager>();
        director.records = false;
        director.abilities = am;
        am->register_battle(&director, nullptr);
        sender = add(Character::Kind::HERO);
        for (int i = 0; i < kUnits; ++i)
            director.mobs.push_back(add(Character::Kind::MOB));
        stats = sender->cached_stats_.duplicate(true);
        snapshot = am->make_source_snapshot(sender);
        batch.reserve(kRequestsPerCast);
    }
    ~Battle() { am->clear_battle(); }
    Character* add(Character::Kind kind) {
        auto* c = tree.get_root()->create_child<Character>(kind);
        c->tag_manager = std::make_unique<PlainRules>();
        c->character_manager = &director;
        c->growth().set_base_health(1e15); // never dies
        c->growth().stats().set(StringName("con"), 0.0);
        c->growth().stats().set(StringName("str"), 20.0);
        c->init_stats();
        c->entered_play();
        c->timers().spawn_protection_timer()->stop();
        return c;
    }
    // Every hit takes at least 1/100 of a unit's maximum health: top the targets up between batches.
    void restore_health() {
        for (Character* c : director.mobs)
            c->current_health = c->max_health;
    }
    // Hits that landed so far: the "attacks_taken" counters of the target units.
    int64_t landed() const {
        int64_t n = 0;
        for (Character* c : director.mobs)
            n += c->battle_stats.get(StringName("attacks_taken")).as_int();
        return n;
    }
    engine::Ref<AbilityRequest> fill(int i, int64_t cast_id) {
        engine::Ref<AbilityRequest> r = am->obtain_request();
        r->sender_character_id = sender->character_id;
        r->source_snapshot = snapshot;
        r->attack_stats = stats;
        r->attack_tags = tags;
        r->cast_id = cast_id;
        r->animation = StringName();
        r->add_target(director.mobs[static_cast<size_t>(i % kUnits)]);
        return r;
    }
    // Submits kRequests one-target requests in casts of ten, kRequestsPerTick between two ticks, and
    // delivers them (each batch overdue, so a tick delivers all of it). Returns the allocations made
    // inside the ticks.
    int64_t deliver_all() {
        int64_t tick_allocations = 0;
        for (int i = 0; i < kRequests; i += kRequestsPerTick) {
            for (int c = 0; c < kRequestsPerTick; c += kRequestsPerCast) {
                const int64_t cast = am->allocate_cast_id();
                for (int k = 0; k < kRequestsPerCast; ++k)
                    batch.push_back(fill(i + c + k, cast));
                am->submit_requests(batch);
            }
            director.msec += 200;
            const int64_t before = g_allocations.load();
            am->tick();
            am->tick(); // finishes the last active request
            tick_allocations += g_allocations.load() - before;
            restore_health();
        }
        return tick_allocations;
    }
};

void BM_QueueDelivery100k(benchmark::State& state) {
    Battle battle;
    battle.deliver_all(); // warm the pools
    int64_t allocations = 0, tick_allocations = 0;
    for (auto _ : state) {
        const int64_t before = g_allocations.load();
        tick_allocations += battle.deliver_all();
        allocations += g_allocations.load() - before;
    }
    const double hits = static_cast<double>(state.iterations()) * kRequests;
    state.SetItemsProcessed(static_cast<int64_t>(hits));
    state.counters["hits_landed_per_run"] =
        static_cast<double>(battle.landed()) / static_cast<double>(state.iterations() + 1);
    state.counters["allocs_per_hit"] = static_cast<double>(allocations) / hits;
    state.counters["delivery_allocs_per_hit"] = static_cast<double>(tick_allocations) / hits;
    state.counters["ns_per_hit"] =
        benchmark::Counter(hits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueueDelivery100k)->Unit(benchmark::kMillisecond);

// Baseline: the same 100,000 hits made by calling receive_ability directly, without the queue.
void BM_DirectReceive100k(benchmark::State& state) {
    Battle battle;
    engine::Ref<AbilityRequest> request = battle.fill(0, 1);
    int64_t allocations = 0;
    for (auto _ : state) {
        const int64_t before = g_allocations.load();
        for (int i = 0; i < kRequests; ++i) {
            benchmark::DoNotOptimize(
                battle.director.mobs[static_cast<size_t>(i % kUnits)]->receive_ability(*request));
            if ((i + 1) % kRequestsPerTick == 0) battle.restore_health();
        }
        allocations += g_allocations.load() - before;
    }
    const double hits = static_cast<double>(state.iterations()) * kRequests;
    state.SetItemsProcessed(static_cast<int64_t>(hits));
    state.counters["hits_landed_per_run"] =
        static_cast<double>(battle.landed()) / static_cast<double>(state.iterations());
    state.counters["allocs_per_hit"] = static_cast<double>(allocations) / hits;
    state.counters["ns_per_hit"] =
        benchmark::Counter(hits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DirectReceive100k)->Unit(benchmark::kMillisecond);

} // namespace
