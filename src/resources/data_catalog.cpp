#include "resources/data_catalog.h"

#include <mutex>
#include <optional>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"

namespace game {

engine::Dictionary DataCatalog::default_hero_dict() {
    engine::Dictionary d;
    d.set("hero_name", "");
    d.set("base_class", "");
    d.set("hero_class", "");
    d.set("level", 1.0);
    d.set("stat_biases", engine::Dictionary());
    d.set("scaling_array", engine::Array());
    d.set("stats", engine::Dictionary());
    d.set("max_health", 100.0);
    d.set("base_health", 100.0);
    d.set("current_exp", 0.0);
    d.set("exp_required", 0.0);
    d.set("charge_speed", 0.5);
    d.set("syn_exp", 0.0);
    d.set("syn_exp_to_evolve", 0.0);
    d.set("has_evolved", false);
    d.set("synergy_class", "");
    d.set("is_ascended", false);
    d.set("ascended_class1", "");
    d.set("ascended_class2", "");
    d.set("cheated_death", false);
    d.set("ultimate_charge", 0.0);
    d.set("spawn_index", int64_t{-1});
    d.set("row", int64_t{-1});
    return d;
}

engine::Dictionary DataCatalog::default_battle_stat_dict() {
    engine::Dictionary d;
    d.set("hero_id", "");
    d.set("hero_name", "");
    d.set("is_ascended", false);
    // Live objects (the ascended sprite sheet, the combat-log buffer) are attached by the character
    // that owns the dictionary; the template holds none, and readers show nothing for a missing one.
    d.set("ascension_texture", engine::Variant());
    d.set("ascended_class1", "");
    d.set("ascended_class2", "");
    d.set("character_texture", "");
    d.set("character_class", "");
    d.set("base_character_class", "");
    d.set("syn_character_class", "");
    d.set("alive", int64_t{0});
    d.set("start_lvl", int64_t{0});
    d.set("end_lvl", int64_t{0});
    d.set("exp_gained", 0.0);
    d.set("damage_dealt", 0.0);
    d.set("damage_dealt_dps", int64_t{0});
    d.set("healing_dealt_dps", int64_t{0});
    d.set("boss_dps", int64_t{0});
    d.set("boss_damage_dealt", 0.0);
    d.set("enemies_killed", int64_t{0});
    d.set("kill_assists", int64_t{0});
    d.set("healing_dealt", 0.0);
    d.set("damage_taken", 0.0);
    d.set("unblockable_damage_taken", 0.0);
    d.set("attacks_blocked", int64_t{0});
    d.set("attacks_dodged", int64_t{0});
    d.set("attacks_taken", int64_t{0});
    d.set("attacks_taken_dps", 0.0);
    d.set("potential_damage", 0.0);
    d.set("ability_used", int64_t{0});
    d.set("ultimate_used", int64_t{0});
    d.set("special_stats", engine::Dictionary());
    d.set("time_active", int64_t{1});
    d.set("close_calls", int64_t{0});
    d.set("crits", int64_t{0});
    d.set("combat_log", engine::Variant());
    return d;
}

namespace {

struct NameState {
    std::mutex mutex;
    std::optional<DataCatalog::NameTables> loaded;
    const DataCatalog::NameTables* override_tables = nullptr;
};

NameState& names() {
    static NameState s;
    return s;
}

bool read_list(const engine::Dictionary& root, const char* key, std::vector<std::string>& out,
               std::string& error) {
    const engine::Variant value = root.get(key);
    if (!value.is_array()) {
        error = std::string("missing list \"") + key + "\"";
        return false;
    }
    out.clear();
    for (const engine::Variant& entry : value.as_array()) {
        if (!entry.is_string()) {
            error = std::string("non-text entry in \"") + key + "\"";
            return false;
        }
        out.push_back(entry.as_string());
    }
    return true;
}

} // namespace

bool DataCatalog::parse_name_tables(std::string_view json_text, NameTables& out, std::string& error) {
    engine::JSON::ParseError parse_error;
    const std::optional<engine::Variant> parsed =
        engine::JSON::parse(json_text, engine::JSON::Numbers::KEEP_INTEGERS, &parse_error);
    if (!parsed) {
        error = parse_error.message;
        return false;
    }
    if (!parsed->is_dictionary()) {
        error = "top level is not an object";
        return false;
    }
    const engine::Dictionary root = parsed->as_dictionary();
    NameTables tables;
    if (!read_list(root, "first_names", tables.first_names, error) ||
        !read_list(root, "nicknames", tables.nicknames, error) ||
        !read_list(root, "titles", tables.titles, error) ||
        !read_list(root, "vesk_names", tables.vesk_names, error)) {
        return false;
    }
    if (root.has("ascended_titles")) {
        if (!read_list(root, "ascended_titles", tables.ascended_titles, error)) return false;
    } else {
        tables.ascended_titles.assign(ascended_titles.begin(), ascended_titles.end());
    }
    out = std::move(tables);
    return true;
}

const DataCatalog::NameTables& DataCatalog::name_tables() {
    NameState& s = names();
    std::lock_guard lock(s.mutex);
    if (s.override_tables) return *s.override_tables;
    if (!s.loaded) {
        NameTables tables;
        tables.ascended_titles.assign(ascended_titles.begin(), ascended_titles.end());
        const std::string path = engine::path::globalize(std::string("res://") + std::string(NAMES_PATH));
        std::string text;
        std::string error;
        if (engine::FileSystem::read_text(path, text) != engine::OK) {
            engine::push_error("Could not read name tables: " + path);
        } else if (!parse_name_tables(text, tables, error)) {
            engine::push_error("Invalid name tables in " + path + ": " + error);
            tables = NameTables();
            tables.ascended_titles.assign(ascended_titles.begin(), ascended_titles.end());
        }
        s.loaded = std::move(tables);
    }
    return *s.loaded;
}

void DataCatalog::override_name_tables(const NameTables* tables) {
    std::lock_guard lock(names().mutex);
    names().override_tables = tables;
}

} // namespace game
