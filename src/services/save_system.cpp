/*
 * Turns one adventure state into a dictionary, encodes it and keeps it as a file per slot, with
 * list, load and delete beside it. Slot names are checked before a path is built, and the path
 * functions are shared by all operations. Saving goes through a temporary file that replaces the
 * slot after it has been written, synced and closed. Loading reports failure as an empty
 * dictionary. No state is kept between calls; the files are the only record.
 */
#include "services/save_system.h"

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/io/var_serializer.h"
#include "engine/os/time.h"

namespace game {

namespace {

engine::FileSystem& fs() {
    return engine::FileSystem::current();
}

// The logging form of the name check, for operations that must stop on a bad name; get_slot_path
// answers the same case silently with an empty path.
bool check_slot(std::string_view slot) {
    if (SaveSystem::is_valid_slot_name(slot)) return true;
    engine::push_error("Invalid save slot name: " + std::string(slot));
    return false;
}

} // namespace

SaveSystem::SaveSystem() {
    fs().make_dir_recursive(get_save_dir());
}

// Dots and slashes are refused, so an accepted name stays one file directly inside the save
// folder: "run_1" passes, "../run" does not.
bool SaveSystem::is_valid_slot_name(std::string_view slot) {
    if (slot.empty()) return false;
    for (char c : slot) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string SaveSystem::get_save_dir() {
    return engine::path::join(engine::path::user_dir(), SAVE_DIR);
}

std::string SaveSystem::get_slot_path(std::string_view slot) {
    if (!is_valid_slot_name(slot)) return {};
    return engine::path::join(get_save_dir(), std::string(slot) + std::string(SLOT_EXTENSION));
}

// Returns true only after the rename succeeded. The keys set here are the file format: load_game
// hands them back under the same names, so renaming one affects the saves already on disk.
bool SaveSystem::save_game(std::string_view slot, const engine::Dictionary& mapdata,
                           const engine::Array& party, int64_t difficulty, const engine::Array& stats,
                           const engine::Dictionary& points_of_interest, engine::Vector2i hero_cell,
                           const engine::Array& enemies) {
    if (!check_slot(slot)) return false;
    const std::string path = get_slot_path(slot);
    engine::Dictionary data;
    data.set("version", SAVE_VERSION);
    data.set("timestamp", engine::Time::unix_time());
    data.set("mapdata", mapdata);
    data.set("party_array", party);
    data.set("difficulty", difficulty);
    data.set("stats", stats);
    data.set("points_of_interest", points_of_interest);
    data.set("hero_cell", hero_cell);
    data.set("enemies", enemies);
    const engine::PackedByteArray bytes = engine::encode_var(data);
    // Written beside the slot and renamed over it in one step, so a crash keeps the old slot.
    const std::string temp = path + ".tmp";
    engine::FileHandle handle;
    if (fs().open(temp, engine::FileSystem::Mode::WRITE, handle) != engine::OK) {
        engine::push_error("Failed to open for write: " + path);
        return false;
    }
    // An encoding of no bytes counts as a failure, so it cannot replace a good slot with an empty
    // file.
    engine::Error err = bytes.size() > 0 ? fs().write(handle, bytes.data(), static_cast<size_t>(bytes.size()))
                                         : engine::ERR_INVALID_DATA;
    // The data is synced before the rename, so the slot name does not come to point at unwritten
    // content. The file is closed even after an error, and the first error is the one reported.
    if (err == engine::OK) err = fs().fsync(handle);
    const engine::Error closed = fs().close(handle);
    if (err == engine::OK) err = closed;
    if (err == engine::OK) err = fs().rename_over(temp, path);
    if (err != engine::OK) {
        // A full disk or a failed write must not read as success.
        const std::string reason = engine::FileSystem::describe_error(err);
        // The leftover temporary file is removed and the slot itself is not touched, so the
        // previous save stays loadable.
        if (fs().exists(temp)) fs().remove(temp);
        engine::push_error("Failed to write save: " + path + " Error: " + reason);
        return false;
    }
    return true;
}

// A missing slot gives an empty dictionary without an error, while an invalid name, an unreadable
// file or undecodable content also logs one. Callers tell success by the dictionary not being
// empty.
engine::Dictionary SaveSystem::load_game(std::string_view slot) {
    if (!check_slot(slot)) return {};
    const std::string path = get_slot_path(slot);
    if (!fs().exists(path)) return {};
    engine::FileHandle handle;
    if (fs().open(path, engine::FileSystem::Mode::READ, handle) != engine::OK) {
        engine::push_error("Failed to open for read: " + path);
        return {};
    }
    std::vector<uint8_t> bytes;
    const engine::Error read = fs().read_all(handle, bytes);
    // Closed before the result is examined, so a failed read does not leave the handle open.
    fs().close(handle);
    std::optional<engine::Variant> value;
    if (read == engine::OK) value = engine::decode_var(bytes.data(), bytes.size());
    if (!value || !value->is_dictionary()) {
        engine::push_error("Corrupt save: expected Dictionary");
        return {};
    }
    engine::Dictionary data = value->as_dictionary();
    // Data without a version is returned as it was read; only a version different from
    // SAVE_VERSION goes through _migrate_save.
    if (data.has("version")) {
        const int64_t version = data.get("version").as_int();
        if (version != SAVE_VERSION) return _migrate_save(data, version);
    }
    return data;
}

engine::Dictionary SaveSystem::_migrate_save(const engine::Dictionary& data, int64_t /*version*/) {
    return data.duplicate(true);
}

// Slot names come back without their extension, in the order list_dir gives them. An unreadable
// folder gives an empty list.
engine::Array SaveSystem::list_slots() {
    engine::Array slots;
    std::vector<engine::DirEntry> entries;
    if (fs().list_dir(get_save_dir(), entries) != engine::OK) return slots;
    for (const engine::DirEntry& entry : entries) {
        if (entry.is_dir) continue;
        const std::string& name = entry.name;
        // The <= drops a file named just ".sav", which would give an empty slot name. A leftover
        // "a.sav.tmp" fails the suffix test and is not listed.
        if (name.size() <= SLOT_EXTENSION.size() ||
            name.compare(name.size() - SLOT_EXTENSION.size(), SLOT_EXTENSION.size(), SLOT_EXTENSION) != 0) {
            continue;
        }
        slots.push_back(name.substr(0, name.size() - SLOT_EXTENSION.size()));
    }
    return slots;
}

// Deleting a slot that does not exist does nothing and logs nothing.
void SaveSystem::delete_slot(std::string_view slot) {
    if (!check_slot(slot)) return;
    const std::string path = get_slot_path(slot);
    if (fs().exists(path)) fs().remove(path);
}

} // namespace game
