/*
 * Turns sections of typed key = value entries into text and back. Parser walks the text once with
 * a single cursor and hands each complete entry to set_value_at_line; Writer goes the other way,
 * and to_text puts headers and keys around its output. Both treat values recursively and share the
 * limit ConfigFile::MAX_DEPTH. The two sides depend on each other: a change to what Writer or
 * append_name emits needs a matching change in Parser, or saved text no longer reads back as the
 * same data. Strict parsing leaves the object empty on the first fault, while the keeping_valid
 * variants drop the faulty entries and carry on.
 */
#include "engine/io/config_file.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/io/file_system.h"

namespace engine {

namespace {

// The set leaves out everything Parser::name stops at or treats specially: blanks, '=', ';', '#',
// ']', '"' and a leading '['. Adding one of those here would let append_name write names that are
// cut short or misread on loading.
bool is_bare_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '/' || c == '-';
}

// An empty name does not count as bare, so append_name writes it as a pair of quotes instead of
// nothing.
bool is_bare(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (!is_bare_char(c)) {
            return false;
        }
    }
    return true;
}

// Escapes line breaks as well, so a written string stays on one line although Parser::quoted also
// accepts raw line breaks.
void append_quoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    static constexpr char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
                    out += hex[static_cast<unsigned char>(c) & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void append_name(std::string& out, std::string_view name) {
    // A key such as "[x" or "my key" has to be quoted: the first would be taken for a section
    // header, the second would end at the blank.
    if (is_bare(name)) {
        out += name;
    } else {
        append_quoted(out, name);
    }
}

// Shortest text that reads back as the same float, with a '.' or exponent.
std::string float32_text(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    std::string s(buf, res.ptr);
    // to_chars writes 3.0f as "3", which becomes "3.0" here; "0.1" and "1e+10" already show that
    // they are floats and stay as they are.
    if (s.find_first_of(".e") == std::string::npos) {
        s += ".0";
    }
    return s;
}

// Appends values to a string the caller owns. The only state is too_deep, which stays set once
// raised, so one Writer can serve a whole file and be asked at the end.
class Writer {
public:
    bool too_deep = false;

    void value(std::string& out, const Variant& v, int depth) {
        // Besides limiting deep nesting, this ends the recursion for a container that holds
        // itself.
        if (depth > ConfigFile::MAX_DEPTH) {
            too_deep = true;
            out += "null";
            return;
        }
        switch (v.get_type()) {
            case Variant::BOOL:
                out += *v.get_if<bool>() ? "true" : "false";
                return;
            case Variant::INT:
                out += std::to_string(*v.get_if<int64_t>());
                return;
            case Variant::FLOAT:
                out += float_to_string(*v.get_if<double>());
                return;
            case Variant::STRING:
                append_quoted(out, *v.get_if<std::string>());
                return;
            case Variant::STRING_NAME:
                // The '&' is what makes Parser::value build a StringName; without it the text
                // would come back as a plain string.
                out += '&';
                append_quoted(out, v.get_if<StringName>()->str());
                return;
            case Variant::VECTOR2: {
                const Vector2& p = *v.get_if<Vector2>();
                out += "Vector2(" + float32_text(p.x) + ", " + float32_text(p.y) + ")";
                return;
            }
            case Variant::VECTOR2I: {
                const Vector2i& p = *v.get_if<Vector2i>();
                out += "Vector2i(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
                return;
            }
            case Variant::RECT2: {
                const Rect2& r = *v.get_if<Rect2>();
                out += "Rect2(" + float32_text(r.position.x) + ", " + float32_text(r.position.y) + ", " +
                       float32_text(r.size.x) + ", " + float32_text(r.size.y) + ")";
                return;
            }
            case Variant::COLOR: {
                const Color& c = *v.get_if<Color>();
                out += "Color(" + float32_text(c.r) + ", " + float32_text(c.g) + ", " + float32_text(c.b) +
                       ", " + float32_text(c.a) + ")";
                return;
            }
            case Variant::DICTIONARY: {
                const Dictionary& d = *v.get_if<Dictionary>();
                if (d.is_empty()) {
                    out += "{}";
                    return;
                }
                out += "{ ";
                bool first = true;
                for (auto [key, item] : d) {
                    if (!first) out += ", ";
                    first = false;
                    // Keys go through value() like items do, so a key keeps its type: the integer
                    // 1 is written as 1 and the string as "1".
                    value(out, key, depth + 1);
                    out += ": ";
                    value(out, item, depth + 1);
                }
                out += " }";
                return;
            }
            default:
                // Packed arrays share the plain array notation, and Parser::array builds an Array
                // from it, so the packed element type is not kept across a save and load.
                if (v.is_array() || v.is_packed_array()) {
                    out += '[';
                    bool first = true;
                    for (const Variant& item : v.as_array()) {
                        if (!first) out += ", ";
                        first = false;
                        value(out, item, depth + 1);
                    }
                    out += ']';
                    return;
                }
                out += "null"; // NIL and objects
        }
    }
};

// Recursive-descent reader over a string_view, so the text must outlive the parser. Its methods
// return false on a fault, after fail or fail_at has recorded message and line. line_ is raised
// only in skip(true) and quoted(), the two places that step over a line break; new code that
// consumes '\n' must raise it too, or reported lines drift.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    std::string error;
    int error_line = 0;

    bool at_end() const { return pos_ >= s_.size(); }
    // Returns '\0' at the end, so callers can compare the next character without testing at_end()
    // first.
    char peek() const { return at_end() ? '\0' : s_[pos_]; }
    int line() const { return line_; }

    bool fail(const std::string& message) { return fail_at(line_, message); }
    bool fail_at(int line, const std::string& message) {
        // The first message wins, because it comes from the innermost method, closest to the
        // fault. A caller that adds its own on the way out, as value() does after '&', does not
        // overwrite "unterminated string". document() has to clear the error before it goes on.
        if (error.empty()) {
            error = message;
            error_line = line;
        }
        return false;
    }

    // Skips blanks; with lines, also line breaks and comments.
    void skip(bool lines) {
        while (!at_end()) {
            const char c = s_[pos_];
            // Carriage return counts as a blank, so lines ending in \r\n read the same as lines
            // ending in \n.
            if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (lines && c == '\n') {
                ++pos_;
                ++line_;
            } else if (lines && (c == ';' || c == '#')) {
                while (!at_end() && s_[pos_] != '\n')
                    ++pos_;
            } else {
                return;
            }
        }
    }

    // After a value or header: only blanks and a comment until the end of the line.
    bool end_of_line() {
        // Stops in front of the line break or comment and leaves it there; the next skip(true)
        // consumes it and counts the line.
        skip(false);
        if (at_end() || peek() == '\n' || peek() == ';' || peek() == '#') {
            return true;
        }
        return fail("unexpected text after the value");
    }

    // Reads a quoted name, or a bare one up to a character in stop or the line end. The stop
    // character itself is not consumed, so the caller checks for it. A bare section name may
    // contain blanks since only ']' stops it, whereas a bare key ends at the first blank: "my key
    // = 1" fails with "expected '=' after the key".
    bool name(std::string& out, std::string_view stop) {
        if (peek() == '"') {
            return quoted(out);
        }
        const size_t start = pos_;
        while (!at_end() && stop.find(s_[pos_]) == std::string_view::npos && s_[pos_] != '\n')
            ++pos_;
        out = strip_edges(s_.substr(start, pos_ - start));
        return true;
    }

    // The whole text. With refused given, an entry or header that does not parse is left out and
    // listed with its line, and reading goes on at the next line; without it the first fault fails.
    bool document(ConfigFile& cfg, std::vector<ConfigFile::RefusedLine>* refused) {
        std::string section;
        while (true) {
            skip(true);
            if (at_end()) return true;
            const int start_line = line_;
            if (entry(cfg, section)) continue;
            if (refused == nullptr) return false;
            refused->push_back({error_line != 0 ? error_line : start_line, error});
            error.clear();
            error_line = 0;
            // Skips from where the parser stopped, not from where the entry began. If a fault lies
            // on the third line of an array, reading goes on at the fourth.
            while (!at_end() && s_[pos_] != '\n')
                ++pos_;
        }
    }

    // One [section] header or key = value line.
    bool entry(ConfigFile& cfg, std::string& section) {
        if (peek() == '[') {
            ++pos_;
            skip(false);
            std::string name_text;
            if (!name(name_text, "]")) return false;
            skip(false);
            if (peek() != ']') return fail("expected ']' after the section name");
            ++pos_;
            if (!end_of_line()) return false;
            // Set only once the whole header line is accepted. A refused header leaves the
            // previous section current, and the keys after it go there. A header alone creates
            // nothing in cfg; the section appears with its first key.
            section = std::move(name_text);
            return true;
        }
        const int key_line = line_;
        std::string key;
        if (!name(key, "= \t;#")) return false;
        if (key.empty()) return fail("expected a key");
        skip(false);
        if (peek() != '=') return fail("expected '=' after the key");
        ++pos_;
        skip(false);
        Variant v;
        if (!value(v, 0)) return false;
        if (!end_of_line()) return false;
        // Reached only after the value and the rest of the line are accepted, so a refused entry
        // leaves cfg untouched. A key that occurs twice ends up with the later value and line.
        cfg.set_value_at_line(section, key, v, key_line);
        return true;
    }

    // Chooses the kind of value by its first character. It skips no blanks itself, so the caller
    // must have moved to that character. The nesting depth starts at 0 and array() and
    // dictionary() pass depth + 1 for what they hold.
    bool value(Variant& out, int depth) {
        if (depth > ConfigFile::MAX_DEPTH) return fail("values nested too deeply");
        const char c = peek();
        if (c == '"') {
            std::string text;
            if (!quoted(text)) return false;
            out = Variant(std::move(text));
            return true;
        }
        if (c == '&') {
            ++pos_;
            std::string text;
            if (peek() != '"' || !quoted(text)) return fail("expected a quoted name after '&'");
            out = Variant(StringName(text));
            return true;
        }
        if (c == '[') return array(out, depth);
        if (c == '{') return dictionary(out, depth);
        // A leading sign always leads to number(), so "-inf" is read there, while a plain "inf"
        // goes to word().
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') return number(out);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return word(out);
        if (at_end() || c == '\n') return fail("expected a value");
        return fail("unexpected character");
    }

private:
    // Expects the cursor on the opening quote and leaves it after the closing one. A missing end
    // is reported at the line where the string opened, since by then line_ may have run to the end
    // of the text.
    bool quoted(std::string& out) {
        out.clear();
        ++pos_; // opening quote
        const int start_line = line_;
        while (true) {
            if (at_end()) return fail_at(start_line, "unterminated string");
            const char c = s_[pos_++];
            if (c == '"') return true;
            if (c == '\n') {
                ++line_;
                out += c;
                continue;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_end()) return fail_at(start_line, "unterminated string");
            const char e = s_[pos_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (s_.substr(pos_, 2) != "\\u") return fail("unpaired surrogate in \\u escape");
                        pos_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return fail("unpaired surrogate in \\u escape");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail("unpaired surrogate in \\u escape");
                    }
                    utf8(out, cp);
                    break;
                }
                default:
                    return fail("unknown escape");
            }
        }
    }

    // Reads exactly four hex digits into out, highest first, and moves past them. pos_ is never
    // beyond the size, so the subtraction cannot wrap around.
    bool hex4(uint32_t& out) {
        if (s_.size() - pos_ < 4) return fail("short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = s_[pos_++];
            out <<= 4;
            if (h >= '0' && h <= '9')
                out |= uint32_t(h - '0');
            else if (h >= 'a' && h <= 'f')
                out |= uint32_t(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                out |= uint32_t(h - 'A' + 10);
            else
                return fail("bad digit in \\u escape");
        }
        return true;
    }

    // Appends a code point in one to four UTF-8 bytes, e.g. 0xE9 as C3 A9 and 0x1F600 as F0 9F 98
    // 80. It does no checking of its own; the caller has already ruled out lone surrogates.
    static void utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // Takes the whole run of letters, digits, dots and signs before judging it, so "12abc" is one
    // bad number and not 12 followed by stray text.
    bool number(Variant& out) {
        const size_t start = pos_;
        while (!at_end()) {
            const char c = s_[pos_];
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                c == '+' || c == '-') {
                ++pos_;
            } else {
                break;
            }
        }
        std::string_view token = s_.substr(start, pos_ - start);
        // std::from_chars accepts a leading minus but no leading plus.
        if (!token.empty() && token[0] == '+') token.remove_prefix(1);
        // One of these characters makes the token a float: '.' or an exponent, and 'i' or 'n' for
        // inf and nan. So "1" gives an integer, while "1.0" and "1e5" give floats.
        if (token.find_first_of(".eEin") != std::string_view::npos) {
            const std::optional<double> f = parse_float(token);
            if (!f) return fail("bad number");
            out = Variant(*f);
            return true;
        }
        int64_t i = 0;
        const auto res = std::from_chars(token.data(), token.data() + token.size(), i);
        // An integer beyond 64 bits, such as 9223372036854775808, is refused and not rounded to a
        // float.
        if (res.ec == std::errc::result_out_of_range) return fail("integer out of range");
        // from_chars stops at the first character it cannot use, so the end pointer must be
        // compared as well; otherwise "0x10" would pass as 0.
        if (res.ec != std::errc() || res.ptr != token.data() + token.size()) {
            return fail("bad number");
        }
        out = Variant(i);
        return true;
    }

    // Handles the literals null, true, false, inf and nan, and the constructor forms such as
    // Vector2(1, 2). The names are case-sensitive. The number of arguments is checked before args
    // is indexed.
    bool word(Variant& out) {
        const size_t start = pos_;
        while (!at_end() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
            ++pos_;
        const std::string_view w = s_.substr(start, pos_ - start);
        if (w == "null") {
            out = Variant();
            return true;
        }
        if (w == "true" || w == "false") {
            out = Variant(w == "true");
            return true;
        }
        if (w == "inf") {
            out = Variant(INFINITY);
            return true;
        }
        if (w == "nan") {
            out = Variant(NAN);
            return true;
        }
        std::vector<Variant> args;
        if (w == "Vector2" || w == "Vector2i" || w == "Rect2" || w == "Color") {
            if (!arguments(args)) return false;
        } else {
            return fail("unknown value");
        }
        // Goes through as_float(), so integer arguments work too: Vector2(1, 2) equals
        // Vector2(1.0, 2.0).
        auto f = [&](size_t i) { return static_cast<float>(args[i].as_float()); };
        if (w == "Vector2" && args.size() == 2) {
            out = Variant(Vector2(f(0), f(1)));
        } else if (w == "Vector2i" && args.size() == 2) {
            for (const Variant& a : args) {
                // Checked before the narrowing casts below, which would otherwise change large
                // values. A float is refused even when it is whole, so Vector2i(1.0, 2) fails.
                if (!a.is_int() || a.as_int() < INT32_MIN || a.as_int() > INT32_MAX) {
                    return fail("Vector2i takes two 32-bit integers");
                }
            }
            out = Variant(Vector2i(int32_t(args[0].as_int()), int32_t(args[1].as_int())));
        } else if (w == "Rect2" && args.size() == 4) {
            out = Variant(Rect2(f(0), f(1), f(2), f(3)));
        } else if (w == "Color" && (args.size() == 3 || args.size() == 4)) {
            // Alpha may be left out and is then 1.0.
            out = Variant(Color(f(0), f(1), f(2), args.size() == 4 ? f(3) : 1.0f));
        } else {
            return fail("wrong number of values for " + std::string(w));
        }
        return true;
    }

    // Arguments are read with number(), so nothing can be nested in them; inf and nan still work,
    // as number() accepts letters. Line breaks and comments are allowed after the '('. Unlike in
    // arrays, a comma before the closing bracket is an error, because number() then finds an empty
    // token.
    bool arguments(std::vector<Variant>& args) {
        skip(false);
        if (peek() != '(') return fail("expected '('");
        ++pos_;
        skip(true);
        if (peek() == ')') {
            ++pos_;
            return true;
        }
        while (true) {
            skip(true);
            Variant v;
            if (!number(v)) return false;
            args.push_back(v);
            skip(true);
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ')') {
                ++pos_;
                return true;
            }
            return fail("expected ',' or ')'");
        }
    }

    // Items may spread over several lines with comments between them. After a comma the loop looks
    // for ']' first, so "[1, 2, ]" is accepted, while "[1,, 2]" fails in value(). out is assigned
    // only when the array is complete.
    bool array(Variant& out, int depth) {
        ++pos_;
        const int start_line = line_;
        Array a;
        while (true) {
            skip(true);
            if (at_end()) return fail_at(start_line, "unterminated array");
            if (peek() == ']') {
                ++pos_;
                out = Variant(a);
                return true;
            }
            Variant item;
            if (!value(item, depth + 1)) return false;
            a.push_back(item);
            skip(true);
            if (at_end()) return fail_at(start_line, "unterminated array");
            if (peek() == ',') {
                ++pos_;
            } else if (peek() != ']') {
                return fail("expected ',' or ']' in an array");
            }
        }
    }

    // Follows the same pattern as array(), including the optional last comma. Keys are read with
    // value(), so they can be of other types than string, and a bare word such as name is not a
    // valid key.
    bool dictionary(Variant& out, int depth) {
        ++pos_;
        const int start_line = line_;
        Dictionary d;
        while (true) {
            skip(true);
            if (at_end()) return fail_at(start_line, "unterminated dictionary");
            if (peek() == '}') {
                ++pos_;
                out = Variant(d);
                return true;
            }
            Variant key;
            if (!value(key, depth + 1)) return false;
            skip(true);
            if (peek() != ':') return fail("expected ':' after a dictionary key");
            ++pos_;
            skip(true);
            Variant item;
            if (!value(item, depth + 1)) return false;
            d.set(key, item);
            skip(true);
            if (at_end()) return fail_at(start_line, "unterminated dictionary");
            if (peek() == ',') {
                ++pos_;
            } else if (peek() != '}') {
                return fail("expected ',' or '}' in a dictionary");
            }
        }
    }

    std::string_view s_;
    size_t pos_ = 0;
    int line_ = 1;
};

} // namespace

