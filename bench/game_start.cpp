// What starting the game costs: the game binary run headless for one frame (from start to its first
// frame and out), with the process's peak memory; and the music the game holds on a sound device once
// the first clip plays.
//
// The binary is the `rowguard` beside this benchmark, or the one named by ROWGUARD_BENCH_GAME (to
// compare another build).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/game_process.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_interactive.h"
#include "engine/audio/music_player.h"
#include "engine/scene/scene_tree.h"
#include "services/audio_manager.h"

namespace {

void BM_GameStartToFirstFrame(benchmark::State& state) {
    const std::string binary = bench_support::game_binary();
    const bench_support::BenchUserDir user_dir("start");
    double peak = 0.0;
    for (auto _ : state) {
        const bench_support::GameRun run = bench_support::run_game_once(
            binary, user_dir.fresh(),
            {"--headless", "--fixed-fps", "60", "--frames", "1", "--store", "absent"});
        if (!run.ok) {
            state.SkipWithError(("the game did not run: " + binary).c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peak_mb);
    }
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_GameStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A headless battle set up, played for one frame and left (aim: set-up plus exit at most 50 ms beyond
// the process's own start): the game binary from its start to its exit. Baseline in the same run: the
// same binary asked for its usage, which starts the process (libraries, texts) and leaves.
void game_runs(benchmark::State& state, const std::vector<std::string>& args) {
    const std::vector<double> ms = bench_support::time_game_runs(state, "battle", args);
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
}

void BM_HeadlessBattleSetUpAndExit(benchmark::State& state) {
    game_runs(state, {"--battle", "1", "--headless", "--speed", "5", "--seconds", "0.02"});
    state.counters["aim_ms_beyond_baseline"] = 50.0;
}
BENCHMARK(BM_HeadlessBattleSetUpAndExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BaselineProcessStartAndUsage(benchmark::State& state) {
    game_runs(state, {"--help"});
}
BENCHMARK(BM_BaselineProcessStartAndUsage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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
        const double bytes_per_second =
            first != nullptr && first->stream && first->stream->get_length() > 0.0
                ? static_cast<double>(server.get_on_demand_bytes()) / first->stream->get_length()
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
