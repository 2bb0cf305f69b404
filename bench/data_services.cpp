// Costs the game pays on the main thread: the per-frame health-label formatter, the locale-aware
// formatter, and queueing a profile save (one deep copy under the save lock).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/i18n/translation_server.h"
#include "resources/data_catalog.h"
#include "resources/rng.h"
#include "services/file_manager.h"

namespace {

void BM_NumToStringFast(benchmark::State& state) {
    double v = 1234567.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::DataCatalog::num_to_string_fast(v, game::NumberStyle{}, 1));
        v += 1.0;
    }
}
BENCHMARK(BM_NumToStringFast);

void BM_NumToStringLocale(benchmark::State& state) {
    double v = 1234567.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::DataCatalog::num_to_string(v, game::NumberStyle{}, 2, "de"));
        v += 1.0;
    }
}
BENCHMARK(BM_NumToStringLocale);

// A profile of about the size a long-time player has: skill tree, events and five loadouts.
engine::Dictionary typical_profile() {
    engine::Dictionary p;
    p.set("version", 1.115);
    engine::Dictionary skills;
    for (int64_t i = 0; i < 300; ++i) {
        skills.set(i, engine::Dictionary{{"node_name", "node"},
                                         {"skill_name", "skill_tag"},
                                         {"levels", 1},
                                         {"value_per_level", 2}});
    }
    p.set("saved_skill_dict", skills);
    engine::Dictionary events;
    for (int i = 0; i < 200; ++i)
        events.set("event_" + std::to_string(i), 1.0 * i);
    p.set("events", events);
    engine::Array loadouts;
    for (int i = 0; i < 5; ++i) {
        engine::Array party;
        for (int h = 0; h < 10; ++h)
            party.push_back("WARRIOR_CLASS_NAME");
        loadouts.push_back(engine::Dictionary{{"id", i}, {"starting_party", party}});
    }
    p.set("loadouts", loadouts);
    return p;
}

void BM_QueueProfileSave(benchmark::State& state) {
    // The last queued copy is written when the service goes away: keep it out of the real user folder.
    char folder[] = "/tmp/rowguard-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    setenv("ROWGUARD_USER_DIR", folder, 1);
    game::FileManager files;
    const engine::Dictionary profile = typical_profile();
    for (auto _ : state)
        files.save_player_data(profile);
}
BENCHMARK(BM_QueueProfileSave);

void BM_GenerateName(benchmark::State& state) {
    game::RNG rng;
    rng.set_seed(1);
    const engine::TranslationServer texts;
    for (auto _ : state)
        benchmark::DoNotOptimize(rng.generate_character_name(texts, "WARRIOR_CLASS_NAME", false));
}
BENCHMARK(BM_GenerateName);

} // namespace
