#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"

// Loads definition records by path and keeps one shared instance per path. A record file is a JSON
// object under the data folder: "resources/heroes/warrior" is data/resources/heroes/warrior.json. Keys
// are the record's field names; enumerations are integers, colours "#rrggbb" or "#rrggbbaa" text,
// textures asset paths, and references to other records their record paths ("" for none). A record
// that fails to load (missing file, bad JSON, a value of the wrong type or range, a broken
// reference) is reported with its path and not used at all.

namespace game {

class AbilityResource;
class AdventureMap;
class CharClass;
class GlossaryResource;
class ItemResource;
class MagicResource;
class MapMod;
class MapReward;
class SkillResource;

class RecordLoader {
public:
    static constexpr std::string_view RECORD_EXTENSION = "json";
    static constexpr std::string_view RECORD_SUFFIX = ".json";

    // The process's loader.
    static RecordLoader& singleton();

    // The record at path, loaded once and then shared; a null Ref when it cannot be loaded or is
    // of another record class. A path may carry the ".json" extension.
    template <class T> engine::Ref<T> load(std::string_view path);

    // True when a record file exists at path.
    bool exists(std::string_view path) const;
    // Record paths (without extension) of the record files in folder, sorted by name; sub-folders
    // too (depth first, folders whose name begins with "." skipped) when recursive.
    std::vector<std::string> list_records(std::string_view folder, bool recursive) const;
    // The file behind a record path.
    static std::string file_path(std::string_view path);
    // Record path without a trailing extension.
    static std::string normalize(std::string_view path);

    // Forgets every cached record (tests that switch data folders).
    void clear_cache();

    // Fills a record from a parsed object; false (with the reason in error) when a value is of the
    // wrong type or range or a reference cannot be loaded. Used for record files and by tools.
    bool fill(AbilityResource& record, const engine::Dictionary& data, std::string& error);
    bool fill(CharClass& record, const engine::Dictionary& data, std::string& error);
    bool fill(ItemResource& record, const engine::Dictionary& data, std::string& error);
    bool fill(MagicResource& record, const engine::Dictionary& data, std::string& error);
    bool fill(SkillResource& record, const engine::Dictionary& data, std::string& error);
    bool fill(GlossaryResource& record, const engine::Dictionary& data, std::string& error);
    bool fill(MapMod& record, const engine::Dictionary& data, std::string& error);
    bool fill(MapReward& record, const engine::Dictionary& data, std::string& error);
    bool fill(AdventureMap& record, const engine::Dictionary& data, std::string& error);

private:
    template <class T> engine::Ref<T> load_uncached(const std::string& path);
    template <class T> bool fill_fields(T& record, const engine::Dictionary& data, std::string& error);

    mutable std::recursive_mutex mutex_;
    std::map<std::string, engine::Ref<engine::RefCounted>> cache_;
    std::set<std::string> failed_;
    std::set<std::string> loading_;
};

} // namespace game
