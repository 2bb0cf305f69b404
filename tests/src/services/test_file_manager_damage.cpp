// Damaged, oversized and special save files: each is kept aside under a name of its own before anything
// replaces it, refused with the reason in words, and never waited on; other files (the local store's)
// wait for the save thread's batch, the newest content written once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../../common/data_test_support.h"
#include "../../common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/io/var_serializer.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "services/file_manager.h"

namespace game {
namespace {

using engine::FileSystem;
using Op = engine::FileSystem::Op;

std::string encoded(const engine::Variant& value) {
    const std::vector<uint8_t> bytes = engine::encode_var(value).vector();
    return std::string(bytes.begin(), bytes.end());
}

// A profile with the player's progress, one byte cut off its end.
std::string cut_profile() {
    const std::string good = encoded(engine::Variant(sample_profile(777)));
    return good.substr(0, good.size() - 1);
}

engine::Dictionary settings_defaults() {
    return engine::Dictionary{
        {keys::setting::MASTER, 0.7}, {keys::setting::RESOLUTION, int64_t{2}}, {keys::setting::LOCALE, "en"}};
}

class FileDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.set_clock([] { return 1000.0; });
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }

    TempUserDir dir;
    FileManager files;
};

// Every damaged file is kept, byte for byte, before a backup, a fresh profile or a new save replaces it,
// and a second damaged file never writes over the first one kept.
TEST_F(FileDamageTest, DamagedFilesAreKeptAsideBeforeAnythingReplacesThem) {
    struct Case {
        const char* label;
        std::function<void(TempUserDir&)> arrange;
        std::function<void(FileManager&)> act;
        // The kept file and the bytes it must hold.
        std::vector<std::pair<std::string, std::string>> kept;
        std::string warning;
    };
    const std::string damaged = cut_profile();
    const std::string backup = encoded(engine::Variant(sample_profile(5)));
    const std::string adventure = encoded(engine::Variant(sample_adventure(1)));
    const std::string broken_adventure = adventure.substr(0, adventure.size() / 2);
    const std::vector<Case> cases{
        {"profile alone, then saved",
         [&](TempUserDir& d) { d.write("profile.save", damaged); },
         [](FileManager& f) {
             EXPECT_TRUE(f.load_player_data().is_empty());
             f.save_player_data(sample_profile(0));
             f.flush_saves();
         },
         {{"profile.save.damaged", damaged}},
         "it is kept as "},
        {"profile beside a backup",
         [&](TempUserDir& d) {
             d.write("profile.save", damaged);
             d.write("profile.save.bak", backup);
         },
         [](FileManager& f) { EXPECT_EQ(f.load_player_data(), sample_profile(5)); },
         {{"profile.save.damaged", damaged}, {"profile.save", backup}},
         "Trying backup"},
        {"a second damaged profile",
         [&](TempUserDir& d) {
             d.write("profile.save.damaged", "kept at an earlier start");
             d.write("profile.save", damaged);
         },
         [](FileManager& f) { f.load_player_data(); },
         {{"profile.save.damaged", "kept at an earlier start"}, {"profile.save.damaged.2", damaged}},
         "profile.save.damaged.2"},
        {"profile damaged after it was read",
         [&](TempUserDir& d) { d.write("profile.save", backup); },
         [&](FileManager& f) {
             EXPECT_EQ(f.load_player_data(), sample_profile(5));
             dir.write("profile.save", damaged);
             f.save_player_data(sample_profile(6));
             f.flush_saves();
             EXPECT_EQ(f.load_player_data(), sample_profile(6));
         },
         {{"profile.save.damaged", damaged}},
         "Skipped profile backup"},
        {"adventure on load",
         [&](TempUserDir& d) {
             d.write("adventure.save", broken_adventure);
             d.write("adventure.save.bak", adventure);
         },
         [](FileManager& f) { EXPECT_EQ(f.load_adventure_data(), sample_adventure(1)); },
         {{"adventure.save.damaged", broken_adventure}, {"adventure.save", adventure}},
         "adventure.save.damaged"},
        {"adventure on write",
         [&](TempUserDir& d) { d.write("adventure.save", broken_adventure); },
         [](FileManager& f) {
             f.save_adventure_data(sample_adventure(2));
             f.flush_saves();
             EXPECT_EQ(f.load_adventure_data(), sample_adventure(2));
         },
         {{"adventure.save.damaged", broken_adventure}},
         "adventure.save.damaged"},
        {"settings with a line the game cannot read, read twice",
         [](TempUserDir& d) { d.write("settings.cfg", "[settings]\nmaster = 0.5 0.6\nresolution = 4\n"); },
         [](FileManager& f) {
             engine::Dictionary settings = settings_defaults();
             f.load_settings(settings);
             settings = settings_defaults();
             f.load_settings(settings);
             EXPECT_EQ(settings.get(keys::setting::RESOLUTION), engine::Variant(int64_t{4}));
             f.save_settings(settings);
             f.flush_saves();
         },
         {{"settings.cfg.damaged", "[settings]\nmaster = 0.5 0.6\nresolution = 4\n"}},
         "line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        c.arrange(dir);
        engine::LogCapture log;
        const size_t before = files.kept_damaged_files().size();
        c.act(files);
        for (const auto& [name, bytes] : c.kept)
            EXPECT_EQ(dir.read(name), bytes) << name;
        EXPECT_TRUE(log.has_warning(c.warning)) << c.warning;
        // The files kept are listed, and the player is told where each is.
        const std::vector<std::string> kept = files.kept_damaged_files();
        EXPECT_GT(kept.size(), before);
        for (size_t i = before; i < kept.size(); ++i)
            EXPECT_TRUE(log.has_warning(kept[i]) || log.contains(engine::LogKind::PRINT, kept[i])) << kept[i];
        EXPECT_FALSE(exists("settings.cfg.damaged.2")) << "the same damaged text is kept once";
    }
}

// Files that are no save at all: a sparse 2 GB file, a pipe and a link to an endless device, in the
// place of each file the game keeps. Each is refused at once with its reason, kept aside, and the game
// goes on with its backup or its defaults.
TEST_F(FileDamageTest, OversizedAndSpecialFilesAreRefusedWithTheirReason) {
    struct Special {
        const char* label;
        std::function<void(const std::string&)> make;
        std::string profile_reason;
        std::string settings_reason;
    };
    const std::vector<Special> specials{
        {"a sparse 2 GB file",
         [](const std::string& path) {
             const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
             ::close(fd);
         },
         "(it is larger than 32 MB)", "it is larger than 1024 KB"},
        {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "(it is not a regular file)", "it is not a regular file"},
        {"a link to /dev/zero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         "(it is not a regular file)", "it is not a regular file"},
    };
    for (const Special& special : specials) {
        SCOPED_TRACE(special.label);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        for (const char* name : {"profile.save", "adventure.save", "settings.cfg"})
            special.make(dir.file(name));
        dir.write("adventure.save.bak", encoded(engine::Variant(sample_adventure(3))));
        engine::LogCapture log;
        std::future<void> loaded = std::async(std::launch::async, [&] {
            EXPECT_TRUE(files.load_player_data().is_empty());
            EXPECT_EQ(files.load_adventure_data(), sample_adventure(3));
            engine::Dictionary settings = settings_defaults();
            EXPECT_FALSE(files.load_settings(settings));
            EXPECT_EQ(settings, settings_defaults());
        });
        ASSERT_EQ(loaded.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "a load waited";
        loaded.get();
        EXPECT_TRUE(log.has_warning(special.profile_reason)) << special.profile_reason;
        EXPECT_TRUE(log.has_warning(special.settings_reason)) << special.settings_reason;
        for (const char* name : {"profile.save.damaged", "adventure.save.damaged", "settings.cfg.damaged"})
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir.file(name)))) << name;
        // The game's own files can be written again in their place.
        files.save_player_data(sample_profile(1));
        files.flush_saves();
        EXPECT_EQ(files.load_player_data(), sample_profile(1));
        EXPECT_TRUE(exists("settings.cfg"));
    }
}