// The empty name is an ordinary section; it holds the keys that come before any header. The
// pointer goes into sections_, so adding a section may invalidate it.
ConfigFile::Section* ConfigFile::find(std::string_view section) {
    for (Section& s : sections_) {
        if (s.name == section) return &s;
    }
    return nullptr;
}

const ConfigFile::Section* ConfigFile::find(std::string_view section) const {
    // Casting away const is harmless here, as the other overload only reads.
    return const_cast<ConfigFile*>(this)->find(section);
}

void ConfigFile::set_value(std::string_view section, std::string_view key, const Variant& value) {
    set_value_at_line(section, key, value, 0);
}

// Creates section and key as needed. values and lines run in parallel, index by index, and must be
// changed together. An existing key is replaced in place, so it keeps its position in the saved
// text.
void ConfigFile::set_value_at_line(std::string_view section, std::string_view key, const Variant& value,
                                   int line) {
    Section* s = find(section);
    if (!s) {
        sections_.push_back({std::string(section), {}, {}});
        s = &sections_.back();
    }
    for (size_t i = 0; i < s->values.size(); ++i) {
        if (s->values[i].first == key) {
            s->values[i].second = value;
            s->lines[i] = line;
            return;
        }
    }
    s->values.emplace_back(std::string(key), value);
    s->lines.push_back(line);
}

