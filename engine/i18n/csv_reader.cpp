#include "engine/i18n/csv_reader.h"

namespace engine {

namespace {
bool is_stop(char c) {
    return c == ',' || c == '\n' || c == '\r';
}
} // namespace

bool CsvReader::parse(std::string_view text, std::vector<Row>& rows, std::string* error, int* error_line) {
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
    Row row;
    std::string field;
    bool row_started = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && field.empty()) {
            // Quoted field.
            const int start_line = line;
            ++i;
            // Runs up to the next quote are copied whole.
            while (true) {
                const size_t quote = text.find('"', i);
                const std::string_view run =
                    text.substr(i, quote == std::string_view::npos ? text.size() - i : quote - i);
                for (char q : run)
                    if (q == '\n') ++line;
                field.append(run);
                if (quote == std::string_view::npos) return fail("unterminated quoted field", start_line);
                i = quote + 1;
                if (i < text.size() && text[i] == '"') {
                    field += '"';
                    ++i;
                    continue;
                }
                break;
            }
            row_started = true;
            if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                return fail("text after a closing quote", line);
            }
            continue;
        }
        if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            row_started = true;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++i;
            ++line;
            if (row_started || !field.empty()) {
                row.push_back(std::move(field));
                rows.push_back(std::move(row));
            }
            row.clear();
            field.clear();
            row_started = false;
            continue;
        }
        // An unquoted run up to the next separator or line end is copied whole (a plain scan: the
        // library's find_first_of searches the three stops one by one at every character).
        size_t stop = i;
        while (stop < text.size() && !is_stop(text[stop]))
            ++stop;
        field.append(text.substr(i, stop - i));
        row_started = true;
        i = stop;
    }
    if (row_started || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return true;
}

} // namespace engine
