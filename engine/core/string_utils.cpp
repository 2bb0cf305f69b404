/*
 * Splits, searches, changes and parses text as bytes, and writes doubles back as text. Number
 * reading has two layers: prefix scanners find how much of the text is a number, then the strict
 * functions demand that this is the whole text while the lenient ones take what they get. Both
 * kinds share the same conversion code, so they agree on any text the strict ones accept. Nothing
 * here keeps state between calls.
 */
#include "engine/core/string_utils.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

namespace {
char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Parses an optional sign and digits at the start of text; returns the number of bytes used
// (0 when there are no digits) and the saturated value.
size_t parse_int_prefix(std::string_view text, int64_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t digits_start = i;
    // Accumulate as a negative number so INT64_MIN fits.
    int64_t value = 0;
    bool saturated = false;
    constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
    for (; i < text.size() && is_digit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // Keeps walking after saturation so that the returned length still covers all the digits.
        if (saturated) continue;
        // Tests before multiplying, because signed overflow is undefined. With value at
        // -922337203685477580, digit 8 passes and gives exactly INT64_MIN, while digit 9 makes the
        // limit -922337203685477579 and saturates.
        if (value < (MIN + digit) / 10)
            saturated = true;
        else
            value = value * 10 - digit;
    }
    if (i == digits_start) {
        out = 0;
        return 0;
    }
    // Without a minus sign, 9223372036854775808 accumulates to INT64_MIN without saturating.
    // Negating that would overflow, hence the extra test in the last branch.
    if (saturated)
        out = negative ? MIN : std::numeric_limits<int64_t>::max();
    else if (negative)
        out = value;
    else
        out = value == MIN ? std::numeric_limits<int64_t>::max() : -value;
    return i;
}

// Length of the longest decimal-number prefix ([sign] digits [. digits] [e [sign] digits]) or 0.
size_t float_prefix_length(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && is_digit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i]))
            ++i, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t exp_digits = 0;
        while (j < text.size() && is_digit(text[j]))
            ++j, ++exp_digits;
        // An exponent without digits stays outside the prefix: "2e+" gives 1, "2e+5" gives 4.
        if (exp_digits > 0) i = j;
    }
    return i;
}

std::optional<double> parse_special_float(std::string_view text) {
    // Compares the whole text in any ASCII case, so "INF" matches but "infx" does not.
    std::string lower = to_lower(text);
    if (lower == "inf" || lower == "+inf") return std::numeric_limits<double>::infinity();
    if (lower == "-inf") return -std::numeric_limits<double>::infinity();
    if (lower == "nan" || lower == "+nan" || lower == "-nan") return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

double convert_float(std::string_view number) {
    // from_chars rejects a leading '+'.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double value = 0.0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow gives +-inf, underflow gives 0 with the sign.
        const bool negative = !number.empty() && number.front() == '-';
        size_t e = number.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return value;
}
} // namespace

std::vector<String> split(std::string_view text, std::string_view delimiter, bool allow_empty,
                          int max_splits) {
    std::vector<String> parts;
    if (delimiter.empty()) {
        if (allow_empty || !text.empty()) parts.emplace_back(text);
        return parts;
    }
    size_t start = 0;
    int splits = 0;
    while (true) {
        // Dropped empty pieces still count as splits: ",a,b" with allow_empty false and max_splits
        // 1 gives the single piece "a,b".
        size_t pos =
            (max_splits > 0 && splits >= max_splits) ? std::string_view::npos : text.find(delimiter, start);
        std::string_view piece =
            text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start);
        if (allow_empty || !piece.empty()) parts.emplace_back(piece);
        if (pos == std::string_view::npos) break;
        start = pos + delimiter.size();
        ++splits;
    }
    return parts;
}

