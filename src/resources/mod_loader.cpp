/*
 * Turns the JSON files of the mods folder into CharClass records, warning about what it refuses
 * and going on with the rest. load_modded_heroes collects the file paths and hands each to
 * load_mod_file, which parses the text, builds the file's own ability table, converts the hero's
 * fields through ModReader into record form and lets RecordLoader fill the class. Images are
 * decoded as a test, but only their paths are stored. Ability slots are filled last, from the
 * file's table first and then from the built-in abilities, which are indexed on first use and
 * shared through the RecordLoader.
 */
#include "resources/mod_loader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/io/file_system.h"
#include "engine/io/image_header.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "engine/os/os.h"
#include "engine/render/image.h"
#include "resources/record_loader.h"
#include "resources/tag_registry.h"

namespace game {

namespace {

using engine::Dictionary;
using engine::Ref;
using engine::Variant;

// Mod numbers for whole-number fields are cut toward zero inside this range; anything beyond it (or
// not finite) keeps the default, so no conversion is ever undefined.
constexpr double MOD_INT_LIMIT = 9007199254740992.0; // 2^53

// Looked up on each call instead of being kept, so the code follows whichever file system is
// current at that moment.
engine::FileSystem& fs() {
    return engine::FileSystem::current();
}

// A value that is not text counts as blank too, so a required name given as a number is treated as
// missing.
bool is_blank(const Variant& v) {
    return !v.is_string() || engine::strip_edges(v.as_string()).empty();
}

std::string read_string(const Dictionary& d, const char* key, const std::string& fallback = "") {
    const Variant v = d.get(key);
    return v.is_string() ? v.as_string() : fallback;
}

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. The finite and range tests must come before the
// cast, because casting a double that int64_t cannot hold is undefined.
std::optional<int64_t> to_whole(const Variant& v) {
    if (!v.is_num()) return std::nullopt;
    const double x = v.as_float();
    if (!std::isfinite(x) || std::fabs(x) > MOD_INT_LIMIT) return std::nullopt;
    return static_cast<int64_t>(std::trunc(x));
}

// For warning texts only: the format keeps six significant digits, so 1234567 reads as
// 1.23457e+06.
std::string number_text(double v) {
    return fmt::format("{:g}", v);
}

// Turns the values of a mod object into a record-file object, field by field from the record's field
// table: types checked, numbers held to the field's range, value names of the mod maps turned into
// their numbers, colours read from text or number arrays. Every value that cannot be taken as given is
// warned with the file and the field.
class ModReader {
public:
    // The reader keeps a reference to `path`, so the string must outlive it; a temporary passed
    // here would dangle after the constructor.
    explicit ModReader(const std::string& path) : path_(path) {}

    void warn(std::string_view key, const std::string& what) const {
        engine::push_warning(fmt::format("Mod field \"{}\" in {}: {}", key, path_, what));
    }

    // Warns each key of `object` that is neither a mod key of `fields` nor one of `extra`.
    void warn_unknown(const Dictionary& object, const std::vector<FieldInfo>& fields,
                      std::initializer_list<std::string_view> extra) const {
        // Keys are matched against the mod key, not the record name, and fields with an empty mod
        // key never match. A mod that writes the record name of such a field therefore gets the
        // warning.
        for (const Variant& key : object.keys()) {
            const std::string name = key.as_string();
            bool known = std::find(extra.begin(), extra.end(), name) != extra.end();
            for (const FieldInfo& f : fields)
                known = known || (!f.mod_key.empty() && f.mod_key == name);
            if (!known)
                engine::push_warning(fmt::format("Unknown mod field \"{}\" in {} ignored", name, path_));
        }
    }

