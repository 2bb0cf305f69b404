/*
 * Turns patterns and Variant arguments into text, by position in format_printf and by name in
 * format_named. Both walk the pattern from left to right and append to one output string, copying
 * through what they cannot resolve instead of failing. For each specifier format_printf parses
 * flags, width and precision, then converts the argument to text and pads it last. No state is
 * kept between calls.
 */
#include "engine/i18n/text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {

namespace {

// Fills text up to width, counted in bytes; text that is already as long is returned whole, never
// cut. Left alignment wins over zeros, as zeros after a number would change its value.
std::string pad(std::string text, int width, bool left, bool zeros) {
    if (width <= 0 || int(text.size()) >= width) {
        return text;
    }
    const size_t fill = size_t(width) - text.size();
    if (left) {
        return text + std::string(fill, ' ');
    }
    if (zeros) {
        // Zeros go in after a sign: "-5" at width 4 has a fill of 2 and becomes "-005", not
        // "00-5".
        const size_t sign = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
        text.insert(sign, fill, '0');
        return text;
    }
    return std::string(fill, ' ') + text;
}

std::string text_of(const Variant& v) {
    return v.as_string();
}

std::string int_text(const Variant& v) {
    if (v.is_int() || v.is_bool()) {
        return format_int(v.as_int());
    }
    if (v.is_float()) {
        const double f = *v.get_if<double>();
        // Infinity and NaN have no integer value, so format_fixed writes their names instead.
        if (!std::isfinite(f)) {
            return format_fixed(f, 0);
        }
        return format_int(v.as_int()); // truncates towards zero, saturating
    }
    return text_of(v);
}

} // namespace

std::string format_int(int64_t value) {
    return std::to_string(value);
}

std::string format_fixed(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    decimals = std::clamp(decimals, 0, MAX_FORMAT_WIDTH);
    // The longest result is a sign, 309 digits, the point and MAX_FORMAT_WIDTH (64) decimals, 375
    // characters in all, so this size depends on the clamp above.
    char buf[400]; // DBL_MAX has 309 digits before the point
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) {
        return "nan";
    }
    return std::string(buf, res.ptr);
}

std::string format_printf(std::string_view pattern, const Array& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    // Index of the next unused argument. It moves on only when a specifier is filled in, so in "%x
    // %d" the first argument goes to %d.
    int64_t next = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // %[-0]*[width][.precision]conversion
        size_t j = i + 1;
        bool left = false;
        bool zeros = false;
        // A leading 0 is taken as a flag here, so "%05.1f" gives zeros, width 5 and precision 1,
        // and 3.14159 comes out as "003.1".
        while (j < pattern.size() && (pattern[j] == '-' || pattern[j] == '0')) {
            (pattern[j] == '-' ? left : zeros) = true;
            ++j;
        }
        int width = 0;
        bool too_wide = false;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
            width = width * 10 + (pattern[j] - '0');
            too_wide = too_wide || width > MAX_FORMAT_WIDTH;
            // Pinning the value just above the limit keeps a long run of digits from overflowing
            // the int, while too_wide stays set so the specifier is rejected after its digits are
            // read.
            if (too_wide) width = MAX_FORMAT_WIDTH + 1;
            ++j;
        }
        int precision = -1;
        if (j < pattern.size() && pattern[j] == '.') {
            ++j;
            precision = 0;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
                precision = precision * 10 + (pattern[j] - '0');
                too_wide = too_wide || precision > MAX_FORMAT_WIDTH;
                if (too_wide) precision = MAX_FORMAT_WIDTH + 1;
                ++j;
            }
        }
        const char conv = j < pattern.size() ? pattern[j] : '\0';
        const bool known = conv == 's' || conv == 'd' || conv == 'i' || conv == 'f';
        if (!known || too_wide || next >= args.size()) {
            // Not ours or nothing to put in: keep the text as written.
            out.append(pattern.substr(i, (j < pattern.size() ? j + 1 : j) - i));
            i = j < pattern.size() ? j + 1 : j;
            continue;
        }
        const Variant& arg = args[next++];
        std::string text;
        if (conv == 's') {
            text = text_of(arg);
            if (precision >= 0 && int(text.size()) > precision) text.resize(size_t(precision));
            zeros = false;
        } else if (conv == 'f') {
            text = arg.is_num() || arg.is_bool() ? format_fixed(arg.as_float(), precision < 0 ? 6 : precision)
                                                 : text_of(arg);
        } else {
            text = int_text(arg);
        }
        out += pad(std::move(text), width, left, zeros && !left);
        i = j + 1;
    }
    return out;
}

std::string format_named(std::string_view pattern, const Dictionary& values) {
    std::string out;
    out.reserve(pattern.size() + 16);
    size_t i = 0;
    while (i < pattern.size()) {
        const size_t open = pattern.find('{', i);
        if (open == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        out.append(pattern.substr(i, open - i));
        const size_t close = pattern.find('}', open + 1);
        if (close == std::string_view::npos) {
            out.append(pattern.substr(open));
            break;
        }
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        if (name.find('{') != std::string_view::npos) {
            // "{{name}" or "{a {b}": keep this brace and look again from the next one.
            out += '{';
            // For "{{name}" the first pass finds the name "{name", writes one brace and restarts
            // at index 1, where the name is "name".
            i = open + 1;
            continue;
        }
        if (const Variant* v = values.getptr(Variant(name))) {
            out += v->as_string();
        } else {
            out.append(pattern.substr(open, close - open + 1));
        }
        i = close + 1;
    }
    return out;
}

} // namespace engine
