/*
 * Keeps the memory store's state in a file, read at the first init and rewritten whole. A change
 * only sets flags in state_changed; persist, on_pump and flush then decide whether write_now runs,
 * which encodes the state and hands it to the writer or replaces the file itself. Results come
 * back through WriteState and settle what later commits answer.
 */
#include "engine/store/local_store_client.h"

#include <chrono>
#include <utility>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/io/var_serializer.h"
#include "engine/os/os.h"

namespace engine {

namespace {
constexpr std::string_view KEY_VERSION = "version";
constexpr std::string_view KEY_STATS = "stats";
constexpr std::string_view KEY_ACHIEVEMENTS = "achievements";
constexpr std::string_view KEY_LEADERBOARDS = "leaderboards";
constexpr std::string_view KEY_NAME = "name";
constexpr std::string_view KEY_SORT = "sort";
constexpr std::string_view KEY_DISPLAY = "display";
constexpr std::string_view KEY_ENTRIES = "entries";
} // namespace

LocalStoreClient::LocalStoreClient(std::string file_path) : file_path_(std::move(file_path)) {
    const std::string user = OS::get_environment("USER");
    if (!user.empty()) set_persona_name(user);
}

LocalStoreClient::~LocalStoreClient() {
    // Inside a destructor this reaches this class's flush, not an override in a derived class.
    flush();
}

StoreInitResult LocalStoreClient::init(int64_t app_id) {
    if (file_path_.empty()) {
        const std::string dir = OS::get_user_data_dir();
        if (!dir.empty()) file_path_ = path::join(dir, FILE_NAME);
    }
    // A second init keeps the state in memory, so changes not yet written are not replaced by the
    // file's older content.
    if (!loaded_) load_file();
    return MemoryStoreClient::init(app_id);
}

void LocalStoreClient::load_file() {
    // Set before the outcome is known: a missing or damaged file also counts as read, and flush
    // may then write a new one.
    loaded_ = true;
    FileSystem& fs = FileSystem::current();
    if (file_path_.empty() || !fs.exists(file_path_)) return;
    std::vector<uint8_t> bytes;
    const Error read = FileSystem::read_file(file_path_, bytes, READ_LIMIT);
    std::optional<Variant> value;
    std::string fault;
    if (read == ERR_FILE_TOO_LARGE) {
        fault = "larger than " + std::to_string(READ_LIMIT >> 20) + " MB";
    } else if (read != OK) {
        fault = FileSystem::describe_error(read);
    } else {
        value = decode_var(bytes.data(), bytes.size());
        if (!value || !value->is_dictionary()) fault = error_name(ERR_FILE_CORRUPT);
    }
    if (fault.empty()) {
        from_dictionary(value->as_dictionary());
        return;
    }
    std::string aside;
    // This comes before the store can write again, since the next write replaces whatever stands
    // at file_path_.
    const Error kept = FileSystem::keep_aside(file_path_, CORRUPT_SUFFIX, false, aside);
    if (kept == OK) {
        push_warning("Local store file is damaged ({}), kept as {}; starting anew.", fault, aside);
    } else {
        push_error(
            "Local store file is damaged ({}) and could not be kept aside ({}); starting anew, and the "
            "next write replaces it.",
            fault, FileSystem::describe_error(kept));
    }
}

Dictionary LocalStoreClient::to_dictionary() const {
    Array boards;
    for (const Board& board : boards_) {
        Array entries;
        // Rank 0 is a filler. Ranks follow from the order of the entries, and from_dictionary does
        // not read the field.
        for (const Entry& e : board.entries)
            entries.push_back(entry_dictionary(e, 0));
        Dictionary b;
        b.set(KEY_NAME, board.name);
        b.set(KEY_SORT, static_cast<int64_t>(board.sort));
        b.set(KEY_DISPLAY, static_cast<int64_t>(board.display));
        b.set(KEY_ENTRIES, entries);
        boards.push_back(b);
    }
    Dictionary d;
    d.set(KEY_VERSION, FILE_VERSION);
    d.set(KEY_STATS, stats_.duplicate(true));
    d.set(KEY_ACHIEVEMENTS, achievements_.duplicate(true));
    d.set(KEY_LEADERBOARDS, boards);
    return d;
}

void LocalStoreClient::from_dictionary(const Dictionary& data) {
    // The old state is dropped, not merged. The containers are filled without state_changed, so a
    // load alone causes no write.
    stats_.clear();
    achievements_.clear();
    boards_.clear();
    for (auto [key, value] : data.get(KEY_STATS).as_dictionary()) {
        if (key.is_text() && value.is_num())
            stats_.set(key.as_string(), value);
        else
            push_warning("Local store: statistic {} skipped (not a number).", key.stringify());
    }
    for (auto [key, value] : data.get(KEY_ACHIEVEMENTS).as_dictionary()) {
        if (key.is_text() && value.is_bool())
            achievements_.set(key.as_string(), value);
        else
            push_warning("Local store: achievement {} skipped (not a flag).", key.stringify());
    }
    for (const Variant& b : data.get(KEY_LEADERBOARDS).as_array()) {
        const Dictionary bd = b.as_dictionary();
        const Variant name = bd.get(KEY_NAME);
        // A missing sort or display falls back to 2 or 1. The check below runs before the casts to
        // the enums and lets through sort 1 to 2 and display 0 to 3. It also refuses a name
        // already loaded, so the first of two boards with one name wins.
        const int64_t sort = bd.get(KEY_SORT, int64_t(2)).as_int();
        const int64_t display = bd.get(KEY_DISPLAY, int64_t(1)).as_int();
        if (!name.is_text() || name.as_string().empty() || find_board(name.as_string()) || sort < 1 ||
            sort > 2 || display < 0 || display > 3) {
            push_warning("Local store: leaderboard skipped (bad name or settings).");
            continue;
        }
        Board board{name.as_string(),
                    static_cast<LeaderboardSortMethod>(sort),
                    static_cast<LeaderboardDisplayType>(display),
                    {}};
        for (const Variant& e : bd.get(KEY_ENTRIES).as_array()) {
            const Dictionary ed = e.as_dictionary();
            const Variant user = ed.get(ENTRY_USER_ID);
            const Variant score = ed.get(ENTRY_SCORE);
            if (!user.is_int() || !score.is_int()) {
                push_warning("Local store: an entry of {} skipped (bad user or score).", board.name);
                continue;
            }
            Entry entry{static_cast<uint64_t>(user.as_int()), score.as_int(), {}};
            // A detail that does not fit 32 bits is left out instead of being cut to another
            // number by the cast; [5, 3000000000, 7] loads as [5, 7].
            for (const Variant& detail : ed.get(ENTRY_DETAILS).as_array())
                if (detail.is_int() && detail.as_int() >= INT32_MIN && detail.as_int() <= INT32_MAX)
                    entry.details.push_back(static_cast<int32_t>(detail.as_int()));
            board.entries.push_back(std::move(entry));
        }
        // Ranks are read from positions, so the entries must be in order whatever order the file
        // had.
        sort_entries(board);
        // The place in boards_ gives the handle, so a skipped board's number goes to the next
        // board kept.
        boards_.push_back(std::move(board));
    }
}

void LocalStoreClient::WriteState::finished(const std::string& path, Error error, const std::string& reason) {
    // The exchange stores the new result and fetches the old one in a single step, as this may run
    // on a writing thread while the store reads last.
    const Error before = last.exchange(error);
    // One line when the file stops being written and one when it is written again, however many
    // writes fail in between.
    if (error != OK && before == OK) {
        push_error("Local store: could not write {} ({}); the store keeps its state and writes it with the "
                   "next change.",
                   path, reason);
    } else if (error == OK && before != OK) {
        print("Local store: {} is written again.", path);
    }
}

double LocalStoreClient::write_clock_now() const {
    if (write_clock_) return write_clock_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Only the first change after a write sets the due time, so a stream of changes cannot push the
// write back. With an interval of 5, changes at 10 and 13 are both due at 15. An urgent mark stays
// until the next write, even if calmer changes follow.
void LocalStoreClient::state_changed(bool urgent) {
    if (!changed_) write_due_ = write_clock_now() + write_interval_;
    changed_ = true;
    urgent_ = urgent_ || urgent;
}

// Decides whether a commit writes now or waits. With an interval of 5 and a change at 10, a commit
// at 12 only sets committed_, and the first pump from 15 on writes; had the change been urgent,
// the commit at 12 would write.
bool LocalStoreClient::persist() {
    // A write that failed is tried again with the next commit, paced like a change.
    if (!changed_ && writes_->last.load() != OK) state_changed(false);
    if (!changed_) return true;
    if (urgent_ || write_interval_ <= 0.0 || write_clock_now() >= write_due_) return write_now();
    committed_ = true;
    // Nothing was written for this commit yet, so the answer is how the last finished write went.
    return writes_->last.load() == OK;
}

void LocalStoreClient::on_pump() {
    // A change without a commit is not written here, however long it has waited.
    if (committed_ && changed_ && write_clock_now() >= write_due_) write_now();
}

void LocalStoreClient::flush() {
    if (changed_ && loaded_) write_now();
}

bool LocalStoreClient::write_now() {
    // Returning before the flags are cleared leaves the change waiting.
    if (file_path_.empty()) {
        push_error("Local store: no user folder to write to.");
        return false;
    }
    // Cleared even though the write may still fail. A failure is kept in writes_->last, from which
    // the next persist marks the state as changed again.
    changed_ = urgent_ = committed_ = false;
    const PackedByteArray bytes = encode_var(to_dictionary());
    const std::shared_ptr<WriteState> state = writes_;
    // done holds copies of the path and the state pointer, not this, because a writer may call it
    // much later.
    const std::string path = file_path_;
    WriteDone done = [state, path](Error error, const std::string& reason) {
        state->finished(path, error, reason);
    };
    if (writer_) {
        writer_(file_path_, bytes, std::move(done));
    } else {
        const Error error =
            FileSystem::replace_file(file_path_, bytes.data(), static_cast<size_t>(bytes.size()));
        done(error, error == OK ? std::string() : FileSystem::describe_error(error));
    }
    // With a writer that finishes later, this is still the result of an earlier write, or OK if
    // none has finished.
    return writes_->last.load() == OK;
}

} // namespace engine