    // The record-file value of field f from the mod value v, or nullopt when the default stays.
    std::optional<Variant> convert(const FieldInfo& f, const Variant& v) const {
        // The mod form decides first, because a name or a colour needs its own reading whatever
        // the field's kind is. Only PLAIN goes on to the switch on the kind; IMAGE and ABILITY
        // values end in the default, as they are handled outside this class.
        switch (f.mod_form) {
            case ModForm::ROW_NAME:
                return by_name(f, v, ModLoader::CHAR_ROW_MAP);
            case ModForm::GRADE_NAME:
                return by_name(f, v, ModLoader::SCALING_MAP);
            case ModForm::STAT_NAME:
                return by_name(f, v, ModLoader::PREFERRED_STAT_MAP);
            case ModForm::COLOUR:
                return colour(f, v);
            case ModForm::PLAIN:
                break;
            default:
                return std::nullopt;
        }
        switch (f.kind) {
            case FieldKind::TEXT:
            case FieldKind::TEXTURE:
                if (v.is_string()) return v;
                warn(f.mod_key, "not text; the default is kept");
                return std::nullopt;
            case FieldKind::BOOL:
                if (v.is_bool()) return v;
                warn(f.mod_key, "not true or false; the default is kept");
                return std::nullopt;
            case FieldKind::INT: {
                // The fraction is dropped before the range test and without a warning. With a
                // range of 1 to 5, a value of 5.8 becomes 5 and is accepted silently, while 7.9
                // becomes 7 and is then held to 5 with a warning.
                const std::optional<int64_t> n = to_whole(v);
                if (!n) {
                    warn(f.mod_key, v.is_num() ? "not a usable whole number; the default is kept"
                                               : "not a number; the default is kept");
                    return std::nullopt;
                }
                // The clamp runs in double because the field's limits are doubles. No digit is
                // lost, since to_whole lets through nothing beyond 2^53, up to which a double
                // holds each whole number exactly.
                const double held = std::clamp(static_cast<double>(*n), f.min, f.max);
                if (held != static_cast<double>(*n)) {
                    warn(f.mod_key, fmt::format("{} is outside {} to {}; {} is used", *n, number_text(f.min),
                                                number_text(f.max), number_text(held)));
                }
                return Variant(static_cast<int64_t>(held));
            }
            case FieldKind::REAL: {
                // Infinity and NaN are refused before the clamp: NaN compares false with both
                // limits and would pass through it unchanged.
                if (!v.is_num() || !std::isfinite(v.as_float())) {
                    warn(f.mod_key, "not a finite number; the default is kept");
                    return std::nullopt;
                }
                const double x = v.as_float();
                const double held = std::clamp(x, f.min, f.max);
                if (held != x) {
                    warn(f.mod_key, fmt::format("{} is outside {} to {}; {} is used", number_text(x),
                                                number_text(f.min), number_text(f.max), number_text(held)));
                }
                return Variant(held);
            }
            default:
                return std::nullopt;
        }
    }

    // Every mod field of `fields` that `object` holds, converted; blank texts left out when
    // `skip_blank_text` (an override keeps the built-in's text).
    Dictionary read(const Dictionary& object, const std::vector<FieldInfo>& fields,
                    bool skip_blank_text) const {
        // The result is keyed by the record's field name while the input is looked up by the mod
        // key; this is where the two namings meet. A field that is absent or cannot be converted
        // gets no entry, so the value already in the target record stays when it is filled.
        Dictionary out;
        for (const FieldInfo& f : fields) {
            if (f.mod_key.empty() || f.mod_form == ModForm::IMAGE || f.mod_form == ModForm::ABILITY) continue;
            const Variant* value = object.getptr(Variant(std::string(f.mod_key)));
            if (value == nullptr) continue;
            // Only blank text is left out here. A 0 or a false is a real override and goes on to
            // convert.
            if (skip_blank_text && value->is_string() && is_blank(*value)) continue;
            if (std::optional<Variant> converted = convert(f, *value))
                out.set(std::string(f.name), *converted);
        }
        return out;
    }

private:
    template <size_t N>
    std::optional<Variant> by_name(const FieldInfo& f, const Variant& v,
                                   const std::array<std::pair<std::string_view, int64_t>, N>& map) const {
        // Numbers are refused even when they equal one of the mapped values; the mod has to give
        // the name. The warning lists the accepted names in the order of the map.
        if (!v.is_string()) {
            std::string names;
            for (const auto& [entry, value] : map)
                names += (names.empty() ? "" : ", ") + std::string(entry);
            warn(f.mod_key, "not one of the names " + names + "; the default is kept");
            return std::nullopt;
        }
        const std::string name = v.as_string();
        // The comparison is exact, so a different letter case or a space around the name makes it
        // an unknown one.
        for (const auto& [entry, value] : map) {
            if (entry == name) return Variant(value);
        }
        engine::push_warning("Invalid enum value for " + std::string(f.mod_key) + ": " + name);
        return std::nullopt;
    }

