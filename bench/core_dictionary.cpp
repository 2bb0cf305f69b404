#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/variant.h"

using namespace engine;

namespace {
// Keys like the stat and tag names the game uses.
std::vector<std::string> make_keys(int64_t count) {
    static const char* WORDS[] = {"health", "damage", "armor", "speed", "crit", "evade", "block", "mana"};
    std::vector<std::string> keys;
    for (int64_t i = 0; i < count; ++i)
        keys.push_back(std::string(WORDS[i % 8]) + "_" + std::to_string(i));
    return keys;
}
} // namespace

// Baseline: std::unordered_map<std::string, Variant> looked up with a std::string.
static void BM_UnorderedMapStringLookup(benchmark::State& state) {
    const auto keys = make_keys(state.range(0));
    std::unordered_map<std::string, Variant> map;
    for (size_t i = 0; i < keys.size(); ++i)
        map[keys[i]] = int64_t(i);
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(keys[i]);
        benchmark::DoNotOptimize(it);
        if (++i == keys.size()) i = 0;
    }
}
BENCHMARK(BM_UnorderedMapStringLookup)->Arg(8)->Arg(64)->Arg(1024);

// Dictionary looked up with a StringName (keys stored as StringName).
static void BM_DictionaryStringNameLookup(benchmark::State& state) {
    const auto texts = make_keys(state.range(0));
    std::vector<StringName> names(texts.begin(), texts.end());
    Dictionary dict;
    for (size_t i = 0; i < names.size(); ++i)
        dict[names[i]] = int64_t(i);
    size_t i = 0;
    for (auto _ : state) {
        const Variant* v = dict.getptr(names[i]);
        benchmark::DoNotOptimize(v);
        if (++i == names.size()) i = 0;
    }
}
BENCHMARK(BM_DictionaryStringNameLookup)->Arg(8)->Arg(64)->Arg(1024);

// Dictionary whose keys were stored as plain Strings (as loaded from JSON), looked up by StringName.
static void BM_DictionaryStringNameLookupStringKeys(benchmark::State& state) {
    const auto texts = make_keys(state.range(0));
    std::vector<StringName> names(texts.begin(), texts.end());
    Dictionary dict;
    for (size_t i = 0; i < texts.size(); ++i)
        dict[texts[i]] = int64_t(i);
    size_t i = 0;
    for (auto _ : state) {
        const Variant* v = dict.getptr(names[i]);
        benchmark::DoNotOptimize(v);
        if (++i == names.size()) i = 0;
    }
}
BENCHMARK(BM_DictionaryStringNameLookupStringKeys)->Arg(8)->Arg(64)->Arg(1024);

// Dictionary looked up with a String Variant key (hashes the text each time).
static void BM_DictionaryStringVariantLookup(benchmark::State& state) {
    const auto texts = make_keys(state.range(0));
    std::vector<Variant> keys(texts.begin(), texts.end());
    Dictionary dict;
    for (size_t i = 0; i < texts.size(); ++i)
        dict[texts[i]] = int64_t(i);
    size_t i = 0;
    for (auto _ : state) {
        const Variant* v = dict.getptr(keys[i]);
        benchmark::DoNotOptimize(v);
        if (++i == keys.size()) i = 0;
    }
}
BENCHMARK(BM_DictionaryStringVariantLookup)->Arg(8)->Arg(64)->Arg(1024);
