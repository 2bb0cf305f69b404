#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/error.h"
#include "engine/core/packed_array.h"
#include "engine/store/memory_store_client.h"

namespace engine {

// The store kept on this machine, so every store feature works offline: statistics, achievements
// and leaderboards live in one file of the user folder, in the value serialiser's format. The file is
// read at init and rewritten after a commit that follows a change, never for a commit that changed
// nothing. Writes can be paced (set_write_interval): a committed change then waits up to the interval,
// gathering every change made meanwhile, while an achievement, a changed score, flush() and the
// store's end write at once. Each write goes to a temporary file,
// synced, then renamed over the old one, so a crash never leaves a half-written store. With a file
// writer (the game's save thread) the rewrite happens there, one write of the newest state per batch;
// without one it happens at once. A damaged file is kept aside (".corrupt", then ".corrupt.2", ...,
// never written over) and the store starts empty. The player is the only user.
//
// Failures reach the callers as before: a commit (store_stats) and a changed score's answer
// (score_uploaded) report false while the store's file cannot be written, that is, when the last
// write that finished failed; the first failure and the recovery are logged once each.
class LocalStoreClient : public MemoryStoreClient {
public:
    static constexpr std::string_view FILE_NAME = "store.save";
    static constexpr std::string_view TEMP_SUFFIX = ".tmp";
    static constexpr std::string_view CORRUPT_SUFFIX = ".corrupt";
    static constexpr int64_t FILE_VERSION = 1;
    // Most bytes read of the store's file (a larger one is kept aside like a damaged one).
    static constexpr uint64_t READ_LIMIT = uint64_t{32} << 20;

    // Called when a write has finished, on the writing thread: the result and its reason in words.
    using WriteDone = std::function<void(Error, const std::string&)>;
    // Writes the bytes over the file (in one step, as FileSystem::replace_file does), later or at
    // once, then calls done.
    using FileWriter = std::function<void(std::string path, PackedByteArray bytes, WriteDone done)>;

    // file_path "" means FILE_NAME in the user data folder (looked up at init).
    explicit LocalStoreClient(std::string file_path = "");
    // Writes what still waits (see flush).
    ~LocalStoreClient() override;

    std::string_view backend_name() const override { return "local"; }
    StoreInitResult init(int64_t app_id) override;

    const std::string& file_path() const { return file_path_; }
    // The state as it is written to the file.
    Dictionary to_dictionary() const;
    // Replaces the state by a file's dictionary; entries of a wrong type are skipped with a warning.
    void from_dictionary(const Dictionary& data);

    // Where the file's writes go; unset: written at once on the calling thread.
    void set_file_writer(FileWriter writer) { writer_ = std::move(writer); }
    // The result of the last write that finished (OK before the first).
    Error last_write_error() const { return writes_->last.load(); }

    // The longest a committed change waits for its write, in seconds of the write clock; 0 (the
    // default) writes every committed change at once.
    void set_write_interval(double seconds) { write_interval_ = seconds; }
    // The clock of that pacing, in seconds; the process's steady clock by default.
    void set_write_clock(std::function<double()> clock) { write_clock_ = std::move(clock); }
    // A change waits to be written.
    bool write_waiting() const { return changed_; }
    // Writes at once every change not yet written, committed or not (the game quitting). Nothing for
    // a store that never read its file (init), which would write over it.
    void flush() override;

protected:
    bool persist() override;
    void state_changed(bool urgent) override;
    // A committed change whose wait is over is written.
    void on_pump() override;

private:
    // Shared with writes still on their way, so a write that finishes after the store is gone is
    // harmless.
    struct WriteState {
        std::atomic<Error> last{OK};
        void finished(const std::string& path, Error error, const std::string& reason);
    };

    void load_file();
    bool write_now();
    double write_clock_now() const;

    std::string file_path_;
    bool loaded_ = false;
    FileWriter writer_;
    std::shared_ptr<WriteState> writes_ = std::make_shared<WriteState>();
    double write_interval_ = 0.0;
    std::function<double()> write_clock_;
    // The state differs from what was last handed to the file; an urgent change is among it; a
    // commit waits for the pacing; when the wait of the oldest change not written ends.
    bool changed_ = false;
    bool urgent_ = false;
    bool committed_ = false;
    double write_due_ = 0.0;
};

} // namespace engine
