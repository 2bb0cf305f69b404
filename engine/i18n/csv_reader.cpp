#include "engine/i18n/csv_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {
bool is_stop(char c) {
    return c == ',' || c == '\n' || c == '\r';
}

// The bytes of the word that are b, as their high bits. The lowest one marked is always right (a
// higher one may be marked by the borrow of a lower match, which is never looked at).
uint64_t bytes_equal(uint64_t word, unsigned char b) {
    constexpr uint64_t ONES = 0x0101010101010101ULL;
    constexpr uint64_t HIGHS = 0x8080808080808080ULL;
    const uint64_t x = word ^ (ONES * b);
    return (x - ONES) & ~x & HIGHS;
}

// Where an unquoted run from i ends: at the next separator or line end, or the end of the text. Eight
// bytes are looked at a time (the text's bytes in order from the word's low end).
size_t run_end(std::string_view text, size_t i) {
    while (i + sizeof(uint64_t) <= text.size()) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        const uint64_t stops = bytes_equal(word, ',') | bytes_equal(word, '\n') | bytes_equal(word, '\r');
        if (stops != 0) return i + static_cast<size_t>(std::countr_zero(stops) / 8);
        i += sizeof word;
    }
    while (i < text.size() && !is_stop(text[i]))
        ++i;
    return i;
}
} // namespace

bool CsvReader::parse(std::string_view text, std::vector<Row>& rows, std::string* error, int* error_line) {
    rows.clear();
    std::vector<ViewRow> views;
    std::deque<std::string> unquoted;
    if (!parse_views(text, views, unquoted, error, error_line)) return false;
    rows.reserve(views.size());
    for (const ViewRow& view : views)
        rows.emplace_back(view.begin(), view.end());
    return true;
}

bool CsvReader::parse_views(std::string_view text, std::vector<ViewRow>& rows,
                            std::deque<std::string>& unquoted, std::string* error, int* error_line) {
    rows.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    auto fail = [&](const char* why, int line) {
        if (error) *error = why;
        if (error_line) *error_line = line;
        rows.clear();
        return false;
    };
    int line = 1;
    size_t i = 0;
    ViewRow row;
    std::string_view field;
    bool row_started = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && field.empty()) {
            // Quoted field: a view of the text between the quotes, or, once a doubled quote shows, a copy
            // that takes the runs between the quotes.
            const int start_line = line;
            ++i;
            const size_t begin = i;
            std::string* copy = nullptr;
            while (true) {
                const size_t quote = text.find('"', i);
                const std::string_view run =
                    text.substr(i, quote == std::string_view::npos ? text.size() - i : quote - i);
                for (char q : run)
                    if (q == '\n') ++line;
                if (quote == std::string_view::npos) return fail("unterminated quoted field", start_line);
                if (copy != nullptr) copy->append(run);
                i = quote + 1;
                if (i < text.size() && text[i] == '"') {
                    if (copy == nullptr) copy = &unquoted.emplace_back(text.substr(begin, quote - begin));
                    *copy += '"';
                    ++i;
                    continue;
                }
                field = copy != nullptr ? std::string_view(*copy) : text.substr(begin, quote - begin);
                break;
            }
            row_started = true;
            if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                return fail("text after a closing quote", line);
            }
            continue;
        }
        if (c == ',') {
            row.push_back(field);
            field = {};
            row_started = true;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++i;
            ++line;
            if (row_started || !field.empty()) {
                row.push_back(field);
                rows.push_back(std::move(row));
                // Records are mostly as wide as the one before.
                row = ViewRow();
                row.reserve(rows.back().size());
            }
            row.clear();
            field = {};
            row_started = false;
            continue;
        }
        // An unquoted run up to the next separator or line end (a scan of its own: the library's
        // find_first_of searches the three stops one by one at every character).
        const size_t stop = run_end(text, i);
        field = text.substr(i, stop - i);
        row_started = true;
        i = stop;
    }
    if (row_started || !field.empty()) {
        row.push_back(field);
        rows.push_back(std::move(row));
    }
    return true;
}

} // namespace engine