    // The two failures of a text differ: without "#" there is no result and the earlier value
    // stays, while "#" followed by unreadable digits gives black. For a hero the earlier value is
    // the white that load_mod_file sets in advance.
    std::optional<Variant> colour(const FieldInfo& f, const Variant& v) const {
        if (v.is_string()) {
            const std::string text = v.as_string();
            if (!engine::begins_with(text, "#")) {
                warn(f.mod_key, "a colour text begins with \"#\"; white is kept");
                return std::nullopt;
            }
            if (std::optional<engine::Color> c = engine::Color::parse_hex(text)) return Variant(*c);
            warn(f.mod_key, "not a colour of 3, 4, 6 or 8 hexadecimal digits; black is used");
            return Variant(engine::Color::black());
        }
        if (v.is_array()) {
            const engine::Array a = v.as_array();
            bool ok = a.size() >= 3;
            // Looks at no more than the first four elements, and the loop stops at the first bad
            // one. [1, 0, 0] gives red 1, green 0, blue 0 and alpha 1; a fifth element would be
            // ignored. The numbers are not held to a range here.
            for (int64_t i = 0; ok && i < std::min<int64_t>(a.size(), 4); ++i)
                ok = a.get(i).is_num() && std::isfinite(a.get(i).as_float());
            if (ok) {
                const float alpha = a.size() >= 4 ? static_cast<float>(a.get(3).as_float()) : 1.0f;
                return Variant(engine::Color(static_cast<float>(a.get(0).as_float()),
                                             static_cast<float>(a.get(1).as_float()),
                                             static_cast<float>(a.get(2).as_float()), alpha));
            }
        }
        warn(f.mod_key, "not a colour (a text \"#rrggbb\" or an array of 3 or 4 numbers); white is kept");
        return std::nullopt;
    }

