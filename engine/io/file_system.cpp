#include "engine/io/file_system.h"

#include <atomic>
#include <cstring>

#include "engine/io/posix_file_system.h"

namespace engine {

namespace {

thread_local int last_error = 0;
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
            default:
                words = "Failed";
                break;
        }
    }
    return words + " (" + error_name(error) + ")";
}

FileSystem& FileSystem::real() {
    static PosixFileSystem instance;
    return instance;
}

FileSystem& FileSystem::current() {
    FileSystem* fs = current_fs.load(std::memory_order_acquire);
    return fs ? *fs : real();
}

FileSystem* FileSystem::set_current(FileSystem* fs) {
    FileSystem* previous = current_fs.exchange(fs, std::memory_order_acq_rel);
    return previous ? previous : &real();
}

Error FileSystem::read_file(std::string_view path, std::vector<uint8_t>& out) {
    FileSystem& fs = current();
    FileHandle file;
    Error err = fs.open(path, Mode::READ, file);
    if (err != OK) {
        out.clear();
        return err;
    }
    err = fs.read_all(file, out);
    fs.close(file);
    return err;
}

Error FileSystem::read_text(std::string_view path, std::string& out) {
    std::vector<uint8_t> bytes;
    const Error err = read_file(path, bytes);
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
    const Error closed = fs.close(file);
    return err != OK ? err : closed;
}

Error FileSystem::write_text(std::string_view path, std::string_view text) {
    return write_file(path, text.data(), text.size());
}

} // namespace engine
