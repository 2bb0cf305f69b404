// The snapshot tag rules on one realistic hit (a hero's marked, shielded mob target with thorns and
// a handful of statuses), alone and as a batch of 512 spread over a worker pool, the way the
// resolvers run them.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/threads/worker_thread_pool.h"
#include "scenes/managers/combat_tag_rules.h"

namespace {

using engine::Array;
using engine::Dictionary;

// Builds one fixed hit as a nested dictionary and times the combat tag rules on it, first as
// single damage and targeted passes and then as a batch on a worker pool. Input is made before the
// timed loops, so they measure the rules and, for the batch, the handing out of tasks. In the
// batch each index reads its own input and writes its own result, so the tasks need no lock
// between them.
Dictionary snapshot() {
    return Dictionary{
        {"damage", 57.0},
        {"source_id", 12},
        {"source_is_hero", true},
        {"source_chara_type", "dex"},
        {"target_is_mob", true},
        {"target_current_health", 640.0},
        {"target_max_health", 900.0},
        {"attack_tags", Dictionary{{"damage", 1}, {"physical", 1}, {"ranged", 1}, {"idol_of_power", 1}}},
        {"incoming_tags", Dictionary{{"damage", 1},
                                     {"poison", 4},
                                     {"poison_intensity", 2},
                                     {"stun_chance", 20},
                                     {"marked_on_hit", 10},
                                     {"chain_lightning", 2}}},
        {"passive_tags", Dictionary{{"thorns", 5}}},
        {"status_tags", Dictionary{{"marked", 3}, {"burn", 2}, {"burn_intensity", 1}, {"shield", -1}}},
        {"active_skill_tags", Dictionary{{"key_ricochet_shot", 2}, {"key_robinhood", 1}}},
        {"debuff_tags", Array{"poison", "burn", "stun", "marked", "slow"}},
        {"buff_tags", Array{"buff", "haste", "shield"}},
        {"rolls", Dictionary{{"stun_chance", 0.1}, {"marked_on_hit", 0.9}, {"chain_lightning", 0.7}}},
        {"stats", Dictionary{{"dex", 30.0}, {"str", 8.0}}}};
}

void BM_SnapshotDamagePass(benchmark::State& state) {
    const Dictionary input = snapshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(game::CombatTagRules::check_damage_tags_data(input));
}
BENCHMARK(BM_SnapshotDamagePass);

// Takes the same hit as the damage pass, so the two times can be compared directly.
void BM_SnapshotTargetedPass(benchmark::State& state) {
    const Dictionary input = snapshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(game::CombatTagRules::check_targeted_tags_data(input));
}
BENCHMARK(BM_SnapshotTargetedPass);

void BM_SnapshotBatchOf512OnThePool(benchmark::State& state) {
    // The benchmark's argument, 1 or 4, sets up the pool, which is made once and kept for all
    // iterations.
    engine::WorkerThreadPool pool(static_cast<int>(state.range(0)));
    std::vector<Dictionary> inputs;
    for (int i = 0; i < 512; ++i)
        inputs.push_back(snapshot());
    // Sized up front, so every slot exists and the vector does not move while tasks write into it.
    std::vector<Dictionary> results(inputs.size());
    for (auto _ : state) {
        const auto group = pool.add_group_task(
            [&](uint32_t i) { results[i] = game::CombatTagRules::check_damage_tags_data(inputs[i]); },
            static_cast<uint32_t>(inputs.size()));
        // The task holds references to inputs and results, and the next iteration writes the same
        // slots, so the group has to finish first.
        pool.wait_for_group_task_completion(group);
    }
    // Counts hits, not batches: 10 iterations make 5,120 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_SnapshotBatchOf512OnThePool)->Arg(1)->Arg(4);

} // namespace