    // A reference, not a copy, so a reader must not be kept beyond the call that owns the path.
    const std::string& path_;
};

// --- Abilities --------------------------------------------------------------------------------------

const std::vector<FieldInfo>& ability_table() {
    return RecordLoader::fields<AbilityResource>();
}

// Builds an ability from nothing but the mod's object and the record defaults; an empty Ref means
// it was refused and warned. `table_entry` only decides whether "base_ability" is an expected key:
// an object written directly in a slot has no base, so the key is reported there as unknown.
Ref<AbilityResource> make_ability(RecordLoader& records, const Dictionary& d, const std::string& path,
                                  bool table_entry) {
    const ModReader reader(path);
    if (table_entry)
        reader.warn_unknown(d, ability_table(), {"base_ability"});
    else
        reader.warn_unknown(d, ability_table(), {});
    if (is_blank(d.get("ability_name"))) {
        engine::push_warning("Ability missing ability_name in " + path);
        return {};
    }
    auto a = engine::make_ref<AbilityResource>();
    std::string error;
    if (!records.fill(*a, reader.read(d, ability_table(), false), error, path)) {
        engine::push_warning("Ability refused in " + path + ": " + error);
        return {};
    }
    TagRegistry::check_record(*a, path);
    return a;
}

// Tells whether an entry changes its built-in at all; if not, the shared built-in can be used
// without a copy. Keys are not checked against the field table, so an entry with one misspelt key
// and a number still counts, and with_overrides then warns about that key.
bool has_override(const Dictionary& d) {
    for (const Variant& key : d.keys()) {
        if (key.as_string() == "base_ability") continue;
        const Variant v = d.get(key);
        if ((v.is_string() && !is_blank(v)) || v.is_bool() || v.is_num()) return true;
    }
    return false;
}

// Works on a duplicate because `base` is the object held in the built-in lookup; writing to it
// would change the ability for each hero that uses it.
Ref<AbilityResource> with_overrides(RecordLoader& records, const AbilityResource& base, const Dictionary& d,
                                    const std::string& path) {
    const ModReader reader(path);
    reader.warn_unknown(d, ability_table(), {"base_ability"});
    Ref<AbilityResource> copy = base.duplicate();
    std::string error;
    if (!records.fill(*copy, reader.read(d, ability_table(), true), error, path)) {
        engine::push_warning("Ability overrides refused in " + path + ": " + error);
        // A fresh duplicate is returned instead of `copy`, so nothing that the refused fill may
        // have written gets through.
        return base.duplicate();
    }
    return copy;
}

using AbilityTable = std::map<std::string, Ref<AbilityResource>>;

// Maps the ids of one mod file to abilities. An entry is either text naming a built-in, or an
// object that adjusts a built-in or defines a new ability. A bad entry is warned and skipped while
// the rest are kept. If two keys become the same id once their edges are stripped, the later one
// replaces the earlier.
AbilityTable build_ability_table(RecordLoader& records, const Dictionary& root, const std::string& path) {
    AbilityTable table;
    if (!root.has("abilities")) return table;
    const Variant abilities = root.get("abilities");
    if (!abilities.is_dictionary()) {
        engine::push_warning("abilities must be an object in mod JSON: " + path);
        return table;
    }
    const Dictionary entries = abilities.as_dictionary();
    for (const Variant& raw_id : entries.keys()) {
        const std::string id = engine::strip_edges(raw_id.as_string());
        if (id.empty()) continue;
        const Variant value = entries.get(raw_id);
        if (value.is_string()) {
            Ref<AbilityResource> built_in = ModLoader::get_built_in_ability_by_id(records, value.as_string());
            if (built_in)
                table[id] = built_in;
            else
                engine::push_warning("Unknown built-in ability alias '" + value.as_string() + "' in " + path);
            continue;
        }
        if (!value.is_dictionary()) {
            engine::push_warning("Ability must be an object or string: " + id + " in " + path);
            continue;
        }
        const Dictionary object = value.as_dictionary();
        // Without a "base_ability" the entry's own id is tried, so an entry named like a built-in
        // adjusts that built-in. With one, an entry "my_strike" can build on another ability while
        // keeping its own id. If no built-in has the base id, the entry is made as a new ability
        // and needs its own ability_name.
        std::string base_id = id;
        if (!is_blank(object.get("base_ability")))
            base_id = engine::strip_edges(object.get("base_ability").as_string());
        if (Ref<AbilityResource> built_in = ModLoader::get_built_in_ability_by_id(records, base_id)) {
            // When nothing is overridden the table shares the built-in object itself, so what the
            // table returns must not be modified in place.
            table[id] = has_override(object) ? with_overrides(records, *built_in, object, path) : built_in;
            continue;
        }
        if (Ref<AbilityResource> made = make_ability(records, object, path, true)) table[id] = made;
    }
    return table;
}

// An absent key or blank text leaves the slot empty without a warning, since a hero may lack an
// ability. Text that names nothing known, or a value that is neither text nor an object, is warned
// and also leaves it empty.
Ref<AbilityResource> fill_slot(RecordLoader& records, const Dictionary& hero, const char* key,
                               const AbilityTable& table, const std::string& path) {
    if (!hero.has(key)) return {};
    const Variant value = hero.get(key);
    if (value.is_string()) {
        const std::string id = engine::strip_edges(value.as_string());
        if (id.empty()) return {};
        // The file's own table is searched before the built-ins, so an entry under a built-in's id
        // takes its place for this mod's slots. Two slots naming the same id share one ability
        // object.
        auto found = table.find(id);
        if (found != table.end()) return found->second;
        if (Ref<AbilityResource> built_in = ModLoader::get_built_in_ability_by_id(records, id))
            return built_in;
        engine::push_warning("Unknown ability id '" + id + "' for " + key + " in " + path);
        return {};
    }
    if (value.is_dictionary()) {
        const Dictionary object = value.as_dictionary();
        // For an object in a slot, ability_name is first tried as a built-in id. On a match the
        // built-in is used as it is and the object's other fields are not read; otherwise the
        // object defines a new ability.
        if (!is_blank(object.get("ability_name"))) {
            if (Ref<AbilityResource> built_in =
                    ModLoader::get_built_in_ability_by_id(records, object.get("ability_name").as_string())) {
                return built_in;
            }
        }
        return make_ability(records, object, path, false);
    }
    engine::push_warning("Invalid ability slot '" + std::string(key) + "' in " + path);
    return {};
}

// --- Images -----------------------------------------------------------------------------------------

// Reads a file of the mods folder: only a regular file (links followed) of at most `limit` bytes is
// opened, so a link to a device or a pipe never blocks the scan. The reason of a refusal in words.
std::optional<std::string> read_mod_bytes(const std::string& path, uint64_t limit,
                                          std::vector<uint8_t>& out) {
    out.clear();
    engine::FileInfo info;
    if (fs().stat(path, info) != engine::OK) return std::string("it cannot be read");
    if (info.kind != engine::FileInfo::Kind::FILE) return std::string("it is not a regular file");
    if (info.size > limit) {
        return fmt::format("it is larger than {} KB", limit / 1024);
    }
    engine::FileHandle handle;
    if (fs().open(path, engine::FileSystem::Mode::READ, handle) != engine::OK)
        return std::string("it cannot be opened");
    // The result is kept until the handle is closed, so a failed read does not leave the file
    // open.
    const engine::Error read = fs().read_all(handle, out);
    fs().close(handle);
    if (read != engine::OK) return std::string("it cannot be read");
    // The size is tested again on the bytes received, because the file can grow between the stat
    // and the read.
    if (out.size() > limit) return fmt::format("it is larger than {} KB", limit / 1024);
    return std::nullopt;
}

// Loads one image named in the mod; true when it loaded. The image must be a picture file inside the
// mod file's folder: the resolved path (links followed) is checked, not only the text. Its header is
// read before any pixel is decoded, and an image larger than the limits is refused.
bool load_image(const std::string& name, const std::string& folder, const std::string& joined) {
    if (engine::strip_edges(name).empty()) return false;
    // Besides absolute paths this refuses a leading backslash and a second character of ":", which
    // catches Windows drive forms such as "C:face.png" on any platform.
    if (engine::path::is_absolute(name) || engine::begins_with(name, "\\") ||
        (name.size() >= 2 && name[1] == ':')) {
        engine::push_warning("Absolute paths are not allowed for mod textures: " + name);
        return false;
    }
    // Matches two dots anywhere in the name, so a harmless "face..png" is refused as well.
    if (engine::contains(name, "..")) {
        engine::push_warning("Parent folder paths are not allowed for mod textures: " + name);
        return false;
    }
    if (!fs().exists(joined)) {
        engine::push_warning("Missing mod texture: " + joined);
        return false;
    }
    const std::string ext = engine::to_lower(engine::path::get_extension(joined));
    bool supported = false;
    for (std::string_view allowed : ModLoader::IMAGE_EXTENSIONS)
        supported = supported || ext == allowed;
    if (!supported) {
        engine::push_warning("Unsupported mod texture type: " + joined);
        return false;
    }
    if (!engine::path::is_path_under(folder, joined) || fs().is_dir(joined)) {
        engine::push_warning("Mod texture is outside the mod folder: " + joined);
        return false;
    }
    std::vector<uint8_t> bytes;
    if (std::optional<std::string> refused = read_mod_bytes(joined, ModLoader::MAX_IMAGE_BYTES, bytes)) {
        engine::push_warning("Mod texture refused, " + *refused + ": " + joined);
        return false;
    }
    const std::optional<engine::ImageSize> size = engine::read_image_size(bytes.data(), bytes.size());
    if (!size) {
        engine::push_warning("Mod texture refused, it is not a PNG, JPEG or WebP image: " + joined);
        return false;
    }
    // The sides are tested first, then the area. The width is widened to 64 bits before
    // multiplying: 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits and pass the area test.
    if (size->width == 0 || size->height == 0 || size->width > ModLoader::MAX_IMAGE_SIDE ||
        size->height > ModLoader::MAX_IMAGE_SIDE ||
        uint64_t{size->width} * size->height > ModLoader::MAX_IMAGE_PIXELS) {
        engine::push_warning(fmt::format(
            "Mod texture refused, it is {} x {} pixels (at most {} on a side and "
            "{} pixels): {}",
            size->width, size->height, ModLoader::MAX_IMAGE_SIDE, ModLoader::MAX_IMAGE_PIXELS, joined));
        return false;
    }
    // The decoded image is dropped at once. Decoding only proves that the data behind the header
    // is usable; the caller stores the path.
    if (engine::Image::load_from_memory(bytes.data(), bytes.size()).is_empty()) {
        engine::push_warning("Could not load mod texture: " + joined);
        return false;
    }
    return true;
}

// Walks the mods folder: every real folder once (a link back to a folder already seen is skipped),
// nothing outside the mods folder, at most MAX_FOLDER_DEPTH deep and MAX_MOD_FILES files.
struct ModScan {
    std::string root;
    // Device and inode together identify a folder whatever path leads to it, which a comparison of
    // path texts could not do through links.
    std::set<std::pair<uint64_t, uint64_t>> seen_folders;
    std::vector<std::string> files;
    // Keeps the file limit to one warning, however many files lie beyond it.
    bool file_limit_reported = false;
};

// `depth` is 0 for the mods folder itself and grows by one per level. With a limit of 3,
// mods/a/b/c is still read, at depth 3, but a folder inside c is skipped. Failures are warned and
// end only the branch they concern.
void collect_json_files(ModScan& scan, const std::string& folder, int depth) {
    engine::FileInfo info;
    if (fs().stat(folder, info) != engine::OK || info.kind != engine::FileInfo::Kind::DIR) {
        engine::push_warning("Could not open mod folder: " + folder);
        return;
    }
    // The folder is recorded before its entries are walked, so a link back to it or to one of its
    // parents is already known when reached. This ends the recursion for such links.
    if (!scan.seen_folders.insert({info.device, info.inode}).second) {
        engine::push_warning("Mod folder skipped, it was already read (a link to a folder seen before): " +
                             folder);
        return;
    }
    std::vector<engine::DirEntry> entries;
    if (fs().list_dir(folder, entries) != engine::OK) {
        engine::push_warning("Could not open mod folder: " + folder);
        return;
    }
    for (const engine::DirEntry& entry : entries) {
        const std::string child = engine::path::join(folder, entry.name);
        const bool json = engine::to_lower(engine::path::get_extension(entry.name)) == "json";
        // Folders whose names begin with a dot are passed over without a warning, as are files
        // that are not JSON. The name of a JSON file may begin with a dot.
        if (entry.is_dir && engine::begins_with(entry.name, ".")) continue;
        if (!entry.is_dir && !json) continue;
        // A link that names nothing resolvable (a loop of links, or one to a missing file) says so.
        engine::FileInfo target;
        if (const engine::Error err = fs().stat(child, target); err != engine::OK) {
            // Read straight after the failed stat, before another file system call can replace the
            // error number.
            const int os_error = engine::FileSystem::last_os_error();
            engine::push_warning(os_error == ELOOP
                                     ? "Mod file refused, it is a loop of links: " + child
                                     : "Mod file refused, it cannot be resolved (" +
                                           engine::FileSystem::describe_error(err) + "): " + child);
            continue;
        }
        // Tested for folders as well as files, and before descending, so a link cannot carry the
        // walk out of the mods folder.
        if (!engine::path::is_path_under(scan.root, child)) {
            engine::push_warning("Mod file refused, it leads outside the mods folder: " + child);
            continue;
        }
        if (entry.is_dir) {
            if (depth >= ModLoader::MAX_FOLDER_DEPTH) {
                engine::push_warning(fmt::format("Mod folder skipped, it is more than {} folders deep: {}",
                                                 ModLoader::MAX_FOLDER_DEPTH, child));
                continue;
            }
            collect_json_files(scan, child, depth + 1);
            continue;
        }
        if (scan.files.size() >= ModLoader::MAX_MOD_FILES) {
            if (!scan.file_limit_reported) {
                engine::push_warning(fmt::format("Mod file skipped, more than {} mod files were found: {}",
                                                 ModLoader::MAX_MOD_FILES, child));
                scan.file_limit_reported = true;
            }
            // The walk goes on after the limit is reached, but adds no more files.
            continue;
        }
        scan.files.push_back(child);
    }
}

// The built-in abilities by id a loader loaded, kept with that loader.
struct BuiltIns {
    // Guards both members below; the functions that use them take the lock first.
    std::mutex mutex;
    bool built = false;
    std::map<std::string, Ref<AbilityResource>> lookup;
};

// The caller must hold the mutex. It is not recursive, so nothing called from here may look up a
// built-in ability through ModLoader, or the thread would lock it twice.
void build_lookup(RecordLoader& records, BuiltIns& b) {
    // Set before the work, so a missing folder or a record that does not load is not tried again
    // at each lookup, but only after reset_built_in_lookup.
    b.built = true;
    b.lookup.clear();
    for (std::string_view folder : ModLoader::BUILT_IN_ABILITY_FOLDERS) {
        const std::string dir =
            engine::path::globalize(std::string(engine::path::RES_PREFIX) + std::string(folder));
        if (!fs().is_dir(dir)) {
            engine::push_warning("Could not open built-in ability folder: " + dir);
            continue;
        }
        for (const std::string& record_path : records.list_records(folder, false)) {
            Ref<AbilityResource> ability = records.load<AbilityResource>(record_path);
            if (!ability) continue;
            const std::string id = engine::path::get_file(record_path);
            // The first ability found under an id wins, so the order of BUILT_IN_ABILITY_FOLDERS
            // decides between folders that hold the same file name.
            if (b.lookup.count(id)) {
                engine::push_warning("Duplicate built-in ability id found: " + id + " at " +
                                     RecordLoader::file_path(record_path));
                continue;
            }
            b.lookup[id] = ability;
        }
    }
}

} // namespace

// The environment variable takes precedence over the folder beside the executable.
std::string ModLoader::get_mods_directory() {
    if (engine::OS::has_environment(MODS_DIR_ENV)) return engine::OS::get_environment(MODS_DIR_ENV);
    return engine::path::join(engine::OS::get_executable_dir(), MODS_FOLDER_NAME);
}

// Builds the index on the first call, under the lock, so that two threads cannot build it at once.
// An unknown id gives an empty Ref without a warning; the callers decide what to report. The Ref
// points to the shared object, so duplicate it before changing it.
Ref<AbilityResource> ModLoader::get_built_in_ability_by_id(RecordLoader& records, std::string_view raw_id) {
    BuiltIns& b = records.kept<BuiltIns>();
    std::lock_guard lock(b.mutex);
    if (!b.built) build_lookup(records, b);
    std::string id = engine::strip_edges(raw_id);
    // The index holds ids without the record suffix; cutting it here lets a mod name an ability
    // with or without it.
    if (engine::ends_with(id, RecordLoader::RECORD_SUFFIX))
        id.resize(id.size() - RecordLoader::RECORD_SUFFIX.size());
    auto found = b.lookup.find(id);
    return found == b.lookup.end() ? Ref<AbilityResource>() : found->second;
}

// Only marks the index as not built; the next lookup reads the folders again. Abilities already
// handed out stay alive through their own references.
void ModLoader::reset_built_in_lookup(RecordLoader& records) {
    BuiltIns& b = records.kept<BuiltIns>();
    std::lock_guard lock(b.mutex);
    b.built = false;
    b.lookup.clear();
}

// Returns an empty Ref, after a warning, when the file, the name or the main image is unusable.
// Lesser errors cost only the field, the image or the ability concerned. The cheap checks on
// required texts come before the ability table and the images are touched.
Ref<CharClass> ModLoader::load_mod_file(RecordLoader& records, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::optional<std::string> refused = read_mod_bytes(path, MAX_JSON_BYTES, bytes)) {
        engine::push_warning("Mod file refused, " + *refused + ": " + path);
        return {};
    }
    const std::string text(bytes.begin(), bytes.end());
    if (engine::strip_edges(text).empty()) {
        engine::push_warning("Empty or unreadable mod JSON: " + path);
        return {};
    }
    // Numbers are all parsed as floats, so 3 and 3.0 reach ModReader alike and to_whole alone
    // decides what becomes a whole number.
    const std::optional<Variant> parsed = engine::JSON::parse(text, engine::JSON::Numbers::ALL_FLOAT);
    if (!parsed || !parsed->is_dictionary()) {
        engine::push_warning("Invalid mod JSON object: " + path);
        return {};
    }
    const Dictionary root = parsed->as_dictionary();
    // Two layouts are accepted: the hero under a "hero" key with "abilities" beside it, or the
    // hero's fields directly in the root. In both, the ability table is read from the root, which
    // is why "abilities" is a known key there in either case.
    Dictionary hero = root;
    if (root.has("hero")) {
        if (!root.get("hero").is_dictionary()) {
            engine::push_warning("Mod JSON hero field must be an object: " + path);
            return {};
        }
        hero = root.get("hero").as_dictionary();
    }
    if (is_blank(hero.get("char_name"))) {
        engine::push_warning("Mod hero missing char_name: " + path);
        return {};
    }
    if (is_blank(hero.get("char_texture"))) {
        engine::push_warning("Mod hero missing char_texture: " + path);
        return {};
    }
    const AbilityTable table = build_ability_table(records, root, path);
    const std::vector<FieldInfo>& fields = RecordLoader::fields<CharClass>();
    const ModReader reader(path);
    if (root.has("hero")) {
        reader.warn_unknown(root, {}, {"hero", "abilities"});
        reader.warn_unknown(hero, fields, {});
    } else {
        reader.warn_unknown(hero, fields, {"abilities"});
    }

