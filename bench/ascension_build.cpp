// An ascended class built from scratch (rules, layered strip, cache write) against one read back from
// the disk cache; the glossary asks for a whole row of pairs, one a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/log_capture.h"
#include "engine/i18n/translation_server.h"
#include "resources/record_loader.h"
#include "scenes/managers/ascension_manager.h"

namespace {

using game::AscensionManager;
using game::CharClass;

struct Pair {
    Pair() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rowguard-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
        setenv("ROWGUARD_USER_DIR", dir.c_str(), 1);
        a = records->load<CharClass>("resources/heroes/knight");
        b = records->load<CharClass>("resources/heroes/wizard");
    }
    ~Pair() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
    // The records the builders load and read their cache back through, as the game's one loader.
    std::shared_ptr<game::RecordLoader> records = std::make_shared<game::RecordLoader>();
    engine::Ref<CharClass> a;
    engine::Ref<CharClass> b;
};

void BM_BuildFresh(benchmark::State& state) {
    Pair pair;
    engine::LogCapture quiet;
    for (auto _ : state) {
        AscensionManager manager(engine::TranslationServer::singleton(), "user://fresh");
        manager.records = pair.records;
        std::filesystem::remove_all(pair.dir + "/fresh");
        AscensionManager::ClassArray classes{pair.a, pair.b};
        benchmark::DoNotOptimize(manager.build_ascended_charclass(classes));
    }
}
BENCHMARK(BM_BuildFresh)->Unit(benchmark::kMicrosecond);

void BM_BuildFromDiskCache(benchmark::State& state) {
    Pair pair;
    engine::LogCapture quiet;
    AscensionManager manager(engine::TranslationServer::singleton());
    manager.records = pair.records;
    AscensionManager::ClassArray classes{pair.a, pair.b};
    manager.build_ascended_charclass(classes);
    for (auto _ : state) {
        AscensionManager::ClassArray again{pair.b, pair.a};
        benchmark::DoNotOptimize(manager.build_ascended_charclass(again));
    }
}
BENCHMARK(BM_BuildFromDiskCache)->Unit(benchmark::kMicrosecond);

} // namespace
