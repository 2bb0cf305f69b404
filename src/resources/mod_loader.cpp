#include "resources/mod_loader.h"

#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/io/file_system.h"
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

// Mod numbers are cut to whole numbers inside this range; anything beyond it (or not finite) keeps
// the default, so no conversion is ever undefined.
constexpr double MOD_INT_LIMIT = 9007199254740992.0; // 2^53

engine::FileSystem& fs() {
    return engine::FileSystem::current();
}

bool is_blank(const Variant& v) {
    return !v.is_string() || engine::strip_edges(v.as_string()).empty();
}

std::string read_string(const Dictionary& d, const char* key, const std::string& fallback = "") {
    const Variant v = d.get(key);
    return v.is_string() ? v.as_string() : fallback;
}

bool read_bool(const Dictionary& d, const char* key, bool fallback) {
    const Variant v = d.get(key);
    return v.is_bool() ? v.as_bool() : fallback;
}

std::optional<int64_t> to_whole(const Variant& v) {
    if (!v.is_num()) return std::nullopt;
    const double x = v.as_float();
    if (!std::isfinite(x) || std::fabs(x) > MOD_INT_LIMIT) return std::nullopt;
    return static_cast<int64_t>(std::trunc(x));
}

int64_t read_int(const Dictionary& d, const char* key, int64_t fallback) {
    return to_whole(d.get(key)).value_or(fallback);
}

double read_real(const Dictionary& d, const char* key, double fallback) {
    const Variant v = d.get(key);
    if (!v.is_num() || !std::isfinite(v.as_float())) return fallback;
    return v.as_float();
}

template <size_t N>
int64_t read_enum(const Dictionary& d, const char* key,
                  const std::array<std::pair<std::string_view, int64_t>, N>& map, int64_t fallback) {
    const Variant v = d.get(key);
    if (!v.is_string()) return fallback;
    const std::string name = v.as_string();
    for (const auto& [entry, value] : map) {
        if (entry == name) return value;
    }
    engine::push_warning("Invalid enum value for " + std::string(key) + ": " + name);
    return fallback;
}

engine::Color read_color(const Dictionary& d, const char* key, const engine::Color& fallback) {
    const Variant v = d.get(key);
    if (v.is_string()) {
        const std::string text = v.as_string();
        if (!engine::begins_with(text, "#")) return fallback;
        return engine::Color::parse_hex(text).value_or(engine::Color::black());
    }
    if (v.is_array()) {
        const engine::Array a = v.as_array();
        if (a.size() < 3) return fallback;
        for (int64_t i = 0; i < std::min<int64_t>(a.size(), 4); ++i) {
            if (!a.get(i).is_num() || !std::isfinite(a.get(i).as_float())) return fallback;
        }
        const float alpha = a.size() >= 4 ? static_cast<float>(a.get(3).as_float()) : 1.0f;
        return engine::Color(static_cast<float>(a.get(0).as_float()), static_cast<float>(a.get(1).as_float()),
                             static_cast<float>(a.get(2).as_float()), alpha);
    }
    return fallback;
}

// --- Abilities --------------------------------------------------------------------------------------

const char* const ABILITY_STRING_KEYS[] = {"ability_name",
                                           "ability_desc",
                                           "ability_tags",
                                           "ability_target_tags",
                                           "ability_animation",
                                           "alternate_ascended_desc",
                                           "combined_desc",
                                           "prefix",
                                           "suffix",
                                           "combined_tags",
                                           "combined_target_tags",
                                           "main_stat",
                                           "second_stat",
                                           "third_stat"};

std::string* ability_string_field(AbilityResource& a, std::string_view key) {
    if (key == "ability_name") return &a.ability_name;
    if (key == "ability_desc") return &a.ability_desc;
    if (key == "ability_tags") return &a.ability_tags;
    if (key == "ability_target_tags") return &a.ability_target_tags;
    if (key == "ability_animation") return &a.ability_animation;
    if (key == "alternate_ascended_desc") return &a.alternate_ascended_desc;
    if (key == "combined_desc") return &a.combined_desc;
    if (key == "prefix") return &a.prefix;
    if (key == "suffix") return &a.suffix;
    if (key == "combined_tags") return &a.combined_tags;
    if (key == "combined_target_tags") return &a.combined_target_tags;
    if (key == "main_stat") return &a.main_stat;
    if (key == "second_stat") return &a.second_stat;
    if (key == "third_stat") return &a.third_stat;
    return nullptr;
}

