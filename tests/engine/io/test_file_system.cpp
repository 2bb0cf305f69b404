#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "engine/io/fault_injecting_file_system.h"
#include "engine/io/file_system.h"
#include "tests/common/io_test_support.h"

using engine::DirEntry;
using engine::Error;
using engine::FaultInjectingFileSystem;
using engine::FileHandle;
using engine::FileSystem;
using Op = engine::FileSystem::Op;

namespace {

// Drops the error code, so it suits only checks where wrong text would fail the comparison anyway.
std::string read_text(const std::string& p) {
    std::string out;
    FileSystem::read_text(p, out);
    return out;
}

// Installs a fault injector over the real file layer for one test.
class FaultScope {
public:
    // The injector wraps the real layer and is built before set_current installs its address,
    // because faults is declared ahead of previous_. The layer that was current is kept for the
    // destructor.
    FaultScope() : faults(FileSystem::real()), previous_(FileSystem::set_current(&faults)) {}
    // Runs even when a failed ASSERT leaves the test early. The old layer is back in place before
    // the injector is destroyed, so the current pointer does not dangle.
    ~FaultScope() { FileSystem::set_current(previous_); }
    FaultInjectingFileSystem faults;

private:
    FileSystem* previous_;
};

} // namespace

TEST(FileSystem, WriteReadAndVirtualPaths) {
    TempUserDir tmp;
    ASSERT_EQ(FileSystem::write_text("user://a.txt", "hello"), engine::OK);
    EXPECT_EQ(tmp.read("a.txt"), "hello");
    EXPECT_EQ(read_text("user://a.txt"), "hello");
    FileSystem& fs = FileSystem::current();
    EXPECT_TRUE(fs.exists("user://a.txt"));
    EXPECT_FALSE(fs.is_dir("user://a.txt"));
    EXPECT_TRUE(fs.is_dir("user://"));
}

