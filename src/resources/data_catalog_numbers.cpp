// Number formatting of DataCatalog: suffix tiers, rollover, scientific notation and the separators
// of the player's locale. Digits are produced with std::to_chars, which ignores the process locale.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <string_view>

#include "engine/core/string_utils.h"
#include "engine/i18n/translation_server.h"
#include "resources/data_catalog.h"

namespace game {

namespace {

struct NumberState {
    std::mutex mutex;
    std::map<std::string, DataCatalog::Separators> sep_cache;
    std::string cached_locale;
    DataCatalog::Separators cached{".", ","};
    // The separators an empty locale (the one in use) was last given, and the locale in use then: every
    // floating number asks for them.
    bool in_use_known = false;
    std::string in_use_locale;
    DataCatalog::Separators in_use;
};

NumberState& number_state() {
    static NumberState s;
    return s;
}

// Half away from zero, as std::round does.
double round_half_away(double v) {
    return std::round(v);
}

double round_to(double v, int64_t decimals) {
    if (decimals <= 0) return round_half_away(v);
    const double p = DataCatalog::POW10[static_cast<size_t>(decimals)];
    return round_half_away(v * p) / p;
}

// Whole values below this are written from a 64-bit integer (below 2^63, so the conversion is exact).
constexpr double WHOLE_FROM_INTEGER_LIMIT = 9.0e18;
// Room for the digits of any whole double (the largest has 309).
constexpr size_t WHOLE_DIGITS_ROOM = 400;

// Decimal digits of a non-negative whole-valued double into buf, exact for every magnitude; their count.
size_t whole_digits(double whole, char (&buf)[WHOLE_DIGITS_ROOM]) {
    // A health label or a hit's number: the same digits from the integer, which is many times faster
    // to write than the double's exact fixed form. Minus zero keeps the double's own "-0".
    if (whole >= 0.0 && whole < WHOLE_FROM_INTEGER_LIMIT && !std::signbit(whole) &&
        std::trunc(whole) == whole) {
        const auto res = std::to_chars(buf, buf + sizeof(buf), static_cast<int64_t>(whole));
        return static_cast<size_t>(res.ptr - buf);
    }
    auto res = std::to_chars(buf, buf + sizeof(buf), whole, std::chars_format::fixed, 0);
    if (res.ec != std::errc()) {
        buf[0] = '0';
        return 1;
    }
    return static_cast<size_t>(res.ptr - buf);
}

void append_grouped(std::string& out, std::string_view digits, const std::string& sep) {
    if (sep.empty() || digits.size() <= 3) {
        out += digits;
        return;
    }
    const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += digits.substr(0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        out += sep;
        out += digits.substr(i, 3);
    }
}

// n (non-negative, finite) with exactly `decimals` digits after the separator, after what out holds.
void append_fixed(std::string& out, double n, int64_t decimals, const DataCatalog::Separators& seps) {
    char buf[WHOLE_DIGITS_ROOM];
    if (decimals <= 0) {
        append_grouped(out, std::string_view(buf, whole_digits(round_half_away(n), buf)), seps.thousands);
        return;
    }
    const double scaled = round_half_away(n * DataCatalog::POW10[static_cast<size_t>(decimals)]);
    const size_t d = static_cast<size_t>(decimals);
    size_t count = whole_digits(scaled, buf);
    // At least one digit before the separator: "0.05" from 5 with two decimals.
    if (count <= d) {
        const size_t pad = d + 1 - count;
        std::copy_backward(buf, buf + count, buf + count + pad);
        std::fill(buf, buf + pad, '0');
        count += pad;
    }
    const std::string_view digits(buf, count);
    append_grouped(out, digits.substr(0, count - d), seps.thousands);
    out += seps.decimal;
    out += digits.substr(count - d);
}

std::string write_fixed(double n, int64_t decimals, const DataCatalog::Separators& seps) {
    std::string out;
    append_fixed(out, n, decimals, seps);
    return out;
}

std::string write_scientific(double n, int64_t decimals, const std::string& decimal_sep) {
    const DataCatalog::Separators no_thousands{decimal_sep, ""};
    if (n == 0.0) return write_fixed(0.0, decimals, no_thousands) + "e+0";
    int64_t e = static_cast<int64_t>(std::floor(std::log10(n)));
    double m = n / std::pow(10.0, static_cast<double>(e));
    while (m >= 10.0) {
        m *= 0.1;
        ++e;
    }
    while (m < 1.0) {
        m *= 10.0;
        --e;
    }
    m = round_to(m, decimals);
    if (m >= 10.0) {
        m *= 0.1;
        ++e;
    }
    std::string out = write_fixed(m, decimals, no_thousands);
    out += 'e';
    if (e >= 0) out += '+';
    out += std::to_string(e);
    return out;
}

int64_t clamp_decimals(int64_t decimals) {
    if (decimals < 0) return 0;
    if (decimals > DataCatalog::MAX_DECIMALS) return DataCatalog::MAX_DECIMALS;
    return decimals;
}

// Steps 2 to 12 of the formatter, after the separators are known. The number is written straight
// into the one string returned: a hit's number or a health label is formatted many times a frame.
std::string format_number(double n, NumberStyle style, int64_t decimals, const DataCatalog::Separators& seps,
                          DataCatalog::Suffixes suffixes, bool rollover) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "\u221e" : "-\u221e";
    std::string out;
    if (n < 0.0) {
        out += '-';
        n = -n;
    }
    decimals = clamp_decimals(decimals);
    if (n < 1000.0) {
        append_fixed(out, n, 0, seps);
        return out;
    }
    if ((n > 1e12 && style.scientific) || suffixes.empty())
        return out + write_scientific(n, decimals, seps.decimal);
    const double plain = n;
    size_t tier = 0;
    const size_t last = suffixes.size() - 1;
    while (n >= 1000.0 && tier < last) {
        n *= 0.001;
        ++tier;
    }
    if (n >= 1000.0) return out + write_scientific(plain, decimals, seps.decimal);
    if (rollover) {
        const double rounded = round_to(n, decimals);
        if (rounded >= 1000.0) {
            if (tier < last) {
                n = rounded * 0.001;
                ++tier;
            } else {
                return out + write_scientific(plain, decimals, seps.decimal);
            }
        }
    }
    append_fixed(out, n, decimals, seps);
    out += suffixes[tier];
    return out;
}

// The locale numbers are written for: the one given, else the game's language as set_number_locale
// was last told it (the game state tells it on every change), else the fallback language.
std::string locale_for_numbers(std::string_view locale) {
    std::string loc(locale);
    if (loc.empty()) {
        std::lock_guard lock(number_state().mutex);
        loc = number_state().cached_locale;
    }
    if (loc.empty()) loc = engine::TranslationServer::FALLBACK_LOCALE;
    return engine::replace(loc, "-", "_");
}

} // namespace