// Gives 0 for an unknown key and for one put in with set_value; lines of parsed text start at 1.
int ConfigFile::key_line(std::string_view section, std::string_view key) const {
    if (const Section* s = find(section)) {
        for (size_t i = 0; i < s->values.size(); ++i) {
            if (s->values[i].first == key) return s->lines[i];
        }
    }
    return 0;
}

Variant ConfigFile::get_value(std::string_view section, std::string_view key,
                              const Variant& default_value) const {
    if (const Section* s = find(section)) {
        for (const auto& [k, v] : s->values) {
            if (k == key) return v;
        }
    }
    return default_value;
}

bool ConfigFile::has_section(std::string_view section) const {
    return find(section) != nullptr;
}

bool ConfigFile::has_section_key(std::string_view section, std::string_view key) const {
    if (const Section* s = find(section)) {
        for (const auto& entry : s->values) {
            if (entry.first == key) return true;
        }
    }
    return false;
}

std::vector<std::string> ConfigFile::sections() const {
    std::vector<std::string> out;
    for (const Section& s : sections_)
        out.push_back(s.name);
    return out;
}

std::vector<std::string> ConfigFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    if (const Section* s = find(section)) {
        for (const auto& entry : s->values)
            out.push_back(entry.first);
    }
    return out;
}

