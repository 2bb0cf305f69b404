/*
 * Stores the profile, the adventure run, the settings and other files from a background thread,
 * and reads them back with recovery from damage. Save calls copy their data into pending slots
 * under save_mutex_; process wakes the writer at intervals, and write_pending_batch swaps the
 * slots out and writes without holding that mutex. The three save kinds go to a temporary file
 * that is flushed and then renamed over the old one, and the profile and the adventure are also
 * read back first and keep a backup. Loads flush the queue before touching the disk, so they see
 * what was just saved.
 */
#include "services/file_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/string_name.h"
#include "engine/core/string_utils.h"
#include "engine/i18n/translation_server.h"
#include "engine/input/input_event.h"
#include "engine/io/config_file.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/io/var_serializer.h"
#include "engine/os/time.h"
#include "engine/render/image.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"

namespace game {

namespace {

using engine::Error;
using engine::FileSystem;

// Asked for at each use and not stored, so the code follows whichever file system is current at
// that moment.
FileSystem& fs() {
    return FileSystem::current();
}

// The failure in words with the error's name, for messages.
std::string code(Error error) {
    return FileSystem::describe_error(error);
}

// Reads a file of the value format, at most `limit` bytes. nullopt with `opened` false when it could not
// be opened; the reason in words goes to `fault` whenever nothing usable came of it.
std::optional<engine::Variant> read_value(const std::string& path, uint64_t limit, bool& opened,
                                          std::string& fault) {
    engine::FileHandle handle;
    opened = false;
    // Sets `opened` apart from the other failures because read_save words its warning differently
    // for a file that cannot be opened and for one whose content is unusable.
    if (const Error err = fs().open(path, FileSystem::Mode::READ, handle); err != engine::OK) {
        fault = err == engine::ERR_FILE_NOT_REGULAR ? "it is not a regular file"
                                                    : "it cannot be opened: " + code(err);
        return std::nullopt;
    }
    opened = true;
    std::vector<uint8_t> bytes;
    const Error read = fs().read_all(handle, bytes, limit);
    fs().close(handle);
    if (read == engine::ERR_FILE_TOO_LARGE) {
        // The shift by 20 divides by 1024 * 1024 and rounds down: a limit of 8388608 bytes is
        // reported as 8 MB.
        fault = fmt::format("it is larger than {} MB", limit >> 20);
        return std::nullopt;
    }
    if (read != engine::OK) {
        fault = "it cannot be read: " + code(read);
        return std::nullopt;
    }
    if (bytes.empty()) {
        fault = "it is empty";
        return std::nullopt;
    }
    std::optional<engine::Variant> value = engine::decode_var(bytes.data(), bytes.size());
    if (!value) fault = "it is not a save file or it is damaged";
    return value;
}

// An empty array passes, since no element breaks the rule; a list without entries is a normal
// state in a save. The same holds for is_dictionary_array.
bool is_string_array(const engine::Variant& value) {
    if (!value.is_array()) return false;
    for (const engine::Variant& element : value.as_array()) {
        if (!element.is_string()) return false;
    }
    return true;
}

bool is_dictionary_array(const engine::Variant& value) {
    if (!value.is_array()) return false;
    for (const engine::Variant& element : value.as_array()) {
        if (!element.is_dictionary()) return false;
    }
    return true;
}

// INTEGER accepts whole numbers only, while NUMBER is the looser test for a numeric value. The
// switch has no default, so compilers that warn about unhandled enumerators point here when a type
// is added; the final return covers values outside the enumeration.
bool matches(FileManager::KeyType type, const engine::Variant& value) {
    switch (type) {
        case FileManager::KeyType::INTEGER:
            return value.is_int();
        case FileManager::KeyType::NUMBER:
            return value.is_num();
        case FileManager::KeyType::DICTIONARY:
            return value.is_dictionary();
        case FileManager::KeyType::STRING_ARRAY:
            return is_string_array(value);
        case FileManager::KeyType::DICTIONARY_ARRAY:
            return is_dictionary_array(value);
    }
    return false;
}

void remove_if_exists(const std::string& path) {
    if (fs().exists(path)) fs().remove(path);
}

// Why a value is not a profile, in words; nullptr when it is one.
const char* profile_fault(const engine::Variant& value, bool allow_empty) {
    if (!value.is_dictionary()) return "it does not hold a dictionary";
    const engine::Dictionary dict = value.as_dictionary();
    // A freshly started player may have an empty profile, so the caller decides. The main file may
    // be empty, but a backup or a file to restore from must not be, or it would replace real
    // progress with nothing.
    if (dict.is_empty()) return allow_empty ? nullptr : "it holds an empty dictionary";
    // Either key is enough, so a profile that has "skill_tags" but no "version" still counts as
    // one.
    if (dict.has(keys::profile::VERSION) || dict.has(keys::profile::SKILL_TAGS)) return nullptr;
    return "it has neither \"version\" nor \"skill_tags\"";
}

} // namespace

FileManager::FileManager() : engine::Node("FileManager") {
    // The clock gives seconds, while the ticks come in milliseconds: 2500 ticks become 2.5. The
    // interval between profile backups is measured with it.
    clock_ = [] { return static_cast<double>(engine::Time::ticks_msec()) / 1000.0; };
}

FileManager::~FileManager() {
    // Covers a manager that was started without entering the tree. After _exit_tree has already
    // run shutdown, a second pass finds nothing pending and no thread to join.
    shutdown();
}

void FileManager::_enter_tree() {
    // Saving must go on while the game is paused, or changes made in a pause menu would wait in
    // their slots until play resumes.
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_process(true);
    start();
}

void FileManager::_exit_tree() {
    shutdown();
}

void FileManager::_process(double delta) {
    process(delta);
}

void FileManager::start() {
    // Makes a repeated start harmless: assigning a new thread to a std::thread that is still
    // joinable would end the program.
    if (save_thread_.joinable()) return;
    // The flags are set before the thread exists. Its loop tests thread_active_ first, so a thread
    // started earlier could see false and leave at once, and flush_saves relies on writer_running_
    // to know that someone will do the work.
    thread_active_.store(true);
    writer_running_.store(true);
    stopped_.store(false);
    save_thread_ = std::thread([this] { _save_thread_func(); });
}

void FileManager::shutdown() {
    // The queue is emptied while the writer still runs. In the other order the writer would wake,
    // see thread_active_ false and leave without writing the last batch.
    flush_saves();
    thread_active_.store(false);
    // The writer sleeps in wait() and cannot notice the cleared flag by itself; this post wakes it
    // so that join can return.
    save_semaphore_.post();
    if (save_thread_.joinable()) save_thread_.join();
    writer_running_.store(false);
    stopped_.store(true);
}

void FileManager::set_clock(std::function<double()> clock) {
    clock_ = std::move(clock);
}

void FileManager::set_adventure_deleted_callback(std::function<void()> callback) {
    adventure_deleted_ = std::move(callback);
}

double FileManager::now_seconds() const {
    return clock_ ? clock_() : 0.0;
}

std::string FileManager::profile_path() const {
    // The mode is read anew at each call, also on the writer thread, so the file is chosen when
    // the path is needed and not when the data was queued. The flag is atomic because of those two
    // threads.
    return engine::path::join(engine::path::user_dir(), playtest_mode_.load() ? PLAYTEST_FILE : PROFILE_FILE);
}

std::string FileManager::adventure_path() const {
    return engine::path::join(engine::path::user_dir(), ADVENTURE_FILE);
}

std::string FileManager::settings_path() const {
    return engine::path::join(engine::path::user_dir(), SETTINGS_FILE);
}

// --- Queueing and the writer -----------------------------------------------------------------------

void FileManager::queue(engine::Dictionary& slot, bool& dirty, const engine::Dictionary& data) {
    // Each save kind has one slot and the newest data wins: five profile saves between two batches
    // lead to one write, holding the fifth. The data is copied here, so the caller may go on
    // changing its dictionary right after the call.
    std::lock_guard lock(save_mutex_);
    // The slot keeps the room of the copy written before it: a profile saved on every change in
    // battle is copied into the same storage each time.
    slot.assign(data, true);
    dirty = true;
}

void FileManager::save_player_data(const engine::Dictionary& profile) {
    queue(pending_profile_, profile_dirty_, profile);
}

void FileManager::save_adventure_data(const engine::Dictionary& adventure) {
    queue(pending_adventure_, adventure_dirty_, adventure);
}

void FileManager::save_settings(const engine::Dictionary& settings) {
    queue(pending_settings_, settings_dirty_, settings);
}

void FileManager::save_file(std::string path, engine::PackedByteArray bytes, FileDone done) {
    // After shutdown nobody would take the slot again: the file is written at once.
    if (stopped_.load()) {
        // Runs on the calling thread, so `done` is called before save_file returns. In the normal
        // case it is called later and usually from the writer thread.
        _write_other_file({std::move(path), std::move(bytes), std::move(done)});
        return;
    }
    std::lock_guard lock(save_mutex_);
    for (PendingFile& pending : pending_files_) {
        // A second request for the same path takes over the place of the first, bytes and callback
        // both, so the first request's callback is not called. Paths are compared as text: two
        // spellings of one file count as two files and are both written, in queue order.
        if (pending.path != path) continue;
        pending.bytes = std::move(bytes);
        pending.done = std::move(done);
        return;
    }
    pending_files_.push_back({std::move(path), std::move(bytes), std::move(done)});
}

void FileManager::_write_other_file(const PendingFile& file) {
    const Error err =
        FileSystem::replace_file(file.path, file.bytes.data(), static_cast<size_t>(file.bytes.size()));
    const std::string reason = err == engine::OK ? std::string() : code(err);
    // Runs on the thread that does the writing, usually the writer thread, so a callback that
    // touches game state has to hand the result over to the main thread. During a batch busy_ is
    // still set and batch_mutex_ is held, so a callback must not call flush_saves or a load, which
    // would wait for the very batch it is part of.
    if (file.done) file.done(err, reason);
}

void FileManager::process(double scaled_delta) {
    // A zero step, as with a time scale of 0, leaves the timer where it is, and a negative one
    // would move it backwards.
    if (!std::isfinite(scaled_delta) || scaled_delta <= 0.0) return;
    save_timer_ += scaled_delta;
    if (save_timer_ < SAVE_BATCH_INTERVAL) return;
    // Starts again from zero instead of keeping the remainder, so one very long frame leads to a
    // single wake of the writer and not to several in a row.
    save_timer_ = 0.0;
    bool any = false;
    {
        std::lock_guard lock(save_mutex_);
        any = profile_dirty_ || adventure_dirty_ || settings_dirty_ || !pending_files_.empty();
    }
    if (any) save_semaphore_.post();
}

// Two locks with different spans: batch_mutex_ is held for the whole batch, so the writer thread
// and a flushing caller cannot write the same files at once, and save_mutex_ only for the swap, so
// a save call does not wait for the disk. Where both are held, batch_mutex_ is taken first; keep
// that order to avoid a deadlock.
void FileManager::write_pending_batch() {
    std::lock_guard batch(batch_mutex_);
    std::vector<PendingFile> files;
    bool write_profile = false, write_adventure = false, write_settings = false;
    {
        std::lock_guard lock(save_mutex_);
        // Each dirty slot trades places with the copy this writer wrote last (the batch lock keeps it
        // to this writer), which the next save refills.
        const auto take = [](engine::Dictionary& pending, engine::Dictionary& writing, bool& dirty) {
            if (!dirty) return false;
            // A swap costs the same for any size, so save_mutex_ is held only briefly. What lands
            // in the pending slot is old data, which is why the dirty flag and not the content
            // says whether there is something to write.
            std::swap(pending, writing);
            dirty = false;
            return true;
        };
        write_profile = take(pending_profile_, writing_profile_, profile_dirty_);
        write_adventure = take(pending_adventure_, writing_adventure_, adventure_dirty_);
        write_settings = take(pending_settings_, writing_settings_, settings_dirty_);
        files.swap(pending_files_);
        // Set under the same lock that clears the dirty flags. Otherwise flush_saves could look
        // between the two steps, find nothing dirty and nothing busy, and return before the batch
        // is on disk.
        busy_ = write_profile || write_adventure || write_settings || !files.empty();
    }
    if (write_profile) _save_profile_with_backup(writing_profile_, profile_path());
    if (write_adventure) _write_adventure_data_internal(writing_adventure_);
    if (write_settings) _write_settings_data_internal(writing_settings_);
    for (const PendingFile& file : files)
        _write_other_file(file);
    // Cleared only after the last file is written, because flush_saves takes a false busy_ with
    // clean slots to mean that everything has been attempted.
    std::lock_guard lock(save_mutex_);
    busy_ = false;
}

void FileManager::_save_thread_func() {
    while (thread_active_.load()) {
        save_semaphore_.wait();
        // Shutdown uses the same semaphore as a normal wake, so the flag is tested again after
        // waiting. Posts can also pile up; a surplus one only leads to a batch with empty hands,
        // which writes nothing.
        if (!thread_active_.load()) break;
        write_pending_batch();
    }
    writer_running_.store(false);
}

// Blocks until nothing is pending and no batch is in progress. It says nothing about success: a
// failed write has cleared its dirty flag too and shows up only in the log or in the callback of
// save_file.
void FileManager::flush_saves() {
    while (true) {
        bool dirty = false;
        bool busy = false;
        {
            std::lock_guard lock(save_mutex_);
            dirty = profile_dirty_ || adventure_dirty_ || settings_dirty_ || !pending_files_.empty();
            busy = busy_;
        }
        if (!dirty && !busy) return;
        if (!writer_running_.load()) {
            // No writer to wait for: write here. A batch still marked busy belongs to a writer that
            // has stopped, and the batch lock waits for it to finish.
            write_pending_batch();
            continue;
        }
        // While a batch is running no post is needed yet; data queued meanwhile keeps its dirty
        // flag, and a later round of this loop posts for it.
        if (dirty && !busy) save_semaphore_.post();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// --- Validation ------------------------------------------------------------------------------------

bool FileManager::_is_valid_profile(const engine::Variant& value, bool allow_empty) {
    return profile_fault(value, allow_empty) == nullptr;
}

bool FileManager::_is_valid_adventure_save(const engine::Variant& value) {
    return adventure_save_problem(value).empty();
}

std::string FileManager::adventure_save_problem(const engine::Variant& value) {
    if (!value.is_dictionary()) return "it does not hold a dictionary";
    const engine::Dictionary dict = value.as_dictionary();
    if (dict.is_empty()) return "it is empty";
    // Only the listed keys are looked at, so a save with additional keys still passes. An optional
    // key may be absent, but once present it must have the right type like a required one.
    for (const AdventureKey& key : ADVENTURE_KEYS) {
        const engine::Variant* stored = dict.getptr(engine::Variant(key.name));
        if (stored == nullptr) {
            if (key.required) return "the key \"" + std::string(key.name) + "\" is missing";
            continue;
        }
        if (!matches(key.type, *stored)) {
            // Indexed by the number of the KeyType, so the texts must stand in the order of its
            // enumerators. A new type needs a text here and a case in matches.
            static constexpr const char* EXPECTED[] = {"a whole number", "a number", "a dictionary",
                                                       "a list of texts", "a list of dictionaries"};
            return "the key \"" + std::string(key.name) + "\" is not " +
                   EXPECTED[static_cast<int>(key.type)] + " (" + stored->type_name() + ")";
        }
    }
    return "";
}

// Repairs only keys that both sides have: a stored key without a default is kept as it is, and a
// default that is not stored is not added. Whoever reads the profile still has to deal with
// missing keys.
void FileManager::check_types_against_defaults(engine::Dictionary& values, const engine::Dictionary& defaults,
                                               std::string_view what) {
    for (const engine::Variant& key : defaults.keys()) {
        const engine::Variant* stored = values.getptr(key);
        if (stored == nullptr) continue;
        const engine::Variant fallback = defaults.get(key);
        // A nil default says nothing about the type, so whatever is stored under that key is
        // accepted.
        if (fallback.is_nil() || stored->get_type() == fallback.get_type()) continue;
        if (fallback.is_float() && stored->is_int()) {
            // Widening loses nothing of a usual value: a stored 3 becomes 3.0 where the default is
            // fractional. The other direction is not converted, so a stored 3.5 for a whole-number
            // default is replaced by that default.
            values.set(key, static_cast<double>(stored->as_int()));
            continue;
        }
        engine::push_warning(fmt::format("Replaced {} value of wrong type for key {}: {}", what,
                                         key.as_string(), stored->type_name()));
        // A deep copy, because a shared nested dictionary or array would let later changes to the
        // profile alter the defaults.
        values.set(key, fallback.duplicate(true));
    }
}

// --- Reading ---------------------------------------------------------------------------------------

namespace {

// Reads a save file of one kind: missing gives an invalid result silently, a file that cannot be used
// one with its fault, warned as "Could not open <kind> save file: " or "<Kind> save failed validation: "
// with the path and the reason.
FileManager::SaveResult read_save(const std::string& path, uint64_t limit, std::string_view kind,
                                  const std::function<std::string(const engine::Variant&)>& fault_of) {
    // The result is invalid but its fault is empty. Callers rely on that pair to tell a missing
    // file from a damaged one, and only a damaged one is kept aside.
    if (!fs().exists(path)) return {};
    bool opened = false;
    FileManager::SaveResult result;
    std::optional<engine::Variant> value = read_value(path, limit, opened, result.fault);
    if (!opened) {
        engine::push_warning(fmt::format("Could not open {} save file: {} ({})", kind, path, result.fault));
        return result;
    }
    if (value && result.fault.empty()) result.fault = fault_of(*value);
    if (!result.fault.empty()) {
        std::string title(kind);
        // Works for a kind that is not empty and starts with a lowercase ASCII letter, as both
        // callers pass: 'p' is 112, and 112 - 97 + 65 gives 80, 'P'.
        title[0] = static_cast<char>(title[0] - 'a' + 'A');
        engine::push_warning(fmt::format("{} save failed validation: {} ({})", title, path, result.fault));
        return result;
    }
    result.valid = true;
    result.data = value->as_dictionary();
    return result;
}

} // namespace

FileManager::SaveResult FileManager::_load_profile_save_result(const std::string& path, bool allow_empty) {
    return read_save(path, PROFILE_READ_LIMIT, "profile", [allow_empty](const engine::Variant& value) {
        const char* fault = profile_fault(value, allow_empty);
        return fault != nullptr ? std::string(fault) : std::string();
    });
}

FileManager::SaveResult FileManager::_load_adventure_save_result(const std::string& path) {
    return read_save(path, ADVENTURE_READ_LIMIT, "adventure",
                     [](const engine::Variant& value) { return adventure_save_problem(value); });
}

std::string FileManager::keep_damaged(const std::string& path, std::string_view what,
                                      const std::string& fault) {
    std::string kept;
    // With false the file is moved, so its old name becomes free; keep_damaged_copy passes true
    // and leaves the original in place.
    const Error err = FileSystem::keep_aside(path, DAMAGED_SUFFIX, false, kept);
    if (err != engine::OK) {
        engine::push_error(
            fmt::format("Could not keep the damaged {} {} aside ({}); the next save replaces it. "
                        "Error: {}",
                        what, path, fault, code(err)));
        // An empty name is the sign of failure. load_settings uses it to decide whether the
        // defaults may be written over the file.
        return {};
    }
    engine::push_warning(
        fmt::format("The {} {} could not be used ({}): it is kept as {}.", what, path, fault, kept));
    // The list has a mutex of its own because entries come from two sides: from the writer while
    // it makes backups, and from the thread that loads.
    std::lock_guard lock(kept_mutex_);
    kept_damaged_.push_back(kept);
    return kept;
}

void FileManager::keep_damaged_copy(const std::string& path, const std::string& bytes) {
    // A copy with these very bytes kept before (at an earlier start) is enough.
    for (int n = 1;; ++n) {
        // Builds the names in order: the path with the suffix, then the same with ".2", ".3" and
        // so on. The first name that does not exist ends the search, so a copy behind a gap in the
        // numbers is not compared.
        const std::string name = path + std::string(DAMAGED_SUFFIX) + (n == 1 ? "" : "." + std::to_string(n));
        if (!fs().exists(name)) break;
        std::string earlier;
        // The limit of one byte more than the text is enough to tell the files apart: a much
        // longer file is refused without being read in full, and one that is a single byte longer
        // fails the comparison.
        if (FileSystem::read_text(name, earlier, bytes.size() + 1) == engine::OK && earlier == bytes) return;
    }
    std::string kept;
    const Error err = FileSystem::keep_aside(path, DAMAGED_SUFFIX, true, kept);
    if (err != engine::OK) {
        engine::push_warning("Could not keep a copy of " + path + " beside it. Error: " + code(err));
        return;
    }
    engine::print("The lines the game could not read stay in a copy of the file: {}", kept);
    std::lock_guard lock(kept_mutex_);
    kept_damaged_.push_back(kept);
}

std::vector<std::string> FileManager::kept_damaged_files() const {
    // Returns a copy made under the lock, so the caller can walk through it while the writer adds
    // further names.
    std::lock_guard lock(kept_mutex_);
    return kept_damaged_;
}

// --- Writing ---------------------------------------------------------------------------------------

Error FileManager::write_temp_file(const std::string& path, const engine::PackedByteArray& bytes,
                                   std::string_view open_message, std::string_view kind) {
    engine::FileHandle handle;
    Error err = fs().open(path, FileSystem::Mode::WRITE, handle);
    if (err != engine::OK) {
        engine::push_error(std::string(open_message) + path + " Error: " + code(err));
        return err;
    }
    // An empty array skips the write call and leaves an empty file, which is what the mark of an
    // ended adventure consists of.
    err = bytes.size() > 0 ? fs().write(handle, bytes.data(), static_cast<size_t>(bytes.size())) : engine::OK;
    // The bytes must reach the disk before the caller renames this file over the real one.
    // Otherwise a power failure could keep the rename but lose the content.
    if (err == engine::OK) err = fs().fsync(handle);
    // The handle is closed even after a failed write. An error from closing counts too, since some
    // file systems report a failed write only then, but it does not hide an earlier one.
    const Error closed = fs().close(handle);
    if (err == engine::OK) err = closed;
    if (err != engine::OK) {
        engine::push_error(fmt::format("Could not write temp {} file: {} Error: {}", kind, path, code(err)));
        fs().remove(path);
    }
    return err;
}

// The steps depend on their order: write and flush the temporary file, read it back, back up the
// old main file, then rename. A failure in the first two leaves the main file untouched, and the
// backup has to come before the rename because it copies the previous save.
void FileManager::_save_profile_with_backup(const engine::Dictionary& profile, const std::string& path) {
    const std::string temp = path + std::string(PROFILE_TEMP_SUFFIX);
    const engine::PackedByteArray bytes = engine::encode_var(profile);
    if (write_temp_file(temp, bytes, "Could not open temp profile save file for writing: ", "profile save") !=
        engine::OK) {
        return;
    }
    // Reads the file back from disk instead of trusting the bytes in memory, so encoding and
    // storage are both covered. An empty profile is allowed, since a caller may save one on
    // purpose.
    if (!_load_profile_save_result(temp, true).valid) {
        engine::push_error("Temp profile save failed validation. Main profile was not overwritten.");
        fs().remove(temp);
        return;
    }
    _maybe_backup_profile(path, path + std::string(PROFILE_BACKUP_SUFFIX));
    // One step: the old main file stays in place until the new one replaces it.
    const Error err = fs().rename_over(temp, path);
    if (err != engine::OK) {
        engine::push_error("Could not replace profile save with temp save. Error: " + code(err));
    }
}

void FileManager::_maybe_backup_profile(const std::string& path, const std::string& backup) {
    if (!fs().exists(path)) return;
    const SaveResult current = _load_profile_save_result(path, true);
    // An empty main file is valid but worth no backup: copying it would push out a backup with
    // real progress. Only an invalid one is moved aside below.
    if (!current.valid || current.data.is_empty()) {
        engine::push_warning("Skipped profile backup because existing main save failed validation: " + path);
        // A damaged main file is the player's last progress: it is kept before the new save replaces it.
        if (!current.valid) keep_damaged(path, "profile", current.fault);
        return;
    }
    const double now = now_seconds();
    // Saves come far more often than backups are useful, so the copy is skipped until the interval
    // has passed. The validity check above still runs on each save, so a damaged main file is
    // noticed even between backups.
    if (now - last_profile_backup_time_ < PROFILE_BACKUP_INTERVAL_SECONDS) return;
    // Only a warning; a broken backup does not stop the new one from replacing it.
    if (fs().exists(backup) && !_load_profile_save_result(backup, false).valid) {
        engine::push_warning(
            "Existing backup failed validation and will be replaced if main save is valid: " + backup);
    }
    // The new backup is copied to a temporary file and checked, then renamed over the old one in one
    // step: a crash or a full disk during the copy leaves the old backup as it was.
    const std::string fresh = backup + std::string(PROFILE_TEMP_SUFFIX);
    const Error err = fs().copy_bytes(path, fresh);
    if (err != engine::OK) {
        engine::push_warning("Could not create profile backup. Error: " + code(err));
        remove_if_exists(fresh);
        return;
    }
    // Stricter than the check of the main file, since empty is refused: a truncated copy must not
    // take the place of a good backup.
    if (!_load_profile_save_result(fresh, false).valid) {
        engine::push_warning("Created backup did not pass validation. Removing bad backup: " + fresh);
        fs().remove(fresh);
        return;
    }
    const Error renamed = fs().rename_over(fresh, backup);
    if (renamed != engine::OK) {
        engine::push_warning("Could not replace the profile backup " + backup + ". Error: " + code(renamed));
        remove_if_exists(fresh);
        return;
    }
    // Recorded only after success, so a failed attempt is tried again with the next save and not
    // after a full interval.
    last_profile_backup_time_ = now;
}

// Differs from the profile in two ways: the backup is renewed with each save instead of at
// intervals, and a backup that cannot be made stops the save.
void FileManager::_write_adventure_data_internal(const engine::Dictionary& adventure) {
    const std::string main = adventure_path();
    const std::string temp = main + std::string(PROFILE_TEMP_SUFFIX);
    const std::string backup = main + std::string(PROFILE_BACKUP_SUFFIX);
    const engine::PackedByteArray bytes = engine::encode_var(adventure);
    if (write_temp_file(temp, bytes, "Could not open temp adventure save for writing: ", "adventure save") !=
        engine::OK) {
        return;
    }
    if (!_load_adventure_save_result(temp).valid) {
        engine::push_error("Temp adventure save failed validation. Main save was not overwritten.");
        fs().remove(temp);
        return;
    }
    // The previous valid save becomes the backup, as a copy, so the main file is never missing. An
    // invalid main file is kept aside before the new save takes its place, and the existing backup stays.
    const SaveResult current = fs().exists(main) ? _load_adventure_save_result(main) : SaveResult{};
    // An empty fault means that there was no main file, as with the first save of a run, and then
    // nothing needs keeping.
    if (!current.valid && !current.fault.empty()) keep_damaged(main, "adventure save", current.fault);
    if (current.valid) {
        // Copied aside and renamed over, so a full disk never truncates the old backup.
        const std::string fresh = backup + std::string(PROFILE_TEMP_SUFFIX);
        Error err = fs().copy_bytes(main, fresh);
        if (err == engine::OK) err = fs().rename_over(fresh, backup);
        if (err != engine::OK) {
            engine::push_error("Could not back up adventure save. Error: " + code(err));
            remove_if_exists(fresh);
            // The new save is given up here and the main file stays as it was, so the run falls
            // back to its previous save instead of being left without a backup.
            fs().remove(temp);
            return;
        }
    }
    const Error err = fs().rename_over(temp, main);
    if (err == engine::OK) {
        // A new run is saved: an ended one's mark goes.
        adventure_ended_.store(false);
        const std::string mark = main + std::string(ADVENTURE_ENDED_SUFFIX);
        // The mark is removed only after the new save is in place. In the other order a failed
        // save would make the files of an ended run loadable again.
        if (fs().exists(mark) && fs().remove(mark) != engine::OK) {
            // This session knows better than the mark; a later start would take the new run for ended.
            adventure_mark_stale_.store(true);
            engine::push_error("Could not take away the ended adventure's mark: " + mark);
        }
    } else {
        engine::push_error("Could not install temp adventure save. Error: " + code(err));
        // Applies only when the main file has disappeared in the failed replacement. The backup is
        // copied and not moved, so it is still there afterwards.
        if (!fs().exists(main) && fs().exists(backup)) {
            const Error restore = fs().copy_bytes(backup, main);
            if (restore != engine::OK) {
                engine::push_error("Could not restore adventure backup after replacement failure. Error: " +
                                   code(restore));
            }
        }
    }
}

void FileManager::_write_settings_data_internal(const engine::Dictionary& settings) {
    engine::ConfigFile config;
    // The text is built from the dictionary alone, so keys, comments and sections that a player
    // added by hand are not carried over into the new file.
    for (const engine::Variant& key : settings.keys()) {
        config.set_value(SETTINGS_SECTION, key.as_string(), settings.get(key));
    }
    const std::string main = settings_path();
    const std::string temp = main + std::string(PROFILE_TEMP_SUFFIX);
    const std::string text = config.to_text();
    engine::FileHandle handle;
    Error err = fs().open(temp, FileSystem::Mode::WRITE, handle);
    if (err == engine::OK) {
        err = text.empty() ? engine::OK : fs().write(handle, text.data(), text.size());
        if (err == engine::OK) err = fs().fsync(handle);
        const Error closed = fs().close(handle);
        if (err == engine::OK) err = closed;
    }
    // The rename happens only if opening, writing, flushing and closing all succeeded, so a failed
    // save leaves the old settings file as it was. Unlike the other two saves, the text is not
    // read back first.
    if (err == engine::OK) err = fs().rename_over(temp, main);
    if (err != engine::OK) {
        engine::push_error("Failed to save settings: " + code(err));
        remove_if_exists(temp);
    }
}

// --- Loading ---------------------------------------------------------------------------------------

bool FileManager::_restore_profile_from(const std::string& source, const std::string& path,
                                        bool from_backup) {
    // With from_backup the source is copied to the temporary name first, so the backup survives
    // the rename. Without it the temporary file is itself the source and the rename uses it up.
    const std::string temp = path + std::string(PROFILE_TEMP_SUFFIX);
    if (from_backup) {
        if (!_load_profile_save_result(source, false).valid) {
            engine::push_warning("Cannot restore main profile because backup failed validation: " + source);
            return false;
        }
        const Error copied = fs().copy_bytes(source, temp);
        if (copied != engine::OK) {
            engine::push_warning("Could not copy backup to temp restore file. Error: " + code(copied));
            return false;
        }
    }
    // Checked again even when the backup has just passed, because this is a different file: the
    // copy may have gone wrong.
    if (!_load_profile_save_result(temp, false).valid) {
        engine::push_warning("Temp restored profile failed validation. Main profile was not replaced.");
        fs().remove(temp);
        return false;
    }
    const Error err = fs().rename_over(temp, path);
    if (err != engine::OK) {
        engine::push_warning("Could not rename temp restored profile to main profile. Error: " + code(err));
        return false;
    }
    return true;
}

// Tries the sources in a fixed order: a main file with content, then the temporary file if the
// main file is missing or invalid, then the backup, then an empty main file, and last an empty
// dictionary. A source that replaces the main file is also written back to it, but its data is
// returned even when that fails.
engine::Dictionary FileManager::load_player_data() {
    // Brings queued saves to disk first; otherwise the load could return an older state than the
    // one the game has just handed over.
    flush_saves();
    const std::string path = profile_path();
    const std::string temp = path + std::string(PROFILE_TEMP_SUFFIX);
    const std::string backup = path + std::string(PROFILE_BACKUP_SUFFIX);
    // Noted before anything is moved, because keep_damaged takes the file away and the closing
    // warning still has to know that there was one.
    const bool main_exists = fs().exists(path);
    const bool backup_exists = fs().exists(backup);
    SaveResult main = _load_profile_save_result(path, true);
    if (main.valid && !main.data.is_empty()) return main.data;
    std::vector<std::string> kept;
    if (main_exists && !main.valid) {
        engine::push_warning(backup_exists
                                 ? "Main profile save failed validation. Trying backup: " + backup
                                 : "Main profile save failed validation, and there is no backup: " + backup);
        // The damaged file may hold the player's newest progress: it goes aside, under a name of its
        // own, before a backup, a temporary file or a fresh profile takes its place.
        kept.push_back(keep_damaged(path, "profile", main.fault));
    }
    // A missing or broken main file next to a complete temporary file: the last write got as far as
    // its rename. The temporary file is the newest valid save.
    if (!main.valid && fs().exists(temp)) {
        // Loaded with empty not allowed, so an empty temporary file is set aside instead of
        // winning over a backup with content.
        SaveResult pending = _load_profile_save_result(temp, false);
        if (pending.valid) {
            engine::push_warning(
                "Loaded temporary profile save because main profile was missing or corrupt.");
            if (!_restore_profile_from(temp, path, false)) {
                engine::push_warning("Temporary profile loaded, but failed to restore main profile from it.");
            }
            return pending.data;
        }
        // An empty or partial leftover of a write that never finished: kept for a look, but out of the
        // way, so the next profile can be written.
        std::string aside;
        const Error moved = FileSystem::keep_aside(temp, DAMAGED_SUFFIX, false, aside);
        if (moved == engine::OK) {
            engine::push_warning("Set aside an unreadable temporary profile file as " + aside);
        } else {
            engine::push_warning("Could not set aside the unreadable temporary profile file " + temp +
                                 ". Error: " + code(moved));
        }
    }
    // An empty main file beside a good backup is treated like a broken one: the backup wins.
    if (backup_exists) {
        SaveResult saved = _load_profile_save_result(backup, false);
        if (saved.valid) {
            engine::push_warning("Loaded backup profile because main profile was missing or corrupt.");
            if (!_restore_profile_from(backup, path, true)) {
                engine::push_warning(
                    "Backup loaded successfully, but failed to restore main profile from backup.");
            }
            return saved.data;
        }
        // A backup that disappeared since the first look has no fault and is passed over; one that
        // exists but cannot be used is kept like a damaged main file.
        if (!saved.fault.empty()) kept.push_back(keep_damaged(backup, "profile backup", saved.fault));
    }
    if (main.valid) return main.data;
    // The first start has no profile and says nothing about it.
    if (main_exists || backup_exists) {
        std::string where;
        for (const std::string& name : kept)
            if (!name.empty()) where += (where.empty() ? "" : ", ") + name;
        engine::push_warning(
            "No readable profile or backup was found: starting a fresh profile." +
            (where.empty() ? std::string() : " The damaged files are kept as " + where + "."));
    }
    return engine::Dictionary();
}

engine::Dictionary FileManager::load_player_data(const engine::Dictionary& defaults) {
    engine::Dictionary profile = load_player_data();
    check_types_against_defaults(profile, defaults, "profile");
    return profile;
}

const char* FileManager::settings_value_fault(const std::string& key, const engine::Variant& value,
                                              const engine::Variant& current) const {
    return keys::setting_fault(key, value, current);
}

// The dictionary passed in holds the defaults and decides which keys are read; values from the
// file replace them one by one. The result does not tell whether loading worked: it is true only
// when the file supplied an accepted language, so the caller can tell a stored choice from a
// default.
bool FileManager::load_settings(engine::Dictionary& settings) {
    flush_saves();
    settings_file_kept_ = false;
    const std::string path = settings_path();
    if (!fs().exists(path)) {
        // Creates the file from the defaults on the first start. The save is queued, so the file
        // appears with the next batch.
        save_settings(settings);
        return false;
    }
    std::string text;
    const Error read = FileSystem::read_text(path, text, SETTINGS_READ_LIMIT);
    if (read != engine::OK) {
        // A file that cannot be the settings file goes aside under a name of its own, and the defaults
        // take its place. When it cannot be moved, it is left as it is and not written over at start.
        const std::string fault = read == engine::ERR_FILE_TOO_LARGE
                                      ? fmt::format("it is larger than {} KB", SETTINGS_READ_LIMIT >> 10)
                                  : read == engine::ERR_FILE_NOT_REGULAR
                                      ? std::string("it is not a regular file")
                                      : "it cannot be read: " + code(read);
        if (keep_damaged(path, "settings file", fault).empty()) {
            engine::push_warning(fmt::format("Could not read the settings file {}: {}. Using the default "
                                             "settings; the file is left as it is.",
                                             path, fault));
            settings_file_kept_ = true;
        } else {
            save_settings(settings);
        }
        return false;
    }
    engine::ConfigFile config;
    std::vector<engine::ConfigFile::RefusedLine> refused;
    config.parse_keeping_valid(text, refused);
    for (const engine::ConfigFile::RefusedLine& line : refused) {
        engine::push_warning(fmt::format("{} line {}: line refused ({}); the other settings are kept.",
                                         SETTINGS_FILE, line.line, line.reason));
    }
    // The player's text as it stands is kept beside the file, once, before any later settings write
    // replaces the lines the game could not read.
    if (!refused.empty()) keep_damaged_copy(path, text);
    // The section, by its name in any case ("[Settings]" written by hand is the same section).
    std::string section(SETTINGS_SECTION);
    if (!config.has_section(section)) {
        for (const std::string& name : config.sections()) {
            // Only the name from the file is lowered, so the comparison works as long as
            // SETTINGS_SECTION is itself lowercase. The first matching header is used.
            if (engine::to_lower(name) == SETTINGS_SECTION) {
                engine::push_warning(fmt::format("{}: read the section of the settings from a header written "
                                                 "in other letter case.",
                                                 SETTINGS_FILE));
                section = name;
                break;
            }
        }
    }
    bool locale_taken = false;
    for (const engine::Variant& key : settings.keys()) {
        const std::string name = key.as_string();
        // A setting that the file does not mention keeps the value it came in with, so new
        // settings need no conversion of older files.
        if (!config.has_section_key(section, name)) continue;
        engine::Variant stored = config.get_value(section, name);
        const engine::Variant current = settings.get(key);
        // A whole number written for a fractional setting is that number.
        if (current.is_float() && stored.is_int())
            stored = engine::Variant(static_cast<double>(stored.as_int()));
        // The conversion above has to come first: a player who writes 1 for a fractional volume
        // would otherwise be judged by a whole number. A null result means accepted; a refused
        // value costs only that one setting.
        if (const char* fault = settings_value_fault(name, stored, current)) {
            engine::push_warning(fmt::format("{} line {}: setting {} refused (value {}); keeping {}.",
                                             SETTINGS_FILE, config.key_line(section, name), name, fault,
                                             engine::ConfigFile::value_to_text(current)));
            continue;
        }
        settings.set(key, stored);
        if (name == keys::setting::LOCALE) locale_taken = true;
    }
    // Lines that did not parse are still the player's text: start-up does not write over them.
    if (!refused.empty()) settings_file_kept_ = true;
    return locale_taken;
}

// Answers by the existence of files and not by their content, so it can say true while
// load_adventure_data finds neither file usable and returns an empty dictionary.
bool FileManager::has_adventure_data() {
    flush_saves();
    const std::string main = adventure_path();
    // The flag in memory comes first, since it also covers a mark that could not be written. The
    // mark on disk counts unless this session knows that it is stale, which happens when a new run
    // was saved but the old mark could not be removed.
    if (adventure_ended_.load()) return false;
    if (!adventure_mark_stale_.load() && fs().exists(main + std::string(ADVENTURE_ENDED_SUFFIX)))
        return false;
    return fs().exists(main) || fs().exists(main + std::string(PROFILE_BACKUP_SUFFIX));
}

// Goes through a temporary file so that the backup stays and a failed copy does not land under the
// main name. The result matters only for the warning: the caller already has the data from the
// backup.
bool FileManager::_restore_adventure_from_backup(const std::string& backup, const std::string& path) {
    const std::string temp = path + std::string(PROFILE_TEMP_SUFFIX);
    if (fs().copy_bytes(backup, temp) != engine::OK) return false;
    if (!_load_adventure_save_result(temp).valid) {
        fs().remove(temp);
        return false;
    }
    return fs().rename_over(temp, path) == engine::OK;
}

engine::Dictionary FileManager::load_adventure_data() {
    if (!has_adventure_data()) return {};
    const std::string main = adventure_path();
    const std::string backup = main + std::string(PROFILE_BACKUP_SUFFIX);
    SaveResult current = _load_adventure_save_result(main);
    if (current.valid) return current.data;
    // Moved aside before the backup is restored, because the restore renames a copy of the backup
    // over this name.
    if (!current.fault.empty()) keep_damaged(main, "adventure save", current.fault);
    SaveResult saved = _load_adventure_save_result(backup);
    if (saved.valid) {
        engine::push_warning("Loaded adventure backup because the main save was missing or invalid.");
        if (!_restore_adventure_from_backup(backup, main)) {
            engine::push_warning("Adventure backup loaded, but the main save could not be restored.");
        }
        return saved.data;
    }
    engine::push_warning("No valid adventure save or backup could be loaded.");
    return {};
}

void FileManager::delete_adventure_data() {
    // A save still in the queue would be written after the deletion and bring the ended run back.
    flush_saves();
    const std::string main = adventure_path();
    bool failed = false;
    for (const std::string& file :
         {main, main + std::string(PROFILE_TEMP_SUFFIX), main + std::string(PROFILE_BACKUP_SUFFIX)}) {
        if (!fs().exists(file)) continue;
        Error err = fs().remove(file);
        // One more attempt at once, since a deletion can fail for a passing reason, such as
        // another program holding the file open for a moment.
        if (err != engine::OK) err = fs().remove(file);
        if (err != engine::OK) {
            failed = true;
            engine::push_warning("Failed to delete adventure save file: " + file + " Error: " + code(err));
        }
    }
    if (failed) {
        // The run has ended all the same: a mark beside the files keeps Load from offering them.
        adventure_ended_.store(true);
        // The mark written below is meant for this ended run, so it must count again even if an
        // older one had been declared stale.
        adventure_mark_stale_.store(false);
        const std::string mark = main + std::string(ADVENTURE_ENDED_SUFFIX);
        // The mark is an empty file; only its existence is tested, so there is no content that
        // could be damaged.
        if (write_temp_file(mark, engine::PackedByteArray(),
                            "Could not mark the ended adventure: ", "adventure end mark") == engine::OK) {
            engine::push_warning("The ended adventure's files stay, marked as ended: " + mark);
        } else {
            engine::push_error("The ended adventure's files stay and cannot be marked; a later start may "
                               "offer to load them.");
        }
    }
    // Called even when files were left behind, because for the game the run is over either way.
    if (adventure_deleted_) adventure_deleted_();
}

// --- Developer dump --------------------------------------------------------------------------------

void FileManager::write_save_hero_array_debug(const engine::Array& heroes, std::string_view header) {
    // A shallow copy is enough: sorting changes only the order in the new array, and the hero
    // entries are read but not modified.
    engine::Array sorted = heroes.duplicate(false);
    auto key_of = [](const engine::Variant& hero, const char* key) {
        const engine::Variant v = hero.as_dictionary().get(key, -1);
        // A missing or non-numeric value counts as -1 and sorts before row 0, so incomplete heroes
        // gather at the top of the dump where they are easy to spot.
        return v.is_num() ? v.as_float() : -1.0;
    };
    sorted.sort_custom([&](const engine::Variant& a, const engine::Variant& b) {
        const double ra = key_of(a, keys::ROW), rb = key_of(b, keys::ROW);
        // Rows come first and the spawn index only breaks ties: row 0 with index 5 comes before
        // row 1 with index 0.
        if (ra != rb) return ra < rb;
        return key_of(a, keys::SPAWN_INDEX) < key_of(b, keys::SPAWN_INDEX);
    });
    const std::string folder = engine::path::join(engine::path::user_dir(), HERO_DEBUG_FOLDER);
    fs().make_dir_recursive(folder);
    std::string path;
    for (int n = 1;; ++n) {
        // Three digits are a minimum width and not a limit: the names run from hero_save_001.txt
        // to hero_save_999.txt and go on with hero_save_1000.txt. Taking the first free number
        // keeps earlier dumps.
        path = engine::path::join(folder, fmt::format("hero_save_{:03d}.txt", n));
        if (!fs().exists(path)) break;
    }
    std::string text = std::string(header) + "\n";
    auto field = [](const engine::Dictionary& hero, const char* key, const char* missing) {
        return hero.has(key) ? hero.get(key).as_string() : std::string(missing);
    };
    for (const engine::Variant& entry : sorted) {
        const engine::Dictionary hero = entry.as_dictionary();
        text += field(hero, keys::HERO_NAME, "NO_NAME") + " | row: " + field(hero, keys::ROW, "NO_ROW") +
                " | spawn_index: " + field(hero, keys::SPAWN_INDEX, "NO_SPAWN_INDEX") +
                " | class: " + field(hero, keys::HERO_CLASS, "NO_CLASS") + "\n";
    }
    if (FileSystem::write_text(path, text) != engine::OK) {
        engine::push_warning("Could not write hero save debug file: " + path);
    }
}

// --- developer locale screenshots ------------------------------------------------------------

void FileManager::enable_locale_screenshots(std::span<const std::string_view> locales) {
    // The views are copied into strings, so the caller's list need not outlive this call. Input
    // processing is turned on only here, and _input does nothing while the list is empty.
    screenshot_locales_.assign(locales.begin(), locales.end());
    set_process_input(true);
}

void FileManager::_input(const engine::InputEvent& event) {
    if (screenshot_locales_.empty() ||
        !event.is_action_pressed(engine::StringName("take_locale_screenshots")))
        return;
    // The key press is consumed even while a series is running, so a second press neither starts
    // another series nor reaches other nodes.
    if (engine::SceneTree* tree = get_tree()) tree->set_input_as_handled();
    if (screenshots_running_) return;
    start_task(_take_locale_screenshots());
}

engine::Task FileManager::_take_locale_screenshots() {
    screenshots_running_ = true;
    engine::SceneTree* tree = get_tree();
    engine::TranslationServer& translations = tree->translations();
    const std::string locale = translations.get_locale();
    const double time_scale = tree->get_time_scale();
    // Freezes the game so that the pictures show the same moment in each language. The previous
    // scale is remembered above and not assumed to be 1.
    tree->set_time_scale(0.0);
    const std::string folder = engine::path::join(engine::path::user_dir(), SCREENSHOT_FOLDER);
    fs().make_dir_recursive(folder);
    std::string stamp = engine::Time::local_datetime_iso();
    // Colons from the time are not allowed in Windows file names, so 10:20:30 becomes 10-20-30.
    // The stamp is taken once, which gives the pictures of one series the same prefix.
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    for (const std::string& shot_locale : screenshot_locales_) {
        translations.set_locale(shot_locale);
        // A new language needs some frames before texts and layout have settled; a picture taken
        // at once could still show the previous one.
        for (int i = 0; i < SCREENSHOT_SETTLE_FRAMES; ++i)
            co_await engine::next_frame();
        const std::string file = fmt::format("{}/run_{}_{}.png", folder, stamp, shot_locale);
        engine::RenderServer* renderer = tree->render();
        const engine::Image frame = renderer != nullptr ? renderer->capture_frame() : engine::Image();
        // A missing renderer gives an empty image, which ends in the same warning as a failed
        // write. The loop goes on, so one lost picture does not stop the series or the restoring
        // of language and time scale.
        if (frame.is_empty() || frame.save_png(file) != engine::OK)
            engine::push_warning("Failed to save screenshot: " + file);
    }
    translations.set_locale(locale);
    co_await engine::next_frame();
    // The tree is asked for again because the node may have left it during the wait.
    if (get_tree() != nullptr) get_tree()->set_time_scale(time_scale);
    screenshots_running_ = false;
}

} // namespace game
