/*
 * Checks that a saved profile survives its process being killed at any moment. The parent seeds
 * one good save, then repeatedly forks a child that saves numbered profiles without end, sleeps a
 * random time and sends SIGKILL. A pipe carries each number to the parent, which then checks the
 * backup file and loads the profile through a fresh FileManager. Each profile can be rebuilt from
 * its number alone, so a torn or mixed file shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <thread>

#include "../../common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/io/file_system.h"
#include "engine/io/var_serializer.h"
#include "resources/keys/profile_keys.h"
#include "services/file_manager.h"

namespace game {
namespace {

// A profile big enough that a kill often lands in the middle of a write.
engine::Dictionary numbered_profile(int64_t n) {
    engine::Dictionary d;
    d.set(keys::profile::VERSION, 1.115);
    d.set(keys::profile::SKILL_POINTS, n);
    // The 4000 values depend on n and never overlap between profiles: n = 2 gives 20000 to 23999,
    // n = 3 starts at 30000.
    engine::Array filler;
    for (int64_t i = 0; i < 4000; ++i)
        filler.push_back(n * 10000 + i);
    d.set("filler", filler);
    return d;
}

bool profile_is_whole(const engine::Dictionary& d) {
    const int64_t n = d.get(keys::profile::SKILL_POINTS).as_int();
    return d == numbered_profile(n);
}

// The child saves numbered profiles in a loop and reports each number to the parent before handing
// it in; it never returns.
[[noreturn]] void run_saving_child(int report_fd, int64_t first) {
    engine::LogCapture quiet;
    FileManager files;
    for (int64_t n = first;; ++n) {
        // Reporting before saving means a number found on disk is already in the pipe, wherever
        // the kill lands. A failed report exits normally, which the parent tells apart from a
        // kill.
        if (write(report_fd, &n, sizeof(n)) != static_cast<ssize_t>(sizeof(n))) _exit(2);
        files.save_player_data(numbered_profile(n));
        files.flush_saves();
    }
}

TEST(FileManagerCrash, ProfileSurvivesKillsAtRandomMoments) {
    TempUserDir dir;
    {
        // Profile 0 gives the load something to find even if the first child dies before saving;
        // handed_in starts with 0 to match.
        FileManager files;
        files.save_player_data(numbered_profile(0));
        files.flush_saves();
    }
    std::set<int64_t> handed_in{0};
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay_us(200, 40000);
    int64_t next = 1;
    const auto started = std::chrono::steady_clock::now();
    int kills = 0;
    while (kills < 60 && std::chrono::steady_clock::now() - started < std::chrono::seconds(7)) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            run_saving_child(fds[1], next);
        }
        // Without closing its own write end the parent would never see end of file in the read
        // loop below.
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself";
        int64_t n = 0;
        while (read(fds[0], &n, sizeof(n)) == static_cast<ssize_t>(sizeof(n))) {
            handed_in.insert(n);
            // The next child carries on after the last number reported, so numbers are not reused;
            // if nothing was reported, next stays as it was.
            next = n + 1;
        }
        close(fds[0]);
        ++kills;

        // A kill while the backup is refreshed leaves the previous backup, never a torn one.
        const std::string backup = dir.file("profile.save.bak");
        if (engine::FileSystem::real().exists(backup)) {
            const std::optional<engine::Variant> saved = engine::load_var_file(backup);
            ASSERT_TRUE(saved && saved->is_dictionary()) << "backup unreadable after kill " << kills;
            ASSERT_TRUE(profile_is_whole(saved->as_dictionary())) << "after kill " << kills;
        }
        engine::LogCapture log;
        FileManager files;
        const engine::Dictionary loaded = files.load_player_data();
        ASSERT_FALSE(loaded.is_empty()) << "after kill " << kills;
        ASSERT_TRUE(profile_is_whole(loaded)) << "after kill " << kills;
        // Any number handed in is accepted, not just the newest, because the kill may land before
        // the last save is complete.
        ASSERT_TRUE(handed_in.count(loaded.get(keys::profile::SKILL_POINTS).as_int()))
            << "after kill " << kills;
    }
    EXPECT_GE(kills, 10);
}

} // namespace
} // namespace game
