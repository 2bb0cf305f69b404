#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/variant.h"
#include "resources/keys/status_keys.h"
#include "resources/number_style.h"

// The game's constant tables and the one number formatter every screen uses. Nothing creates an
// instance: everything is a constant or a static function.

namespace game {

class DataCatalog {
public:
    DataCatalog() = delete;

    // --- Number formatting ------------------------------------------------------------------------
    static constexpr std::array<std::string_view, 12> DEFAULT_SUFFIXES{"",   "k",  "m",  "b",  "t",  "qa",
                                                                       "qi", "sx", "sp", "oc", "no", "dc"};
    static constexpr std::array<double, 5> POW10{1.0, 10.0, 100.0, 1000.0, 10000.0};
    static constexpr int64_t MAX_DECIMALS = 4;

    struct Separators {
        std::string decimal = ".";
        std::string thousands = ",";
    };

    using Suffixes = std::span<const std::string_view>;

    // A number as the player reads it, in the style the caller hands over (the player's setting).
    static std::string num_to_string(double value, NumberStyle style, int64_t decimals = 1,
                                     std::string_view locale = "", Suffixes suffixes = DEFAULT_SUFFIXES,
                                     bool rollover = true);
    static std::string num_to_string(const engine::Variant& value, NumberStyle style, int64_t decimals = 1,
                                     std::string_view locale = "", Suffixes suffixes = DEFAULT_SUFFIXES,
                                     bool rollover = true);
    static std::string num_to_string_fast(double value, NumberStyle style, int64_t decimals = 1,
                                          Suffixes suffixes = DEFAULT_SUFFIXES, bool rollover = true);
    static std::string num_to_separated_string(double value, int64_t decimals = 0,
                                               std::string_view locale = "");
    static void set_number_locale(std::string_view locale);

    // Separators of a locale ("de", "de-CH", "fr_CA", ...); an empty locale means the one
    // set_number_locale was last told (the game's language), English before it is told any. Cached per
    // normalised locale.
    static Separators get_seps(std::string_view locale);

    // --- Locale lists -----------------------------------------------------------------------------
    static constexpr std::array<std::string_view, 21> comma_countries{
        "de", "es", "fr", "it", "pt", "tr", "pl", "pt_BR", "ru", "uk", "bg",
        "ro", "nl", "sv", "da", "no", "fi", "el", "cs",    "sk", "hu"};
    static constexpr std::array<std::string_view, 2> flip_languages{"fr", "es"};
    // Languages of comma_countries that group thousands with a no-break space instead of a point.
    static constexpr std::array<std::string_view, 2> space_grouping_languages{"fr", "ru"};
    static constexpr const char* NO_BREAK_SPACE = "\u00a0";

    // --- Tag category lists -----------------------------------------------------------------------
    // The status families, from the status table.
    static constexpr auto assist_tags = keys::status_family<keys::KILL_ASSIST>();
    static constexpr auto status_assist_tags = keys::status_family<keys::STATUS_ASSIST>();
    static constexpr auto buffs = keys::status_family<keys::BUFF>();
    static constexpr auto debuffs = keys::status_family<keys::DEBUFF>();
    static constexpr auto control_debuffs = keys::status_family<keys::CONTROL>();
    static constexpr std::array<std::string_view, 18> female_class_names{
        "ARTIFICER_CLASS_NAME", "BATTLEMAGE_CLASS_NAME", "DRUID_CLASS_NAME",  "HERBALIST_CLASS_NAME",
        "KNIGHT_CLASS_NAME",    "MONK_CLASS_NAME",       "SMITH_CLASS_NAME",  "WITCH_CLASS_NAME",
        "TAMER_CLASS_NAME",     "ARTIFICER_S_NAME",      "BATTLEMAGE_S_NAME", "DRUID_S_NAME",
        "HERBALIST_S_NAME",     "KNIGHT_S_NAME",         "MONK_S_NAME",       "SMITH_S_NAME",
        "WITCH_S_NAME",         "TAMER_S_NAME"};

    // Membership test for the constant lists above.
    template <size_t N> static bool has(const std::array<std::string_view, N>& list, std::string_view word) {
        for (std::string_view entry : list) {
            if (entry == word) return true;
        }
        return false;
    }

    // --- Dictionary templates ---------------------------------------------------------------------
    // Each call builds a fresh copy (its nested containers new too), so no user can change the
    // template seen by the next one.
    static engine::Dictionary default_hero_dict();
    static engine::Dictionary default_battle_stat_dict();

    // --- Name tables ------------------------------------------------------------------------------
    static constexpr std::array<std::string_view, 3> ascended_titles{"Seraph", "Empyrean", "Archon"};
    static constexpr std::string_view NAMES_PATH = "resources/json/names.json";

    struct NameTables {
        std::vector<std::string> ascended_titles;
        std::vector<std::string> first_names;
        std::vector<std::string> nicknames;
        std::vector<std::string> titles;
        std::vector<std::string> vesk_names;
    };
    // The name tables, read once from NAMES_PATH in the data folder. A missing or bad file logs an
    // error and leaves the long tables empty (names then come out blank, never a crash).
    static const NameTables& name_tables();
    // Replaces the tables (tests use small fixtures); nullptr returns to the data file.
    static void override_name_tables(const NameTables* tables);
    // Parses the JSON text of a name file; false when its shape is wrong.
    static bool parse_name_tables(std::string_view json_text, NameTables& out, std::string& error);
};

} // namespace game