Ref<AbilityResource> make_ability(const Dictionary& d, const std::string& path) {
    if (is_blank(d.get("ability_name"))) {
        engine::push_warning("Ability missing ability_name in " + path);
        return {};
    }
    auto a = engine::make_ref<AbilityResource>();
    for (const char* key : ABILITY_STRING_KEYS)
        *ability_string_field(*a, key) = read_string(d, key);
    a->ability_sfx = read_int(d, "ability_sfx", 0);
    a->prefer_prefix = read_bool(d, "prefer_prefix", false);
    a->combined_additive = read_bool(d, "combined_additive", false);
    TagRegistry::check_record(*a, path);
    return a;
}

bool has_override(const Dictionary& d) {
    for (const Variant& key : d.keys()) {
        if (key.as_string() == "base_ability") continue;
        const Variant v = d.get(key);
        if ((v.is_string() && !is_blank(v)) || v.is_bool() || v.is_num()) return true;
    }
    return false;
}

Ref<AbilityResource> with_overrides(const AbilityResource& base, const Dictionary& d) {
    Ref<AbilityResource> copy = base.duplicate();
    for (const char* key : ABILITY_STRING_KEYS) {
        const Variant v = d.get(key);
        if (v.is_string() && !is_blank(v)) *ability_string_field(*copy, key) = v.as_string();
    }
    if (std::optional<int64_t> sfx = to_whole(d.get("ability_sfx"))) copy->ability_sfx = *sfx;
    if (d.get("prefer_prefix").is_bool()) copy->prefer_prefix = d.get("prefer_prefix").as_bool();
    if (d.get("combined_additive").is_bool()) copy->combined_additive = d.get("combined_additive").as_bool();
    return copy;
}

using AbilityTable = std::map<std::string, Ref<AbilityResource>>;

AbilityTable build_ability_table(const Dictionary& root, const std::string& path) {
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
            Ref<AbilityResource> built_in = ModLoader::get_built_in_ability_by_id(value.as_string());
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
        std::string base_id = id;
        if (!is_blank(object.get("base_ability")))
            base_id = engine::strip_edges(object.get("base_ability").as_string());
        if (Ref<AbilityResource> built_in = ModLoader::get_built_in_ability_by_id(base_id)) {
            table[id] = has_override(object) ? with_overrides(*built_in, object) : built_in;
            continue;
        }
        if (Ref<AbilityResource> made = make_ability(object, path)) table[id] = made;
    }
    return table;
}

Ref<AbilityResource> fill_slot(const Dictionary& hero, const char* key, const AbilityTable& table,
                               const std::string& path) {
    if (!hero.has(key)) return {};
    const Variant value = hero.get(key);
    if (value.is_string()) {
        const std::string id = engine::strip_edges(value.as_string());
        if (id.empty()) return {};
        auto found = table.find(id);
        if (found != table.end()) return found->second;
        if (Ref<AbilityResource> built_in = ModLoader::get_built_in_ability_by_id(id)) return built_in;
        engine::push_warning("Unknown ability id '" + id + "' for " + key + " in " + path);
        return {};
    }
    if (value.is_dictionary()) {
        const Dictionary object = value.as_dictionary();
        if (!is_blank(object.get("ability_name"))) {
            if (Ref<AbilityResource> built_in =
                    ModLoader::get_built_in_ability_by_id(object.get("ability_name").as_string())) {
                return built_in;
            }
        }
        return make_ability(object, path);
    }
    engine::push_warning("Invalid ability slot '" + std::string(key) + "' in " + path);
    return {};
}

// --- Images -----------------------------------------------------------------------------------------

