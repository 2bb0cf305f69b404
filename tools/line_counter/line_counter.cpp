/*
 * Walks a folder tree, reads each source file whole and sorts its lines with a small hand-written
 * scanner. The scanner keeps its state from line to line, because block comments and raw strings
 * can span lines, so the lines of one text must be fed to it in order. Each text starts with a
 * fresh scanner, and the counts are summed up the recursion. Read and listing errors are collected
 * in a shared list, and counting goes on past them.
 */
#include "tools/line_counter/line_counter.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace line_counter {

namespace fs = std::filesystem;

Counts& Counts::operator+=(const Counts& other) {
    count_code += other.count_code;
    count_comments += other.count_comments;
    count_total += other.count_total;
    return *this;
}

namespace {

// The line feed is not in this list because count_text cuts lines there before they are scanned.
// The carriage return is, so an empty line ending in CR LF still counts as blank.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool is_identifier_char(char c) {
    // Plain comparisons accept any char value, including the negative ones that UTF-8 bytes take
    // where char is signed; passing those to std::isalnum would be undefined.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool has_text(std::string_view part) {
    return std::any_of(part.begin(), part.end(), [](char c) { return !is_space(c); });
}

// Where a literal that opens at `open` (a quote) ends: just past its closing quote, or the end of
// the line (a literal does not go on to the next line).
size_t skip_quoted(std::string_view line, size_t open) {
    const char quote = line[open];
    for (size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] == '\\') {
            // Steps over the escaped character, so an escaped quote does not close the literal. A
            // backslash at the end of the line pushes i past the size; the loop then ends and the
            // line's size is returned.
            ++i;
        } else if (line[i] == quote) {
            return i + 1;
        }
    }
    return line.size();
}

// True when the quote at `quote` opens a raw string: an R right before it that begins a token or
// follows one of the encoding prefixes u8, u, U and L.
bool opens_raw_string(std::string_view line, size_t quote) {
    if (quote == 0 || line[quote - 1] != 'R') return false;
    // Start moves back from the R to the first character of the prefix. In u8R"( it goes from 2 to
    // 0 and the answer is true; in FOOR"( the character before the R belongs to the same
    // identifier, so this is an ordinary string.
    size_t start = quote - 1;
    if (start >= 2 && line.substr(start - 2, 2) == "u8") {
        start -= 2;
    } else if (start >= 1 && (line[start - 1] == 'u' || line[start - 1] == 'U' || line[start - 1] == 'L')) {
        start -= 1;
    }
    return start == 0 || !is_identifier_char(line[start - 1]);
}

// The scanner's state between lines.
struct Scanner {
    enum class State { CODE, BLOCK_COMMENT, RAW_STRING };
    State state = State::CODE;
    std::string raw_end; // ")delimiter\"" of the open raw string

    // Sorts one line (without its line feed) and moves the state on to the next.
    void scan(std::string_view line, bool& code, bool& comment) {
        size_t i = 0;
        bool number_token = false; // the token being read began with a digit (1'000 is a number)
        while (i < line.size()) {
            if (state == State::BLOCK_COMMENT) {
                const size_t close = line.find("*/", i);
                const size_t end = close == std::string_view::npos ? line.size() : close + 2;
                // An empty line inside a block comment has no text, so it sets neither flag and
                // counts as blank. The raw string branch treats its empty lines alike.
                comment = comment || has_text(line.substr(i, end - i));
                i = end;
                if (close != std::string_view::npos) state = State::CODE;
                continue;
            }
            if (state == State::RAW_STRING) {
                const size_t close = line.find(raw_end, i);
                const size_t end = close == std::string_view::npos ? line.size() : close + raw_end.size();
                code = code || has_text(line.substr(i, end - i));
                i = end;
                if (close != std::string_view::npos) state = State::CODE;
                continue;
            }
            const char c = line[i];
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (is_space(c)) {
                number_token = false;
                ++i;
            } else if (c == '/' && next == '/') {
                comment = true;
                // The rest of the line is comment text and needs no scan. Code found earlier on
                // the line keeps its flag.
                return;
            } else if (c == '/' && next == '*') {
                comment = true;
                state = State::BLOCK_COMMENT;
                i += 2;
            } else if (c == '"') {
                code = true;
                number_token = false;
                const size_t paren =
                    opens_raw_string(line, i) ? line.find('(', i + 1) : std::string_view::npos;
                // The standard allows a raw string delimiter at most 16 characters. For R"ab(x)ab"
                // the quote is at 1 and the parenthesis at 4, so the delimiter has 2 characters
                // and raw_end becomes )ab". Without a fitting parenthesis on the line, the quote
                // is read as an ordinary string.
                if (paren != std::string_view::npos && paren - i - 1 <= 16) {
                    raw_end = ")" + std::string(line.substr(i + 1, paren - i - 1)) + "\"";
                    state = State::RAW_STRING;
                    i = paren + 1;
                } else {
                    i = skip_quoted(line, i);
                }
            } else if (c == '\'') {
                code = true;
                // A digit separator inside a number, else a character literal.
                if (number_token && i + 1 < line.size() && is_identifier_char(next)) {
                    ++i;
                } else {
                    number_token = false;
                    i = skip_quoted(line, i);
                }
            } else {
                code = true;
                if (is_identifier_char(c)) {
                    // Only the first character of a token decides: x1 is not a number, although it
                    // contains a digit.
                    if (i == 0 || !is_identifier_char(line[i - 1])) number_token = is_digit(c);
                } else {
                    number_token = false;
                }
                ++i;
            }
        }
    }
};

} // namespace

