/*
 * Carries out the engine's file operations with POSIX calls. Paths go through path::globalize
 * first, and an empty result is refused before any system call is made on it. Failures come back
 * as engine Errors, while the raw errno is kept through set_last_os_error; 0 is stored when a file
 * is refused without a failed call. A handle from open holds a descriptor that read_all, write and
 * fsync use and that the caller must give to close. copy_bytes chains these methods.
 */
#include "engine/io/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/io/path.h"

namespace engine {

namespace {

// Records errno for messages and maps it.
Error fail(int os_error, bool writing) {
    // The code comes in as a value, so a caller that must close or clear something first copies
    // errno before that step can change it.
    FileSystem::set_last_os_error(os_error);
    return PosixFileSystem::error_from_errno(os_error, writing);
}

Error bad_path() {
    FileSystem::set_last_os_error(ENOENT);
    return ERR_FILE_BAD_PATH;
}

} // namespace

Error PosixFileSystem::error_from_errno(int os_error, bool writing) {
    // The listed codes map the same way for both directions. The writing flag decides only the
    // rest: EIO gives ERR_FILE_CANT_READ or ERR_FILE_CANT_WRITE.
    switch (os_error) {
        case 0:
            return OK;
        case ENOENT:
            return ERR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERR_FILE_NO_PERMISSION;
        case ENAMETOOLONG:
        case ENOTDIR:
        case ELOOP:
            return ERR_FILE_BAD_PATH;
        case EEXIST:
        case ENOTEMPTY:
            return ERR_ALREADY_EXISTS;
        case EBUSY:
        case ETXTBSY:
            return ERR_FILE_ALREADY_IN_USE;
        case ENOMEM:
            return ERR_OUT_OF_MEMORY;
        case EISDIR:
            return ERR_FILE_CANT_OPEN;
        case ENXIO:
            return ERR_FILE_NOT_REGULAR;
        default:
            return writing ? ERR_FILE_CANT_WRITE : ERR_FILE_CANT_READ;
    }
}

Error PosixFileSystem::open(std::string_view path, Mode mode, FileHandle& out) {
    // Reset first, so a failed open does not leave an old descriptor in out.
    out = FileHandle{};
    const std::string real = path::globalize(path);
    if (real.empty()) {
        return bad_path();
    }
    // Never waits: a pipe opened for reading opens at once, one opened for writing with no reader
    // fails with ENXIO, and either is refused below as not a regular file.
    const int flags =
        (mode == Mode::READ ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC)) | O_NONBLOCK | O_CLOEXEC;
    int fd;
    // A signal can interrupt open before it finishes; that is retried, not reported.
    do {
        fd = ::open(real.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        FileSystem::set_last_os_error(err);
        if (err == ENXIO) {
            return ERR_FILE_NOT_REGULAR;
        }
        // Nothing has been read or written yet, so the two general codes become
        // ERR_FILE_CANT_OPEN. Specific ones, such as ERR_FILE_NOT_FOUND, pass through.
        const Error mapped = error_from_errno(err, mode == Mode::WRITE);
        return (mapped == ERR_FILE_CANT_READ || mapped == ERR_FILE_CANT_WRITE) ? ERR_FILE_CANT_OPEN : mapped;
    }
    struct stat st {};
    // Asks about the descriptor, not the path, so the answer is for the file that was opened even
    // if the name now points elsewhere.
    if (::fstat(fd, &st) != 0) {
        // Saved before close, which may overwrite errno.
        const int err = errno;
        ::close(fd);
        return fail(err, mode == Mode::WRITE);
    }
    // A folder can be opened for reading, so it has to be caught here. Opening one for writing
    // already failed above with EISDIR, which maps to the same Error.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        FileSystem::set_last_os_error(EISDIR);
        return ERR_FILE_CANT_OPEN;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        FileSystem::set_last_os_error(0);
        return ERR_FILE_NOT_REGULAR;
    }
    // A regular file: reads and writes block as usual again.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) {
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    out.id = fd;
    return OK;
}

// Reads from the current position to the end of the file. The limit is checked twice: against the
// reported size, so a large file is refused before it is loaded, and again for each chunk.
Error PosixFileSystem::read_all(FileHandle file, std::vector<uint8_t>& out, uint64_t limit) {
    out.clear();
    if (!file.is_valid()) {
        return fail(EBADF, false);
    }
    const int fd = static_cast<int>(file.id);
    struct stat st {};
    // The size is only a hint. A file that reports 0, as many under /proc do, is still read by the
    // loop below.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const off_t position = ::lseek(fd, 0, SEEK_CUR);
        // What remains from the current position: size 100 at position 30 leaves 70.
        const uint64_t left =
            static_cast<uint64_t>(st.st_size) - static_cast<uint64_t>(position > 0 ? position : 0);
        if (position >= 0 && position <= st.st_size && left > limit) {
            FileSystem::set_last_os_error(0);
            return ERR_FILE_TOO_LARGE;
        }
        out.reserve(static_cast<size_t>(std::min<uint64_t>(left, limit)));
    }
    uint8_t chunk[65536];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            // A failed read hands back no partial data.
            out.clear();
            return fail(err, false);
        }
        if (n == 0) {
            return OK;
        }
        // A file that grows while it is read is held to the limit too.
        if (out.size() + static_cast<uint64_t>(n) > limit) {
            out.clear();
            out.shrink_to_fit();
            FileSystem::set_last_os_error(0);
            return ERR_FILE_TOO_LARGE;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
}

