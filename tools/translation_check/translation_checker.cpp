/*
 * Turns a folder of CSV tables into rows of texts per locale, then compares one locale's texts
 * with the English ones and with the fonts that draw them. Reading comes first: read_folder gives
 * a Tables value that the checks take as const, so they share no other state and can run in any
 * order. A file that fails to parse leaves only a line in the tables' problems, which
 * check_columns hands on. The scan functions fill one Placeholders value per text, and
 * check_placeholders compares the values of the two languages. Problems are returned as finished
 * lines, and an empty list means that the check passed.
 */
#include "tools/translation_check/translation_checker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/i18n/csv_reader.h"
#include "engine/render/font.h"
#include "engine/render/text_layout.h"
#include "scenes/objects/floating_text.h"
#include "scenes/objects/localized_label.h"
#include "services/game_manager.h"

namespace translation_check {

namespace {

// Strips spaces, tabs and carriage returns at both ends but keeps line feeds. For a text of blanks
// only, the first loop runs to the end and the result is empty.
std::string trim(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\r'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r'))
        --b;
    return std::string(text.substr(a, b - a));
}

// Encodes the half-open range from..to, counted in code points. A range that runs past the end is
// cut at the text's end.
std::string utf8(const std::u32string& text, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < text.size(); ++i)
        engine::append_utf8(out, text[i]);
    return out;
}

// ASCII digits only: a full-width digit in an East Asian text does not extend "amt" or a printf
// width.
bool is_digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool is_ascii_letter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool is_name_char(char32_t c) {
    return is_ascii_letter(c) || is_digit(c) || c == U'_';
}

// "amt" tokens the label fills: whole tokens by the label's own word rule.
void scan_amounts(const std::u32string& t, Placeholders& out) {
    // Written as i + 3 <= size because size - 3 would wrap around for texts shorter than three
    // characters.
    for (size_t i = 0; i + 3 <= t.size(); ++i) {
        if (t[i] != U'a' || t[i + 1] != U'm' || t[i + 2] != U't') continue;
        if (i > 0 && game::LocalizedLabel::is_word_char(t[i - 1])) continue;
        // All digits are taken before the token is judged, so "amt12" is reported whole as
        // suspicious and not accepted as "amt1" followed by a 2.
        size_t end = i + 3;
        while (end < t.size() && is_digit(t[end]))
            ++end;
        if (end < t.size() && game::LocalizedLabel::is_word_char(t[end])) continue; // part of a word
        const std::string token = utf8(t, i, end);
        if (token == "amt" || token == "amt1" || token == "amt2" || token == "amt3") {
            out.amounts.insert(token);
        } else {
            out.suspicious.push_back(token); // "amt4": the label fills only amt, amt1, amt2 and amt3
        }
        // The loop's own ++i then continues at the first character after the token.
        i = end - 1;
    }
}

// printf specifiers as the game's formatter reads them: %[-0]*[width][.precision](s|d|i|f), and %%.
void scan_printf(const std::u32string& t, Placeholders& out) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != U'%') continue;
        size_t j = i + 1;
        // The pair is consumed as a unit. Otherwise the second sign of "%%d" would start a scan of
        // its own and be counted as the argument "%d".
        if (j < t.size() && t[j] == U'%') {
            out.suspicious.push_back("%%"); // shown as two signs where no arguments are filled in
            i = j;
            continue;
        }
        while (j < t.size() && (t[j] == U'-' || t[j] == U'0'))
            ++j;
        while (j < t.size() && is_digit(t[j]))
            ++j;
        if (j < t.size() && t[j] == U'.') {
            ++j;
            while (j < t.size() && is_digit(t[j]))
                ++j;
        }
        // The text ended before a conversion letter, as in "100%", so the sign is plain text.
        if (j >= t.size()) continue;
        const char32_t conversion = t[j];
        // The specifier is stored as written, flags and precision included, so "%.1f" and "%.2f"
        // count as different arguments. The letter may follow the sign directly: "50%sold" yields
        // "%s", while "50% sold" yields nothing.
        if (conversion == U's' || conversion == U'd' || conversion == U'i' || conversion == U'f') {
            out.printf_args.push_back(utf8(t, i, j + 1));
            i = j;
        } else if (is_ascii_letter(conversion) && j == i + 1) {
            out.suspicious.push_back(utf8(t, i, j + 1)); // "%x", "%n": no conversion of the game's
        }
        // Anything else ("50 %", "amt%.") is a plain percent sign.
    }
}

