#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/variant.h"

namespace engine {

// A text file of [section] headers and `key = value` lines whose values keep their kinds:
//   null, true/false, 42 (INT), 1.0 / 1e+20 / inf / nan (FLOAT: always with '.', exponent or name),
//   "text" with \" \\ \n \t \r \uXXXX escapes, &"name" (STRING_NAME), Vector2(1.0, 2.0),
//   Vector2i(1, 2), Rect2(x, y, w, h), Color(r, g, b, a), [arrays], { key: value } dictionaries.
// Packed arrays are written as arrays; objects as null. Numbers are written and read the same way in
// every process locale. Comments start with ';' or '#'. Keys and section names other than
// [A-Za-z0-9_./-] are written quoted. Order of sections and keys is kept.
class ConfigFile {
public:
    static constexpr int MAX_DEPTH = 128;

    void set_value(std::string_view section, std::string_view key, const Variant& value);
    Variant get_value(std::string_view section, std::string_view key,
                      const Variant& default_value = Variant()) const;
    bool has_section(std::string_view section) const;
    bool has_section_key(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const; // empty for a missing section
    void erase_section_key(std::string_view section, std::string_view key);
    void clear();

    // Replaces the contents with the parsed text. On a parse error the contents are left empty and
    // error_line()/error_message() say where and why.
    Error parse(std::string_view text);
    std::string to_text() const;
    // load: ERR_FILE_NOT_FOUND / the file layer's Error, or ERR_PARSE_ERROR (logged with the path and
    // line). save writes to_text() to path (created or truncated, synced); it does not go through a
    // temporary file.
    Error load(std::string_view path);
    Error save(std::string_view path) const;

    // A line that parse_keeping_valid left out. The reason is in words and never quotes the text.
    struct RefusedLine {
        int line = 0;
        std::string reason;
    };
    // Like parse, but a header or entry that does not parse is left out (and listed in refused, in
    // order) while every other entry is kept; reading goes on at the line after the fault. Always OK.
    Error parse_keeping_valid(std::string_view text, std::vector<RefusedLine>& refused);
    // Reads the file, then parse_keeping_valid: the file layer's Error, or OK. Logs nothing.
    Error load_keeping_valid(std::string_view path, std::vector<RefusedLine>& refused);
    // The line of the text the entry was read from (1-based), or 0 for one set in code or absent.
    int key_line(std::string_view section, std::string_view key) const;

    int error_line() const { return error_line_; }
    const std::string& error_message() const { return error_message_; }

    // One value as config text, and back (nullopt on bad text). For tests and tools.
    static std::string value_to_text(const Variant& value);
    static std::optional<Variant> text_to_value(std::string_view text);

    // set_value, remembering the line the entry came from.
    void set_value_at_line(std::string_view section, std::string_view key, const Variant& value, int line);

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, Variant>> values;
        std::vector<int> lines; // one per value: where it was read, 0 when set in code
    };
    Section* find(std::string_view section);
    const Section* find(std::string_view section) const;

    std::vector<Section> sections_;
    int error_line_ = 0;
    std::string error_message_;
};

} // namespace engine
