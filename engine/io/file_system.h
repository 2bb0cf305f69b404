#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.h"

namespace engine {

// An open file of a FileSystem. Plain value; the FileSystem that opened it closes it.
struct FileHandle {
    int64_t id = -1;
    bool is_valid() const { return id >= 0; }
};

// What a path names, links followed.
struct FileInfo {
    enum class Kind { FILE, DIR, OTHER }; // OTHER: a device, pipe, socket
    Kind kind = Kind::OTHER;
    uint64_t size = 0;
    // Identity of the file or folder itself (two paths with the same identity are the same one).
    uint64_t device = 0;
    uint64_t inode = 0;
};

struct DirEntry {
    std::string name; // file or folder name, no separators
    bool is_dir = false;
};

// The file layer every engine and game file access goes through. Paths may be plain or virtual
// ("user://", "res://"). Failures return an Error; the platform's errno of the last failure on the
// calling thread is kept for messages (last_os_error). The process-wide instance is current(); tests
// swap it with set_current (for example for a FaultInjectingFileSystem).
class FileSystem {
public:
    enum class Mode { READ, WRITE }; // WRITE creates or truncates
    enum class Op { OPEN, READ, WRITE, FSYNC, CLOSE, RENAME, COPY, REMOVE, MAKE_DIR };
    static constexpr int OP_COUNT = 9;
    // Most bytes a read takes unless its caller names a smaller limit: no file the game reads comes
    // near it, and a larger one (a sparse or runaway file) is refused before any byte is read.
    static constexpr uint64_t DEFAULT_READ_LIMIT = uint64_t{64} << 20;

    virtual ~FileSystem() = default;

    // Only regular files open, links followed: a folder gives ERR_FILE_CANT_OPEN, a device, a pipe or
    // a socket ERR_FILE_NOT_REGULAR. Opening never waits (a pipe with nobody at its other end is
    // refused at once, not waited for).
    virtual Error open(std::string_view path, Mode mode, FileHandle& out) = 0;
    // Reads from the current position to the end. A file of more than `limit` bytes gives
    // ERR_FILE_TOO_LARGE (and nothing in out), checked before the first byte is read.
    virtual Error read_all(FileHandle file, std::vector<uint8_t>& out,
                           uint64_t limit = DEFAULT_READ_LIMIT) = 0;
    virtual Error write(FileHandle file, const void* data, size_t size) = 0;
    virtual Error fsync(FileHandle file) = 0;
    // Always releases the handle, even when it reports an error.
    virtual Error close(FileHandle file) = 0;

    virtual bool exists(std::string_view path) = 0;
    // What path names, following links; ERR_FILE_NOT_FOUND (or another error) when it names nothing.
    virtual Error stat(std::string_view path, FileInfo& out) = 0;
    virtual bool is_dir(std::string_view path) = 0;
    // Entries without "." and "..", sorted by name.
    virtual Error list_dir(std::string_view path, std::vector<DirEntry>& out) = 0;
    // Creates the folder and every missing parent; OK when it already exists.
    virtual Error make_dir_recursive(std::string_view path) = 0;
    // Removes a file or an empty folder.
    virtual Error remove(std::string_view path) = 0;
    // Atomically puts from in to's place, replacing to when it exists. On failure to is untouched.
    virtual Error rename_over(std::string_view from, std::string_view to) = 0;
    // Byte copy of from into to (created or truncated), synced to disk.
    virtual Error copy_bytes(std::string_view from, std::string_view to) = 0;

    // errno of the last failed call on this thread (0 when none yet).
    static int last_os_error();
    static void set_last_os_error(int os_error);
    // A failure in words for messages: the platform's reason of the last failed call on this thread
    // when there is one, else the Error's meaning, then the Error's name, e.g.
    // "No space left on device (ERR_FILE_CANT_WRITE)". Call it right after the failing call.
    static std::string describe_error(Error error);

    // The process-wide instance (the real POSIX one unless a test set another).
    static FileSystem& current();
    // nullptr restores the real one. Returns the previous instance. Not for use while other threads
    // touch files.
    static FileSystem* set_current(FileSystem* fs);
    static FileSystem& real();

    // Whole-file helpers through current(). write_file writes, syncs and closes.
    static Error read_file(std::string_view path, std::vector<uint8_t>& out,
                           uint64_t limit = DEFAULT_READ_LIMIT);
    static Error read_text(std::string_view path, std::string& out, uint64_t limit = DEFAULT_READ_LIMIT);
    static Error write_file(std::string_view path, const void* data, size_t size);
    static Error write_text(std::string_view path, std::string_view text);
    // Replaces a file in one step: the bytes go to path + ".tmp", which is synced and then renamed over
    // path, so a crash or a full disk leaves either the old file or the new one, never a torn one. On
    // failure the temporary file is removed and the old file stays as it was.
    static Error replace_file(std::string_view path, const void* data, size_t size);
    static Error replace_text(std::string_view path, std::string_view text);
    // Moves a file out of the way under the first free name of path + suffix, path + suffix + ".2",
    // path + suffix + ".3", ... so an earlier copy kept the same way is never written over; with copy
    // true it copies instead, leaving path in place. The name taken goes to kept_as.
    static Error keep_aside(std::string_view path, std::string_view suffix, bool copy, std::string& kept_as);
};

} // namespace engine