// Loads one image named in the mod; true when it loaded. The image must be a picture file inside the
// mod file's folder: the resolved path (links followed) is checked, not only the text.
bool load_image(const std::string& name, const std::string& folder, const std::string& joined) {
    if (engine::strip_edges(name).empty()) return false;
    if (engine::path::is_absolute(name) || engine::begins_with(name, "\\") ||
        (name.size() >= 2 && name[1] == ':')) {
        engine::push_warning("Absolute paths are not allowed for mod textures: " + name);
        return false;
    }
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
    if (engine::Image::load_from_file(joined).is_empty()) {
        engine::push_warning("Could not load mod texture: " + joined);
        return false;
    }
    return true;
}

void collect_json_files(const std::string& folder, std::vector<std::string>& out) {
    std::vector<engine::DirEntry> entries;
    if (fs().list_dir(folder, entries) != engine::OK) {
        engine::push_warning("Could not open mod folder: " + folder);
        return;
    }
    for (const engine::DirEntry& entry : entries) {
        const std::string child = engine::path::join(folder, entry.name);
        if (entry.is_dir) {
            if (!engine::begins_with(entry.name, ".")) collect_json_files(child, out);
        } else if (engine::to_lower(engine::path::get_extension(entry.name)) == "json") {
            out.push_back(child);
        }
    }
}

struct BuiltIns {
    std::mutex mutex;
    bool built = false;
    std::map<std::string, Ref<AbilityResource>> lookup;
};

BuiltIns& built_ins() {
    static BuiltIns b;
    return b;
}

