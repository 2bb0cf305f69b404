// Tag strings parsed on every hit against parsed once and reused.
#include <benchmark/benchmark.h>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "resources/tag_parser.h"

namespace {

using game::TagParser;

constexpr const char* kAbility =
    "(damage, physical, bleed:3, crit_up, aura:haste, target_chance:0.5), (damage, magic, burn:2, repeat:2), "
    "(heal, magic, shield:1)";

// What one hit reads of its action tags.
double read_hit(const engine::Array& actions) {
    static const engine::StringName damage("damage");
    static const engine::StringName bleed("bleed");
    const engine::Dictionary first = actions.get(0).as_dictionary();
    return (first.has(damage) ? 1.0 : 0.0) + TagParser::number(first, bleed);
}

void BM_ParseOnEveryHit(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(read_hit(TagParser::parse_tag_blocks(kAbility)));
}
BENCHMARK(BM_ParseOnEveryHit);

void BM_CachedLookupOnEveryHit(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(read_hit(TagParser::cached_tag_blocks(kAbility)));
}
BENCHMARK(BM_CachedLookupOnEveryHit);

// The unit's way: parsed once when it is defined, then only the held dictionaries are read.
void BM_ParsedOnceAndHeld(benchmark::State& state) {
    const engine::Array held = TagParser::cached_tag_blocks(kAbility);
    for (auto _ : state)
        benchmark::DoNotOptimize(read_hit(held));
}
BENCHMARK(BM_ParsedOnceAndHeld);

} // namespace
