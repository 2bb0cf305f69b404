/*
 * Drives the save service against a temporary user directory and checks what ends up on disk and
 * in the log. A save call only queues its data; the batch clock in process(), flush_saves() or
 * shutdown() brings it to disk. A profile or adventure goes into a .tmp file, is read back and
 * validated, the old main file is copied to .bak, and a rename puts the new file in place. Tests
 * plant files directly or inject faults at one of these steps, then load again to see which save
 * survived.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../../common/data_test_support.h"
#include "../../common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/io/config_file.h"
#include "engine/io/var_serializer.h"
#include "engine/scene/scene_tree.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"
#include "services/file_manager.h"

namespace game {
namespace {

using engine::FileSystem;
using Op = engine::FileSystem::Op;

// No writer thread runs until a test calls start(), so in most tests a flush does its writing on
// the test's own thread and the outcome does not depend on timing.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock reads now through this, so a test moves time by assigning to the field; it
        // stands still otherwise.
        files.set_clock([this] { return now; });
    }
    std::string main_profile() const { return dir.file("profile.save"); }
    std::string backup_profile() const { return dir.file("profile.save.bak"); }
    std::string temp_profile() const { return dir.file("profile.save.tmp"); }
    std::string main_adventure() const { return dir.file("adventure.save"); }
    std::string backup_adventure() const { return dir.file("adventure.save.bak"); }
    std::string temp_adventure() const { return dir.file("adventure.save.tmp"); }

    // Puts a file on disk without going through the save service, so no validation or backup takes
    // place. A failed ASSERT leaves this helper only, and the calling test goes on.
    void write_value(const std::string& path, const engine::Variant& value) {
        ASSERT_EQ(engine::store_var_file(path, value), engine::OK);
    }

    // Members are destroyed in reverse order, so the manager goes first, while the directory it
    // writes to and the time its clock reads still exist.
    TempUserDir dir;
    double now = 1000.0;
    FileManager files;
};

TEST_F(FileManagerTest, TenSavesInOneBatchMakeOneWriteOfTheLast) {
    ScopedFaultyFileSystem layer;
    files.start();
    for (int64_t i = 1; i <= 10; ++i)
        files.save_player_data(sample_profile(i));
    files.process(1.0);
    files.process(0.5);
    EXPECT_FALSE(FileSystem::real().exists(main_profile())) << "written before the batch clock ran out";
    files.process(0.5);
    files.flush_saves();
    // There is no earlier main file and so no backup to put in place; the one rename is the temp
    // file becoming the profile.
    EXPECT_EQ(layer.faults().call_count(Op::RENAME), 1);
    EXPECT_EQ(files.load_player_data(), sample_profile(10));
    files.shutdown();
}

// Here the tree drives the clock instead of direct process() calls. At a time scale of 0.5, three
// steps of 1.0 add up to 1.5 seconds and the fourth reaches the 2.0 at which the batch is posted,
// paused or not.
TEST(FileManagerTree, BatchClockRunsWhilePausedAndFollowsTheTimeScale) {
    TempUserDir dir;
    engine::SceneTree tree;
    FileManager* files = tree.get_root()->create_child<FileManager>();
    // Entering the tree has started the writer; no start() call is needed.
    ASSERT_TRUE(files->is_writer_running());
    tree.set_paused(true);
    tree.set_time_scale(0.5);
    files->save_player_data(sample_profile(1));
    for (int i = 0; i < 3; ++i)
        tree.step(1.0); // 1.5 s of scaled time
    // Gives the writer thread time to act, so that a batch posted too early would show up in the
    // next check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(FileSystem::real().exists(dir.file("profile.save")));
    tree.step(1.0); // 2.0 s scaled: the batch is posted even while paused
    // The write happens on another thread at an unknown moment, so the file is polled for, with up
    // to 2000 waits of 1 ms before the test gives up.
    for (int i = 0; i < 2000 && !FileSystem::real().exists(dir.file("profile.save")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(FileSystem::real().exists(dir.file("profile.save"))) << "written by the writer thread";
    // Holding the returned node keeps the manager alive; without it the pointer used in the next
    // line would dangle.
    std::unique_ptr<engine::Node> gone = tree.get_root()->remove_child(files);
    EXPECT_FALSE(files->is_writer_running()) << "leaving the tree stops the writer";
    EXPECT_TRUE(FileSystem::real().exists(dir.file("profile.save")));
}

// A delta of 0.0 never moves the batch clock, however many frames pass. Queued saves then depend
// on a flush, which does not look at the clock.
TEST_F(FileManagerTest, TimeScaleZeroWritesNothingUntilAFlush) {
    files.start();
    files.save_player_data(sample_profile(1));
    files.save_adventure_data(sample_adventure(1));
    for (int i = 0; i < 500; ++i)
        files.process(0.0);
    EXPECT_FALSE(FileSystem::real().exists(main_profile()));
    EXPECT_FALSE(FileSystem::real().exists(main_adventure()));
    files.flush_saves();
    EXPECT_TRUE(FileSystem::real().exists(main_profile()));
    EXPECT_TRUE(FileSystem::real().exists(main_adventure()));
    files.shutdown();
}

// Without start() there is no thread to hand the batch to, so the flush must do the write itself
// before it returns.
TEST_F(FileManagerTest, FlushWithoutWriterThreadWritesOnTheCallersThread) {
    ASSERT_FALSE(files.is_writer_running());
    files.save_player_data(sample_profile(4));
    files.flush_saves();
    EXPECT_EQ(files.load_player_data(), sample_profile(4));
}

// The saves are read back by a second manager that never had them in its queue, so they can only
// have come from disk. Neither process() nor flush_saves() was called: shutdown alone wrote both.
TEST_F(FileManagerTest, ShutdownWritesEverythingHandedIn) {
    {
        FileManager other;
        other.start();
        other.save_player_data(sample_profile(8));
        other.save_adventure_data(sample_adventure(8));
        other.shutdown();
    }
    EXPECT_EQ(files.load_player_data(), sample_profile(8));
    EXPECT_EQ(files.load_adventure_data(), sample_adventure(8));
}

// Changes one value at the top level and one inside a nested dictionary after queuing. A shallow
// copy would keep the first apart but let the second leak into the file.
TEST_F(FileManagerTest, QueuedCopyIsDeepAndNotChangedByTheCaller) {
    engine::Dictionary profile = sample_profile(1);
    files.save_player_data(profile);
    profile.set(keys::profile::SKILL_POINTS, int64_t{99});
    profile.get(keys::profile::EVENTS).as_dictionary().set("kills", 0.0);
    files.flush_saves();
    EXPECT_EQ(files.load_player_data(), sample_profile(1));
}

// A float without a fraction must not come back as an integer, since later type checks tell the
// two apart. The colour parts are exact in binary, so comparing them for equality is sound.
TEST_F(FileManagerTest, TypesSurviveTheRoundTrip) {
    engine::Dictionary profile = sample_profile(1);
    profile.set("whole_float", 3.0);
    profile.set("cell", engine::Vector2i(3, -4));
    profile.set("tint", engine::Color(1.0f, 0.5f, 0.25f, 1.0f));
    files.save_player_data(profile);
    files.flush_saves();
    const engine::Dictionary loaded = files.load_player_data();
    EXPECT_TRUE(loaded.get("whole_float").is_float());
    EXPECT_TRUE(loaded.get(keys::profile::SKILL_POINTS).is_int());
    EXPECT_EQ(loaded.get("cell").as_vector2i(), engine::Vector2i(3, -4));
    EXPECT_EQ(loaded.get("tint").as_color(), engine::Color(1.0f, 0.5f, 0.25f, 1.0f));
}

// An empty dictionary is accepted as a profile when there is nothing better, and loading it gives
// no warning.
TEST_F(FileManagerTest, EmptyProfileIsWrittenAndLoadsEmpty) {
    files.save_player_data(engine::Dictionary());
    files.flush_saves();
    EXPECT_TRUE(FileSystem::real().exists(main_profile()));
    engine::LogCapture log;
    EXPECT_TRUE(files.load_player_data().is_empty());
    EXPECT_EQ(log.warning_count(), 0u);
}

// The same empty main file loses to a usable backup. The load also copies the backup over the main
// file, so the next load finds the good data there.
TEST_F(FileManagerTest, EmptyMainProfileBesideGoodBackupLoadsTheBackup) {
    write_value(main_profile(), engine::Dictionary());
    write_value(backup_profile(), sample_profile(5));
    engine::LogCapture log;
    EXPECT_EQ(files.load_player_data(), sample_profile(5));
    EXPECT_TRUE(log.has_warning("Loaded backup profile because main profile was missing or corrupt."));
    EXPECT_EQ(file_bytes(main_profile()), file_bytes(backup_profile()));
}

// The file decodes well but lacks the keys that mark a profile, so it fails on content, not on
// format. The three warnings follow the load's path: main refused, backup tried, backup taken.
TEST_F(FileManagerTest, InvalidMainProfileRestoresBackupByteForByte) {
    engine::Dictionary bad;
    bad.set(keys::profile::SKILL_POINTS, int64_t{3}); // neither "version" nor "skill_tags"
    write_value(main_profile(), bad);
    write_value(backup_profile(), sample_profile(6));
    engine::LogCapture log;
    EXPECT_EQ(files.load_player_data(), sample_profile(6));
    EXPECT_TRUE(log.has_warning("Profile save failed validation: " + main_profile()));
    EXPECT_TRUE(log.has_warning("Main profile save failed validation. Trying backup: " + backup_profile()));
    EXPECT_TRUE(log.has_warning("Loaded backup profile because main profile was missing or corrupt."));
    EXPECT_EQ(file_bytes(main_profile()), file_bytes(backup_profile()));
    EXPECT_FALSE(FileSystem::real().exists(temp_profile()));
}

TEST_F(FileManagerTest, BadProfileFilesFallBackWithoutCrashing) {
    // The encoded form of a good profile, from which the damaged variants below are cut or
    // patched.
    const std::vector<uint8_t> good = engine::encode_var(engine::Variant(sample_profile(1))).vector();
    struct Bad {
        const char* label;
        std::string bytes;
    };
    // The cases fail at different depths: nothing to read, half of the bytes, noise, a good body
    // behind a changed first four bytes, and a well-formed value that is an array where a
    // dictionary is needed.
    std::vector<Bad> cases{
        {"empty file", ""},
        {"truncated", std::string(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"random bytes",
         [] {
             // The text holds zero bytes, so its length is taken from the array, less the closing
             // zero. Building the string from the pointer alone would stop at the first zero.
             const char raw[] = "\x13\x37\xfe\xff garbage \x00\x01\x02";
             return std::string(raw, sizeof(raw) - 1);
         }()},
        {"wrong magic", std::string("XXXX") + std::string(good.begin() + 4, good.end())},
        {"an array",
         [] {
             const auto v = engine::encode_var(engine::Variant(engine::Array{1, 2})).vector();
             return std::string(v.begin(), v.end());
         }()},
    };
    // The runs without a backup come first and must end empty; the same files beside a backup must
    // give profile 7.
    for (bool with_backup : {false, true}) {
        for (const Bad& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (with_backup ? " with backup" : " alone"));
            FileSystem::real().remove(backup_profile());
            // Written anew for each case, because a load that used the backup has replaced the bad
            // main file.
            dir.write("profile.save", c.bytes);
            if (with_backup) write_value(backup_profile(), sample_profile(7));
            engine::LogCapture log;
            const engine::Dictionary loaded = files.load_player_data();
            EXPECT_TRUE(log.has_warning("Profile save failed validation: " + main_profile()));
            if (with_backup) {
                EXPECT_EQ(loaded, sample_profile(7));
                EXPECT_EQ(file_bytes(main_profile()), file_bytes(backup_profile()));
            } else {
                EXPECT_TRUE(loaded.is_empty());
            }
        }
    }
}

// Models a stop between the finished temp write and the rename. The temp file holds the newer
// data, 9 against 2 in the backup, so it is preferred and moved into place as the main file. The
// second load then reads it from there.
TEST_F(FileManagerTest, MissingMainWithCompleteTempFileLoadsTheTempFile) {
    write_value(temp_profile(), sample_profile(9));
    write_value(backup_profile(), sample_profile(2));
    engine::LogCapture log;
    EXPECT_EQ(files.load_player_data(), sample_profile(9));
    EXPECT_TRUE(FileSystem::real().exists(main_profile()));
    EXPECT_FALSE(FileSystem::real().exists(temp_profile()));
    EXPECT_EQ(files.load_player_data(), sample_profile(9));
}

TEST_F(FileManagerTest, ProfileBackupIsRefreshedAtMostEvery180Seconds) {
    // Sets the clock before saving, since the backup's age is judged while the save is being
    // written.
    auto save = [this](int64_t n, double at) {
        now = at;
        files.save_player_data(sample_profile(n));
        files.flush_saves();
    };
    save(1, 1000.0); // no main file yet: nothing to back up
    EXPECT_FALSE(FileSystem::real().exists(backup_profile()));
    // The save at 1000.0 made no backup and so did not start the interval; this one copies the
    // main file, which still holds profile 1.
    save(2, 1001.0); // the first backup of the process happens at once
    EXPECT_EQ(engine::load_var_file(backup_profile()), engine::Variant(sample_profile(1)));
    save(3, 1011.0); // 10 s later: kept
    EXPECT_EQ(engine::load_var_file(backup_profile()), engine::Variant(sample_profile(1)));
    // The interval counts from the backup at 1001.0, not from the last save: 1182 - 1001 = 181.
    // The copy is taken before the new profile lands, so the backup gets 3 and not 4.
    save(4, 1182.0); // 181 s after the last good backup: refreshed
    EXPECT_EQ(engine::load_var_file(backup_profile()), engine::Variant(sample_profile(3)));
}

// Copying the broken main file would destroy the last good profile. The backup step is skipped
// with a warning, while the new save is still written over the broken file.
TEST_F(FileManagerTest, BackupIsNeverTakenFromAnInvalidMainFile) {
    write_value(backup_profile(), sample_profile(1));
    dir.write("profile.save", "not a save");
    engine::LogCapture log;
    files.save_player_data(sample_profile(2));
    files.flush_saves();
    EXPECT_TRUE(log.has_warning("Skipped profile backup because existing main save failed validation: " +
                                main_profile()));
    EXPECT_EQ(engine::load_var_file(backup_profile()), engine::Variant(sample_profile(1)));
    EXPECT_EQ(files.load_player_data(), sample_profile(2));
}

// Every failing step of a profile write: the message names the step (with the error code where the
// step has one), the previous save still loads, and the backup is intact.
TEST_F(FileManagerTest, ProfileWriteFailuresKeepTheOldSave) {
    // One row for each step that can fail. new_save_lands tells whether profile 2 is in place
    // afterwards, and backup_after is the number of the sample profile the backup must then hold.
    struct Step {
        const char* label;
        Op op;
        const char* path_part;
        bool is_error;
        std::string message;
        bool new_save_lands;
        int64_t backup_after;
    };
    // The validation row lets the temp file be written and fails its reading back. A failed backup
    // is only a warning and the save goes on. A failed rename comes after the backup step, so
    // profile 1 has already replaced 0 in the backup. The path part "profile.save.tmp" does not
    // match "profile.save.bak.tmp", so the backup's own rename still works in that row.
    const std::vector<Step> steps{
        {"temporary open", Op::OPEN, "profile.save.tmp", true,
         "Could not open temp profile save file for writing: " + temp_profile(), false, 0},
        {"write", Op::WRITE, "profile.save.tmp", true,
         "Could not write temp profile save file: " + temp_profile() +
             " Error: Input/output error (ERR_FILE_CANT_WRITE)",
         false, 0},
        {"sync", Op::FSYNC, "profile.save.tmp", true,
         "Could not write temp profile save file: " + temp_profile() +
             " Error: Input/output error (ERR_FILE_CANT_WRITE)",
         false, 0},
        {"validation", Op::READ, "profile.save.tmp", true,
         "Temp profile save failed validation. Main profile was not overwritten.", false, 0},
        {"backup", Op::COPY, "profile.save", false,
         "Could not create profile backup. Error: Input/output error (ERR_FILE_CANT_WRITE)", true, 0},
        {"rename", Op::RENAME, "profile.save.tmp", true,
         "Could not replace profile save with temp save. Error: Input/output error (ERR_FILE_CANT_WRITE)",
         false, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        for (const char* name : {"profile.save", "profile.save.bak", "profile.save.tmp"}) {
            FileSystem::real().remove(dir.file(name));
        }
        // A new manager for each step: its first backup is due at once, whereas a reused one would
        // wait out the interval on a clock that stays at 0.
        FileManager fm;
        double clock = 0.0;
        fm.set_clock([&clock] { return clock; });
        // Saving profile 1 finds no main file to copy, so this backup keeps 0 until the second
        // save.
        write_value(backup_profile(), sample_profile(0));
        fm.save_player_data(sample_profile(1));
        fm.flush_saves();
        ASSERT_EQ(fm.load_player_data(), sample_profile(1));
        {
            // The faults end with this block, so the loads after it see the disk as it really is.
            ScopedFaultyFileSystem layer;
            layer.faults().fail_always(step.op, engine::ERR_FILE_CANT_WRITE, step.path_part);
            engine::LogCapture log;
            fm.save_player_data(sample_profile(2));
            fm.flush_saves();
            const bool found = step.is_error ? log.has_error(step.message) : log.has_warning(step.message);
            EXPECT_TRUE(found) << "expected: " << step.message;
        }
        EXPECT_EQ(fm.load_player_data(), step.new_save_lands ? sample_profile(2) : sample_profile(1));
        EXPECT_EQ(engine::load_var_file(backup_profile()), engine::Variant(sample_profile(step.backup_after)))
            << "the backup must stay readable";
    }
}

// Refreshing the backup: the new copy goes to a file of its own and replaces the old backup in one
// step, so a disk that fills up or a rename that fails in the middle leaves the old backup readable.
TEST_F(FileManagerTest, BackupRefreshThatFailsKeepsTheOldBackup) {
    // Each case pairs one fault in the backup step with the warning it must give.
    struct Case {
        const char* label;
        engine::FaultInjectingFileSystem::Fault fault;
        std::string warning;
    };
    // The words in the message follow os_error, 28 for "No space left on device" and 5 for
    // "Input/output error", while the name in brackets follows error. With partial set, the
    // failing copy leaves some of its bytes behind.
    auto fault = [](Op op, const char* path, bool partial, int os_error) {
        engine::FaultInjectingFileSystem::Fault f;
        f.op = op;
        f.error = engine::ERR_FILE_CANT_WRITE;
        f.os_error = os_error;
        f.path_contains = path;
        f.leaves_partial = partial;
        f.sticky = true;
        return f;
    };
    const std::vector<Case> cases{
        {"disk full half way through the copy", fault(Op::COPY, ".bak", true, 28),
         "Could not create profile backup. Error: No space left on device (ERR_FILE_CANT_WRITE)"},
        {"copy fails before writing", fault(Op::COPY, ".bak", false, 5),
         "Could not create profile backup. Error: Input/output error (ERR_FILE_CANT_WRITE)"},
        {"the new backup cannot be put in place", fault(Op::RENAME, ".bak", false, 5),
         "Could not replace the profile backup " + backup_profile() +
             ". Error: Input/output error (ERR_FILE_CANT_WRITE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The list includes the temporary copy of the backup, so a leftover from one case cannot
        // decide the next.
        for (const char* name :
             {"profile.save", "profile.save.bak", "profile.save.tmp", "profile.save.bak.tmp"})
            FileSystem::real().remove(dir.file(name));
        FileManager fm;
        fm.set_clock([] { return 0.0; });
        // A valid main file must be in place, or there would be nothing to back up and the fault
        // would never be reached.
        write_value(main_profile(), sample_profile(1));
        write_value(backup_profile(), sample_profile(0));
        // Compared byte by byte later, which also catches an old backup that was rewritten with
        // equal content in another form or cut short.
        const std::vector<uint8_t> old_backup = file_bytes(backup_profile());
        {
            ScopedFaultyFileSystem layer;
            layer.faults().add_fault(c.fault);
            engine::LogCapture log;
            fm.save_player_data(sample_profile(2));
            fm.flush_saves();
            EXPECT_TRUE(log.has_warning(c.warning)) << "expected: " << c.warning;
        }
        EXPECT_EQ(file_bytes(backup_profile()), old_backup) << "the old backup must stay as it was";
        EXPECT_FALSE(FileSystem::real().exists(backup_profile() + ".tmp")) << "no half-written copy is left";
        // Losing a backup refresh does not cost the player the new save: profile 2 lands all the
        // same.
        EXPECT_EQ(fm.load_player_data(), sample_profile(2)) << "the main save is still written";
    }
}

// A temporary profile file that a crash left empty or half written is moved out of the way on load,
// so it can neither stand in for the profile nor keep the first profile from being written.
TEST_F(FileManagerTest, UnreadableTempProfileIsSetAside) {
    const std::vector<uint8_t> good = engine::encode_var(engine::Variant(sample_profile(4))).vector();
    // with_backup decides what the load must return once the temp file is out of the way: profile
    // 3 from the backup, or an empty dictionary.
    struct Case {
        const char* label;
        std::string bytes;
        bool with_backup;
    };
    const std::vector<Case> cases{
        {"empty", "", false},
        {"half written", std::string(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), false},
        {"garbage beside a good backup", "not a save", true},
    };
    const std::string aside = temp_profile() + ".damaged";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The set-aside file of the previous case is removed too, so its bytes cannot pass for
        // this case's.
        for (const char* name :
             {"profile.save", "profile.save.bak", "profile.save.tmp", "profile.save.tmp.damaged"})
            FileSystem::real().remove(dir.file(name));
        dir.write("profile.save.tmp", c.bytes);
        if (c.with_backup) write_value(backup_profile(), sample_profile(3));
        engine::LogCapture log;
        const engine::Dictionary loaded = files.load_player_data();
        EXPECT_EQ(loaded, c.with_backup ? sample_profile(3) : engine::Dictionary());
        EXPECT_TRUE(log.has_warning("Set aside an unreadable temporary profile file as " + aside));
        EXPECT_FALSE(FileSystem::real().exists(temp_profile()));
        EXPECT_EQ(dir.read("profile.save.tmp.damaged"), c.bytes) << "kept for a look";
        // The temp name is free again, so a save right after the load goes through its normal
        // steps.
        files.save_player_data(sample_profile(5));
        files.flush_saves();
        EXPECT_EQ(files.load_player_data(), sample_profile(5));
    }
}

// What the player reads when the profile cannot be loaded: no backup is tried that is not there, and
// the game says it starts afresh.
TEST_F(FileManagerTest, ProfileLoadMessagesSayWhatHappened) {
    // absent lists texts that must not show up in any warning. They may be fragments, such as
    // "Trying backup", which would be untrue where no backup exists.
    struct Case {
        const char* label;
        bool broken_main;
        bool broken_backup;
        std::vector<std::string> warnings;
        std::vector<std::string> absent;
    };
    const std::string fresh = "No readable profile or backup was found: starting a fresh profile.";
    const std::vector<Case> cases{
        {"broken main, no backup",
         true,
         false,
         {"Main profile save failed validation, and there is no backup: " + backup_profile(), fresh},
         {"Trying backup"}},
        {"broken main and backup",
         true,
         true,
         {"Main profile save failed validation. Trying backup: " + backup_profile(), fresh},
         {}},
        {"nothing yet", false, false, {}, {"Trying backup", fresh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const char* name : {"profile.save", "profile.save.bak", "profile.save.tmp"})
            FileSystem::real().remove(dir.file(name));
        if (c.broken_main) dir.write("profile.save", "broken");
        if (c.broken_backup) dir.write("profile.save.bak", "broken too");
        engine::LogCapture log;
        EXPECT_TRUE(files.load_player_data().is_empty());
        for (const std::string& w : c.warnings)
            EXPECT_TRUE(log.has_warning(w)) << "expected: " << w;
        for (const std::string& a : c.absent)
            EXPECT_FALSE(log.has_warning(a)) << "unexpected: " << a;
        // The case with neither file is a first start: the load returns an empty profile without a
        // single warning or print.
        if (!c.broken_main) {
            EXPECT_EQ(log.warning_count(), 0u);
            EXPECT_TRUE(log.prints().empty()); // a first start is quiet
        }
    }
}

TEST_F(FileManagerTest, AdventureValidationTable) {
    // Each row changes or erases a single key of an otherwise valid save, so the verdict can be
    // put down to that key.
    struct Case {
        const char* label;
        const char* key;
        engine::Variant value;
        bool erase;
        bool valid;
    };
    // Whole-number keys are strict: loops is refused as 3.0 although nothing would be lost, while
    // coins may be 12.5. Array keys are checked element by element, so an empty array passes and
    // StringNames do not count as strings. Optional keys may be missing, but must have the right
    // type when present; unknown keys are ignored.
    const std::vector<Case> cases{
        {"complete", "loops", int64_t{0}, false, true},
        {"loops as a whole float", "loops", 3.0, false, false},
        {"coins may be a float", "coins", 12.5, false, true},
        {"item_array with a number", "item_array", engine::Array{"A", 1}, false, false},
        {"empty item_array", "item_array", engine::Array(), false, true},
        {"party of non-dictionaries", "party_array", engine::Array{"x"}, false, false},
        {"required key missing", "tavern_dict", {}, true, false},
        {"optional key of the wrong type", "wave_count", 2.5, false, false},
        {"optional key of its type", "wave_count", int64_t{4}, false, true},
        {"optional stats as dictionaries", "gamemanager_adv_stats", engine::Array{engine::Dictionary()},
         false, true},
        {"blueprints as StringNames", "current_blueprints", engine::Array{engine::StringName("a")}, false,
         false},
        {"extra keys allowed", "anything", "value", false, true},
    };
    for (const Case& c : cases) {
        engine::Dictionary d = sample_adventure(1);
        if (c.erase)
            d.erase(c.key);
        else
            d.set(c.key, c.value);
        EXPECT_EQ(FileManager::_is_valid_adventure_save(d), c.valid) << c.label;
    }
    // An empty adventure is refused, unlike an empty profile, because its required keys are
    // missing.
    EXPECT_FALSE(FileManager::_is_valid_adventure_save(engine::Dictionary()));
    EXPECT_FALSE(FileManager::_is_valid_adventure_save(engine::Array()));
}

// The bad value is accepted into the queue and refused at write time, when the temp file fails
// validation. The temp file is removed, so a later load cannot pick it up in place of the main
// save.
TEST_F(FileManagerTest, InvalidAdventureSaveIsRefusedAndThePreviousStays) {
    files.save_adventure_data(sample_adventure(1));
    files.flush_saves();
    engine::Dictionary bad = sample_adventure(2);
    bad.set("loops", 3.0);
    engine::LogCapture log;
    files.save_adventure_data(bad);
    files.flush_saves();
    EXPECT_TRUE(log.has_error("Temp adventure save failed validation. Main save was not overwritten."));
    EXPECT_FALSE(FileSystem::real().exists(temp_adventure()));
    EXPECT_EQ(files.load_adventure_data(), sample_adventure(1));
}

// The second save copies the first to the backup before replacing it, so the two files are always
// one save apart here.
TEST_F(FileManagerTest, AdventureBackupHoldsThePreviousSave) {
    files.save_adventure_data(sample_adventure(1));
    files.flush_saves();
    files.save_adventure_data(sample_adventure(2));
    files.flush_saves();
    EXPECT_EQ(engine::load_var_file(main_adventure()), engine::Variant(sample_adventure(2)));
    EXPECT_EQ(engine::load_var_file(backup_adventure()), engine::Variant(sample_adventure(1)));
}

// A backup alone is enough for the game to offer a load. Loading it also writes the main file
// again, so the pair is restored.
TEST_F(FileManagerTest, OnlyTheAdventureBackupExists) {
    write_value(backup_adventure(), sample_adventure(3));
    EXPECT_TRUE(files.has_adventure_data());
    engine::LogCapture log;
    EXPECT_EQ(files.load_adventure_data(), sample_adventure(3));
    EXPECT_TRUE(log.has_warning("Loaded adventure backup because the main save was missing or invalid."));
    EXPECT_EQ(engine::load_var_file(main_adventure()), engine::Variant(sample_adventure(3)));
}

// No frame is processed between the save and the two queries, so the batch clock has not run out.
// Both must take the queued save into account instead of answering from the disk, which has no
// file yet.
TEST_F(FileManagerTest, AFreshlyQueuedAdventureIsSeenAtOnce) {
    files.start();
    EXPECT_TRUE(files.load_adventure_data().is_empty());
    files.save_adventure_data(sample_adventure(5));
    EXPECT_TRUE(files.has_adventure_data());
    EXPECT_EQ(files.load_adventure_data(), sample_adventure(5));
    files.shutdown();
}

// With both files unreadable the load ends with an empty dictionary and one closing warning, so
// callers test for emptiness.
TEST_F(FileManagerTest, NoValidAdventureAnywhere) {
    dir.write("adventure.save", "junk");
    dir.write("adventure.save.bak", "junk");
    engine::LogCapture log;
    EXPECT_TRUE(files.load_adventure_data().is_empty());
    EXPECT_TRUE(log.has_warning("No valid adventure save or backup could be loaded."));
}

// An adventure save stops at the first step that fails, the backup included, and each failure is
// an error. That differs from the profile, where a failed backup only warns.
TEST_F(FileManagerTest, AdventureWriteFailuresKeepTheOldSave) {
    struct Step {
        const char* label;
        Op op;
        const char* path_part;
        std::string message;
    };
    const std::vector<Step> steps{
        {"temporary open", Op::OPEN, "adventure.save.tmp",
         "Could not open temp adventure save for writing: " + temp_adventure()},
        {"write", Op::WRITE, "adventure.save.tmp",
         "Could not write temp adventure save file: " + temp_adventure() +
             " Error: Input/output error (ERR_FILE_CANT_WRITE)"},
        {"validation", Op::READ, "adventure.save.tmp",
         "Temp adventure save failed validation. Main save was not overwritten."},
        {"backup", Op::COPY, "adventure.save",
         "Could not back up adventure save. Error: Input/output error (ERR_FILE_CANT_WRITE)"},
        {"rename", Op::RENAME, "adventure.save.tmp",
         "Could not install temp adventure save. Error: Input/output error (ERR_FILE_CANT_WRITE)"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        for (const char* name : {"adventure.save", "adventure.save.bak", "adventure.save.tmp"}) {
            FileSystem::real().remove(dir.file(name));
        }
        // Two saves give each step the same start: 1 in the main file and 0 in the backup. The
        // same manager is used throughout with its clock standing still, so adventure backups are
        // not held back by an interval as profile backups are.
        files.save_adventure_data(sample_adventure(0));
        files.flush_saves();
        files.save_adventure_data(sample_adventure(1));
        files.flush_saves();
        {
            ScopedFaultyFileSystem layer;
            layer.faults().fail_always(step.op, engine::ERR_FILE_CANT_WRITE, step.path_part);
            engine::LogCapture log;
            files.save_adventure_data(sample_adventure(2));
            files.flush_saves();
            EXPECT_TRUE(log.has_error(step.message)) << "expected: " << step.message;
        }
        EXPECT_EQ(files.load_adventure_data(), sample_adventure(1));
        // The number given to sample_adventure() comes back as current_battle. Just the rename
        // comes after the backup step, so there the backup already holds 1; a failure in any
        // earlier step leaves it at 0. An unreadable file becomes an empty value here and fails
        // the comparison.
        EXPECT_EQ(engine::load_var_file(backup_adventure())
                      .value_or(engine::Variant())
                      .as_dictionary()
                      .get("current_battle"),
                  engine::Variant(step.op == Op::RENAME ? 1 : 0));
    }
}

// The copy breaks off and leaves part of a file. As it was going to a name of its own, the old
// backup is untouched, and the partial file is cleared away.
TEST_F(FileManagerTest, FullDiskDuringTheAdventureBackupKeepsTheOldBackup) {
    files.save_adventure_data(sample_adventure(0));
    files.flush_saves();
    files.save_adventure_data(sample_adventure(1));
    files.flush_saves();
    const std::vector<uint8_t> old_backup = file_bytes(backup_adventure());
    {
        ScopedFaultyFileSystem layer;
        engine::FaultInjectingFileSystem::Fault full;
        full.op = Op::COPY;
        full.error = engine::ERR_FILE_CANT_WRITE;
        full.os_error = 28;
        full.leaves_partial = true;
        // Limits the fault to copies that involve the backup's name; other file work goes on as
        // usual.
        full.path_contains = "adventure.save.bak";
        layer.faults().add_fault(full);
        engine::LogCapture log;
        files.save_adventure_data(sample_adventure(2));
        files.flush_saves();
        EXPECT_TRUE(log.has_error("Could not back up adventure save. Error: No space left on device"));
    }
    EXPECT_EQ(file_bytes(backup_adventure()), old_backup);
    EXPECT_FALSE(FileSystem::real().exists(backup_adventure() + ".tmp"));
    // Without a fresh backup the main save is not replaced, so save 1 loads and save 2 is lost.
    EXPECT_EQ(files.load_adventure_data(), sample_adventure(1));
}

TEST_F(FileManagerTest, DeleteRemovesAllThreeAndTellsTheMenu) {
    // Counts the calls to the menu: one for each deletion, not one for each of the three files.
    int told = 0;
    files.set_adventure_deleted_callback([&told] { ++told; });
    // The contents are no valid saves; deleting must not depend on being able to read them.
    for (const char* name : {"adventure.save", "adventure.save.tmp", "adventure.save.bak"})
        dir.write(name, "x");
    files.delete_adventure_data();
    EXPECT_EQ(told, 1);
    for (const char* name : {"adventure.save", "adventure.save.tmp", "adventure.save.bak"}) {
        EXPECT_FALSE(FileSystem::real().exists(dir.file(name))) << name;
    }
    for (const char* name : {"adventure.save", "adventure.save.tmp", "adventure.save.bak"})
        dir.write(name, "x");
    {
        // One failed removal is tried again.
        ScopedFaultyFileSystem layer;
        // Just the first removal of the temp file fails. The second try succeeds, so no warning is
        // given and the file is gone.
        layer.faults().fail_nth(Op::REMOVE, 1, engine::ERR_FILE_NO_PERMISSION, "adventure.save.tmp");
        engine::LogCapture log;
        files.erase_adventure_data();
        // erase_adventure_data() tells the menu as well, which brings the count from 1 to 2.
        EXPECT_EQ(told, 2);
        EXPECT_FALSE(log.has_warning("Failed to delete adventure save file"));
        for (const char* name : {"adventure.save", "adventure.save.tmp", "adventure.save.bak"}) {
            EXPECT_FALSE(FileSystem::real().exists(dir.file(name))) << name;
        }
    }
}

// A save that cannot be removed at all stays on disk, but the ended run is never offered again: not in
// this session, nor after a restart, until a new run is saved.
TEST_F(FileManagerTest, AnEndedAdventureThatCannotBeRemovedIsMarkedAndNeverLoaded) {
    int told = 0;
    files.set_adventure_deleted_callback([&told] { ++told; });
    files.save_adventure_data(sample_adventure(3));
    files.flush_saves();
    ASSERT_TRUE(files.has_adventure_data());
    {
        ScopedFaultyFileSystem layer;
        // The part "adventure.save" occurs in the names of all three files, so no retry can
        // succeed for any of them.
        layer.faults().fail_always(Op::REMOVE, engine::ERR_FILE_NO_PERMISSION, "adventure.save");
        engine::LogCapture log;
        files.delete_adventure_data();
        EXPECT_TRUE(log.has_warning("Failed to delete adventure save file: " + main_adventure() +
                                    " Error: Input/output error (ERR_FILE_NO_PERMISSION)"));
        EXPECT_TRUE(log.has_warning("marked as ended"));
    }
    // The menu is told although the file is still there, because the run itself is over.
    EXPECT_EQ(told, 1) << "the menu takes Load away";
    EXPECT_TRUE(FileSystem::real().exists(main_adventure())) << "the file itself stayed";
    EXPECT_FALSE(files.has_adventure_data());
    EXPECT_TRUE(files.load_adventure_data().is_empty());
    // A restart reads the mark.
    FileManager restarted;
    // The new manager shares no memory with the first, so its answer can only come from the mark
    // left on disk beside the save.
    EXPECT_FALSE(restarted.has_adventure_data());
    // A new run's save takes the mark away.
    restarted.save_adventure_data(sample_adventure(5));
    // The mark has to go when the new run is written, or the new save would be hidden along with
    // the old one.
    restarted.flush_saves();
    EXPECT_FALSE(FileSystem::real().exists(main_adventure() + ".ended"));
    ASSERT_TRUE(restarted.has_adventure_data());
    // Battle 5 and not 3: the new run has replaced the file that could not be removed.
    EXPECT_EQ(restarted.load_adventure_data().get("current_battle").as_int(), 5);
}

// load_settings() fills in a dictionary that already holds defaults, and this is that dictionary.
// The value types matter, since each loaded entry is checked against the default under the same
// key.
engine::Dictionary sample_settings() {
    engine::Dictionary s;
    s.set(keys::setting::SHOW_ABILITY_TEXT, true);
    s.set(keys::setting::RESOLUTION, int64_t{2});
    s.set(keys::setting::FPS_LIMIT, int64_t{-1});
    s.set(keys::setting::GAUGE_SETTING, int64_t{0});
    s.set(keys::setting::MASTER, 0.7);
    s.set(keys::setting::ABILITY_TEXT_SCALE, 1.0);
    s.set(keys::setting::LOCALE, "en");
    return s;
}

TEST_F(FileManagerTest, SettingsRoundTripThroughTheConfigFile) {
    engine::Dictionary settings = sample_settings();
    // Differs from the default of 0, so a load that took nothing from the file would fail the
    // comparison at the end.
    settings.set(keys::setting::GAUGE_SETTING, int64_t{2});
    files.save_settings(settings);
    files.flush_saves();
    EXPECT_FALSE(FileSystem::real().exists(dir.file("settings.cfg.tmp")));
    engine::Dictionary loaded = sample_settings();
    EXPECT_TRUE(files.load_settings(loaded));
    EXPECT_EQ(loaded, settings);
}

// The result tells whether the file held a locale, not whether anything was read: resolution and
// master are taken although it returns false. Keys that the defaults do not have are dropped.
TEST_F(FileManagerTest, SettingsLoadRules) {
    dir.write("settings.cfg", "[settings]\nresolution = 5\nmaster = 0.25\nextra_key = 3\n");
    engine::Dictionary settings = sample_settings();
    EXPECT_FALSE(files.load_settings(settings)) << "no locale entry";
    EXPECT_EQ(settings.get(keys::setting::RESOLUTION), engine::Variant(int64_t{5}));
    EXPECT_EQ(settings.get(keys::setting::MASTER), engine::Variant(0.25));
    EXPECT_FALSE(settings.has("extra_key"));

    FileSystem::real().remove(dir.file("settings.cfg"));
    engine::Dictionary defaults = sample_settings();
    // With no file at all the defaults stay and a write of them is queued, which the flush below
    // carries out without any call to save_settings().
    EXPECT_FALSE(files.load_settings(defaults));
    files.flush_saves();
    EXPECT_TRUE(FileSystem::real().exists(dir.file("settings.cfg"))) << "a missing file queues a write";
}

TEST_F(FileManagerTest, SettingsValuesAreCheckedAgainstTheirDefaults) {
    // Six of the seven entries are refused: values outside the accepted ones such as 99 or 7.5, a
    // quoted number, nan, and 1 where true or false is needed. Each leaves its default and gives
    // one warning; locale is the one that gets through.
    dir.write("settings.cfg", "[settings]\n"
                              "resolution = 99\n"
                              "gauge_setting = \"2\"\n"
                              "fps_limit = 45\n"
                              "master = 7.5\n"
                              "ability_text_scale = nan\n"
                              "show_ability_text = 1\n"
                              "locale = \"de\"\n");
    engine::Dictionary settings = sample_settings();
    engine::LogCapture log;
    EXPECT_TRUE(files.load_settings(settings));
    engine::Dictionary expected = sample_settings();
    expected.set(keys::setting::LOCALE, "de");
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(log.warning_count(), 6u);
}

// Damaged settings files: each refused line is warned once with its number, never with its bytes,
// and the valid entries around it are taken.
TEST_F(FileManagerTest, DamagedSettingsLinesAreRefusedOneByOne) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> refused_lines;
    };
    const std::vector<Case> cases{
        {"two numbers", "[settings]\nmaster = 0.5 0.6\nresolution = 4\n", {2}},
        {"unknown word", "[settings]\nnew_option = yes\nresolution = 4\n", {2}},
        {"no equals sign", "[settings]\nresolution = 4\njunk\nmaster = 0.5\n", {3}},
        {"binary junk", "[settings]\n\x01\xff\x1b[31m = \x7f\nresolution = 4\n\xc3\x28 = \"\\q\"\n", {2, 4}},
        {"open string", "[settings]\nresolution = 4\nlocale = \"de\n", {3}},
    };
    // Each text holds a good resolution of 4, before or after the damage; reading must go on past
    // a refused line to find it.
    for (const Case& c : cases) {
        dir.write("settings.cfg", c.text);
        engine::Dictionary settings = sample_settings();
        engine::LogCapture log;
        files.load_settings(settings);
        EXPECT_EQ(settings.get(keys::setting::RESOLUTION), engine::Variant(int64_t{4})) << c.name;
        EXPECT_EQ(log.warning_count(), c.refused_lines.size()) << c.name;
        for (int line : c.refused_lines)
            EXPECT_TRUE(log.has_warning("line " + std::to_string(line) + ":")) << c.name << " line " << line;
        // Bytes and words from the refused lines must not reach the log, where control characters
        // could garble the output.
        for (const char* raw : {"\x01", "\xff", "\x1b", "\x7f", "\xc3", "yes", "junk"})
            EXPECT_FALSE(log.has_warning(raw)) << c.name << ": raw bytes copied into the log";
        // A refused line makes the manager hold on to the file as it is, so the flush that follows
        // has nothing to write and the text stays equal to the byte.
        EXPECT_TRUE(files.keeps_settings_file()) << c.name;
        files.flush_saves();
        EXPECT_EQ(dir.read("settings.cfg"), c.text) << c.name << ": the player's file was written over";
    }
}

// The section name is matched without regard to case. A whole number in a setting that holds a
// fraction is converted, so 1 loads as 1.0, and since that counts as valid the file is not held
// back from later writes.
TEST_F(FileManagerTest, SettingsHeaderInAnyCaseAndWholeNumbersForFractions) {
    dir.write("settings.cfg",
              "[Settings]\nmaster = 1\nability_text_scale = 2\nresolution = 3\nlocale = \"fr\"\n");
    engine::Dictionary settings = sample_settings();
    EXPECT_TRUE(files.load_settings(settings));
    EXPECT_EQ(settings.get(keys::setting::MASTER), engine::Variant(1.0));
    EXPECT_EQ(settings.get(keys::setting::ABILITY_TEXT_SCALE), engine::Variant(2.0));
    EXPECT_EQ(settings.get(keys::setting::RESOLUTION), engine::Variant(int64_t{3}));
    EXPECT_EQ(settings.get(keys::setting::LOCALE), engine::Variant("fr"));
    EXPECT_FALSE(files.keeps_settings_file());
    // A whole number out of a fraction's range is still refused.
    dir.write("settings.cfg", "[settings]\nmaster = 3\n");
    engine::Dictionary again = sample_settings();
    engine::LogCapture log;
    files.load_settings(again);
    // Conversion does not skip the range check: 3 is too high for master, so the default of 0.7
    // stays.
    EXPECT_EQ(again.get(keys::setting::MASTER), engine::Variant(0.7));
    EXPECT_TRUE(log.has_warning("line 2: setting master refused"));
}

TEST_F(FileManagerTest, SettingsWriteFailureIsReportedAndKeepsTheOldFile) {
    engine::Dictionary settings = sample_settings();
    files.save_settings(settings);
    files.flush_saves();
    const std::string before = dir.read("settings.cfg");
    for (Op op : {Op::OPEN, Op::WRITE, Op::RENAME}) {
        // A new layer for each pass, so the fault of the step before is gone and just one step
        // fails at a time.
        ScopedFaultyFileSystem layer;
        layer.faults().fail_always(op, engine::ERR_FILE_CANT_WRITE, "settings.cfg");
        engine::LogCapture log;
        // Resolution 7 is not what the file holds, so a write that got through would show up as a
        // change in the text.
        settings.set(keys::setting::RESOLUTION, int64_t{7});
        files.save_settings(settings);
        files.flush_saves();
        EXPECT_TRUE(log.has_error("Failed to save settings: "));
        EXPECT_TRUE(log.has_error("(ERR_FILE_CANT_WRITE)")) << "the failure in words with its name";
        EXPECT_FALSE(log.has_error("settings: 13")) << "not a bare number";
        EXPECT_EQ(dir.read("settings.cfg"), before);
    }
}

// The check repairs the loaded dictionary in place. A value of the wrong type gets its default
// back with a warning, which happens to the text in skill points and loadouts. The whole number 1
// under a fraction becomes a float without a warning, and unknown keys are left alone.
TEST_F(FileManagerTest, TypeCheckAgainstDefaults) {
    engine::Dictionary defaults;
    defaults.set(keys::profile::SKILL_POINTS, int64_t{0});
    defaults.set(keys::profile::VERSION, 1.115);
    defaults.set(keys::profile::LOADOUTS, engine::Array());
    defaults.set(keys::profile::TUTORIAL, engine::Dictionary());
    engine::Dictionary loaded;
    loaded.set(keys::profile::SKILL_POINTS, "lots");
    loaded.set(keys::profile::VERSION, int64_t{1});
    loaded.set(keys::profile::LOADOUTS, "oops");
    loaded.set(keys::profile::TUTORIAL, engine::Dictionary{{keys::tutorial::MAGIC, true}});
    loaded.set("unknown", 5);
    engine::LogCapture log;
    FileManager::check_types_against_defaults(loaded, defaults, "profile");
    EXPECT_EQ(loaded.get(keys::profile::SKILL_POINTS), engine::Variant(int64_t{0}));
    EXPECT_TRUE(loaded.get(keys::profile::VERSION).is_float());
    EXPECT_TRUE(loaded.get(keys::profile::LOADOUTS).is_array());
    // Only the outer type is compared: the default is an empty dictionary, yet the entry inside
    // the loaded one survives.
    EXPECT_EQ(loaded.get(keys::profile::TUTORIAL),
              engine::Variant(engine::Dictionary{{keys::tutorial::MAGIC, true}}));
    EXPECT_EQ(loaded.get("unknown"), engine::Variant(5));
    EXPECT_EQ(log.warning_count(), 2u);

    // The same check as part of a real load: the broken loadouts become an array, while the stored
    // skill points of 1 win over the default of 0.
    engine::Dictionary stored = sample_profile(1);
    stored.set(keys::profile::LOADOUTS, "oops");
    files.save_player_data(stored);
    files.flush_saves();
    const engine::Dictionary checked = files.load_player_data(defaults);
    EXPECT_TRUE(checked.get(keys::profile::LOADOUTS).is_array());
    EXPECT_EQ(checked.get(keys::profile::SKILL_POINTS), engine::Variant(int64_t{1}));
}

// The mode redirects saving and loading alike, so a playtest neither reads nor touches the
// player's profile.
TEST_F(FileManagerTest, PlaytestModeUsesItsOwnFile) {
    files.set_playtest_mode(true);
    files.save_player_data(sample_profile(3));
    files.flush_saves();
    EXPECT_TRUE(FileSystem::real().exists(dir.file("playtest_profile.save")));
    EXPECT_FALSE(FileSystem::real().exists(main_profile()));
    EXPECT_EQ(files.load_player_data(), sample_profile(3));
}

// Entries are ordered by row and then by spawn index, with a missing index placed before 2, so the
// input order B, A, unnamed comes out reversed. Missing fields print as placeholders. The text
// passed along becomes the first line of the dump, and each call takes the next file number
// instead of writing over the last one.
TEST_F(FileManagerTest, HeroDebugDumpSortsAndNumbersItsFiles) {
    engine::Array heroes;
    heroes.push_back(engine::Dictionary{
        {keys::HERO_NAME, "B"}, {keys::ROW, 1}, {keys::SPAWN_INDEX, 0}, {keys::HERO_CLASS, "K"}});
    heroes.push_back(engine::Dictionary{{keys::HERO_NAME, "A"}, {keys::ROW, 0}, {keys::SPAWN_INDEX, 2}});
    heroes.push_back(engine::Dictionary{{keys::ROW, 0}});
    files.write_save_hero_array_debug(heroes, "start");
    files.write_save_hero_array_debug(heroes);
    EXPECT_EQ(dir.read("hero_save_debug/hero_save_001.txt"),
              "start\n"
              "NO_NAME | row: 0 | spawn_index: NO_SPAWN_INDEX | class: NO_CLASS\n"
              "A | row: 0 | spawn_index: 2 | class: NO_CLASS\n"
              "B | row: 1 | spawn_index: 0 | class: K\n");
    EXPECT_TRUE(FileSystem::real().exists(dir.file("hero_save_debug/hero_save_002.txt")));
}

} // namespace
} // namespace game