void scan_named(const std::u32string& t, Placeholders& out) {
    for (size_t i = 0; i < t.size(); ++i) {
        // A closing brace that gets here has no opening one, because both branches below move i
        // onto the brace that ends their group.
        if (t[i] == U'}') {
            out.suspicious.push_back("}");
            continue;
        }
        if (t[i] != U'{') continue;
        size_t j = i + 1;
        while (j < t.size() && is_name_char(t[j]))
            ++j;
        // The test j > i + 1 asks for at least one name character, so "{}" goes to the suspicious
        // list.
        if (j < t.size() && t[j] == U'}' && j > i + 1) {
            out.named.insert(utf8(t, i, j + 1));
            i = j;
        } else {
            const size_t close = t.find(U'}', i);
            // Without a closing brace the report quotes at most 12 characters from the opening
            // one. In that case i stays put and the rest of the text is still scanned.
            const size_t end = close == std::u32string::npos ? std::min(t.size(), i + 12) : close + 1;
            out.suspicious.push_back(utf8(t, i, end)); // "{ month }", "{month": never filled
            // Skips to the closing brace so that it is not reported a second time as a lone "}".
            if (close != std::u32string::npos) i = close;
        }
    }
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ", ") + p;
    return out;
}

std::string where(const TableFile& file, const Row& row, std::string_view locale) {
    return file.name + " " + row.key + " [" + std::string(locale) + "]: ";
}

// An absent column and an empty cell both give "". The static string lets the function return a
// reference in either case; a reference to a found text lives only as long as the row.
const std::string& text_in(const Row& row, std::string_view locale) {
    static const std::string none;
    auto it = row.texts.find(std::string(locale));
    return it == row.texts.end() ? none : it->second;
}

} // namespace

bool TranslationChecker::read_text(std::string_view text, std::string_view name, TableFile& out,
                                   std::string& error) {
    std::vector<engine::CsvReader::Row> rows;
    std::string why;
    int line = 0;
    // The output is reset first, so nothing of an earlier table remains. The name is set before
    // parsing because the error messages start with it.
    out = TableFile{};
    out.name = std::string(name);
    if (!engine::CsvReader::parse(text, rows, &why, &line)) {
        error = out.name + ": not valid CSV at line " + std::to_string(line) + ": " + why;
        return false;
    }
    if (rows.empty() || rows[0].empty() || trim(rows[0][0]) != "keys") {
        error = out.name + ": the first column must be \"keys\"";
        return false;
    }
    // The key column is left out, so cell c of a row belongs to columns[c - 1].
    for (size_t c = 1; c < rows[0].size(); ++c)
        out.columns.push_back(trim(rows[0][c]));
    for (size_t r = 1; r < rows.size(); ++r) {
        const engine::CsvReader::Row& cells = rows[r];
        // Rows without a key, such as blank separator rows, are dropped and so never count as
        // untranslated.
        if (cells.empty() || cells[0].empty()) continue;
        Row row;
        row.key = cells[0];
        // Stops at the shorter of row and header. Cells missing at the end of a row get no map
        // entry and read as "" through text_in; cells beyond the header are ignored.
        for (size_t c = 1; c < cells.size() && c - 1 < out.columns.size(); ++c)
            row.texts[out.columns[c - 1]] = cells[c];
        out.rows.push_back(std::move(row));
    }
    return true;
}

Tables TranslationChecker::read_folder(const std::string& folder) {
    Tables tables;
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    // With the error code, a missing folder gives an empty iteration instead of an exception, and
    // the message is added after the loop.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".csv") paths.push_back(entry.path());
    if (ec) tables.problems.push_back(folder + ": cannot be read (" + ec.message() + ")");
    // Directory order is unspecified. Sorting keeps the report the same between runs and settles
    // which key check_glyphs names for a character.
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        TableFile file;
        std::string error;
        // A file that did not open skips read_text and leaves error empty, which is how the next
        // line chooses its message. A rejected file is not added to files, so the later checks see
        // none of its keys.
        if (!in || !read_text(text.str(), path.filename().string(), file, error)) {
            tables.problems.push_back(error.empty() ? path.filename().string() + ": cannot be read" : error);
            continue;
        }
        tables.files.push_back(std::move(file));
    }
    // Without this line an empty folder would pass, because the checks loop over files and would
    // find nothing to report.
    if (tables.files.empty() && tables.problems.empty())
        tables.problems.push_back(folder + ": holds no translation table");
    return tables;
}

// Decodes to UTF-32 first, so the word rule sees whole characters and not UTF-8 bytes. The three
// scans are independent: "amt1 of %d in {month}" gives one entry each in amounts, printf_args and
// named.
Placeholders TranslationChecker::placeholders_of(std::string_view text) {
    const std::u32string t = engine::utf8_to_utf32(text);
    Placeholders out;
    scan_amounts(t, out);
    scan_printf(t, out);
    scan_named(t, out);
    return out;
}

