#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// RFC 4180 CSV: fields separated by ',', records by CRLF or LF; a field in double quotes may hold
// commas, line breaks and doubled quotes (""). A UTF-8 byte order mark at the start is skipped.
class CsvReader {
public:
    using Row = std::vector<std::string>;
    // A record's fields as views: of the text itself where a field stands there as it reads (unquoted,
    // or quoted without doubled quotes), else of its unquoted copy, kept in the parse's `unquoted`.
    using ViewRow = std::vector<std::string_view>;

    // false on malformed text (an unterminated quoted field, or text right after a closing quote),
    // with the 1-based line in *error_line and the reason in *error.
    static bool parse(std::string_view text, std::vector<Row>& rows, std::string* error = nullptr,
                      int* error_line = nullptr);
    // The same records without a copy of every field: the views hold while the text and `unquoted`
    // do.
    static bool parse_views(std::string_view text, std::vector<ViewRow>& rows,
                            std::deque<std::string>& unquoted, std::string* error = nullptr,
                            int* error_line = nullptr);
};

} // namespace engine
