/*
 * Checks the translation tables that ship with the game, the rules of the checker itself and the
 * way the sources call formatting functions. The shipped tables are read once and shared by the
 * tests that look at them, one set of which runs per locale. The rule tests build small tables
 * instead, in memory or in a temporary folder, so they don't depend on the real texts. The last
 * test reads the source tree as plain text. Most checks return a list of problems, which the tests
 * turn into one string and compare with "", so that a failure prints the problems themselves.
 */
#include <gtest/gtest.h>

#include "build_config.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "services/game_manager.h"
#include "tools/translation_check/translation_checker.h"

using translation_check::Placeholders;
using translation_check::Tables;
using translation_check::TranslationChecker;

namespace {

const std::string& folder() {
    static const std::string path = std::string(ROWGUARD_SOURCE_DIR) + "/data/translations";
    return path;
}

// The static is filled on the first call and is const, so the tests of one run share a single read
// of the folder and can't change it for each other.
const Tables& shipped() {
    static const Tables tables = TranslationChecker::read_folder(folder());
    return tables;
}

// Joins the problems one to a line and cuts the list after 40: for 45 problems it gives 40 lines
// and "... and 5 more". An empty list gives "", which is what the tests compare with.
std::string lines(const std::vector<std::string>& problems) {
    std::string out;
    for (size_t i = 0; i < problems.size() && i < 40; ++i)
        out += problems[i] + "\n";
    if (problems.size() > 40) out += "... and " + std::to_string(problems.size() - 40) + " more\n";
    return out;
}

// A table of one key: English, then the text of one other locale in its column.
Tables one_key(const std::string& english, const std::string& locale, const std::string& text) {
    // The table gets the full set of game locales as its columns, though its only row has texts
    // for English and one other locale. The remaining locales have no entry in the row at all.
    translation_check::TableFile file;
    file.name = "t.csv";
    file.columns.assign(game::GameManager::added_languages.begin(), game::GameManager::added_languages.end());
    translation_check::Row row;
    row.key = "KEY";
    row.texts["en"] = english;
    row.texts[locale] = text;
    file.rows.push_back(row);
    Tables tables;
    tables.files.push_back(file);
    return tables;
}

std::string locale_name(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

std::vector<std::string> all_locales() {
    return {game::GameManager::added_languages.begin(), game::GameManager::added_languages.end()};
}

} // namespace

// --- The shipped tables ------------------------------------------------------------------------------

TEST(TranslationTables, ReadAndKeepTheGameLocalesInOrder) {
    EXPECT_TRUE(shipped().problems.empty()) << lines(shipped().problems);
    // A floor on the number of files keeps the checks below from passing merely because there was
    // little or nothing to check.
    EXPECT_GE(shipped().files.size(), 20u);
    EXPECT_EQ(lines(TranslationChecker::check_columns(shipped())), "");
    // English is the reference: every key has its text there.
    EXPECT_EQ(lines(TranslationChecker::check_complete(shipped(), "en")), "");
}

// One test per locale with texts; a translator runs theirs alone with
// --gtest_filter='*/de' (or tool_translation_check de).
class LocaleTexts : public testing::TestWithParam<std::string> {};

TEST_P(LocaleTexts, KeepTheirPlaceholdersAndAreCompleteOnceFilled) {
    const std::string& locale = GetParam();
    const std::vector<std::string> with_texts = TranslationChecker::locales_with_texts(shipped());
    // GTEST_SKIP returns from the test, so a locale that hasn't been started shows as skipped, not
    // as passed or failed.
    if (std::find(with_texts.begin(), with_texts.end(), locale) == with_texts.end())
        GTEST_SKIP() << locale << " has no texts yet";
    EXPECT_EQ(lines(TranslationChecker::check_placeholders(shipped(), locale)), "");
    // Placeholders must be right in whatever texts exist, but missing texts count against a locale
    // only once it is marked as filled. A translation in progress can therefore be committed in
    // parts.
    if (TranslationChecker::is_filled(folder(), locale)) {
        EXPECT_EQ(lines(TranslationChecker::check_complete(shipped(), locale)), "");
    }
}

TEST_P(LocaleTexts, HaveAGlyphForEveryCharacterInTheLocaleFonts) {
    EXPECT_EQ(lines(TranslationChecker::check_glyphs(shipped(), GetParam())), "");
}

// Runs both tests above once for each locale, with names such as
// EveryLocale/LocaleTexts.KeepTheirPlaceholdersAndAreCompleteOnceFilled/de. A locale added to the
// game's list gets its tests without a change here.
INSTANTIATE_TEST_SUITE_P(EveryLocale, LocaleTexts, testing::ValuesIn(all_locales()), locale_name);

TEST(TranslationTables, SeedTextsReachTheEastAsianAndEuropeanLocales) {
    const std::vector<std::string> with_texts = TranslationChecker::locales_with_texts(shipped());
    for (const char* locale : {"en", "zh", "zh_TW", "ko", "ja", "ru", "de"})
        EXPECT_NE(std::find(with_texts.begin(), with_texts.end(), locale), with_texts.end()) << locale;
}

// --- The rules ---------------------------------------------------------------------------------------

TEST(TranslationChecks, PlaceholdersAreFoundAsTheGameFillsThem) {
    struct Case {
        const char* text;
        std::vector<std::string> amounts;
        std::vector<std::string> printf_args;
        std::vector<std::string> named;
        std::vector<std::string> suspicious;
    };
    // A percent sign followed by a space is plain text: printf itself could read the "% a" in "50
    // % and amt%." as a conversion, yet the row expects only %5.1f and %02d. The amt before the
    // last percent sign still counts as an amount.
    const Case cases[] = {
        {"Deal amt damage", {"amt"}, {}, {}, {}},
        {"amt1% of its health (amt2% of a boss's)", {"amt1", "amt2"}, {}, {}, {}},
        {"造成amt点伤害", {"amt"}, {}, {}, {}},    // CJK characters do not join a word
        {"insgesamt amtlich Amt", {}, {}, {}, {}}, // parts of words and other cases are words
        {"амtx amt4 amt12", {}, {}, {}, {"amt4", "amt12"}},
        {"%s the %s", {}, {"%s", "%s"}, {}, {}},
        {"%5.1f and %02d then 50 % and amt%.", {"amt"}, {"%5.1f", "%02d"}, {}, {}},
        {"%x and %n and %%", {}, {}, {}, {"%x", "%n", "%%"}},
        {"{month} {day}, {year}", {}, {}, {"{month}", "{day}", "{year}"}, {}},
        {"{ month } and {day", {}, {}, {}, {"{ month }", "{day"}},
        {"closing } alone", {}, {}, {}, {"}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Placeholders p = TranslationChecker::placeholders_of(c.text);
        EXPECT_EQ(std::vector<std::string>(p.amounts.begin(), p.amounts.end()), c.amounts);
        // Format arguments are compared as a list because they are filled by position, so both
        // their order and their repeats matter: "%s the %s" gives two entries. The named ones
        // below are compared as sets, since a name finds its value wherever it stands.
        EXPECT_EQ(p.printf_args, c.printf_args);
        EXPECT_EQ(std::set<std::string>(p.named.begin(), p.named.end()),
                  std::set<std::string>(c.named.begin(), c.named.end()));
        EXPECT_EQ(p.suspicious, c.suspicious);
    }
}

TEST(TranslationChecks, BrokenPlaceholdersAreReported) {
    struct Case {
        const char* name;
        const char* english;
        const char* locale;
        const char* text;
        const char* problem; // "" when the text is sound
    };
    // The sound rows come first and show what a translator may do: move amounts about or set them
    // directly between CJK characters. In the broken rows the problem is only a part of the
    // expected message, so the rest of the wording can change without breaking the test.
    const Case cases[] = {
        {"kept", "Deal amt damage", "de", "Verursacht amt Schaden", ""},
        {"moved, as the language wants", "amt1% more, amt2% less", "ja", "amt2%少なく、amt1%多く", ""},
        {"kept between CJK characters", "Deal amt damage", "zh", "造成amt点伤害", ""},
        {"lost", "Deal amt damage", "de", "Verursacht Schaden", "lacks the placeholder amt"},
        {"glued to a word", "Deal amt damage", "de", "Verursacht amtSchaden", "lacks the placeholder amt"},
        {"added", "Deal damage", "fr", "Inflige amt dégâts", "has the placeholder amt, which English lacks"},
        {"a named one lost", "{month} {day}, {year}", "de", "{day}. {month}", "lacks the placeholder {year}"},
        {"a named one renamed", "in {hours} h", "de", "in {stunden} h", "has the placeholder {stunden}"},
        {"format arguments swapped", "%s the %s", "fr", "%d le %s", "must hold the format arguments %s, %s"},
        {"a format argument added", "Hi", "ru", "Привет %s", "must hold the format arguments (none)"},
        {"an unknown conversion", "50% more", "fr", "50 %x de plus",
         "\"%x\", which looks like a placeholder"},
        {"a broken named one", "{month}", "ko", "{month} { day }",
         "\"{ day }\", which looks like a placeholder"},
        {"an amount the label never fills", "amt1 and amt2", "es_ES", "amt1 y amt4 amt2",
         "\"amt4\", which looks like a placeholder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> problems =
            TranslationChecker::check_placeholders(one_key(c.english, c.locale, c.text), c.locale);
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(lines(problems), "");
        } else {
            // Stops this test before the loop, which would otherwise have no message to look at.
            ASSERT_FALSE(problems.empty());
            bool named = false;
            for (const std::string& p : problems) {
                named = named || p.find(c.problem) != std::string::npos;
                // rfind with position 0 can match only at the very start, so this is a prefix
                // test. Each message, not just the expected one, must begin with file, key and
                // locale, as in "t.csv KEY [de]: ", so that a translator can find the row.
                EXPECT_EQ(p.rfind(std::string("t.csv KEY [") + c.locale + "]: ", 0), 0u) << p;
            }
            EXPECT_TRUE(named) << lines(problems);
        }
    }
}

TEST(TranslationChecks, AFilledLocaleNeedsEveryKeyAndAMissingGlyphIsFound) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "translation_check_fixture";
    // Clears what an earlier run may have left behind, since a failed ASSERT returns before the
    // removal at the end. A leftover glossary would make "fr" count as filled from the start.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // Each ofstream is a temporary that closes at the end of its statement, so the files are
        // complete when read_folder opens them. In a.csv, ONE has texts in fr and de, TWO has
        // English only, and THREE has a German text with a character from a private use plane.
        std::ofstream(dir / "a.csv") << "keys,en,zh,zh_TW,ko,ja,fr,ru,pt_BR,es_ES,es_419,de\n"
                                     << "ONE,One,,,,,Un,,,,,Eins\n"
                                     << "TWO,Two,,,,,,,,,,\n"
                                     << "THREE,Three,,,,,,,,,,\"Dr\xF3\xB0\x80\x80i\"\n"; // U+F0000: no font
        std::ofstream(dir / "b.csv") << "keys,en,de\nX,x,y\n";
    }
    const Tables tables = TranslationChecker::read_folder(dir.string());
    // An ASSERT, because the indexes and counts below rest on both files having been read.
    ASSERT_EQ(tables.files.size(), 2u);
    // b.csv lacks nine locales: its columns are reported.
    const std::vector<std::string> columns = TranslationChecker::check_columns(tables);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].rfind("b.csv: the columns must be keys,en, zh,", 0), 0u) << columns[0];

    // "fr" has begun but holds no glossary: only what it has is checked.
    EXPECT_FALSE(TranslationChecker::is_filled(dir.string(), "fr"));
    EXPECT_EQ(lines(TranslationChecker::check_locale(dir.string(), tables, "fr")), "");
    // With its glossary the locale is filled, and the two keys without a text are reported.
    std::filesystem::create_directories(dir / "glossary");
    // The tables are not read again after this. check_locale gets the folder as well as the
    // tables, so the new glossary alone turns the same texts from accepted into incomplete.
    std::ofstream(dir / "glossary" / "fr.md") << "# Glossaire\n";
    const std::vector<std::string> fr = TranslationChecker::check_locale(dir.string(), tables, "fr");
    ASSERT_EQ(fr.size(), 3u) << lines(fr); // TWO and THREE of a.csv, X of b.csv
    EXPECT_EQ(fr[0], "a.csv TWO [fr]: has no text (English: \"Two\")");
    // The pair is texts present, then keys in total: only ONE has a French text, out of ONE, TWO,
    // THREE and X.
    EXPECT_EQ(TranslationChecker::coverage(tables, "fr"), std::make_pair(size_t(1), size_t(4)));

    // A character that no font of the locale has is reported with its key and code.
    const std::vector<std::string> de = TranslationChecker::check_glyphs(tables, "de");
    ASSERT_FALSE(de.empty());
    EXPECT_NE(de[0].find("a.csv THREE [de]: no glyph for"), std::string::npos) << de[0];
    EXPECT_NE(de[0].find("U+F0000"), std::string::npos) << de[0];
    std::filesystem::remove_all(dir);
}