bool TranslationChecker::is_filled(const std::string& folder, std::string_view locale) {
    if (locale == REFERENCE_LOCALE) return true;
    std::error_code ec;
    // The error code overload answers false for a missing file instead of throwing. A directory of
    // that name does not count either.
    return std::filesystem::is_regular_file(
        std::filesystem::path(folder) / "glossary" / (std::string(locale) + ".md"), ec);
}

std::vector<std::string> TranslationChecker::locales_with_texts(const Tables& tables) {
    std::vector<std::string> out;
    // Looping over the game's list sets the order of the result and leaves out columns the game
    // does not know.
    for (std::string_view locale : game::GameManager::added_languages) {
        bool any = false;
        for (const TableFile& file : tables.files)
            for (const Row& row : file.rows)
                any = any || !text_in(row, locale).empty();
        if (any) out.emplace_back(locale);
    }
    return out;
}

std::vector<std::string> TranslationChecker::check_columns(const Tables& tables) {
    // Starts with the reading problems, so a caller that runs only the checks of a locale must
    // report tables.problems itself.
    std::vector<std::string> problems = tables.problems;
    const std::vector<std::string> expected(game::GameManager::added_languages.begin(),
                                            game::GameManager::added_languages.end());
    // The vectors must match in number, spelling and order: a swapped pair of columns is reported
    // even though the texts are looked up by name.
    for (const TableFile& file : tables.files)
        if (file.columns != expected)
            problems.push_back(file.name + ": the columns must be keys," + join(expected) +
                               " in this order, not keys," + join(file.columns));
    return problems;
}

std::vector<std::string> TranslationChecker::check_complete(const Tables& tables, std::string_view locale) {
    std::vector<std::string> problems;
    // A cell of blanks only counts as missing. The English text is quoted so that the translator
    // can work from the report alone.
    for (const TableFile& file : tables.files)
        for (const Row& row : file.rows)
            if (trim(text_in(row, locale)).empty())
                problems.push_back(where(file, row, locale) + "has no text (English: \"" +
                                   text_in(row, REFERENCE_LOCALE) + "\")");
    return problems;
}

std::vector<std::string> TranslationChecker::check_placeholders(const Tables& tables,
                                                                std::string_view locale) {
    std::vector<std::string> problems;
    for (const TableFile& file : tables.files)
        for (const Row& row : file.rows) {
            const std::string& text = text_in(row, locale);
            // A missing text is left to check_complete; here it would be reported once more for
            // each placeholder in the English text.
            if (text.empty()) continue;
            const Placeholders want = placeholders_of(text_in(row, REFERENCE_LOCALE));
            const Placeholders got = placeholders_of(text);
            const std::string at = where(file, row, locale);
            // Copying to sets drops the repetitions: a translation may write amt1 once where
            // English writes it twice, or the reverse.
            std::set<std::string> want_amounts(want.amounts.begin(), want.amounts.end());
            std::set<std::string> got_amounts(got.amounts.begin(), got.amounts.end());
            for (const std::string& p : want_amounts)
                if (!got_amounts.count(p)) problems.push_back(at + "lacks the placeholder " + p);
            for (const std::string& p : got_amounts)
                if (!want_amounts.count(p))
                    problems.push_back(at + "has the placeholder " + p + ", which English lacks");
            for (const std::string& p : want.named)
                if (!got.named.count(p)) problems.push_back(at + "lacks the placeholder " + p);
            for (const std::string& p : got.named)
                if (!want.named.count(p))
                    problems.push_back(at + "has the placeholder " + p + ", which English lacks");
            // Arguments are filled by position, so order and count matter here. For English "%s:
            // %d", a translation "%d (%s)" gives "%d", "%s" and is reported.
            if (got.printf_args != want.printf_args)
                problems.push_back(
                    at + "must hold the format arguments " +
                    (want.printf_args.empty() ? std::string("(none)") : join(want.printf_args)) +
                    " in this order, not " +
                    (got.printf_args.empty() ? std::string("(none)") : join(got.printf_args)));
            // Something suspicious that English holds too is accepted, however often it occurs.
            // When the locale is English itself, both sides are equal and this function reports
            // nothing.
            for (const std::string& s : got.suspicious)
                if (std::find(want.suspicious.begin(), want.suspicious.end(), s) == want.suspicious.end())
                    problems.push_back(at + "holds \"" + s +
                                       "\", which looks like a placeholder the game never fills");
        }
    return problems;
}

