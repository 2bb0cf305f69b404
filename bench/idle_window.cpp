// The main menu idling in a real window (a virtual X server of the benchmark's own, the software GL
// driver), at the default frame cap (none, vsync on): the share of one core the game takes while
// nobody touches it (aim: at most 5 %). Baseline in the same run: the same menu drawn off screen for
// as many frames as the window would show in the same time, every frame drawn.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench/support/game_process.h"
#include "tests/common/window_test_support.h"

namespace {

constexpr double SETTLE_SECONDS = 3.0;
constexpr double MEASURED_SECONDS = 4.0;

// Processor time (user and system) of a process so far, in seconds.
double cpu_seconds_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip; // state .. cmajflt
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void BM_IdleMainMenuWindowCoreShare(benchmark::State& state) {
    if (!game::have_window_tools()) {
        state.SkipWithError("Xvfb, xdotool or xdpyinfo is missing");
        return;
    }
    game::VirtualDisplay display;
    if (!display.ready()) {
        state.SkipWithError("the virtual display did not start");
        return;
    }
    display.make_current();
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const bench_support::BenchUserDir user_dir("idle");
    const std::string binary = bench_support::game_binary();
    double share = 0.0;
    for (auto _ : state) {
        const std::string folder = user_dir.fresh();
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("ROWGUARD_USER_DIR", folder.c_str(), 1);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(SETTLE_SECONDS));
        const double before = cpu_seconds_of(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(MEASURED_SECONDS));
        const double after = cpu_seconds_of(pid);
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        share = (after - before) / MEASURED_SECONDS * 100.0;
        state.SetIterationTime(MEASURED_SECONDS);
    }
    state.counters["core_percent"] = share;
    state.counters["aim_core_percent"] = 5.0;
}
BENCHMARK(BM_IdleMainMenuWindowCoreShare)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_BaselineMainMenuEveryFrameDrawnOffScreen(benchmark::State& state) {
    const bench_support::BenchUserDir user_dir("idle_offscreen");
    const std::string binary = bench_support::game_binary();
    double share = 0.0;
    const int frames = static_cast<int>(60.0 * (SETTLE_SECONDS + MEASURED_SECONDS));
    for (auto _ : state) {
        const bench_support::GameRun run = bench_support::run_game_once(
            binary, user_dir.fresh(),
            {"--headless", "--fixed-fps", "60", "--frames", std::to_string(frames)});
        if (!run.ok) {
            state.SkipWithError("the game did not run");
            return;
        }
        // The whole run's time, as a share of the seconds those frames stand for.
        share = run.seconds / (SETTLE_SECONDS + MEASURED_SECONDS) * 100.0;
        state.SetIterationTime(run.seconds);
    }
    state.counters["core_percent"] = share;
}
BENCHMARK(BM_BaselineMainMenuEveryFrameDrawnOffScreen)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