TEST(FileSystem, ErrorsCarryTheOsError) {
    TempUserDir tmp;
    FileSystem& fs = FileSystem::current();
    FileHandle f;
    EXPECT_EQ(fs.open("user://missing.txt", FileSystem::Mode::READ, f), engine::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(FileSystem::last_os_error(), ENOENT);
    EXPECT_FALSE(f.is_valid());
    // The folder exists, so the error must differ from the one for a missing file.
    EXPECT_EQ(fs.open("user://", FileSystem::Mode::READ, f), engine::ERR_FILE_CANT_OPEN);
    EXPECT_EQ(fs.remove("user://missing.txt"), engine::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(fs.rename_over("user://missing.txt", "user://b.txt"), engine::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(fs.copy_bytes("user://missing.txt", "user://b.txt"), engine::ERR_FILE_NOT_FOUND);
    // A copy whose source is missing must not leave an empty target behind.
    EXPECT_FALSE(fs.exists("user://b.txt"));
    std::vector<DirEntry> entries;
    EXPECT_NE(fs.list_dir("user://nope", entries), engine::OK);
}

TEST(FileSystem, DirectoriesListRemoveCopy) {
    TempUserDir tmp;
    FileSystem& fs = FileSystem::current();
    ASSERT_EQ(fs.make_dir_recursive("user://x/y/z"), engine::OK);
    EXPECT_EQ(fs.make_dir_recursive("user://x/y/z"), engine::OK); // already there
    tmp.write("x/b.txt", "bb");
    tmp.write("x/a.txt", "a");
    std::vector<DirEntry> entries;
    ASSERT_EQ(fs.list_dir("user://x", entries), engine::OK);
    // Entries come sorted by name, although b.txt was written before a.txt. The count of three
    // also shows that "." and ".." are left out and that z inside y is not listed.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[2].name, "y");
    EXPECT_TRUE(entries[2].is_dir);
    EXPECT_FALSE(entries[0].is_dir);
    ASSERT_EQ(fs.copy_bytes("user://x/b.txt", "user://x/c.txt"), engine::OK);
    EXPECT_EQ(tmp.read("x/c.txt"), "bb");
    EXPECT_EQ(fs.remove("user://x/c.txt"), engine::OK);
    EXPECT_FALSE(fs.exists("user://x/c.txt"));
    EXPECT_NE(fs.remove("user://x/y"), engine::OK); // not empty
    tmp.write("file", "f");
    // A plain file in the middle of the path cannot become a folder.
    EXPECT_NE(fs.make_dir_recursive("user://file/sub"), engine::OK);
}

TEST(FileSystem, RenameOverKeepsTheOldFileUntilTheRename) {
    TempUserDir tmp;
    FileSystem& fs = FileSystem::current();
    tmp.write("save", "old");
    ASSERT_EQ(FileSystem::write_text("user://save.tmp", "new"), engine::OK);
    EXPECT_EQ(tmp.read("save"), "old"); // untouched while the new one is written
    ASSERT_EQ(fs.rename_over("user://save.tmp", "user://save"), engine::OK);
    EXPECT_EQ(tmp.read("save"), "new");
    EXPECT_FALSE(fs.exists("user://save.tmp"));

    // A failing rename leaves both files as they were.
    FaultScope scope;
    // The injector is now current and passes this write through. The reference fs was taken before
    // the scope began and still names the earlier layer, so the rename below has to ask for
    // current() again to meet the fault.
    ASSERT_EQ(FileSystem::write_text("user://save.tmp", "newer"), engine::OK);
    // Calls are counted per operation, so the write just above does not use up the first rename.
    scope.faults.fail_nth(Op::RENAME, 1, engine::ERR_FILE_CANT_WRITE);
    EXPECT_EQ(FileSystem::current().rename_over("user://save.tmp", "user://save"),
              engine::ERR_FILE_CANT_WRITE);
    EXPECT_EQ(tmp.read("save"), "new");
    EXPECT_EQ(tmp.read("save.tmp"), "newer");
}

TEST(FaultInjectingFileSystem, FailsTheNthCallOfAnOperation) {
    TempUserDir tmp;
    FaultScope scope;
    // Counting starts at 1 and the fault fires once: the write to "1" passes, the one to "2" fails
    // and the one to "3" passes again.
    scope.faults.fail_nth(Op::WRITE, 2, engine::ERR_FILE_CANT_WRITE);
    EXPECT_EQ(FileSystem::write_text("user://1", "a"), engine::OK);
    EXPECT_EQ(FileSystem::write_text("user://2", "b"), engine::ERR_FILE_CANT_WRITE);
    // An injected failure also sets an OS error, so code that reports errno can be tested.
    EXPECT_EQ(FileSystem::last_os_error(), EIO);
    EXPECT_EQ(FileSystem::write_text("user://3", "c"), engine::OK);
    EXPECT_EQ(tmp.read("2"), ""); // opened, nothing written
    // The failed call is counted along with the two that went through.
    EXPECT_EQ(scope.faults.call_count(Op::WRITE), 3);
    EXPECT_EQ(scope.faults.failures(), 1);
}

TEST(FaultInjectingFileSystem, EachOperationCanFail) {
    TempUserDir tmp;
    tmp.write("src", "data");
    struct Case {
        Op op;
        Error error;
    } cases[] = {
        {Op::OPEN, engine::ERR_FILE_CANT_OPEN},       {Op::WRITE, engine::ERR_FILE_CANT_WRITE},
        {Op::FSYNC, engine::ERR_FILE_CANT_WRITE},     {Op::CLOSE, engine::ERR_FILE_CANT_WRITE},
        {Op::RENAME, engine::ERR_FILE_NO_PERMISSION}, {Op::COPY, engine::ERR_FILE_CANT_READ},
        {Op::REMOVE, engine::ERR_FILE_NO_PERMISSION}, {Op::READ, engine::ERR_FILE_CANT_READ},
        {Op::MAKE_DIR, engine::ERR_CANT_CREATE},
    };
    for (const Case& c : cases) {
        // A new injector for each case starts with zero counts and no fault left over from the
        // case before.
        FaultScope scope;
        FileSystem& fs = FileSystem::current();
        scope.faults.fail_nth(c.op, 1, c.error);
        Error got = engine::OK;
        switch (c.op) {
            case Op::OPEN:
            case Op::WRITE:
            case Op::FSYNC:
            case Op::CLOSE:
                // One write_text call opens, writes, syncs and closes, so a fault in any of the
                // four must come back as its result. A sync or close error that was ignored would
                // report lost data as saved.
                got = FileSystem::write_text("user://out", "x");
                break;
            case Op::READ: {
                std::string text;
                got = FileSystem::read_text("user://src", text);
                break;
            }
            case Op::RENAME:
                got = fs.rename_over("user://src", "user://moved");
                // A failed rename must leave the source where it was, which the later cases also
                // need because they use the same file.
                EXPECT_TRUE(fs.exists("user://src"));
                break;
            case Op::COPY:
                got = fs.copy_bytes("user://src", "user://copy");
                // A failed copy must not leave a target that looks complete.
                EXPECT_FALSE(fs.exists("user://copy"));
                break;
            case Op::REMOVE:
                got = fs.remove("user://src");
                EXPECT_TRUE(fs.exists("user://src"));
                break;
            case Op::MAKE_DIR:
                got = fs.make_dir_recursive("user://newdir");
                EXPECT_FALSE(fs.exists("user://newdir"));
                break;
        }
        EXPECT_EQ(got, c.error) << int(c.op);
        EXPECT_EQ(scope.faults.failures(), 1) << int(c.op);
    }
}

TEST(FaultInjectingFileSystem, PathFilterStickyAndReset) {
    TempUserDir tmp;
    FaultScope scope;
    // The filter catches both .tmp paths and lets a.save through, and unlike fail_nth the fault
    // keeps firing on each matching call.
    scope.faults.fail_always(Op::OPEN, engine::ERR_FILE_NO_PERMISSION, ".tmp");
    EXPECT_EQ(FileSystem::write_text("user://a.tmp", "x"), engine::ERR_FILE_NO_PERMISSION);
    EXPECT_EQ(FileSystem::write_text("user://b.tmp", "x"), engine::ERR_FILE_NO_PERMISSION);
    EXPECT_EQ(FileSystem::write_text("user://a.save", "x"), engine::OK);
    // A write fault filtered by path applies to handles opened on that path.
    scope.faults.reset();
    // Syncing works on a handle, so the injector has to know the path it was opened on. The sync
    // of a.save does not match and is not counted, so the first match is b.save, although it is
    // the second sync overall.
    scope.faults.fail_nth(Op::FSYNC, 1, engine::ERR_FILE_CANT_WRITE, "b.save");
    EXPECT_EQ(FileSystem::write_text("user://a.save", "x"), engine::OK);
    EXPECT_EQ(FileSystem::write_text("user://b.save", "x"), engine::ERR_FILE_CANT_WRITE);
    scope.faults.reset();
    EXPECT_EQ(FileSystem::write_text("user://a.tmp", "x"), engine::OK);
    // Only the last write's open is counted, so reset clears the counts as well as the faults.
    EXPECT_EQ(scope.faults.call_count(Op::OPEN), 1);
}

namespace engine {
namespace {

// What a path names, links followed, so callers can refuse devices and pipes before opening them.
TEST(FileSystem, StatTellsFilesFoldersAndOthersApart) {
    TempUserDir tmp;
    tmp.write("a.txt", "12345");
    std::filesystem::create_directories(tmp.file("dir"));
    std::filesystem::create_symlink(tmp.file("dir"), tmp.file("dir_link"));
    std::filesystem::create_symlink("/dev/null", tmp.file("null_link"));
    ASSERT_EQ(mkfifo(tmp.file("pipe").c_str(), 0600), 0);
    // The size is compared for regular files only. A missing path must leave the kind at OTHER, so
    // a caller that looks only at the kind does not take it for a file or folder.
    struct Case {
        const char* name;
        Error error;
        FileInfo::Kind kind;
        uint64_t size;
    };
    const Case cases[] = {
        {"a.txt", OK, FileInfo::Kind::FILE, 5},   {"dir", OK, FileInfo::Kind::DIR, 0},
        {"dir_link", OK, FileInfo::Kind::DIR, 0}, {"null_link", OK, FileInfo::Kind::OTHER, 0},
        {"pipe", OK, FileInfo::Kind::OTHER, 0},   {"missing", ERR_FILE_NOT_FOUND, FileInfo::Kind::OTHER, 0},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that one path's result cannot pass for the next one's.
        FileInfo info;
        EXPECT_EQ(FileSystem::current().stat(tmp.file(c.name), info), c.error) << c.name;
        EXPECT_EQ(info.kind, c.kind) << c.name;
        if (c.kind == FileInfo::Kind::FILE) {
            EXPECT_EQ(info.size, c.size) << c.name;
        }
    }
    // Device and inode together identify a file on the system, whatever path or link led to it.
    FileInfo dir, link;
    ASSERT_EQ(FileSystem::current().stat(tmp.file("dir"), dir), OK);
    ASSERT_EQ(FileSystem::current().stat(tmp.file("dir_link"), link), OK);
    EXPECT_EQ(std::make_pair(dir.device, dir.inode), std::make_pair(link.device, link.inode))
        << "a link and its folder are the same folder";
}

// Only regular files open, and opening never waits: a pipe (for reading or writing), a link to an
// endless device, a device itself and a folder are refused at once. Were an open to wait, the test
// would free it by opening the pipe's other end and fail.
TEST(FileSystem, SpecialFilesAreRefusedAtOnce) {
    TempUserDir tmp;
    ASSERT_EQ(mkfifo(tmp.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", tmp.file("zero_link"));
    std::filesystem::create_directories(tmp.file("dir"));
    struct Case {
        const char* path;
        FileSystem::Mode mode;
        Error error;
    };
    const Case cases[] = {
        {"pipe", FileSystem::Mode::READ, ERR_FILE_NOT_REGULAR},
        {"pipe", FileSystem::Mode::WRITE, ERR_FILE_NOT_REGULAR},
        {"zero_link", FileSystem::Mode::READ, ERR_FILE_NOT_REGULAR},
        {"zero_link", FileSystem::Mode::WRITE, ERR_FILE_NOT_REGULAR},
        {"/dev/zero", FileSystem::Mode::READ, ERR_FILE_NOT_REGULAR},
        {"dir", FileSystem::Mode::READ, ERR_FILE_CANT_OPEN},
    };
    for (const Case& c : cases) {
        // Absolute paths are taken as they are; the others are placed in the temporary folder.
        const std::string path = c.path[0] == '/' ? std::string(c.path) : tmp.file(c.path);
        SCOPED_TRACE(path + (c.mode == FileSystem::Mode::READ ? " read" : " write"));
        // The open runs on its own thread, so one that blocks costs a timeout and does not hang
        // the whole run. The lambda refers to path and c, so the iteration must not end before the
        // thread has finished.
        std::future<Error> opened = std::async(std::launch::async, [&] {
            FileHandle file;
            const Error err = FileSystem::current().open(path, c.mode, file);
            // A refused open leaves the handle invalid, and then there is nothing to close.
            if (file.is_valid()) FileSystem::current().close(file);
            return err;
        });
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the open waited";
            // The other end of the pipe lets the waiting open go.
            const int other =
                ::open(path.c_str(), (c.mode == FileSystem::Mode::READ ? O_WRONLY : O_RDONLY) | O_NONBLOCK);
            // O_NONBLOCK keeps the open above from blocking in its turn. Its descriptor stays open
            // until the stuck thread has returned, and only then is it closed.
            opened.wait();
            if (other >= 0) ::close(other);
            continue;
        }
        EXPECT_EQ(opened.get(), c.error);
    }
    // The reason reads as such in messages.
    FileHandle file;
    const Error err = FileSystem::current().open(tmp.file("pipe"), FileSystem::Mode::READ, file);
    EXPECT_NE(FileSystem::describe_error(err).find("Not a regular file"), std::string::npos);
    // The whole-file helpers refuse them too, and a regular file still reads.
    std::string text;
    EXPECT_EQ(FileSystem::read_text(tmp.file("zero_link"), text), ERR_FILE_NOT_REGULAR);
    // A refused read must not hand over part of an endless device's data.
    EXPECT_TRUE(text.empty());
    tmp.write("plain", "plain text");
    EXPECT_EQ(FileSystem::read_text(tmp.file("plain"), text), OK);
    EXPECT_EQ(text, "plain text");
}

// A read takes at most its limit, refused before any byte is read: a sparse 2 GB file costs nothing.
TEST(FileSystem, ReadsAreHeldToTheirLimit) {
    TempUserDir tmp;
    const std::string sparse = tmp.file("sparse");
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Sets the length to 2 * 2^30 bytes without writing data, so the file takes up next to no
        // disk space. The shift is done in off_t because the result does not fit a 32-bit int.
        ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
        ::close(fd);
    }
    tmp.write("ten", "0123456789");
    // The limit is inclusive: the ten-byte file passes with a limit of 10 and is refused with 9. A
    // refusal returns no bytes at all, not the part that would have fitted.
    struct Case {
        const char* name;
        uint64_t limit;
        Error error;
        size_t size;
    };
    const Case cases[] = {
        {"sparse", FileSystem::DEFAULT_READ_LIMIT, ERR_FILE_TOO_LARGE, 0},
        {"sparse", uint64_t{1} << 20, ERR_FILE_TOO_LARGE, 0},
        {"ten", 10, OK, 10},
        {"ten", 9, ERR_FILE_TOO_LARGE, 0},
        {"ten", FileSystem::DEFAULT_READ_LIMIT, OK, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
        std::vector<uint8_t> bytes;
        EXPECT_EQ(FileSystem::read_file(tmp.file(c.name), bytes, c.limit), c.error);
        EXPECT_EQ(bytes.size(), c.size);
        // The bound is 2 MiB, well above the ten bytes read and far below the sparse file, so a
        // buffer reserved from the file's size before the limit check would show up here.
        EXPECT_LT(bytes.capacity(), size_t{1} << 21) << "nothing reserved for a file past the limit";
    }
}

// A replaced file is either the old one or the new one: every failing step leaves the old bytes and no
// temporary file.
TEST(FileSystem, ReplaceFileLeavesTheOldOrTheNewFile) {
    TempUserDir tmp;
    tmp.write("cache.json", "old");
    // The new text goes to a temporary file next to the target and is renamed over it last, so
    // these are the steps that can fail, in the order they run. The target itself is not touched
    // before the rename.
    for (Op op : {Op::OPEN, Op::WRITE, Op::FSYNC, Op::CLOSE, Op::RENAME}) {
        FaultScope scope;
        scope.faults.fail_nth(op, 1, ERR_FILE_CANT_WRITE);
        EXPECT_EQ(FileSystem::replace_text(tmp.file("cache.json"), "new"), ERR_FILE_CANT_WRITE) << int(op);
        EXPECT_EQ(tmp.read("cache.json"), "old") << int(op);
        // Cleaning up matters after a failure at any step, including the rename, when the
        // temporary file is already complete.
        EXPECT_FALSE(std::filesystem::exists(tmp.file("cache.json.tmp"))) << int(op);
    }
    // The last scope has ended, so this call meets no fault and shows the normal result.
    ASSERT_EQ(FileSystem::replace_text(tmp.file("cache.json"), "new"), OK);
    EXPECT_EQ(tmp.read("cache.json"), "new");
    EXPECT_FALSE(std::filesystem::exists(tmp.file("cache.json.tmp")));
}

// A file kept aside never writes over one kept before: each gets the next free name.
TEST(FileSystem, KeepAsideTakesTheNextFreeName) {
    TempUserDir tmp;
    std::string kept;
    tmp.write("profile.save", "first");
    // With false the file is moved, so the original name is free again; with true, as in the third
    // call, it is copied and stays. The path actually used comes back in kept.
    ASSERT_EQ(FileSystem::keep_aside(tmp.file("profile.save"), ".damaged", false, kept), OK);
    EXPECT_EQ(kept, tmp.file("profile.save.damaged"));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("profile.save")));
    tmp.write("profile.save", "second");
    ASSERT_EQ(FileSystem::keep_aside(tmp.file("profile.save"), ".damaged", false, kept), OK);
    // The first kept file has no number, and counting starts at 2 once the plain name is taken.
    EXPECT_EQ(kept, tmp.file("profile.save.damaged.2"));
    tmp.write("profile.save", "third");
    ASSERT_EQ(FileSystem::keep_aside(tmp.file("profile.save"), ".damaged", true, kept), OK);
    EXPECT_EQ(kept, tmp.file("profile.save.damaged.3"));
    EXPECT_EQ(tmp.read("profile.save"), "third") << "a copy leaves the file in place";
    // All three kept files are read again at the end, because an overwrite by a later call would
    // not show in the returned names.
    EXPECT_EQ(tmp.read("profile.save.damaged"), "first");
    EXPECT_EQ(tmp.read("profile.save.damaged.2"), "second");
    EXPECT_EQ(tmp.read("profile.save.damaged.3"), "third");
    // With no source there is nothing to keep, and the caller must learn this from the result.
    EXPECT_NE(FileSystem::keep_aside(tmp.file("missing"), ".damaged", false, kept), OK);
}

} // namespace
} // namespace engine
