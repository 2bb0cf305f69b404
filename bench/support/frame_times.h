#pragma once

// What the frame benchmarks share: the mean, p50, p99 and max of a run's frame times as counters, and
// a log of when each frame ran, to find what runs on the slow ones.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// With ROWGUARD_BENCH_FRAME_LOG=FILE in the environment, writes one line per measured frame, its start
// and end on the monotonic clock in nanoseconds ("start end"), so a profile taken on that clock
// (perf record -k CLOCK_MONOTONIC) can be cut down to the slow frames.
class FrameLog {
public:
    FrameLog() {
        if (const char* path = std::getenv("ROWGUARD_BENCH_FRAME_LOG")) file_ = std::fopen(path, "w");
    }
    ~FrameLog() {
        if (file_ != nullptr) std::fclose(file_);
    }
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void begin() {
        if (file_ != nullptr) start_ = now_ns();
    }
    void end() {
        if (file_ != nullptr)
            std::fprintf(file_, "%lld %lld\n", static_cast<long long>(start_),
                         static_cast<long long>(now_ns()));
    }

private:
    static int64_t now_ns() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    std::FILE* file_ = nullptr;
    int64_t start_ = 0;
};

} // namespace bench_support