Counts count_text(std::string_view text) {
    Counts counts;
    Scanner scanner;
    size_t start = 0;
    while (true) {
        const size_t feed = text.find('\n', start);
        const std::string_view line =
            text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        bool code = false;
        bool comment = false;
        scanner.scan(line, code, comment);
        ++counts.count_total;
        // Code wins over comment, so a line such as "int a; // note" counts once, as code. Blank
        // lines raise only the total.
        if (code) {
            ++counts.count_code;
        } else if (comment) {
            ++counts.count_comments;
        }
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    return counts;
}

// The comparison is case-sensitive: "a.h" is a source file, "a.H" is not.
bool is_source_file(const fs::path& file) {
    const std::string extension = file.extension().string();
    return std::find(SOURCE_EXTENSIONS.begin(), SOURCE_EXTENSIONS.end(), extension) !=
           SOURCE_EXTENSIONS.end();
}

bool is_skipped_folder(const fs::path& folder) {
    const std::string name = folder.filename().string();
    // Names beginning with a dot are hidden folders, except "." and "..". An empty name, as from a
    // path ending in a slash, is not skipped.
    if (name.empty() || name.front() == '.') return !name.empty() && name != "." && name != "..";
    if (std::find(SKIPPED_FOLDERS.begin(), SKIPPED_FOLDERS.end(), name) != SKIPPED_FOLDERS.end()) return true;
    if (name.rfind("build-", 0) == 0 || name.rfind("build_", 0) == 0) return true;
    std::error_code ec;
    // The overload with an error code does not throw; if the check fails, the folder is not
    // skipped.
    return fs::exists(folder / "CMakeCache.txt", ec);
}

Counts count_dir(const fs::path& folder, std::vector<std::string>& errors) {
    Counts counts;
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The status is that of the link itself, so a link to a folder is not entered and cannot
        // lead the recursion in a circle.
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_directory(status)) {
            folders.push_back(it->path());
        } else if ((fs::is_regular_file(status) || fs::is_symlink(status)) && is_source_file(it->path())) {
            files.push_back(it->path());
        }
    }
    // A failed listing is reported, but the entries gathered before the failure are still counted.
    if (ec) errors.push_back("Could not list " + folder.string() + ": " + ec.message());
    // A stable order, so two runs report their errors alike.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    // The skip test applies to subfolders only, so the folder first passed in is counted whatever
    // its name.
    for (const fs::path& sub : folders)
        if (!is_skipped_folder(sub)) counts += count_dir(sub, errors);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            errors.push_back("Could not read " + file.string());
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // The test is on the input stream because inserting an empty buffer sets the fail bit on
        // the output stream. An empty file is thus no error and adds one blank line to the total.
        if (in.bad()) {
            errors.push_back("Could not read " + file.string());
            continue;
        }
        counts += count_text(text.str());
    }
    return counts;
}

std::string message(const Counts& counts) {
    return std::to_string(counts.count_code) + " lines of code\n" + std::to_string(counts.count_comments) +
           " comments\n" + std::to_string(counts.count_total) + " total lines";
}

} // namespace line_counter
