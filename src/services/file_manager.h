#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/error.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"
#include "engine/scene/task.h"
#include "engine/threads/semaphore.h"

// The three files the game keeps across restarts: the player profile, the saved adventure and the
// settings. Callers hand in whole dictionaries; deep copies wait in one pending slot per kind and a
// background writer puts them on disk in batches. Every file is replaced by writing a temporary
// file, syncing and validating it, then renaming it over the old one in one step, so a crash or a
// failed write never leaves the player without a readable save.

namespace game {

class FileManager : public engine::Node {
public:
    static constexpr double SAVE_BATCH_INTERVAL = 2.0;
    static constexpr double PROFILE_BACKUP_INTERVAL_SECONDS = 180.0;
    static constexpr std::string_view PROFILE_TEMP_SUFFIX = ".tmp";
    static constexpr std::string_view PROFILE_BACKUP_SUFFIX = ".bak";
    static constexpr std::string_view PROFILE_FILE = "profile.save";
    static constexpr std::string_view PLAYTEST_FILE = "playtest_profile.save";
    static constexpr std::string_view ADVENTURE_FILE = "adventure.save";
    // Beside an adventure save that could not be deleted: the run is over, and Load never offers it.
    static constexpr std::string_view ADVENTURE_ENDED_SUFFIX = ".ended";
    static constexpr std::string_view SETTINGS_FILE = "settings.cfg";
    static constexpr std::string_view SETTINGS_SECTION = "settings";
    static constexpr std::string_view HERO_DEBUG_FOLDER = "hero_save_debug";
    static constexpr double LAST_BACKUP_START = -999999.0;
    // A file the game cannot use is kept under its name with this suffix (".2", ".3", ... after it
    // when that name is taken), never written over.
    static constexpr std::string_view DAMAGED_SUFFIX = ".damaged";
    // Most bytes read of each kind of file: far above what a long-played profile or adventure holds,
    // and a larger file (sparse, or filled by something else) is refused before it is read.
    static constexpr uint64_t PROFILE_READ_LIMIT = uint64_t{32} << 20;
    static constexpr uint64_t ADVENTURE_READ_LIMIT = uint64_t{32} << 20;
    static constexpr uint64_t SETTINGS_READ_LIMIT = uint64_t{1} << 20;

    // Type of a key of the adventure save.
    enum class KeyType { INTEGER, NUMBER, DICTIONARY, STRING_ARRAY, DICTIONARY_ARRAY };
    struct AdventureKey {
        std::string_view name;
        bool required;
        KeyType type;
    };
    static constexpr std::array<AdventureKey, 26> ADVENTURE_KEYS{{
        {"adventure_difficulty", true, KeyType::INTEGER},
        {"current_difficulty", true, KeyType::INTEGER},
        {"waves_override", true, KeyType::INTEGER},
        {"current_blueprints", true, KeyType::STRING_ARRAY},
        {"current_asc_kills", true, KeyType::NUMBER},
        {"asc_kills_needed", true, KeyType::INTEGER},
        {"current_buildings", true, KeyType::DICTIONARY},
        {"item_array", true, KeyType::STRING_ARRAY},
        {"party_array", true, KeyType::DICTIONARY_ARRAY},
        {"current_battle", true, KeyType::INTEGER},
        {"skill_list", true, KeyType::DICTIONARY},
        {"adventure_skills", true, KeyType::DICTIONARY},
        {"coins", true, KeyType::NUMBER},
        {"supply_current", true, KeyType::INTEGER},
        {"supply_max", true, KeyType::INTEGER},
        {"latest_seed", true, KeyType::INTEGER},
        {"latest_hero_index", true, KeyType::INTEGER},
        {"saved_maps", true, KeyType::DICTIONARY_ARRAY},
        {"difficulty_mod", true, KeyType::NUMBER},
        {"tavern_dict", true, KeyType::DICTIONARY},
        {"loops", true, KeyType::INTEGER},
        {"free_refreshes", false, KeyType::INTEGER},
        {"wave_count", false, KeyType::INTEGER},
        {"adventure_stats", false, KeyType::DICTIONARY},
        {"magic_settings", false, KeyType::DICTIONARY},
        {"gamemanager_adv_stats", false, KeyType::DICTIONARY_ARRAY},
    }};

