#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "engine/io/file_system.h"

namespace engine {

// A FileSystem for tests that passes every call to another one and makes chosen calls fail: the Nth
// call (counted from when the fault is armed, 1 = the next one) of an operation returns the chosen
// Error without touching the disk. A fault may be limited to paths containing a text, and may stay
// armed for every later call. A failing close still releases the inner handle.
// Typical use:
//   FaultInjectingFileSystem faults(FileSystem::real());
//   FileSystem* previous = FileSystem::set_current(&faults);
//   faults.fail_nth(FileSystem::Op::RENAME, 1, ERR_FILE_CANT_WRITE);
//   ...
//   FileSystem::set_current(previous);
class FaultInjectingFileSystem : public FileSystem {
public:
    struct Fault {
        Op op = Op::OPEN;
        int nth = 1;               // which matching call fails (1-based)
        Error error = FAILED;      // what it returns
        int os_error = 5;          // errno reported through last_os_error (EIO)
        std::string path_contains; // empty: any path; handles count as matching their opened path
        bool sticky = false;       // when true, the nth and every later matching call fail
        // When true a failing COPY first does what a full disk leaves behind: the destination is
        // created or truncated and holds only the first half of the source's bytes.
        bool leaves_partial = false;
    };

    explicit FaultInjectingFileSystem(FileSystem& inner);

    void add_fault(Fault fault);
    void fail_nth(Op op, int nth, Error error, std::string path_contains = {});
    void fail_always(Op op, Error error, std::string path_contains = {});
    // Removes every fault and resets the counters.
    void reset();
    // Calls of op seen since construction or reset (failed ones included).
    int call_count(Op op) const;
    // Faults that have fired.
    int failures() const;

    Error open(std::string_view path, Mode mode, FileHandle& out) override;
    Error read_all(FileHandle file, std::vector<uint8_t>& out, uint64_t limit = DEFAULT_READ_LIMIT) override;
    Error write(FileHandle file, const void* data, size_t size) override;
    Error fsync(FileHandle file) override;
    Error close(FileHandle file) override;
    bool exists(std::string_view path) override;
    Error stat(std::string_view path, FileInfo& out) override;
    bool is_dir(std::string_view path) override;
    Error list_dir(std::string_view path, std::vector<DirEntry>& out) override;
    Error make_dir_recursive(std::string_view path) override;
    Error remove(std::string_view path) override;
    Error rename_over(std::string_view from, std::string_view to) override;
    Error copy_bytes(std::string_view from, std::string_view to) override;

private:
    struct Armed {
        Fault fault;
        int seen = 0; // matching calls since armed
    };
    // Counts the call and returns the error of the fault that fires, or OK.
    Error check(Op op, std::string_view path_a, std::string_view path_b = {}, bool* partial = nullptr);
    std::string path_of(FileHandle file) const;

    FileSystem& inner_;
    mutable std::mutex mutex_;
    std::vector<Armed> faults_;
    std::array<int, OP_COUNT> calls_{};
    int failures_ = 0;
    std::vector<std::pair<int64_t, std::string>> open_paths_;
};

} // namespace engine