    // The record-file form of what the mod gives, then the fixed values of every mod class; the
    // record's own loader fills the class from it.
    Dictionary record;
    const engine::Color white = engine::Color::white();
    // White goes in before the mod's values, so a colour that is absent or refused ends as white
    // and not as the record's own default.
    for (const FieldInfo& f : fields) {
        if (f.mod_form == ModForm::COLOUR) record.set(std::string(f.name), white);
    }
    for (const auto& [key, value] : reader.read(hero, fields, false))
        record.set(key, value);
    // Set after the mod's values, so that a mod file cannot change them.
    record.set("ascension_class", false);
    record.set("is_hero", true);
    record.set("is_boss", false);
    record.set("mod_char", true);
    record.set("category", std::string(MOD_CATEGORY));
    auto c = engine::make_ref<CharClass>();
    std::string error;
    if (!records.fill(*c, record, error, path)) {
        engine::push_warning("Mod hero refused: " + path + ": " + error);
        return {};
    }

    // Images: each path field holds the folder joined with the name given, loaded or not.
    const std::string folder = engine::path::get_base_dir(path);
    // Ties an image field to the two places that receive its path, so one loop treats the five
    // images alike.
    struct Image {
        const char* field;
        std::string CharClass::Art::*texture;
        std::string CharClass::ModSource::*mod_path;
    };
    const Image images[] = {
        {"char_texture", &CharClass::Art::char_texture, &CharClass::ModSource::char_texture_path},
        {"syn_texture", &CharClass::Art::syn_texture, &CharClass::ModSource::syn_texture_path},
        {"hero_body", &CharClass::Art::hero_body, &CharClass::ModSource::body_texture_path},
        {"hero_arms", &CharClass::Art::hero_arms, &CharClass::ModSource::arms_texture_path},
        {"hero_head", &CharClass::Art::hero_head, &CharClass::ModSource::head_texture_path},
    };
    bool main_loaded = false;
    bool syn_loaded = false;
    for (const Image& image : images) {
        const FieldInfo* f = RecordLoader::find_field(fields, image.field);
        const std::string key = f != nullptr ? std::string(f->mod_key) : std::string(image.field);
        const Variant* given = hero.getptr(Variant(key));
        if (given != nullptr && !given->is_string()) reader.warn(key, "not an image file name; none is used");
        const std::string name = read_string(hero, key.c_str());
        const std::string joined = folder + "/" + name;
        // Stored even when loading fails or no name is given. In folder "mods/a", "face.png" gives
        // "mods/a/face.png" and a missing name gives "mods/a/". The art field below, by contrast,
        // is set only for an image that loaded.
        c->mod.*image.mod_path = joined;
        const bool loaded = load_image(name, folder, joined);
        if (loaded) c->art.*image.texture = joined;
        if (image.texture == &CharClass::Art::char_texture) main_loaded = loaded;
        if (image.texture == &CharClass::Art::syn_texture) syn_loaded = loaded;
    }
    // Only the main image is required; the others may fail and leave their art field as it was.
    if (!main_loaded) {
        engine::push_warning("Mod hero missing valid char_texture: " + path);
        return {};
    }
    // Must follow the check above, so the path borrowed for the missing image is known to have
    // loaded.
    if (!syn_loaded) c->art.syn_texture = c->art.char_texture;

