#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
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
class AdventureBuilding;
class AdventureMap;
class Building;
class CharClass;
class GlossaryResource;
class ItemResource;
class ItemShop;
class MagicResource;
class MapMod;
class MapReward;
class OverworldRoamer;
class SkillResource;

// How a field is written in a record file.
enum class FieldKind { TEXT, TEXTURE, BOOL, INT, REAL, COLOUR, RECORD, RECORD_LIST, TEXT_LIST, OBJECT };
// How a hero mod file may set a field: not at all; as in a record file; by a value name of one of the
// mod maps (row, grade, preferred stat); as a colour text or number array; as an image file name; as
// an ability id or ability object.
enum class ModForm { NONE, PLAIN, ROW_NAME, GRADE_NAME, STAT_NAME, COLOUR, IMAGE, ABILITY };

// One field of a definition record, from the record's field table: the one list of a record's fields
// that loading, mod import, the ascension cache and the content check all read.
struct FieldInfo {
    std::string_view name;
    FieldKind kind = FieldKind::TEXT;
    double min = 0.0; // range of a number (INT, REAL); infinite when open
    double max = 0.0;
    std::string_view mod_key; // the key in a mod file; empty when mods cannot set the field
    ModForm mod_form = ModForm::NONE;
};

class RecordLoader {
public:
    static constexpr std::string_view RECORD_EXTENSION = "json";
    static constexpr std::string_view RECORD_SUFFIX = ".json";

    // The game's one loader is made by the composition root and handed to whoever loads records.
    // `loader` when there is one; else the fault (no loader handed to `where`) is reported and null
    // returned.
    static RecordLoader* required(RecordLoader* loader, std::string_view where);

    // The record at path, loaded once and then shared; a null Ref when it cannot be loaded or is
    // of another record class. A path may carry the ".json" extension.
    template <class T> engine::Ref<T> load(std::string_view path);

    // One field of the record at path that holds a list of texts, read from the record's file alone,
    // without loading the record and the records it names: for a caller that needs only that field
    // (the quests of every map). An absent field is an empty list; a file that cannot be read or a
    // field that is not a list of texts is logged as load() logs it, and gives nullopt.
    std::optional<std::vector<std::string>> read_text_list(std::string_view path,
                                                           std::string_view field) const;

    // True when a record file exists at path.
    bool exists(std::string_view path) const;
    // Record paths (without extension) of the record files in folder, sorted by name; sub-folders
    // too (depth first, folders whose name begins with "." skipped) when recursive.
    std::vector<std::string> list_records(std::string_view folder, bool recursive) const;
    // The file behind a record path.
    static std::string file_path(std::string_view path);
    // Record path without a trailing extension.
    static std::string normalize(std::string_view path);

    // Forgets every cached record and everything kept from them (tests that switch data folders):
    // a reference once taken from kept() must not be used after this.
    void clear_cache();

    // What a user works out once from this loader's records (a catalogue, a lookup table), kept with
    // the loader: its one object of type T, made empty on the first ask and filled by the user. A
    // second loader, over other data or the same, keeps its own, so none sees what another loaded.
    template <class T> T& kept() {
        std::lock_guard lock(mutex_);
        std::shared_ptr<void>& slot = kept_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // The field table of a record class (CharClass serves heroes, mobs and bosses alike), and the field
    // of a name in it (nullptr when the class has no such field).
    template <class T> static const std::vector<FieldInfo>& fields();
    static const FieldInfo* find_field(const std::vector<FieldInfo>& fields, std::string_view name);
    // Why a value does not fit a field, in words ("must be a number from 1 to 1000"); empty when it
    // fits. INT takes a whole number and REAL a finite number, each inside the field's range; BOOL
    // and TEXT (TEXTURE) take their type; OBJECT takes a dictionary or an array whose every entry is a
    // finite number inside the field's range (a hero's stats, its grades).
    static std::string value_fault(const FieldInfo& field, const engine::Variant& value);
    // A record as its record file holds it, field by field in table order; ability references are
    // written inline as ability objects and other references empty, so the result stands alone (the
    // ascension cache).
    static engine::Dictionary to_dictionary(const CharClass& record);
    static engine::Dictionary to_dictionary(const AbilityResource& record);

    // Fills a record from a parsed object; false (with the reason in error) when a value is of the
    // wrong type or range or a reference cannot be loaded. Used for record files and by tools. A field
    // the record does not have is ignored with a warning naming it and `source` (the file).
    bool fill(AbilityResource& record, const engine::Dictionary& data, std::string& error,
              std::string_view source = {});
    bool fill(CharClass& record, const engine::Dictionary& data, std::string& error,
              std::string_view source = {});
    bool fill(ItemResource& record, const engine::Dictionary& data, std::string& error);
    bool fill(MagicResource& record, const engine::Dictionary& data, std::string& error);
    bool fill(SkillResource& record, const engine::Dictionary& data, std::string& error);
    bool fill(GlossaryResource& record, const engine::Dictionary& data, std::string& error);
    bool fill(MapMod& record, const engine::Dictionary& data, std::string& error);
    bool fill(MapReward& record, const engine::Dictionary& data, std::string& error);
    bool fill(AdventureMap& record, const engine::Dictionary& data, std::string& error);
    bool fill(AdventureBuilding& record, const engine::Dictionary& data, std::string& error);
    bool fill(Building& record, const engine::Dictionary& data, std::string& error);
    bool fill(OverworldRoamer& record, const engine::Dictionary& data, std::string& error);
    bool fill(ItemShop& record, const engine::Dictionary& data, std::string& error);

private:
    // The object a record file holds; nullopt (logged) when it cannot be read or holds no object.
    static std::optional<engine::Variant> read_object(const std::string& path, const std::string& file);
    template <class T> engine::Ref<T> load_uncached(const std::string& path);
    template <class T>
    bool fill_fields(T& record, const engine::Dictionary& data, std::string& error,
                     std::string_view source = {});

    mutable std::recursive_mutex mutex_;
    std::map<std::string, engine::Ref<engine::RefCounted>> cache_;
    std::set<std::string> failed_;
    std::set<std::string> loading_;
    std::map<std::type_index, std::shared_ptr<void>> kept_;
};

} // namespace game
