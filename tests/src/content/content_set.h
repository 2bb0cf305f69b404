// The built-in content as plain JSON: the 43 hero class records and their ability records, the mob and
// boss records with the mob abilities, the English texts of the hero, mob and name translations, and the
// name tables. Loaded straight from the data folder so the content can be checked without the game's own
// loaders (only the field tables are the game's).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace content {

class ContentSet {
public:
    static constexpr const char* ABILITY_ROOT = "resources/abilities/hero_abilities";
    static constexpr const char* ABILITY_FOLDERS[4] = {"hero_passive_abilities", "hero_main_abilities",
                                                       "hero_synergy_abilities", "hero_ultimates"};
    static constexpr const char* MOB_FOLDER = "resources/mobs";
    static constexpr const char* BOSS_FOLDER = "resources/bosses";
    static constexpr const char* MOB_ABILITY_FOLDER = "resources/abilities/mob_abilities";
    static constexpr const char* TRANSLATION_HEADER[12] = {"keys", "en", "zh",    "zh_TW", "ko",     "ja",
                                                           "fr",   "ru", "pt_BR", "es_ES", "es_419", "de"};

    // The roster in its fixed order, as record paths ("resources/heroes/warrior", ...).
    static const std::vector<std::string>& roster_paths();

    // Reads everything below data_dir; problems that stop a file from loading go to load_errors.
    static ContentSet load(const std::filesystem::path& data_dir);

    // Class records in roster order: record path and record. A missing or unreadable record keeps its
    // place with a null value.
    std::vector<std::pair<std::string, nlohmann::json>> classes;
    // Every ability record found in the four hero ability folders, by record path.
    std::map<std::string, nlohmann::json> abilities;
    // Ability ids (file names) in the order found, duplicates included.
    std::vector<std::string> ability_ids;
    // Mob and boss class records (every record below the mob and boss folders, sorted by path) and the
    // ability records of the mob ability folder, by record path.
    std::vector<std::pair<std::string, nlohmann::json>> creatures;
    std::map<std::string, nlohmann::json> creature_abilities;
    // English text of every key of mobs.csv.
    std::map<std::string, std::string> mob_texts;
    // English text of every key of heroes.csv and of names.csv.
    std::map<std::string, std::string> hero_texts;
    std::map<std::string, std::string> name_texts;
    nlohmann::json names;
    std::vector<std::string> load_errors;

    // Reads one JSON file; false with a message on a missing file or bad JSON.
    static bool read_json(const std::filesystem::path& file, nlohmann::json& out, std::string& error);
    // Reads a translation table (RFC 4180) into key -> English text; checks the header and that every
    // row has one cell per column and a key not seen before.
    static bool read_translations(const std::filesystem::path& file, std::map<std::string, std::string>& out,
                                  std::vector<std::string>& errors);
    // Every JSON record below folder (recursive, sorted by record path) into out; problems to errors.
    static void read_folder(const std::filesystem::path& data_dir, const std::string& folder,
                            std::map<std::string, nlohmann::json>& out, std::vector<std::string>& errors);
    // Splits RFC 4180 text into rows of cells; false on an unterminated quoted cell.
    static bool parse_csv(const std::string& text, std::vector<std::vector<std::string>>& rows);
};

} // namespace content