void build_lookup(BuiltIns& b) {
    b.built = true;
    b.lookup.clear();
    RecordLoader& records = RecordLoader::singleton();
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

std::string ModLoader::get_mods_directory() {
    if (engine::OS::has_environment(MODS_DIR_ENV)) return engine::OS::get_environment(MODS_DIR_ENV);
    return engine::path::join(engine::OS::get_executable_dir(), MODS_FOLDER_NAME);
}

Ref<AbilityResource> ModLoader::get_built_in_ability_by_id(std::string_view raw_id) {
    BuiltIns& b = built_ins();
    std::lock_guard lock(b.mutex);
    if (!b.built) build_lookup(b);
    std::string id = engine::strip_edges(raw_id);
    if (engine::ends_with(id, RecordLoader::RECORD_SUFFIX))
        id.resize(id.size() - RecordLoader::RECORD_SUFFIX.size());
    auto found = b.lookup.find(id);
    return found == b.lookup.end() ? Ref<AbilityResource>() : found->second;
}

void ModLoader::reset_built_in_lookup() {
    BuiltIns& b = built_ins();
    std::lock_guard lock(b.mutex);
    b.built = false;
    b.lookup.clear();
}

Ref<CharClass> ModLoader::load_mod_file(const std::string& path) {
    std::string text;
    if (engine::FileSystem::read_text(path, text) != engine::OK || engine::strip_edges(text).empty()) {
        engine::push_warning("Empty or unreadable mod JSON: " + path);
        return {};
    }
    const std::optional<Variant> parsed = engine::JSON::parse(text, engine::JSON::Numbers::ALL_FLOAT);
    if (!parsed || !parsed->is_dictionary()) {
        engine::push_warning("Invalid mod JSON object: " + path);
        return {};
    }
    const Dictionary root = parsed->as_dictionary();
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
    const AbilityTable table = build_ability_table(root, path);

    auto c = engine::make_ref<CharClass>();
    c->char_name = read_string(hero, "char_name");
    c->char_description = read_string(hero, "char_description");
    c->synergy_name = read_string(hero, "synergy_name");
    c->synergy_description = read_string(hero, "synergy_description");
    c->syn_from = read_string(hero, "syn_from");
    c->flying = read_bool(hero, "flying", false);
    c->char_row = read_enum(hero, "char_row", CHAR_ROW_MAP, RecordEnums::FRONT_ROW);
    c->ascension_class = false;
    c->is_hero = true;
    c->is_boss = false;
    c->mod_char = true;
    const engine::Color white = engine::Color::white();
    c->syn_emissive = read_bool(hero, "syn_emissive", false);
    c->syn_emissive_color = read_color(hero, "syn_emissive_color", white);
    c->emissive = read_bool(hero, "emissive", false);
    c->emissison_color = read_color(hero, "emission_color", white);
    c->aura_color = read_color(hero, "aura_color", white);

    const std::string folder = engine::path::get_base_dir(path);
    struct Image {
        const char* key;
        std::string CharClass::*texture;
        std::string CharClass::*mod_path;
    };
    const Image images[] = {
        {"char_texture", &CharClass::char_texture, &CharClass::mod_char_texture_path},
        {"syn_texture", &CharClass::syn_texture, &CharClass::mod_syn_texture_path},
        {"body_texture", &CharClass::hero_body, &CharClass::mod_body_texture_path},
        {"arms_texture", &CharClass::hero_arms, &CharClass::mod_arms_texture_path},
        {"head_texture", &CharClass::hero_head, &CharClass::mod_head_texture_path},
    };
    bool main_loaded = false;
    bool syn_loaded = false;
    for (const Image& image : images) {
        const std::string name = read_string(hero, image.key);
        const std::string joined = folder + "/" + name;
        (*c).*image.mod_path = joined;
        const bool loaded = load_image(name, folder, joined);
        if (loaded) (*c).*image.texture = joined;
        if (image.texture == &CharClass::char_texture) main_loaded = loaded;
        if (image.texture == &CharClass::syn_texture) syn_loaded = loaded;
    }
    if (!main_loaded) {
        engine::push_warning("Mod hero missing valid char_texture: " + path);
        return {};
    }
    if (!syn_loaded) c->syn_texture = c->char_texture;

    c->passive = fill_slot(hero, "passive", table, path);
    c->ability = fill_slot(hero, "ability", table, path);
    c->synergy_ability = fill_slot(hero, "synergy_ability", table, path);
    c->ultimate = fill_slot(hero, "ultimate", table, path);
    c->charge_speed = read_real(hero, "charge_speed", 0.5);
    c->ult_speed = read_real(hero, "ult_speed", 0.1);
    c->prefer_body = read_bool(hero, "prefer_body", false);
    c->prefer_prefix = read_bool(hero, "prefer_prefix", false);
    c->prefix = read_string(hero, "prefix");
    c->suffix = read_string(hero, "suffix");
    c->base_health = read_int(hero, "base_health", 100);
    c->str_scaling = read_enum(hero, "str_scaling", SCALING_MAP, RecordEnums::GRADE_C);
    c->con_scaling = read_enum(hero, "con_scaling", SCALING_MAP, RecordEnums::GRADE_C);
    c->dex_scaling = read_enum(hero, "dex_scaling", SCALING_MAP, RecordEnums::GRADE_C);
    c->mag_scaling = read_enum(hero, "mag_scaling", SCALING_MAP, RecordEnums::GRADE_C);
    c->def_scaling = read_enum(hero, "def_scaling", SCALING_MAP, RecordEnums::GRADE_C);
    c->mdf_scaling = read_enum(hero, "mdf_scaling", SCALING_MAP, RecordEnums::GRADE_C);
    c->preferred_stat = read_enum(hero, "preferred_stat", PREFERRED_STAT_MAP, RecordEnums::STAT_NONE);
    c->category = std::string(MOD_CATEGORY);
    c->resistances = read_string(hero, "resistances");
    c->weaknesses = read_string(hero, "weaknesses");
    TagRegistry::check_record(*c, path);
    return c;
}

std::vector<Ref<CharClass>> ModLoader::load_modded_heroes() {
    std::vector<Ref<CharClass>> heroes;
    const std::string folder = get_mods_directory();
    if (!fs().is_dir(folder) && fs().make_dir_recursive(folder) != engine::OK) {
        engine::push_warning("Could not create mods folder: " + folder);
        return heroes;
    }
    std::vector<std::string> files;
    collect_json_files(folder, files);
    for (const std::string& file : files) {
        if (Ref<CharClass> hero = load_mod_file(file)) heroes.push_back(hero);
    }
    engine::print("Loaded modded heroes: " + std::to_string(heroes.size()));
    return heroes;
}

} // namespace game