Error PosixFileSystem::write(FileHandle file, const void* data, size_t size) {
    if (!file.is_valid()) {
        return fail(EBADF, true);
    }
    const int fd = static_cast<int>(file.id);
    const auto* p = static_cast<const uint8_t*>(data);
    // The system may accept fewer bytes than asked: if 4096 of 10000 are taken, the next round
    // starts 4096 further on with 5904 left. A size of 0 makes no call and returns OK. After an
    // error, the bytes already accepted stay in the file.
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno, true);
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return OK;
}

Error PosixFileSystem::fsync(FileHandle file) {
    if (!file.is_valid()) {
        return fail(EBADF, true);
    }
    // write returns once the system has the bytes; this call waits until they are passed on to the
    // storage device.
    if (::fsync(static_cast<int>(file.id)) != 0) {
        return fail(errno, true);
    }
    return OK;
}

// Some write errors show up only at close, so the result matters after writing; copy_bytes returns
// it.
Error PosixFileSystem::close(FileHandle file) {
    if (!file.is_valid()) {
        return fail(EBADF, true);
    }
    // Linux releases the descriptor even when close reports an error, so no retry on EINTR.
    if (::close(static_cast<int>(file.id)) != 0) {
        return fail(errno, true);
    }
    return OK;
}

bool PosixFileSystem::exists(std::string_view path) {
    const std::string real = path::globalize(path);
    struct stat st {};
    // stat follows links, so a link whose target is gone counts as missing. So does a path that
    // may not be examined.
    return !real.empty() && ::stat(real.c_str(), &st) == 0;
}

Error PosixFileSystem::stat(std::string_view path, FileInfo& out) {
    out = FileInfo{};
    const std::string real = path::globalize(path);
    if (real.empty()) {
        return bad_path();
    }
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) {
        return fail(errno, false);
    }
    out.kind = S_ISREG(st.st_mode)   ? FileInfo::Kind::FILE
               : S_ISDIR(st.st_mode) ? FileInfo::Kind::DIR
                                     : FileInfo::Kind::OTHER;
    out.size = static_cast<uint64_t>(st.st_size);
    // Device and inode together identify a file: two paths with the same pair lead to the same
    // one.
    out.device = static_cast<uint64_t>(st.st_dev);
    out.inode = static_cast<uint64_t>(st.st_ino);
    return OK;
}

bool PosixFileSystem::is_dir(std::string_view path) {
    const std::string real = path::globalize(path);
    struct stat st {};
    return !real.empty() && ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Error PosixFileSystem::list_dir(std::string_view path, std::vector<DirEntry>& out) {
    out.clear();
    const std::string real = path::globalize(path);
    if (real.empty()) {
        return bad_path();
    }
    DIR* dir = ::opendir(real.c_str());
    if (dir == nullptr) {
        const int err = errno;
        FileSystem::set_last_os_error(err);
        const Error mapped = error_from_errno(err, false);
        return mapped == ERR_FILE_CANT_READ ? ERR_CANT_OPEN : mapped;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        bool folder = entry->d_type == DT_DIR;
        // d_type normally saves a stat per entry. Some file systems do not fill it in, and a link
        // has to be followed to learn whether it leads to a folder. A broken link is listed as not
        // a folder.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            folder = ::stat(path::join(real, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back({name, folder});
    }
    ::closedir(dir);
    // readdir promises no order, so sorting makes the list repeatable. Names compare by character
    // value: "B" comes before "a".
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return OK;
}

Error PosixFileSystem::make_dir_recursive(std::string_view path) {
    const std::string real = path::globalize(path);
    if (real.empty()) {
        return bad_path();
    }
    std::error_code ec;
    // Folders that already exist are no error, so repeated calls succeed.
    std::filesystem::create_directories(real, ec);
    if (ec) {
        return fail(ec.value(), true);
    }
    if (!is_dir(real)) {
        return fail(ENOTDIR, true);
    }
    return OK;
}

Error PosixFileSystem::remove(std::string_view path) {
    const std::string real = path::globalize(path);
    if (real.empty()) {
        return bad_path();
    }
    // Deletes a file or an empty folder. A folder with entries fails, with ENOTEMPTY mapped to
    // ERR_ALREADY_EXISTS.
    if (::remove(real.c_str()) != 0) {
        return fail(errno, true);
    }
    return OK;
}

Error PosixFileSystem::rename_over(std::string_view from, std::string_view to) {
    const std::string a = path::globalize(from);
    const std::string b = path::globalize(to);
    if (a.empty() || b.empty()) {
        return bad_path();
    }
    // An existing target file is replaced in one step, so another process opening it finds the old
    // file or the new one. Both paths must be on the same file system; otherwise EXDEV comes back
    // as ERR_FILE_CANT_WRITE.
    if (::rename(a.c_str(), b.c_str()) != 0) {
        return fail(errno, true);
    }
    return OK;
}

Error PosixFileSystem::copy_bytes(std::string_view from, std::string_view to) {
    FileHandle src;
    Error err = open(from, Mode::READ, src);
    if (err != OK) {
        return err;
    }
    std::vector<uint8_t> bytes;
    // The source is read whole, up to the default limit, before the target is opened. Opening
    // truncates the target, so this order leaves it untouched when the read fails and lets a file
    // be copied onto itself.
    err = read_all(src, bytes);
    close(src);
    if (err != OK) {
        return err;
    }
    FileHandle dst;
    err = open(to, Mode::WRITE, dst);
    if (err != OK) {
        return err;
    }
    err = write(dst, bytes.data(), bytes.size());
    if (err == OK) {
        err = fsync(dst);
    }
    // Closed even after a failed write, so the descriptor is not leaked. The earlier error takes
    // precedence over the one from close.
    const Error closed = close(dst);
    return err != OK ? err : closed;
}

} // namespace engine