    c->passive = fill_slot(records, hero, "passive", table, path);
    c->ability = fill_slot(records, hero, "ability", table, path);
    c->synergy_ability = fill_slot(records, hero, "synergy_ability", table, path);
    c->ultimate = fill_slot(records, hero, "ultimate", table, path);
    // Runs after the slots are filled, so the check sees the finished class.
    TagRegistry::check_record(*c, path);
    return c;
}

// Creates the mods folder when it is missing, then finds the files before loading any of them. A
// refused file adds no hero and does not stop those after it, so the result may be empty but holds
// no empty Ref, and follows the order of the scan.
std::vector<Ref<CharClass>> ModLoader::load_modded_heroes(RecordLoader& records) {
    std::vector<Ref<CharClass>> heroes;
    const std::string folder = get_mods_directory();
    if (!fs().is_dir(folder) && fs().make_dir_recursive(folder) != engine::OK) {
        engine::push_warning("Could not create mods folder: " + folder);
        return heroes;
    }
    ModScan scan;
    scan.root = folder;
    collect_json_files(scan, folder, 0);
    for (const std::string& file : scan.files) {
        if (Ref<CharClass> hero = load_mod_file(records, file)) heroes.push_back(hero);
    }
    engine::print("Loaded modded heroes: " + std::to_string(heroes.size()));
    return heroes;
}

} // namespace game
