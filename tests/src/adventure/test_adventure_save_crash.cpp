// The adventure save when the process is killed at random moments during a route: each restart finds
// the last committed step whole, never a mixture of two steps, and nothing (coins, heroes, items) lost
// or counted twice.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/core/string_name.h"
#include "resources/keys/unit_keys.h"
#include "services/adventure_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;

// The run as it stands after step n of a long route: n coins earned per step, a hero and an item
// gained every step, the step counter and the cards of the step. Big enough that a kill often lands
// in the middle of a write.
void play_to_step(int64_t n, GameManager& gm, AdventureManager& adventure) {
    gm.resources().coins = 150 + 37 * n;
    gm.run().party_array = Array();
    for (int64_t i = 0; i < 5 + n; ++i)
        gm.run().party_array.push_back(
            Dictionary{{StringName(keys::HERO_NAME), "Hero " + std::to_string(i)},
                       {StringName(keys::LEVEL), static_cast<double>(5 + n)},
                       {StringName("stats"), Array{int64_t{1}, int64_t{2}, int64_t{3}}}});
    adventure.run.item_array.clear();
    for (int64_t i = 0; i < n; ++i)
        adventure.run.item_array.push_back("Item " + std::to_string(i));
    adventure.run.current_battle = n % 9;
    adventure.run.loops = n / 9;
    adventure.run.wave_count = 7 * n;
    adventure.run.saved_maps = Array();
    for (int64_t c = 0; c < 3; ++c) {
        Array filler;
        for (int64_t i = 0; i < 600; ++i)
            filler.push_back(n * 1000 + i);
        adventure.run.saved_maps.push_back(
            Dictionary{{StringName("map_id"), c + 1}, {StringName("filler"), filler}});
    }
}

// The step a loaded save is at, when it is wholly that step; -1 otherwise.
int64_t whole_step(const Dictionary& save) {
    FileManager scratch_files;
    GameManager gm(&scratch_files);
    AdventureManager adventure(&gm, &scratch_files);
    if (!adventure.load_adventure(save)) return -1;
    const int64_t n = adventure.run.wave_count / 7;
    GameManager expect_gm(&scratch_files);
    AdventureManager expect(&expect_gm, &scratch_files);
    play_to_step(n, expect_gm, expect);
    expect.run.latest_seed = adventure.run.latest_seed;
    expect.run.latest_hero_index = adventure.run.latest_hero_index;
    return adventure.build_save() == expect.build_save() ? n : -1;
}

// The child plays step after step, saving each one as the route screen does, and reports a step to the
// parent once its save has been written; it never returns.
[[noreturn]] void run_route(int report_fd, int64_t first) {
    engine::LogCapture quiet;
    FileManager files;
    GameManager gm(&files);
    AdventureManager adventure(&gm, &files);
    for (int64_t n = first;; ++n) {
        play_to_step(n, gm, adventure);
        adventure.save_adventure();
        files.flush_saves();
        if (write(report_fd, &n, sizeof(n)) != static_cast<ssize_t>(sizeof(n))) _exit(2);
    }
}

TEST(AdventureSaveCrash, ARestartAlwaysFindsTheLastCommittedStepWhole) {
    TempUserDir dir;
    {
        FileManager files;
        GameManager gm(&files);
        AdventureManager adventure(&gm, &files);
        play_to_step(0, gm, adventure);
        adventure.save_adventure();
        files.flush_saves();
    }
    int64_t committed = 0;
    std::mt19937 random(31);
    // Kills land anywhere from the route's start to a few steps in. A slow machine (a sanitizer build
    // under load) may need longer than the first window for one step: a kill that finds no new step
    // widens the window, so every run sees steps committed as well as cut.
    int longest_delay_us = 30000;
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - started; };
    int kills = 0;
    while (kills < 50 && (kills < 10 || elapsed() < std::chrono::seconds(8)) &&
           elapsed() < std::chrono::seconds(60)) {
        const int64_t before = committed;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            run_route(fds[1], committed + 1);
        }
        close(fds[1]);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(200, longest_delay_us)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the route stopped by itself";
        int64_t n = 0;
        while (read(fds[0], &n, sizeof(n)) == static_cast<ssize_t>(sizeof(n)))
            committed = n;
        close(fds[0]);
        ++kills;

        engine::LogCapture log;
        FileManager files;
        ASSERT_TRUE(files.has_adventure_data()) << "after kill " << kills;
        const Dictionary save = files.load_adventure_data();
        const int64_t step = whole_step(save);
        ASSERT_GE(step, 0) << "a torn or mixed save after kill " << kills;
        // The step reported last, or the one the killed write was finishing.
        ASSERT_TRUE(step == committed || step == committed + 1)
            << "step " << step << ", committed " << committed;
        committed = step;
        if (committed == before) longest_delay_us = std::min(longest_delay_us * 2, 2'000'000);
    }
    EXPECT_GE(kills, 10);
    EXPECT_GT(committed, 0);
}

} // namespace
} // namespace game