DataCatalog::Separators DataCatalog::get_seps(std::string_view locale) {
    if (locale.empty()) {
        NumberState& state = number_state();
        std::string in_use;
        {
            std::lock_guard lock(state.mutex);
            if (state.in_use_known && state.in_use_locale == state.cached_locale) return state.in_use;
            in_use = state.cached_locale;
        }
        // Worked out for the locale read above, as a lookup by that locale's name would.
        Separators seps =
            get_seps(in_use.empty() ? std::string_view(engine::TranslationServer::FALLBACK_LOCALE)
                                    : std::string_view(in_use));
        std::lock_guard lock(state.mutex);
        state.in_use_known = true;
        state.in_use_locale = std::move(in_use);
        state.in_use = seps;
        return seps;
    }
    const std::string loc = locale_for_numbers(locale);
    std::lock_guard lock(number_state().mutex);
    auto found = number_state().sep_cache.find(loc);
    if (found != number_state().sep_cache.end()) return found->second;
    const std::vector<std::string> parts = engine::split(loc, "_");
    const std::string language = parts.empty() ? std::string() : engine::to_lower(parts[0]);
    const std::string region = parts.size() > 1 ? engine::to_upper(parts[1]) : std::string();
    // Worked out as plain texts and made into the pair once.
    const char* decimal = ".";
    const char* thousands = ",";
    if (has(comma_countries, language)) {
        decimal = ",";
        thousands = ".";
    }
    // French and Russian group thousands with a space (one that never breaks a line), and Latin
    // American Spanish writes a decimal point, as its players read numbers.
    if (has(space_grouping_languages, language)) thousands = NO_BREAK_SPACE;
    if (language == "es" && region == "419") {
        decimal = ".";
        thousands = ",";
    }
    if (region == "CH" || region == "LI") {
        decimal = ".";
        thousands = "'";
    } else if (region == "CA" && language == "fr") {
        decimal = ",";
        thousands = " ";
    }
    const Separators seps{decimal, thousands};
    number_state().sep_cache.emplace(loc, seps);
    return seps;
}

std::string DataCatalog::num_to_string(double value, NumberStyle style, int64_t decimals,
                                       std::string_view locale, Suffixes suffixes, bool rollover) {
    if (std::isnan(value) || std::isinf(value))
        return format_number(value, style, decimals, {}, suffixes, rollover);
    if (locale.empty()) {
        // The separators of the locale in use, read in place while they are known for it.
        NumberState& state = number_state();
        std::lock_guard lock(state.mutex);
        if (state.in_use_known && state.in_use_locale == state.cached_locale)
            return format_number(value, style, decimals, state.in_use, suffixes, rollover);
    }
    return format_number(value, style, decimals, get_seps(locale), suffixes, rollover);
}

std::string DataCatalog::num_to_string(const engine::Variant& value, NumberStyle style, int64_t decimals,
                                       std::string_view locale, Suffixes suffixes, bool rollover) {
    return num_to_string(value.as_float(), style, decimals, locale, suffixes, rollover);
}

std::string DataCatalog::num_to_string_fast(double value, NumberStyle style, int64_t decimals,
                                            Suffixes suffixes, bool rollover) {
    // Formatted with the cached separators in place, under the lock that guards them.
    std::lock_guard lock(number_state().mutex);
    return format_number(value, style, decimals, number_state().cached, suffixes, rollover);
}

std::string DataCatalog::num_to_separated_string(double value, int64_t decimals, std::string_view locale) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "\u221e" : "-\u221e";
    const Separators seps = get_seps(locale);
    std::string out;
    if (value < 0.0) {
        out += '-';
        value = -value;
    }
    append_fixed(out, value, clamp_decimals(decimals), seps);
    return out;
}

void DataCatalog::set_number_locale(std::string_view locale) {
    {
        std::lock_guard lock(number_state().mutex);
        if (number_state().cached_locale == locale) return;
        number_state().cached_locale = std::string(locale);
    }
    const Separators seps = get_seps(locale);
    std::lock_guard lock(number_state().mutex);
    number_state().cached = seps;
}

} // namespace game
