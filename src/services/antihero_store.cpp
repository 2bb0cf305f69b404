/*
 * Keeps one antihero team on disk and hands back only records that pass a check. Saving encodes a
 * deep copy and passes the bytes to the save service, which reports a failed write through a
 * callback. Loading first flushes that service, then reads, decodes and checks the file, so the
 * caller gets either a usable record or an empty dictionary. Both directions go through a weakly
 * held file manager and log an error when it is gone.
 */
#include "services/antihero_store.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/io/var_serializer.h"
#include "resources/hero_gen.h"
#include "resources/keys/unit_keys.h"
#include "services/file_manager.h"

namespace game {

using engine::StringName;
using engine::Variant;

AntiheroStore::AntiheroStore(FileManager* files) : files_(files) {}

std::string AntiheroStore::path() const {
    return engine::path::join(engine::path::user_dir(), FILE);
}

void AntiheroStore::save(const engine::Dictionary& record) {
    FileManager* files = files_.get();
    if (files == nullptr) {
        engine::push_error("The antihero team cannot be saved: there is no save service");
        return;
    }
    // The record is encoded before this call returns, so later changes to the caller's dictionary
    // cannot reach the file.
    engine::PackedByteArray bytes = engine::encode_var(Variant(record.duplicate(true)));
    if (bytes.is_empty()) {
        engine::push_error("The antihero team cannot be saved: it cannot be encoded");
        return;
    }
    const std::string target = path();
    // The path is captured by value because the callback may run after this function's locals are
    // gone.
    files->save_file(target, std::move(bytes), [target](engine::Error error, const std::string& reason) {
        if (error != engine::OK)
            engine::push_error("Could not save the antihero team to " + target + ": " + reason);
    });
}

engine::Dictionary AntiheroStore::load() {
    FileManager* files = files_.get();
    if (files == nullptr) {
        engine::push_error("The antihero team cannot be loaded: there is no save service");
        return {};
    }
    // A team handed in a moment ago is still waiting in the save service.
    files->flush_saves();
    const std::string file = path();
    engine::FileSystem& fs = engine::FileSystem::current();
    // A missing file is an ordinary empty result: no warning, nothing to set aside.
    if (!fs.exists(file)) return {};
    std::vector<uint8_t> bytes;
    // A read error, undecodable bytes and a failed check all end up as text here; only an empty
    // fault lets the record out.
    std::string fault;
    if (const engine::Error error = engine::FileSystem::read_file(file, bytes, READ_LIMIT);
        error != engine::OK) {
        fault = engine::FileSystem::describe_error(error);
    } else {
        const std::optional<Variant> value = engine::decode_var(bytes.data(), bytes.size());
        fault = value ? record_fault(*value) : "it is not a saved value";
        if (fault.empty()) return value->as_dictionary();
    }
    std::string kept_as;
    if (engine::FileSystem::keep_aside(file, DAMAGED_SUFFIX, false, kept_as) == engine::OK) {
        engine::push_warning("The antihero team in " + file + " cannot be used (" + fault +
                             "); it was kept as " + kept_as);
    } else {
        engine::push_warning("The antihero team in " + file + " cannot be used (" + fault + ")");
    }
    return {};
}

std::string AntiheroStore::record_fault(const Variant& value) {
    if (!value.is_dictionary()) return "it holds no team record";
    const engine::Dictionary record = value.as_dictionary();
    for (const char* key : {"heroes", "antiheroes"}) {
        // Both lists must exist, but only the antiheroes are checked entry by entry. Two empty
        // lists make a valid record.
        const Variant* list = record.getptr(StringName(key));
        if (list == nullptr || !list->is_array()) return std::string("it has no list \"") + key + "\"";
    }
    const engine::Array team = record.get(StringName("antiheroes"), engine::Array()).as_array();
    for (int64_t i = 0; i < team.size(); ++i) {
        // Messages count from 1, so a fault in team[0] is reported as antihero 1.
        const std::string which = "antihero " + std::to_string(i + 1);
        if (!team[i].is_dictionary()) return which + " is not a hero";
        const engine::Dictionary hero = team[i].as_dictionary();
        const Variant cls = hero.get(StringName(keys::HERO_CLASS), Variant());
        if (!cls.is_text() || cls.as_string().empty()) return which + " has no class";
        const Variant level = hero.get(StringName(keys::LEVEL), Variant());
        // NaN compares false with both bounds and would slip past them, hence the isfinite test.
        // Unlike the two fields below, a level need not be a whole number.
        if (!level.is_num() || !std::isfinite(level.as_float()) || level.as_float() < 0.0 ||
            level.as_float() > HeroGen::MAX_LEVEL)
            return which + " has no level from 0 to " +
                   std::to_string(static_cast<int64_t>(HeroGen::MAX_LEVEL));
        // Leaving the index out is fine; when present it must be an integer, and -1 is the lowest
        // value accepted.
        const Variant* index = hero.getptr(StringName(keys::SPAWN_INDEX));
        if (index != nullptr && (!index->is_int() || index->as_int() < -1 ||
                                 index->as_int() > static_cast<int64_t>(HeroGen::MAX_SPAWN_INDEX)))
            return which + " has a spawn index out of range";
        const Variant* row = hero.getptr(StringName(keys::ROW));
        if (row != nullptr && (!row->is_int() || row->as_int() < 0 || row->as_int() > 1))
            return which + " has a row other than 0 or 1";
    }
    return {};
}

} // namespace game