TEST(TranslationChecks, EachLocaleIsCheckedInTheFontsItDrawsWith) {
    // The theme's font, the floating texts' font and the label font of the locale.
    EXPECT_EQ(TranslationChecker::fonts_of_locale("ja"),
              (std::vector<std::string>{"assets/themes/LanaPixel.ttf", "res://assets/themes/alagard.ttf",
                                        "res://assets/themes/unifont-17.0.04.otf"}));
    EXPECT_EQ(TranslationChecker::fonts_of_locale("ru")[2], "res://assets/themes/FreePixel.ttf");
    EXPECT_EQ(TranslationChecker::fonts_of_locale("de"),
              (std::vector<std::string>{"assets/themes/alagard.ttf", "res://assets/themes/alagard.ttf",
                                        "res://assets/themes/DURALITH.ttf"}));
}

// --- No translated text is a format string ----------------------------------------------------------

// The C library's printf family and fmt's run-time formats take their pattern as code; a pattern that
// came from a translation or a mod would let data write memory or read past the arguments. Every call
// in the game, the engine and the tools must name its pattern as a literal (or a constant).
TEST(TranslationChecks, NoTextIsUsedAsAFormatString) {
    // The word boundary lets std::printf match but not a longer name that merely ends in printf
    // after a letter or an underscore. The match runs through the opening parenthesis, which the
    // argument scan below relies on.
    const std::regex printf_call(R"(\b(v?s?n?printf|v?fprintf|syslog)\s*\()");
    const std::regex runtime_format(R"(\bfmt::runtime\s*\(|\bfmt::vformat\s*\(|\bstd::vformat\s*\()");
    std::vector<std::string> offenders;
    size_t calls = 0;
    for (const char* top : {"src", "engine", "tools"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(ROWGUARD_SOURCE_DIR) / top)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream buffer;
            buffer << in.rdbuf();
            const std::string text = buffer.str();
            // One search per file is enough here: a file with several run-time formats is listed
            // once.
            if (std::regex_search(text, runtime_format))
                offenders.push_back(entry.path().string() + ": run-time format");
            for (auto it = std::sregex_iterator(text.begin(), text.end(), printf_call);
                 it != std::sregex_iterator(); ++it) {
                const std::string name = (*it)[1];
                if (name == "format_printf") continue;
                ++calls;
                // The pattern argument: after the buffer and its size for snprintf, after the stream for
                // fprintf, first otherwise.
                size_t skip =
                    name.find("snprintf") != std::string::npos ? 2
                    : name.find("sprintf") != std::string::npos || name.find("fprintf") != std::string::npos
                        ? 1
                        : 0;
                // Starts just behind the opening parenthesis and moves on until skip commas have
                // gone by. Only commas at depth 0 part the arguments: in snprintf(buf,
                // sizeof(buf), "%d", n) the scan steps over buf and sizeof(buf), whose own
                // parentheses return depth to 0, and stops before "%d".
                size_t at = size_t(it->position() + it->length());
                int depth = 0;
                while (skip > 0 && at < text.size()) {
                    const char c = text[at];
                    if (c == '(') ++depth;
                    if (c == ')') --depth;
                    if (c == ',' && depth == 0) --skip;
                    ++at;
                }
                while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
                    ++at;
                // A literal, or a constant named in capitals (a constexpr pattern of our own).
                const bool literal = at < text.size() && text[at] == '"';
                // Measures the run of capitals, digits and underscores. A constant needs at least
                // two such characters with a comma or closing parenthesis right behind them:
                // FMT_LINE, passes, while Format stops after its F and FMT.c_str() stops at the
                // dot, so both are reported.
                size_t end = at;
                while (end < text.size() &&
                       (std::isupper(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                        std::isdigit(static_cast<unsigned char>(text[end]))))
                    ++end;
                const bool constant =
                    end > at + 1 && (end >= text.size() || text[end] == ',' || text[end] == ')');
                if (!literal && !constant)
                    offenders.push_back(entry.path().string() + ": " +
                                        text.substr(size_t(it->position()), 60));
            }
        }
    }
    // Without this floor, a pattern that no longer matched anything would leave the list of
    // offenders empty and the test would pass.
    EXPECT_GT(calls, 10u); // the scan does find the game's own calls
    EXPECT_EQ(lines(offenders), "");
}