String join(const std::vector<String>& parts, std::string_view separator) {
    String out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

String strip_edges(std::string_view text, bool left, bool right) {
    size_t begin = 0, end = text.size();
    // The cast matters where char is signed: UTF-8 bytes from 128 up would be negative there and
    // be stripped like control characters.
    if (left)
        while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
            ++begin;
    // Stopping at begin keeps end - begin from wrapping round when the text is all blanks.
    if (right)
        while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
            --end;
    return String(text.substr(begin, end - begin));
}

bool begins_with(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}
bool contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

String replace(std::string_view text, std::string_view what, std::string_view with) {
    if (what.empty()) return String(text);
    String out;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(what, start);
        if (pos == std::string_view::npos) break;
        out.append(text.substr(start, pos - start));
        out.append(with);
        // Goes on after the match in the source, so inserted text is not searched again: replacing
        // "aa" by "a" in "aaaa" gives "aa".
        start = pos + what.size();
    }
    out.append(text.substr(start));
    return out;
}

String to_lower(std::string_view text) {
    String out(text);
    for (char& c : out)
        c = lower_ascii(c);
    return out;
}

String to_upper(std::string_view text) {
    String out(text);
    for (char& c : out)
        c = upper_ascii(c);
    return out;
}

int64_t find(std::string_view text, std::string_view what, int64_t from) {
    if (from < 0) from = 0;
    // A start equal to the size is let through, so an empty what can still be found at the very
    // end.
    if (size_t(from) > text.size()) return -1;
    size_t pos = text.find(what, size_t(from));
    return pos == std::string_view::npos ? -1 : int64_t(pos);
}

int64_t findn(std::string_view text, std::string_view what, int64_t from) {
    // ASCII lowering keeps the byte length, so an index found in the lowered copy is valid in the
    // original text. Both texts are copied on each call.
    return engine::find(std::string_view(to_lower(text)), std::string_view(to_lower(what)), from);
}

int nocasecmp(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned so that bytes from 128 up sort after ASCII even where char is
        // signed.
        const unsigned char ca = static_cast<unsigned char>(lower_ascii(a[i]));
        const unsigned char cb = static_cast<unsigned char>(lower_ascii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // With a common prefix the shorter text comes first: "ab" against "ABC" gives -1.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

String substr(std::string_view text, int64_t from, int64_t length) {
    // A negative start moves to 0 without shortening length: from -2 with length 3 on "hello"
    // gives "hel".
    if (from < 0) from = 0;
    if (size_t(from) >= text.size()) return String();
    size_t count = length < 0 ? std::string_view::npos : size_t(length);
    return String(text.substr(size_t(from), count));
}

bool is_valid_int(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Rejects both the empty text and a lone sign.
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!is_digit(text[i])) return false;
    return true;
}

bool is_valid_float(std::string_view text) {
    // Needed because the prefix length of an empty text is 0, which equals its size.
    if (text.empty()) return false;
    return float_prefix_length(text) == text.size();
}

std::optional<int64_t> parse_int(std::string_view text) {
    if (!is_valid_int(text)) return std::nullopt;
    int64_t value = 0;
    // The returned count can be ignored: the check above proved that the digits run to the end.
    parse_int_prefix(text, value);
    return value;
}

int64_t to_int(std::string_view text) {
    int64_t value = 0;
    parse_int_prefix(text, value);
    return value;
}

std::optional<double> parse_float(std::string_view text) {
    // Tried first because the number scanner knows only digits, signs, a point and an exponent,
    // and would refuse these words.
    if (auto special = parse_special_float(text)) return special;
    if (!is_valid_float(text)) return std::nullopt;
    return convert_float(text);
}

double to_float(std::string_view text) {
    if (auto special = parse_special_float(text)) return *special;
    size_t n = float_prefix_length(text);
    if (n == 0) return 0.0;
    return convert_float(text.substr(0, n));
}

String float_to_string(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // to_chars writes no terminating zero, so the text has to end at result.ptr.
    String out(buffer, result.ptr);
    // A whole value such as 3 comes out of to_chars as "3"; the suffix makes it "3.0", so
    // is_valid_int no longer accepts it.
    if (out.find_first_of(".eE") == String::npos) out += ".0";
    return out;
}

} // namespace engine
