/*
 * Wraps another file system and makes chosen calls fail on schedule. Operations with an Op kind go
 * through check first, which counts the call and picks the error; on OK the call goes on to
 * inner_, and close goes on either way. Handles carry no path, so open records id and path in
 * open_paths_ for later handle calls to match against. mutex_ guards the faults, counters and that
 * table, and is never held while inner_ runs.
 */
#include "engine/io/fault_injecting_file_system.h"

#include <algorithm>
#include <vector>

namespace engine {

FaultInjectingFileSystem::FaultInjectingFileSystem(FileSystem& inner) : inner_(inner) {}

void FaultInjectingFileSystem::add_fault(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back({std::move(fault), 0});
}

void FaultInjectingFileSystem::fail_nth(Op op, int nth, Error error, std::string path_contains) {
    Fault fault;
    fault.op = op;
    fault.nth = nth;
    fault.error = error;
    fault.path_contains = std::move(path_contains);
    add_fault(std::move(fault));
}

void FaultInjectingFileSystem::fail_always(Op op, Error error, std::string path_contains) {
    Fault fault;
    fault.op = op;
    fault.nth = 1;
    fault.error = error;
    fault.path_contains = std::move(path_contains);
    fault.sticky = true;
    add_fault(std::move(fault));
}

// open_paths_ is left alone, so handles opened before the reset still match path filters
// afterwards.
void FaultInjectingFileSystem::reset() {
    std::lock_guard lock(mutex_);
    faults_.clear();
    calls_.fill(0);
    failures_ = 0;
}

int FaultInjectingFileSystem::call_count(Op op) const {
    std::lock_guard lock(mutex_);
    return calls_[static_cast<size_t>(op)];
}

int FaultInjectingFileSystem::failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

Error FaultInjectingFileSystem::check(Op op, std::string_view path_a, std::string_view path_b,
                                      bool* partial) {
    std::lock_guard lock(mutex_);
    ++calls_[static_cast<size_t>(op)];
    Error result = OK;
    int os_error = 0;
    for (Armed& armed : faults_) {
        const Fault& f = armed.fault;
        if (f.op != op) {
            continue;
        }
        // Either path may contain the text, so a rename can be caught by its source or its target.
        if (!f.path_contains.empty() && path_a.find(f.path_contains) == std::string_view::npos &&
            path_b.find(f.path_contains) == std::string_view::npos) {
            continue;
        }
        // Counted even when an earlier fault has already fired on this call. With faults for nth 1
        // and nth 2 on one operation, call 1 brings both to 1 and fires the first; call 2 brings
        // both to 2 and fires the second.
        ++armed.seen;
        // With nth 3, a sticky fault fires on matches 3, 4, 5 and so on, a plain one on match 3
        // alone.
        const bool fires = f.sticky ? armed.seen >= f.nth : armed.seen == f.nth;
        if (fires && result == OK) {
            // The fault added first wins when several fire. OK becomes FAILED, since OK here means
            // that nothing fired.
            result = f.error == OK ? FAILED : f.error;
            os_error = f.os_error;
            if (partial != nullptr) *partial = f.leaves_partial;
        }
    }
    if (result != OK) {
        ++failures_;
        FileSystem::set_last_os_error(os_error);
    }
    return result;
}

// Releases the lock before the caller enters check, which takes the same non-recursive mutex. An
// unknown handle gives an empty path, matching only faults without a path filter.
std::string FaultInjectingFileSystem::path_of(FileHandle file) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, path] : open_paths_) {
        if (id == file.id) {
            return path;
        }
    }
    return {};
}

Error FaultInjectingFileSystem::open(std::string_view path, Mode mode, FileHandle& out) {
    out = FileHandle{};
    if (const Error err = check(Op::OPEN, path); err != OK) {
        return err;
    }
    const Error err = inner_.open(path, mode, out);
    if (err == OK) {
        std::lock_guard lock(mutex_);
        open_paths_.emplace_back(out.id, std::string(path));
    }
    return err;
}

Error FaultInjectingFileSystem::read_all(FileHandle file, std::vector<uint8_t>& out, uint64_t limit) {
    if (const Error err = check(Op::READ, path_of(file)); err != OK) {
        out.clear();
        return err;
    }
    return inner_.read_all(file, out, limit);
}

Error FaultInjectingFileSystem::write(FileHandle file, const void* data, size_t size) {
    if (const Error err = check(Op::WRITE, path_of(file)); err != OK) {
        return err;
    }
    return inner_.write(file, data, size);
}

Error FaultInjectingFileSystem::fsync(FileHandle file) {
    if (const Error err = check(Op::FSYNC, path_of(file)); err != OK) {
        return err;
    }
    return inner_.fsync(file);
}

Error FaultInjectingFileSystem::close(FileHandle file) {
    // The path is looked up before its entry is erased below, or a path filter could not match
    // this close.
    const Error injected = check(Op::CLOSE, path_of(file));
    {
        // Erased before the inner close: once the id is released, another thread's open might be
        // given it again, and a later erase would drop that new entry.
        std::lock_guard lock(mutex_);
        open_paths_.erase(std::remove_if(open_paths_.begin(), open_paths_.end(),
                                         [&](const auto& entry) { return entry.first == file.id; }),
                          open_paths_.end());
    }
    const Error err = inner_.close(file);
    return injected != OK ? injected : err;
}

// exists, stat, is_dir and list_dir have no Op, so they are neither counted nor made to fail.
bool FaultInjectingFileSystem::exists(std::string_view path) {
    return inner_.exists(path);
}

Error FaultInjectingFileSystem::stat(std::string_view path, FileInfo& out) {
    return inner_.stat(path, out);
}

bool FaultInjectingFileSystem::is_dir(std::string_view path) {
    return inner_.is_dir(path);
}

Error FaultInjectingFileSystem::list_dir(std::string_view path, std::vector<DirEntry>& out) {
    return inner_.list_dir(path, out);
}

Error FaultInjectingFileSystem::make_dir_recursive(std::string_view path) {
    if (const Error err = check(Op::MAKE_DIR, path); err != OK) {
        return err;
    }
    return inner_.make_dir_recursive(path);
}

Error FaultInjectingFileSystem::remove(std::string_view path) {
    if (const Error err = check(Op::REMOVE, path); err != OK) {
        return err;
    }
    return inner_.remove(path);
}

Error FaultInjectingFileSystem::rename_over(std::string_view from, std::string_view to) {
    if (const Error err = check(Op::RENAME, from, to); err != OK) {
        return err;
    }
    return inner_.rename_over(from, to);
}

Error FaultInjectingFileSystem::copy_bytes(std::string_view from, std::string_view to) {
    bool partial = false;
    if (const Error err = check(Op::COPY, from, to, &partial); err != OK) {
        // The calls below go straight to inner_, so they are not counted and trip no other fault.
        if (partial) {
            std::vector<uint8_t> bytes;
            FileHandle src;
            if (inner_.open(from, Mode::READ, src) == OK) {
                inner_.read_all(src, bytes);
                inner_.close(src);
            }
            FileHandle dst;
            if (inner_.open(to, Mode::WRITE, dst) == OK) {
                // 5 source bytes leave 2 in the destination; 0 or 1 leave it empty, as does a
                // source that could not be opened.
                if (bytes.size() >= 2) inner_.write(dst, bytes.data(), bytes.size() / 2);
                inner_.close(dst);
            }
        }
        return err;
    }
    return inner_.copy_bytes(from, to);
}

} // namespace engine