    struct SaveResult {
        bool valid = false;
        engine::Dictionary data;
        // Why a file that is there cannot be used, in words ("it is empty", ...); empty when valid or
        // missing.
        std::string fault;
    };

    FileManager();
    ~FileManager() override;
    const char* get_class_name() const override { return "FileManager"; }

    // In the tree the service keeps running while paused: entering starts the writer, every frame
    // ticks the batch clock with the scaled frame time, and leaving flushes and stops the writer.
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // Starts the writer thread (entering the tree at start-up). Idempotent.
    void start();
    // Flushes, stops the writer and waits for it (leaving the tree as the game quits). Idempotent.
    void shutdown();
    bool is_writer_running() const { return writer_running_.load(); }

    // Batch clock: call every frame, also while paused, with the frame time already scaled by the
    // engine time scale.
    void process(double scaled_delta);

    void save_player_data(const engine::Dictionary& profile);
    void save_adventure_data(const engine::Dictionary& adventure);
    void save_settings(const engine::Dictionary& settings);
    // Any other file the game keeps (the local store's): the bytes wait in a slot of their own path,
    // a newer content replacing an older one, and the writer puts them over the file in one step
    // (FileSystem::replace_file) after the three files above. `done` runs on the writing thread with
    // the result and its reason in words; a content replaced before it was written is not reported.
    // After shutdown the file is written at once, on the caller's thread.
    using FileDone = std::function<void(engine::Error, const std::string&)>;
    void save_file(std::string path, engine::PackedByteArray bytes, FileDone done = {});
    // Returns when no slot is dirty and no batch is being written. Without a running writer the
    // pending slots are written on the calling thread, so this never waits forever.
    void flush_saves();

    engine::Dictionary load_player_data();
    // The same, then every value whose type differs from the value of the same key in `defaults`
    // (the profile's start values) is replaced by that default with a warning.
    engine::Dictionary load_player_data(const engine::Dictionary& defaults);
    // Copies the stored values of the keys `settings` already holds into it; a stored value of
    // another type than the current one (a whole number for a fractional setting is converted), or
    // out of its range, is refused with a warning naming its line. A line that does not parse is
    // refused the same way and every other entry kept; the section header may be in any letter case.
    // True when the file's "locale" entry was taken.
    bool load_settings(engine::Dictionary& settings);
    // True after load_settings found the file unreadable or one of its lines unreadable: the file
    // stays as the player left it until a setting is changed (start-up writes nothing over it).
    bool keeps_settings_file() const { return settings_file_kept_; }
    bool has_adventure_data();
    engine::Dictionary load_adventure_data();
    void delete_adventure_data();
    void erase_adventure_data() { delete_adventure_data(); }
    void write_save_hero_array_debug(const engine::Array& heroes, std::string_view header = "");

    // Called after a delete (the main menu disables its Load button). A file that cannot be removed,
    // even at a second try, is hidden behind the mark ADVENTURE_ENDED_SUFFIX (and, should that mark
    // not be written either, for the rest of the session), so a run that has ended is never loaded;
    // the next adventure saved takes the mark away.
    void set_adventure_deleted_callback(std::function<void()> callback);

    // PLAYTEST_MODE of the game state: the profile lives in the play-test file.
    void set_playtest_mode(bool enabled) { playtest_mode_.store(enabled); }

    // DEBUG_MODE of the game state: the "take_locale_screenshots" action then saves one screenshot of
    // the current frame per locale of the list, in order, into "screenshots" in the user data folder.
    static constexpr std::string_view SCREENSHOT_FOLDER = "screenshots";
    static constexpr int SCREENSHOT_SETTLE_FRAMES = 7;
    void enable_locale_screenshots(std::span<const std::string_view> locales);
    bool is_taking_locale_screenshots() const { return screenshots_running_; }
    void _input(const engine::InputEvent& event) override;

    // Monotonic seconds for the backup interval; tests install a fake clock.
    void set_clock(std::function<double()> clock);

    // Full paths of the files (in the user data folder at the moment of the call).
    std::string profile_path() const;
    std::string adventure_path() const;
    std::string settings_path() const;