// Messages give the reason: why a file failed validation, and the system's own words when the user
// folder cannot be written.
TEST_F(FileDamageTest, MessagesSayWhy) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"empty", "", "Profile save failed validation: " + dir.file("profile.save") + " (it is empty)"},
        {"garbage", "not a save", "(it is not a save file or it is damaged)"},
        {"a list", encoded(engine::Variant(engine::Array{1, 2})), "(it does not hold a dictionary)"},
        {"no version",
         encoded(engine::Variant(engine::Dictionary{{keys::profile::SKILL_POINTS, int64_t{3}}})),
         "(it has neither \"version\" nor \"skill_tags\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        dir.write("profile.save", c.bytes);
        engine::LogCapture log;
        files.load_player_data();
        EXPECT_TRUE(log.has_warning(c.reason)) << c.reason;
    }
    // A folder the game may not write to: the system's reason is in the message.
    for (const char* temp : {"profile.save.tmp", "adventure.save.tmp"}) {
        SCOPED_TRACE(temp);
        ScopedFaultyFileSystem layer;
        engine::FaultInjectingFileSystem::Fault denied;
        denied.op = Op::OPEN;
        denied.error = engine::ERR_FILE_NO_PERMISSION;
        denied.os_error = EACCES;
        denied.path_contains = temp;
        denied.sticky = true;
        layer.faults().add_fault(denied);
        engine::LogCapture log;
        files.save_player_data(sample_profile(2));
        files.save_adventure_data(sample_adventure(2));
        files.flush_saves();
        EXPECT_TRUE(log.has_error(dir.file(temp) + " Error: Permission denied (ERR_FILE_NO_PERMISSION)"))
            << temp;
    }
}

