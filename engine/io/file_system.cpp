/*
 * Holds the process-wide choice of file system, the errno kept for messages, and whole-file
 * helpers built on the virtual calls. The helpers go through current(), so an instance put in with
 * set_current sees their calls too. replace_file adds a rename to write_file, and keep_aside picks
 * a free name before it moves or copies. describe_error reads the errno last stored on the same
 * thread, so clean-up after a failure has to preserve it.
 */
#include "engine/io/file_system.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/io/posix_file_system.h"

namespace engine {

namespace {

// One per thread, so a failure on one thread does not change the reason another is about to
// report.
thread_local int last_error = 0;
// nullptr stands for real(), so current() works before any set_current.
std::atomic<FileSystem*> current_fs{nullptr};

} // namespace

int FileSystem::last_os_error() {
    return last_error;
}

void FileSystem::set_last_os_error(int os_error) {
    last_error = os_error;
}

std::string FileSystem::describe_error(Error error) {
    if (error == OK) return "no error (OK)";
    std::string words;
    // The errno text is preferred because one Error can cover several causes; the table below
    // serves when errno is 0 or yields no text.
    if (last_error != 0) {
        char buffer[256] = {};
        // The GNU form returns the text, which may or may not be in buffer.
        const char* text = strerror_r(last_error, buffer, sizeof buffer);
        words = text != nullptr ? text : "";
    }
    if (words.empty()) {
        switch (error) {
            case ERR_FILE_NOT_FOUND:
                words = "No such file";
                break;
            case ERR_FILE_NO_PERMISSION:
                words = "Permission denied";
                break;
            case ERR_FILE_BAD_PATH:
                words = "Bad path";
                break;
            case ERR_FILE_CANT_OPEN:
                words = "Could not open the file";
                break;
            case ERR_FILE_CANT_WRITE:
                words = "Could not write (disk full or input/output error)";
                break;
            case ERR_FILE_CANT_READ:
                words = "Could not read (input/output error)";
                break;
            case ERR_FILE_CORRUPT:
                words = "The file is damaged";
                break;
            case ERR_FILE_ALREADY_IN_USE:
                words = "The file is in use";
                break;
            case ERR_OUT_OF_MEMORY:
                words = "Out of memory";
                break;
            case ERR_INVALID_DATA:
                words = "Invalid data";
                break;
            case ERR_FILE_NOT_REGULAR:
                words = "Not a regular file (a folder, a device, a pipe or a socket)";
                break;
            case ERR_FILE_TOO_LARGE:
                words = "The file is larger than the game reads";
                break;
            default:
                words = "Failed";
                break;
        }
    }
    return words + " (" + error_name(error) + ")";
}

FileSystem& FileSystem::real() {
    // Built on first use, and only once even when several threads arrive together.
    static PosixFileSystem instance;
    return instance;
}

FileSystem& FileSystem::current() {
    FileSystem* fs = current_fs.load(std::memory_order_acquire);
    return fs ? *fs : real();
}

FileSystem* FileSystem::set_current(FileSystem* fs) {
    // The release half pairs with the acquire in current(): a thread that sees the new pointer
    // also sees the writes that built the object.
    FileSystem* previous = current_fs.exchange(fs, std::memory_order_acq_rel);
    return previous ? previous : &real();
}

Error FileSystem::read_file(std::string_view path, std::vector<uint8_t>& out, uint64_t limit) {
    // Fetched once, so the handle is read and closed by the instance that opened it.
    FileSystem& fs = current();
    FileHandle file;
    Error err = fs.open(path, Mode::READ, file);
    if (err != OK) {
        out.clear();
        return err;
    }
    err = fs.read_all(file, out, limit);
    fs.close(file);
    return err;
}

Error FileSystem::read_text(std::string_view path, std::string& out, uint64_t limit) {
    std::vector<uint8_t> bytes;
    const Error err = read_file(path, bytes, limit);
    out.assign(bytes.begin(), bytes.end());
    return err;
}

Error FileSystem::write_file(std::string_view path, const void* data, size_t size) {
    FileSystem& fs = current();
    FileHandle file;
    Error err = fs.open(path, Mode::WRITE, file);
    if (err != OK) {
        return err;
    }
    err = fs.write(file, data, size);
    if (err == OK) {
        err = fs.fsync(file);
    }
    // Closing happens even after a failed write, so the handle is not leaked. Its error is
    // returned only when write and sync both succeeded; otherwise the earlier one stands.
    const Error closed = fs.close(file);
    return err != OK ? err : closed;
}

Error FileSystem::write_text(std::string_view path, std::string_view text) {
    return write_file(path, text.data(), text.size());
}

Error FileSystem::replace_file(std::string_view path, const void* data, size_t size) {
    // In the same folder as the target, because an atomic rename cannot cross from one mounted
    // file system to another.
    const std::string temp = std::string(path) + ".tmp";
    Error err = write_file(temp, data, size);
    // write_file has already synced the bytes. Renaming sooner could let a crash leave the final
    // name on incomplete data.
    if (err == OK) {
        err = current().rename_over(temp, path);
    }
    if (err != OK) {
        // The failure's own reason stays the one reported.
        const int reason = last_error;
        if (current().exists(temp)) {
            current().remove(temp);
        }
        last_error = reason;
    }
    return err;
}

Error FileSystem::replace_text(std::string_view path, std::string_view text) {
    return replace_file(path, text.data(), text.size());
}

Error FileSystem::keep_aside(std::string_view path, std::string_view suffix, bool copy,
                             std::string& kept_as) {
    FileSystem& fs = current();
    const std::string base = std::string(path) + std::string(suffix);
    kept_as.clear();
    // Far more names than any folder will hold: past them the file is not moved.
    constexpr int MAX_KEPT = 1000;
    for (int n = 1; n <= MAX_KEPT; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        // Both rename_over and copy_bytes replace an existing target, so a taken name has to be
        // skipped here.
        if (fs.exists(name)) {
            continue;
        }
        const Error err = copy ? fs.copy_bytes(path, name) : fs.rename_over(path, name);
        if (err == OK) {
            kept_as = name;
        }
        // Only the first free name is tried; if that fails, kept_as stays empty.
        return err;
    }
    // No call failed on this path, so errno is set by hand to give describe_error a reason.
    last_error = EEXIST;
    return ERR_ALREADY_EXISTS;
}

} // namespace engine
