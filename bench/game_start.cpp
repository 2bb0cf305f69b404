// What starting the game costs: the game binary run headless for one frame (from start to its first
// frame and out), with the process's peak memory; and the music the game holds on a sound device once
// the first clip plays.
//
// The binary is the `rowguard` beside this benchmark, or the one named by ROWGUARD_BENCH_GAME (to
// compare another build).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_interactive.h"
#include "engine/audio/music_player.h"
#include "engine/scene/scene_tree.h"
#include "services/audio_manager.h"

extern char** environ;

namespace {

std::string game_binary() {
    if (const char* named = std::getenv("ROWGUARD_BENCH_GAME")) return named;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "rowguard").string();
}

struct Run {
    bool ok = false;
    double seconds = 0.0;
    double peak_mb = 0.0;
};

// Runs the game headless for one frame, with a fresh user folder and its output dropped.
Run run_game_once(const std::string& binary, const std::string& user_dir) {
    std::vector<std::string> args{binary, "--headless", "--fixed-fps", "60", "--frames", "1", "--store", "absent"};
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
    Run run;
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

void BM_GameStartToFirstFrame(benchmark::State& state) {
    const std::string binary = game_binary();
    const std::filesystem::path user_dir =
        std::filesystem::temp_directory_path() / ("rowguard_bench_start_" + std::to_string(::getpid()));
    double peak = 0.0;
    for (auto _ : state) {
        std::filesystem::remove_all(user_dir);
        std::filesystem::create_directories(user_dir);
        const Run run = run_game_once(binary, user_dir.string());
        if (!run.ok) {
            state.SkipWithError(("the game did not run: " + binary).c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peak_mb);
    }
    std::filesystem::remove_all(user_dir);
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_GameStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The game's music list on a mixer device (the dummy driver, mixing as a real one), the main menu clip
// started: the decoded music held then (against all clips decoded, as the game once did at start), and
// the time to read the list and start the clip.
void BM_MusicHeldOnADevice(benchmark::State& state) {
    engine::AudioServer::Options options;
    options.dummy_mixer = true;
    engine::AudioServer server(options);
    double held_mb = 0.0;
    double all_clips_mb = 0.0;
    for (auto _ : state) {
        engine::SceneTree tree;
        auto music = engine::AudioStreamInteractive::load_clip_list(game::AudioManager::MUSIC_CLIP_LIST);
        if (music == nullptr) {
            state.SkipWithError("the game's music list did not load");
            break;
        }
        auto* player = tree.get_root()->create_child<engine::MusicPlayer>("MusicPlayer");
        player->set_stream(music);
        player->play();
        held_mb = static_cast<double>(server.get_on_demand_bytes()) / (1024.0 * 1024.0);
        // What decoding every clip at start held: all their samples at the device's format.
        double seconds = 0.0;
        for (int i = 0; i < music->get_clip_count(); ++i) {
            if (const auto* clip = music->get_clip(i); clip != nullptr && clip->stream)
                seconds += clip->stream->get_length();
        }
        const auto* first = music->get_clip(music->get_initial_clip());
        const double bytes_per_second = first != nullptr && first->stream && first->stream->get_length() > 0.0
                                            ? static_cast<double>(server.get_on_demand_bytes()) /
                                                  first->stream->get_length()
                                            : 0.0;
        all_clips_mb = seconds * bytes_per_second / (1024.0 * 1024.0);
        player->stop();
        server.clear_stream_cache();
    }
    state.counters["music_held_MB"] = held_mb;
    state.counters["all_clips_MB"] = all_clips_mb;
}
BENCHMARK(BM_MusicHeldOnADevice)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
