/*
 * Builds the dictionary templates from the key tables and supplies the lists that names are drawn
 * from. The lists come from a JSON file on first use and then stay in a shared state guarded by a
 * mutex, unless an override is set. Parsing is separate from loading, so JSON text can be checked
 * without touching that state.
 */
#include "resources/data_catalog.h"

#include <mutex>
#include <optional>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "resources/keys/unit_keys.h"

namespace game {

engine::Dictionary DataCatalog::default_hero_dict() {
    return keys::start_dictionary(keys::HERO_DICT_KEYS);
}

engine::Dictionary DataCatalog::default_battle_stat_dict() {
    return keys::start_dictionary(keys::BATTLE_STAT_KEYS);
}

namespace {

struct NameState {
    std::mutex mutex;
    // Empty until the first name_tables call made without an override; after that it stays set.
    std::optional<DataCatalog::NameTables> loaded;
    const DataCatalog::NameTables* override_tables = nullptr;
};

NameState& names() {
    static NameState s;
    return s;
}

// On a non-text entry, out keeps the entries read before it, so callers pass a scratch list.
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
    // Filled locally and moved to out at the end, so a failure halfway leaves out as it was.
    NameTables tables;
    if (!read_list(root, "first_names", tables.first_names, error) ||
        !read_list(root, "nicknames", tables.nicknames, error) ||
        !read_list(root, "titles", tables.titles, error) ||
        !read_list(root, "vesk_names", tables.vesk_names, error)) {
        return false;
    }
    // This list alone may be absent, and the built-in titles then stand in. If it is present but
    // malformed, the whole parse fails like any other list.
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
    // Tested before loading, so the file is not read while an override is set.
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
        // Stored after a failure too, so a bad file is reported once and not read again on each
        // call.
        s.loaded = std::move(tables);
    }
    return *s.loaded;
}

// Only the pointer is kept: the tables must outlive their use as the override.
void DataCatalog::override_name_tables(const NameTables* tables) {
    std::lock_guard lock(names().mutex);
    names().override_tables = tables;
}

} // namespace game
