/*
 * Reads a data folder into plain JSON records and English text tables, and carries on past files
 * that can't be read or parsed. load drives the work: class records in roster order, then hero
 * abilities, mobs and bosses, mob abilities, translations and names. The helpers hand back a
 * message or append to a list, and load gathers these in load_errors, so one broken file doesn't
 * stop the others from loading.
 */
#include "content_set.h"

#include <fstream>
#include <set>
#include <sstream>

namespace content {

namespace fs = std::filesystem;

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. The 30 base names come first, then the 13 element names: warrior has index 0 and turret
// index 42. load fills classes in this order.
const std::vector<std::string>& ContentSet::roster_paths() {
    static const std::vector<std::string> paths = [] {
        static const char* base[] = {"warrior",    "peasant",      "artificer",     "barbarian",   "bard",
                                     "barkeep",    "battlemage",   "brawler",       "cleric",      "druid",
                                     "duelist",    "guardian",     "gunslinger",    "herbalist",   "knight",
                                     "lumberjack", "mercenary",    "monk",          "paladin",     "priest",
                                     "ranger",     "rogue",        "samurai",       "shield_mage", "smith",
                                     "sorcerer",   "swashbuckler", "tax_collector", "witch",       "wizard"};
        static const char* element[] = {
            "construct", "firestarter",  "fisherman", "gambler",  "geomancer", "moon_valkyrie", "necromancer",
            "northman",  "sun_valkyrie", "tamer",     "tideborn", "tinker",    "turret"};
        std::vector<std::string> out;
        for (const char* name : base)
            out.push_back(std::string("resources/heroes/") + name);
        for (const char* name : element)
            out.push_back(std::string("resources/heroes/element_update_heroes/") + name);
        return out;
    }();
    return paths;
}

bool ContentSet::read_json(const fs::path& file, nlohmann::json& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return false;
    }
    // With exceptions switched off, malformed text gives a discarded value instead of a throw. out
    // then holds that value, whereas a file that can't be opened leaves out as it was.
    out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded()) {
        error = "invalid JSON in " + file.string();
        return false;
    }
    return true;
}

// One pass with two flags: quoted means the scan is inside a quoted cell, row_started that the
// current row has already held something. For "k," and a line end, the comma stores k and sets
// row_started, so the line end adds an empty second cell.
bool ContentSet::parse_csv(const std::string& text, std::vector<std::vector<std::string>>& rows) {
    rows.clear();
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    bool row_started = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        // A quote opens a quoted cell only while the cell is still empty; further on it is kept as
        // an ordinary character.
        if (c == '"' && cell.empty()) {
            quoted = true;
            row_started = true;
        } else if (c == ',') {
            row.push_back(cell);
            cell.clear();
            row_started = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            // Blank lines give no row, so the row numbers reported by read_translations don't
            // count them.
            if (row_started || !cell.empty()) {
                row.push_back(cell);
                rows.push_back(row);
            }
            row.clear();
            cell.clear();
            row_started = false;
        } else {
            cell += c;
            row_started = true;
        }
    }
    if (quoted) return false;
    if (row_started || !cell.empty()) {
        row.push_back(cell);
        rows.push_back(row);
    }
    return true;
}

bool ContentSet::read_translations(const fs::path& file, std::map<std::string, std::string>& out,
                                   std::vector<std::string>& errors) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back("cannot open " + file.string());
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::vector<std::vector<std::string>> rows;
    if (!parse_csv(buffer.str(), rows)) {
        errors.push_back("unterminated quoted cell in " + file.string());
        return false;
    }
    const std::vector<std::string> header(std::begin(TRANSLATION_HEADER), std::end(TRANSLATION_HEADER));
    if (rows.empty() || rows[0] != header) {
        errors.push_back("wrong header in " + file.string());
        return false;
    }
    bool ok = true;
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // Checked before row[1] is read, since a row may have a single cell. Later rows are still
        // stored, so out can be filled even when the result is false.
        if (row.size() != header.size()) {
            errors.push_back(file.filename().string() + " row " + std::to_string(r) + " has " +
                             std::to_string(row.size()) + " cells");
            ok = false;
            continue;
        }
        // emplace leaves an existing entry alone, so the first text of a repeated key wins. out
        // isn't cleared first, so keys the caller already put there count as repeats too.
        if (!out.emplace(row[0], row[1]).second) {
            errors.push_back(file.filename().string() + " repeats the key " + row[0]);
            ok = false;
        }
    }
    return ok;
}

void ContentSet::read_folder(const fs::path& data_dir, const std::string& folder,
                             std::map<std::string, nlohmann::json>& out, std::vector<std::string>& errors) {
    const fs::path dir = data_dir / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        errors.push_back("missing record folder " + dir.string());
        return;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // The key is relative to data_dir, not to folder: resources/mobs/animals/warg.json becomes
        // resources/mobs/animals/warg, with forward slashes on every platform.
        const fs::path relative = fs::relative(entry.path(), data_dir).replace_extension();
        nlohmann::json record;
        std::string error;
        if (!read_json(entry.path(), record, error)) {
            errors.push_back(error);
            continue;
        }
        out[relative.generic_string()] = std::move(record);
    }
}

ContentSet ContentSet::load(const fs::path& data_dir) {
    ContentSet set;
    for (const auto& path : roster_paths()) {
        nlohmann::json record;
        std::string error;
        if (!read_json(data_dir / (path + ".json"), record, error)) {
            set.load_errors.push_back(error);
            // read_json may have left a discarded value here; null marks the record as missing.
            // The entry is added either way, so index i stays the i-th roster path.
            record = nullptr;
        }
        set.classes.emplace_back(path, std::move(record));
    }
    for (const char* folder : ABILITY_FOLDERS) {
        const fs::path dir = data_dir / ABILITY_ROOT / folder;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            set.load_errors.push_back("missing ability folder " + dir.string());
            continue;
        }
        // directory_iterator promises no order; the set sorts the paths, so ids and messages keep
        // the same order on each run.
        std::set<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json") files.insert(entry.path());
        for (const auto& file : files) {
            nlohmann::json record;
            std::string error;
            const std::string id = file.stem().string();
            // Stored before the read, so the id of a broken record still counts. An id found in
            // two folders shows up twice here, while the map keys differ by folder.
            set.ability_ids.push_back(id);
            if (!read_json(file, record, error)) {
                set.load_errors.push_back(error);
                continue;
            }
            set.abilities[std::string(ABILITY_ROOT) + "/" + folder + "/" + id] = std::move(record);
        }
    }
    // Both folders share one map, so the result is sorted across them: resources/bosses comes
    // before resources/mobs although it is read second.
    std::map<std::string, nlohmann::json> creatures;
    read_folder(data_dir, MOB_FOLDER, creatures, set.load_errors);
    read_folder(data_dir, BOSS_FOLDER, creatures, set.load_errors);
    set.creatures.assign(creatures.begin(), creatures.end());
    read_folder(data_dir, MOB_ABILITY_FOLDER, set.creature_abilities, set.load_errors);
    read_translations(data_dir / "translations" / "mobs.csv", set.mob_texts, set.load_errors);
    read_translations(data_dir / "translations" / "heroes.csv", set.hero_texts, set.load_errors);
    read_translations(data_dir / "translations" / "names.csv", set.name_texts, set.load_errors);
    std::string error;
    if (!read_json(data_dir / "resources" / "json" / "names.json", set.names, error)) {
        set.load_errors.push_back(error);
        set.names = nullptr;
    }
    return set;
}

} // namespace content
