#pragma once

#include "engine/io/file_system.h"

namespace engine {

// The real file layer on POSIX calls. Handles are file descriptors.
class PosixFileSystem : public FileSystem {
public:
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

    // The engine Error for an errno value, for an operation that reads (or writes).
    static Error error_from_errno(int os_error, bool writing);
};

} // namespace engine