// Removes the entry from both parallel vectors. The section stays even when its last key is gone,
// so has_section still reports it.
void ConfigFile::erase_section_key(std::string_view section, std::string_view key) {
    if (Section* s = find(section)) {
        for (size_t i = 0; i < s->values.size(); ++i) {
            if (s->values[i].first != key) continue;
            s->values.erase(s->values.begin() + int64_t(i));
            s->lines.erase(s->lines.begin() + int64_t(i));
            return;
        }
    }
}

void ConfigFile::clear() {
    sections_.clear();
}

Error ConfigFile::parse(std::string_view text) {
    clear();
    error_line_ = 0;
    error_message_.clear();
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first key or hide
    // the '[' of the first header.
    if (begins_with(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    Parser parser(text);
    if (!parser.document(*this, nullptr)) {
        // Entries read before the fault are already stored, so they are removed again: a failed
        // parse leaves no half-filled configuration.
        clear();
        error_line_ = parser.error_line;
        error_message_ = parser.error;
        return ERR_PARSE_ERROR;
    }
    return OK;
}

std::string ConfigFile::to_text() const {
    std::string out;
    Writer writer;
    for (const Section& s : sections_) {
        if (!out.empty()) out += '\n';
        // Only a leading unnamed section can go without a header. Further down, its keys would be
        // read as part of the section above, so it is written as [""].
        if (!s.name.empty() || &s != &sections_.front()) {
            out += '[';
            append_name(out, s.name);
            out += "]\n\n";
        }
        for (const auto& [key, value] : s.values) {
            append_name(out, key);
            out += " = ";
            writer.value(out, value, 0);
            out += '\n';
        }
    }
    // The flag covers all values, so the message appears once per call, however many values were
    // cut.
    if (writer.too_deep) {
        push_error("ConfigFile: a value is nested deeper than {} levels (or holds itself); it was cut short.",
                   MAX_DEPTH);
    }
    return out;
}

Error ConfigFile::load(std::string_view path) {
    std::string text;
    const Error err = FileSystem::read_text(path, text);
    if (err != OK) {
        // A file that cannot be read also empties the object, so values from an earlier load do
        // not remain.
        clear();
        return err;
    }
    const Error parsed = parse(text);
    if (parsed != OK) {
        push_error("ConfigFile: parse error in {} at line {}: {}", path, error_line_, error_message_);
    }
    return parsed;
}

Error ConfigFile::parse_keeping_valid(std::string_view text, std::vector<RefusedLine>& refused) {
    clear();
    error_line_ = 0;
    error_message_.clear();
    refused.clear();
    if (begins_with(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    Parser parser(text);
    // With a list given, document() returns true in all cases, so the result needs no check;
    // faults show only in refused, while error_line_ and error_message_ stay reset.
    parser.document(*this, &refused);
    return OK;
}

Error ConfigFile::load_keeping_valid(std::string_view path, std::vector<RefusedLine>& refused) {
    // Cleared here as well, because a failed read returns before parse_keeping_valid would do it.
    refused.clear();
    std::string text;
    const Error err = FileSystem::read_text(path, text);
    if (err != OK) {
        clear();
        return err;
    }
    return parse_keeping_valid(text, refused);
}

Error ConfigFile::save(std::string_view path) const {
    return FileSystem::write_text(path, to_text());
}

std::string ConfigFile::value_to_text(const Variant& value) {
    std::string out;
    Writer().value(out, value, 0);
    return out;
}

// Accepts exactly one value, with blanks, line breaks and comments allowed around it. Text left
// over, as in "1 2", gives nullopt, and so does a fault, whose message is dropped with the parser.
std::optional<Variant> ConfigFile::text_to_value(std::string_view text) {
    Parser parser(text);
    Variant v;
    parser.skip(true);
    if (!parser.value(v, 0)) return std::nullopt;
    parser.skip(true);
    if (!parser.at_end()) return std::nullopt;
    return v;
}

} // namespace engine
