// Checks of the translation tables (data/translations/*.csv) that translators run on their locale
// and the tests run on every locale: the column order, a text for every key of a filled locale, the
// placeholders the game fills, and a glyph for every character in the fonts the locale draws with.
// Every problem is one line "<file> <key> [<locale>]: <what>".
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace translation_check {

// One key of one table file: its text in each locale of the header ("" where the cell is empty).
struct Row {
    std::string key;
    std::map<std::string, std::string> texts;
};

struct TableFile {
    std::string name; // "menus.csv"
    std::vector<std::string> columns;
    std::vector<Row> rows;
};

struct Tables {
    std::vector<TableFile> files;
    std::vector<std::string> problems; // files that could not be read
};

// The placeholders of a text that the game fills, each as written ("amt1", "%s", "%.1f", "{month}").
struct Placeholders {
    std::multiset<std::string> amounts;   // whole-token "amt", "amt1", "amt2", "amt3"
    std::vector<std::string> printf_args; // in order: the arguments are used in order
    std::set<std::string> named;          // "{month}"
    std::vector<std::string> suspicious;  // things that look like a placeholder the game does not fill
};

class TranslationChecker {
public:
    static constexpr const char* REFERENCE_LOCALE = "en";

    // Reads every *.csv file of the folder, in name order.
    static Tables read_folder(const std::string& folder);
    static bool read_text(std::string_view text, std::string_view name, TableFile& out, std::string& error);

    static Placeholders placeholders_of(std::string_view text);

    // A locale is filled once its translator has begun: its glossary file glossary/<locale>.md
    // exists beside the tables. From then on every key must have its text. English always is.
    static bool is_filled(const std::string& folder, std::string_view locale);
    // Locales whose column holds at least one text, in the header order of the game.
    static std::vector<std::string> locales_with_texts(const Tables& tables);

    // Header: "keys" then exactly the game's locales in their order.
    static std::vector<std::string> check_columns(const Tables& tables);
    // Every key has a text in the locale.
    static std::vector<std::string> check_complete(const Tables& tables, std::string_view locale);
    // Every text of the locale keeps the reference text's placeholders, and holds nothing else that
    // looks like one.
    static std::vector<std::string> check_placeholders(const Tables& tables, std::string_view locale);
    // Every character the locale shows (its texts, and the reference texts where it has none) has a
    // glyph in each of the fonts the locale draws with, at every size those fonts draw differently.
    static std::vector<std::string> check_glyphs(const Tables& tables, std::string_view locale);
    // The game font files a locale's texts are drawn with: the theme's font, the label and button
    // font of the locale, the no-pixel option where the locale has no font of its own, and the
    // floating texts' font.
    static std::vector<std::string> fonts_of_locale(std::string_view locale);

    // Every check for one locale (completeness only when it is filled).
    static std::vector<std::string> check_locale(const std::string& folder, const Tables& tables,
                                                 std::string_view locale);
    // How many keys the locale has texts for, of all keys.
    static std::pair<size_t, size_t> coverage(const Tables& tables, std::string_view locale);
};

} // namespace translation_check
