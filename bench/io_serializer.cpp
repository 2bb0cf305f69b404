// Encode and decode of a profile-like value of about 1 MB: our binary format against nlohmann-json's
// CBOR on the equivalent JSON document.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/io/var_serializer.h"

using namespace engine;

namespace {

// One data set in two forms, so that both formats encode the same content. Whatever is added to
// one member has to be added to the other, or the comparison no longer holds.
struct Profile {
    Variant value;
    nlohmann::json json;
};

// Nested dictionaries, arrays, strings, ints and floats, shaped like a player profile.
const Profile& profile() {
    // Built by the first caller and kept until the program ends, so the returned reference stays
    // valid. The benchmarks call profile() before their timed loops, which keeps this construction
    // out of the measurements.
    static const Profile p = [] {
        Profile out;
        Dictionary root;
        nlohmann::json j = nlohmann::json::object();
        root["version"] = 12;
        j["version"] = 12;
        root["coins"] = 123456.75;
        j["coins"] = 123456.75;
        Dictionary tags;
        nlohmann::json jtags = nlohmann::json::object();
        for (int i = 0; i < 3000; ++i) {
            const std::string key = "skill_tag_" + std::to_string(i);
            tags[key] = i % 7;
            jtags[key] = i % 7;
        }
        root["skill_tags"] = tags;
        j["skill_tags"] = jtags;
        Array heroes;
        nlohmann::json jheroes = nlohmann::json::array();
        for (int i = 0; i < 1800; ++i) {
            Dictionary h;
            nlohmann::json jh = nlohmann::json::object();
            // Writes one key and value to both forms of the current hero, which keeps them in
            // step. The parameter is auto because the values are strings, integers, floats and
            // booleans.
            auto put = [&](const char* k, auto v) {
                h[k] = v;
                jh[k] = v;
            };
            put("hero_name", std::string("Hero number ") + std::to_string(i));
            put("hero_class", std::string(i % 2 ? "KNIGHT_CLASS_NAME" : "WITCH_CLASS_NAME"));
            put("level", int64_t(i % 50));
            put("row", int64_t(i % 2));
            put("spawn_index", int64_t(i));
            put("xp", i * 17.25);
            put("charge_speed", 0.5 + i * 0.001);
            put("evolved", i % 3 == 0);
            Array stats;
            nlohmann::json jstats = nlohmann::json::array();
            for (int s = 0; s < 12; ++s) {
                // The product is computed as int and then widened; the largest is 1799 * 11 =
                // 19789, so it can't overflow.
                stats.push_back(int64_t(i * s));
                jstats.push_back(int64_t(i * s));
            }
            h["stats"] = stats;
            // Assigning a json lvalue copies it, so jstats must be full by this point; later
            // additions would not reach jh.
            jh["stats"] = jstats;
            Dictionary scaling;
            nlohmann::json jscaling = nlohmann::json::object();
            for (const char* k : {"str", "con", "dex", "mag", "def", "mdf"}) {
                // % and * bind equally and from left to right, so this is 1.0 + (i % 5) * 0.25:
                // hero 7 gets 1.5, and the range is 1.0 to 2.0.
                scaling[k] = 1.0 + i % 5 * 0.25;
                jscaling[k] = 1.0 + i % 5 * 0.25;
            }
            h["scaling_array"] = scaling;
            jh["scaling_array"] = jscaling;
            Array items;
            nlohmann::json jitems = nlohmann::json::array();
            for (int k = 0; k < 4; ++k) {
                // Names wrap at 97, so they repeat across heroes: hero 95 holds item_95, item_96,
                // item_0 and item_1.
                const std::string item = "item_" + std::to_string((i + k) % 97);
                items.push_back(item);
                jitems.push_back(item);
            }
            h["items"] = items;
            jh["items"] = jitems;
            heroes.push_back(h);
            jheroes.push_back(jh);
        }
        root["party_history"] = heroes;
        j["party_history"] = jheroes;
        out.value = root;
        // Moved to spare a deep copy of the whole document; j is not read afterwards.
        out.json = std::move(j);
        return out;
    }();
    return p;
}

void BM_EncodeVar(benchmark::State& state) {
    const Variant& v = profile().value;
    size_t bytes = 0;
    for (auto _ : state) {
        // The buffer is created and destroyed inside the iteration, so its allocation and release
        // are part of the measured time.
        PackedByteArray out = encode_var(v);
        bytes = size_t(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(bytes);
    // Throughput counts this format's own encoded size. When the two formats differ in size,
    // compare them by time per iteration, as a larger encoding raises bytes per second for the
    // same content.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_DecodeVar(benchmark::State& state) {
    // Encoded once ahead of the loop, so only decoding is timed.
    const PackedByteArray bytes = encode_var(profile().value);
    for (auto _ : state) {
        std::optional<Variant> v = decode_var(bytes);
        benchmark::DoNotOptimize(v);
    }
    state.counters["bytes"] = double(bytes.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_EncodeCbor(benchmark::State& state) {
    const nlohmann::json& j = profile().json;
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out = nlohmann::json::to_cbor(j);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_DecodeCbor(benchmark::State& state) {
    const std::vector<uint8_t> bytes = nlohmann::json::to_cbor(profile().json);
    for (auto _ : state) {
        // The flags ask for strict parsing, where the input must end with the value, and for no
        // exceptions: a parse error would give a discarded value instead of a throw.
        nlohmann::json j = nlohmann::json::from_cbor(bytes, true, false);
        benchmark::DoNotOptimize(j);
    }
    state.counters["bytes"] = double(bytes.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

} // namespace

// Registered in pairs, so the report lists the two encoders together and then the two decoders.
BENCHMARK(BM_EncodeVar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeCbor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeVar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeCbor)->Unit(benchmark::kMicrosecond);
