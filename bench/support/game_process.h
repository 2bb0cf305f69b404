#pragma once

// Runs the game binary as a child process, for benchmarks that time the game from its start: a
// fresh user folder, its output dropped, the wall time and the peak memory of the run.
//
// The binary is the `rowguard` beside the benchmark, or the one named by ROWGUARD_BENCH_GAME (to
// compare another build).

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench_support {

inline std::string game_binary() {
    if (const char* named = std::getenv("ROWGUARD_BENCH_GAME")) return named;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "rowguard").string();
}

struct GameRun {
    bool ok = false;
    double seconds = 0.0;
    double peak_mb = 0.0;
};

// One run of the binary with the arguments, on the user folder; ok when it exited with 0.
inline GameRun run_game_once(const std::string& binary, const std::string& user_dir,
                             const std::vector<std::string>& arguments) {
    std::vector<std::string> args{binary};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("ROWGUARD_USER_DIR=", 0) != 0) env_strings.emplace_back(*e);
    }
    env_strings.push_back("ROWGUARD_USER_DIR=" + user_dir);
    std::vector<char*> envp;
    for (std::string& e : env_strings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    GameRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A fresh user folder for one benchmark, removed when it goes.
class BenchUserDir {
public:
    explicit BenchUserDir(const std::string& tag)
        : path_(std::filesystem::temp_directory_path() /
                ("rowguard_bench_" + tag + "_" + std::to_string(::getpid()))) {}
    ~BenchUserDir() { std::filesystem::remove_all(path_); }
    BenchUserDir(const BenchUserDir&) = delete;
    BenchUserDir& operator=(const BenchUserDir&) = delete;
    // Empties it for the next run.
    std::string fresh() const {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        return path_.string();
    }

private:
    std::filesystem::path path_;
};

// Times a run of the game binary with the arguments for each iteration (manual time), on a fresh user
// folder named by tag each time; the runs' times in milliseconds, sorted. Skips with an error when a
// run fails.
inline std::vector<double> time_game_runs(benchmark::State& state, const std::string& tag,
                                          const std::vector<std::string>& args) {
    const std::string binary = game_binary();
    const BenchUserDir user_dir(tag);
    std::vector<double> ms;
    for (auto _ : state) {
        const GameRun run = run_game_once(binary, user_dir.fresh(), args);
        if (!run.ok) {
            state.SkipWithError(("the game did not run: " + binary).c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        ms.push_back(run.seconds * 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

} // namespace bench_support