std::vector<std::string> TranslationChecker::fonts_of_locale(std::string_view locale) {
    std::vector<std::string> fonts{std::string(game::GameManager::theme_font_path(locale)),
                                   game::FloatingText::FONT_PATH};
    // Each case adds one path to the two above. There is no default, so a new LocaleFont value
    // needs its own case here or its font goes unchecked.
    switch (game::LocalizedLabel::locale_font_for(locale)) {
        case game::LocalizedLabel::LocaleFont::RUSSIAN:
            fonts.emplace_back(game::LocalizedLabel::RUSSIAN_FONT);
            break;
        case game::LocalizedLabel::LocaleFont::WIDE:
            fonts.emplace_back(game::LocalizedLabel::WIDE_FONT);
            break;
        case game::LocalizedLabel::LocaleFont::THEME:
            fonts.emplace_back(game::LocalizedLabel::NO_PIXEL_FONT);
            break;
    }
    return fonts;
}

std::vector<std::string> TranslationChecker::check_glyphs(const Tables& tables, std::string_view locale) {
    // Each character once, with the first key that shows it.
    std::map<char32_t, std::string> shown;
    for (const TableFile& file : tables.files)
        for (const Row& row : file.rows) {
            const std::string& own = text_in(row, locale);
            // A key without a translation is checked with its English text, so a locale's fonts
            // need the Latin letters as long as such keys remain.
            const std::string& text = own.empty() ? text_in(row, REFERENCE_LOCALE) : own;
            for (char32_t cp : engine::utf8_to_utf32(text))
                // A soft hyphen is never drawn: a line broken at it shows the hyphen, which is asked.
                if (cp != U'\n' && cp != U'\r' && cp != U'\t' && cp != engine::SOFT_HYPHEN)
                    shown.emplace(cp, file.name + " " + row.key);
        }
    std::vector<std::string> problems;
    for (const std::string& path : fonts_of_locale(locale)) {
        engine::Ref<engine::Font> font = engine::Font::load(path);
        // One font that fails to load gives one line, and the other fonts are still checked.
        if (!font) {
            problems.push_back(path + " [" + std::string(locale) + "]: the font cannot be loaded");
            continue;
        }
        // A bitmap strike has glyphs of its own: every size the chain draws differently is asked.
        std::set<int> sizes{engine::Font::GLYPH_TEST_SIZE};
        // The sizes are a set, so a size that two sources share is asked once. Strikes at 16 and
        // 24 px add those two sizes to the general test size.
        for (const engine::FontSource& source : font->get_sources())
            for (const auto& [px, file] : source.strikes)
                sizes.insert(px);
        for (const auto& [cp, key] : shown)
            for (int size : sizes)
                if (!font->has_glyph(cp, size)) {
                    std::string character;
                    engine::append_utf8(character, cp);
                    std::ostringstream code;
                    // The cast makes the stream print a number, since C++20 streams of char accept
                    // no char32_t. The code has no leading zeros: é appears as U+E9.
                    code << std::hex << std::uppercase << uint32_t(cp);
                    problems.push_back(key + " [" + std::string(locale) + "]: no glyph for \"" + character +
                                       "\" (U+" + code.str() + ") in " + path + " at " +
                                       std::to_string(size) + " px");
                    // Leaves the loop over sizes only. A character is reported once per font, at
                    // the smallest size that lacks it, because the set is in ascending order.
                    break;
                }
    }
    return problems;
}

std::vector<std::string> TranslationChecker::check_locale(const std::string& folder, const Tables& tables,
                                                          std::string_view locale) {
    std::vector<std::string> problems;
    if (is_filled(folder, locale)) problems = check_complete(tables, locale);
    // The loop variable is a non-const reference so that the strings can be moved out of the
    // returned vector, which lives until the loop ends.
    for (std::string& p : check_placeholders(tables, locale))
        problems.push_back(std::move(p));
    for (std::string& p : check_glyphs(tables, locale))
        problems.push_back(std::move(p));
    return problems;
}

// Uses the same blank test as check_complete, so filled equals total exactly when that check finds
// nothing. A key that occurs in two files counts twice, and with no files both numbers are 0.
std::pair<size_t, size_t> TranslationChecker::coverage(const Tables& tables, std::string_view locale) {
    size_t filled = 0, total = 0;
    for (const TableFile& file : tables.files)
        for (const Row& row : file.rows) {
            ++total;
            if (!trim(text_in(row, locale)).empty()) ++filled;
        }
    return {filled, total};
}

} // namespace translation_check