    static bool _is_valid_profile(const engine::Variant& value, bool allow_empty);
    static bool _is_valid_adventure_save(const engine::Variant& value);
    // Why a value is no valid adventure save ("" when it is one): the key that is missing or of the
    // wrong type.
    static std::string adventure_save_problem(const engine::Variant& value);
    // Replaces each value of `values` whose type differs from the value of the same key in
    // `defaults` by that default, with a warning naming `what`; keys missing from `defaults` stay.
    static void check_types_against_defaults(engine::Dictionary& values, const engine::Dictionary& defaults,
                                             std::string_view what);

    SaveResult _load_profile_save_result(const std::string& path, bool allow_empty);
    SaveResult _load_adventure_save_result(const std::string& path);

    // The damaged files kept aside so far (full paths), in the order they were kept.
    std::vector<std::string> kept_damaged_files() const;

private:
    enum class WriteKind { PROFILE, ADVENTURE, SETTINGS };
    struct PendingFile {
        std::string path;
        engine::PackedByteArray bytes;
        FileDone done;
    };
    void _write_other_file(const PendingFile& file);

    void queue(engine::Dictionary& slot, bool& dirty, const engine::Dictionary& data);
    // Takes the dirty slots and writes them; used by the writer thread and by flush without one.
    void write_pending_batch();
    void _save_thread_func();

    void _save_profile_with_backup(const engine::Dictionary& profile, const std::string& path);
    void _maybe_backup_profile(const std::string& path, const std::string& backup);
    bool _restore_profile_from(const std::string& source, const std::string& path, bool from_backup);
    void _write_adventure_data_internal(const engine::Dictionary& adventure);
    bool _restore_adventure_from_backup(const std::string& backup, const std::string& path);
    void _write_settings_data_internal(const engine::Dictionary& settings);

    // Writes bytes to a new file: open, write, sync, close. On failure logs
    // open_message + path, or the write failure with its code, and removes the partial file.
    engine::Error write_temp_file(const std::string& path, const engine::PackedByteArray& bytes,
                                  std::string_view open_message, std::string_view kind);
    // Why the value cannot be taken, in words, or nullptr when it can.
    const char* settings_value_fault(const std::string& key, const engine::Variant& value,
                                     const engine::Variant& current) const;
    double now_seconds() const;
    engine::Task _take_locale_screenshots();
    // Moves a damaged file aside (DAMAGED_SUFFIX) and tells the player where it is; the name it took,
    // or "" (with an error logged) when it could not be moved.
    std::string keep_damaged(const std::string& path, std::string_view what, const std::string& fault);
    // Copies the file aside unless a copy with these bytes was kept before.
    void keep_damaged_copy(const std::string& path, const std::string& bytes);

    std::mutex save_mutex_;
    engine::Dictionary pending_profile_;
    engine::Dictionary pending_adventure_;
    engine::Dictionary pending_settings_;
    // The copies the last batch wrote (the batch lock's), handed back to their slots by the next.
    engine::Dictionary writing_profile_;
    engine::Dictionary writing_adventure_;
    engine::Dictionary writing_settings_;
    bool profile_dirty_ = false;
    bool adventure_dirty_ = false;
    bool settings_dirty_ = false;
    // Other files, oldest first, one entry a path.
    std::vector<PendingFile> pending_files_;
    bool busy_ = false;

    double save_timer_ = 0.0;
    std::atomic<bool> thread_active_{true};
    std::atomic<bool> writer_running_{false};
    // Set by shutdown: files handed in later are written at once.
    std::atomic<bool> stopped_{false};
    std::atomic<bool> playtest_mode_{false};
    // The adventure save ended in this session but some of its files stay.
    std::atomic<bool> adventure_ended_{false};
    // The mark of an ended adventure could not be taken away after a new run was saved.
    std::atomic<bool> adventure_mark_stale_{false};
    double last_profile_backup_time_ = LAST_BACKUP_START;
    bool settings_file_kept_ = false;
    std::vector<std::string> screenshot_locales_;
    // Apart from the writer's state: a second press while the screenshots are taken is ignored.
    bool screenshots_running_ = false;
    std::thread save_thread_;
    engine::Semaphore save_semaphore_;
    // Serialises batch writes between the writer thread and a flush that writes on its own thread.
    std::mutex batch_mutex_;

    std::function<double()> clock_;
    std::function<void()> adventure_deleted_;
    mutable std::mutex kept_mutex_;
    std::vector<std::string> kept_damaged_;
};

} // namespace game
