/*
 * Times one Signal<int>::emit per iteration with no handler, one lambda, one handler bound to an
 * object, and N lambdas, next to direct std::function calls for one and for N. Handlers are
 * connected before the timed loop, so the cost of connecting stays out of the figures. They add
 * the emitted value to a running total, which goes through DoNotOptimize so that the additions
 * can't be dropped.
 */
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "engine/core/signal.h"

using namespace engine;

namespace {
struct Listener : Object {
    // 64 bits because the sum of 1, 2, 3... outgrows 32 bits quickly: 100,000 emits already give
    // 5,000,050,000.
    int64_t total = 0;
    void _on_value(int v) { total += v; }
};
} // namespace

// Baseline: a direct std::function call.
static void BM_DirectStdFunctionCall(benchmark::State& state) {
    int64_t total = 0;
    std::function<void(int)> fn = [&total](int v) { total += v; };
    int v = 0;
    for (auto _ : state) {
        fn(++v);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_DirectStdFunctionCall);

// Signal with one plain handler.
static void BM_SignalEmitOneHandler(benchmark::State& state) {
    int64_t total = 0;
    Signal<int> signal;
    signal.connect([&total](int v) { total += v; });
    int v = 0;
    for (auto _ : state) {
        signal.emit(++v);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SignalEmitOneHandler);

// Signal with one owner-bound member handler (the usual _on_<node>_<signal> form).
static void BM_SignalEmitOwnerBound(benchmark::State& state) {
    // Declared before the signal, so it is destroyed after it and outlives the connection that
    // points to it.
    Listener listener;
    Signal<int> signal;
    signal.connect(&listener, &Listener::_on_value);
    int v = 0;
    for (auto _ : state) {
        signal.emit(++v);
        benchmark::DoNotOptimize(listener.total);
    }
}
BENCHMARK(BM_SignalEmitOwnerBound);

// Baseline for N handlers: N std::function calls in a vector.
static void BM_DirectStdFunctionCallN(benchmark::State& state) {
    int64_t total = 0;
    // The vector holds N copies of one wrapped lambda, and they all add to the same total by
    // reference.
    std::vector<std::function<void(int)>> fns(size_t(state.range(0)), [&total](int v) { total += v; });
    int v = 0;
    for (auto _ : state) {
        // Stepped once per iteration, not once per call, so all N functions get the same value, as
        // handlers of one emit do.
        ++v;
        for (auto& fn : fns)
            fn(v);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_DirectStdFunctionCallN)->Arg(8)->Arg(64);

static void BM_SignalEmitNHandlers(benchmark::State& state) {
    int64_t total = 0;
    Signal<int> signal;
    for (int64_t i = 0; i < state.range(0); ++i)
        signal.connect([&total](int v) { total += v; });
    int v = 0;
    for (auto _ : state) {
        signal.emit(++v);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SignalEmitNHandlers)->Arg(8)->Arg(64);

// Emit with no handlers (signals nobody listens to are common).
static void BM_SignalEmitNoHandlers(benchmark::State& state) {
    Signal<int> signal;
    int v = 0;
    for (auto _ : state)
        signal.emit(++v);
}
BENCHMARK(BM_SignalEmitNoHandlers);
