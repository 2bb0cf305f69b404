#pragma once

// What the frame benchmarks share: the mean, p50, p99 and max of a run's frame times as counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace bench_support {

// Processor time of the calling thread, in milliseconds: a frame's own cost on a machine shared with
// other work.
inline double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Sorts the times (milliseconds) and reports them as mean, p50, p99 and max, each name ending in
// suffix ("_ms", "_cpu_ms").
inline void report_times(benchmark::State& state, std::vector<double>& ms, const std::string& suffix) {
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double q) {
        return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
    };
    double sum = 0.0;
    for (double v : ms)
        sum += v;
    state.counters["mean" + suffix] = ms.empty() ? 0.0 : sum / static_cast<double>(ms.size());
    state.counters["p50" + suffix] = at(0.50);
    state.counters["p99" + suffix] = at(0.99);
    state.counters["max" + suffix] = ms.empty() ? 0.0 : ms.back();
}

} // namespace bench_support