// Other files wait in a slot of their own path for the save thread: nothing is written on the caller's
// thread, many contents in one batch make one write of the newest, and the result comes back to the
// caller from the writing thread.
TEST_F(FileDamageTest, OtherFilesWaitForTheBatchAndTheNewestIsWrittenOnce) {
    ScopedFaultyFileSystem layer;
    files.start();
    const std::string path = dir.file("store.save");
    std::atomic<int> reports{0};
    std::atomic<bool> on_caller_thread{false};
    std::string reason = "none";
    const std::thread::id caller = std::this_thread::get_id();
    for (int i = 1; i <= 20; ++i) {
        const std::string text = "content " + std::to_string(i);
        files.save_file(path, engine::PackedByteArray(std::vector<uint8_t>(text.begin(), text.end())),
                        [&](engine::Error error, const std::string& why) {
                            ++reports;
                            on_caller_thread = std::this_thread::get_id() == caller;
                            reason = error == engine::OK ? "" : why;
                        });
    }
    files.process(1.0);
    EXPECT_EQ(layer.faults().call_count(Op::RENAME), 0) << "written before the batch";
    EXPECT_FALSE(exists("store.save"));
    files.process(1.0);
    files.flush_saves();
    EXPECT_EQ(layer.faults().call_count(Op::RENAME), 1);
    EXPECT_EQ(dir.read("store.save"), "content 20");
    EXPECT_EQ(reports.load(), 1) << "a content replaced before it was written is not reported";
    EXPECT_FALSE(on_caller_thread.load());
    EXPECT_EQ(reason, "");
    // A write that fails reports why, and the old file stays.
    layer.faults().fail_always(Op::RENAME, engine::ERR_FILE_CANT_WRITE, "store.save");
    files.save_file(path, engine::PackedByteArray(std::vector<uint8_t>{'x'}),
                    [&](engine::Error error, const std::string& why) {
                        ++reports;
                        reason = error == engine::OK ? "" : why;
                    });
    files.flush_saves();
    EXPECT_EQ(reports.load(), 2);
    EXPECT_NE(reason.find("(ERR_FILE_CANT_WRITE)"), std::string::npos) << reason;
    EXPECT_EQ(dir.read("store.save"), "content 20");
    EXPECT_FALSE(exists("store.save.tmp"));
    // Once the service has shut down (the last moments of the game), a file is written at once.
    layer.faults().reset();
    files.shutdown();
    files.save_file(path, engine::PackedByteArray(std::vector<uint8_t>{'l', 'a', 's', 't'}));
    EXPECT_EQ(dir.read("store.save"), "last");
}

} // namespace
} // namespace game
