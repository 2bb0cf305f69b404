/*
 * Parses comma-separated tag texts into dictionaries, parenthesised groups into arrays of
 * dictionaries, and name lists into arrays, then reads numbers back out of the parsed values.
 * read_entries does the splitting for both tag forms; parse_tags and parse_tag_blocks differ in
 * whether it renumbers repeated auras. The cached_ functions run these parsers once per distinct
 * text under one mutex and return handles to the stored result, so a caller that wants to change
 * tags goes through copy_cached_tags. number and to_whole turn a stored value into a finite count
 * within given bounds.
 */
#include "resources/tag_parser.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/string_utils.h"
#include "engine/core/text_map.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

const StringName& aura_key() {
    static const StringName key("aura");
    return key;
}

// Both ends lose every character with a code from 0 to 32; inner whitespace stays.
std::string_view trim_codes(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    // The cast matters where char is signed: bytes of multi-byte characters would be negative
    // there and be trimmed as if they were spaces.
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

// A whole number (saturating at the 64-bit range) or the text itself.
Variant tag_value(std::string_view text) {
    if (std::optional<int64_t> n = engine::parse_int(text)) return Variant(*n);
    return Variant(text);
}

// Reads the comma-separated entries of one flat text into tags. With renumber_aura, a repeated
// key-and-value entry under exactly "aura" goes to "aura2", "aura3", ... instead of overwriting.
void read_entries(std::string_view text, Dictionary& tags, bool renumber_aura) {
    int64_t aura_counter = TagParser::FIRST_AURA_NUMBER;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        // The last entry ends at the text's end, which puts start one past the size and stops the
        // loop. After a trailing comma start equals the size, giving one empty entry that is
        // skipped.
        if (comma == std::string_view::npos) comma = text.size();
        const std::string_view entry = trim_codes(text.substr(start, comma - start));
        start = comma + 1;
        if (entry.empty()) continue;
        const size_t colon = entry.find(':');
        if (colon == std::string_view::npos) {
            // A bare entry sets its key to 1 even if the key already has a value; bare repeats of
            // "aura" are not renumbered.
            tags.set(Variant(StringName(entry)), Variant(int64_t(1)));
            continue;
        }
        const StringName key(entry.substr(0, colon));
        // Colons right after the first one are swallowed: "a::b" reads as "a" = "b".
        size_t value_start = colon + 1;
        while (value_start < entry.size() && entry[value_start] == ':')
            ++value_start;
        const Variant value = tag_value(entry.substr(value_start));
        // "aura:3,aura:5,aura:7" gives aura = 3, aura2 = 5 and aura3 = 7. The first one finds no
        // key yet and keeps the plain name; for other keys the last value wins.
        if (renumber_aura && key == aura_key() && tags.has(key)) {
            tags.set(Variant(StringName("aura" + std::to_string(aura_counter))), value);
            ++aura_counter;
        } else {
            tags.set(Variant(key), value);
        }
    }
}

// One mutex guards both maps, so every access to either has to hold it.
struct TagCache {
    std::mutex mutex;
    engine::TextMap<Dictionary> flat;
    engine::TextMap<Array> blocks;
};

TagCache& tag_cache() {
    static TagCache cache;
    return cache;
}

} // namespace

Dictionary TagParser::parse_tags(std::string_view tag_string) {
    Dictionary tags;
    read_entries(tag_string, tags, true);
    return tags;
}

Array TagParser::parse_tag_blocks(std::string_view tag_string) {
    Array actions;
    const std::string_view text = trim_codes(tag_string);
    // Text without parentheses is a single group and goes through parse_tags, so its repeated
    // auras are renumbered. Empty text therefore gives one empty dictionary, not an empty array.
    if (text.find('(') == std::string_view::npos && text.find(')') == std::string_view::npos) {
        actions.push_back(Variant(parse_tags(text)));
        return actions;
    }
    static constexpr std::string_view separator = "),";
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        std::string_view block =
            trim_codes(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        // "(damage:5,fire),(heal:3)" splits into "(damage:5,fire" and "(heal:3)": the separator
        // has already taken the first group's closing parenthesis, so each end is checked on its
        // own.
        if (!block.empty() && block.front() == '(') block.remove_prefix(1);
        if (!block.empty() && block.back() == ')') block.remove_suffix(1);
        Dictionary tags;
        if (!block.empty()) read_entries(block, tags, false);
        // An empty group still adds an empty dictionary, so the positions of later groups do not
        // shift.
        actions.push_back(Variant(tags));
        if (end == std::string_view::npos) break;
        start = end + separator.size();
    }
    return actions;
}

void TagParser::intern_text_values(Dictionary& tags) {
    for (int64_t i = 0; i < tags.size(); ++i) {
        // Works on a reference into the dictionary, so keys and order stay as they are and every
        // holder of the same dictionary sees the change.
        Variant& value = tags.value_at(i);
        if (value.is_string()) value = Variant(value.as_string_name());
    }
}

Array TagParser::parse_animation_names(std::string_view tag_string) {
    Array names;
    parse_animation_names_into(names, tag_string);
    return names;
}

void TagParser::parse_animation_names_into(Array& names, std::string_view tag_string) {
    // Clearing a list that someone else also holds would empty theirs too, so a shared one is let
    // go and replaced.
    if (names.reference_count() == 1)
        names.clear();
    else
        names = Array();
    size_t start = 0;
    while (start <= tag_string.size()) {
        size_t comma = tag_string.find(',', start);
        if (comma == std::string_view::npos) comma = tag_string.size();
        const std::string_view entry = trim_codes(tag_string.substr(start, comma - start));
        if (!entry.empty()) names.push_back(Variant(entry));
        start = comma + 1;
    }
}

Dictionary TagParser::cached_tags(std::string_view tag_string) {
    TagCache& cache = tag_cache();
    // Held through the parse, so two threads cannot both parse a new text. std::mutex is not
    // recursive: the parsers called under it must not call a cached_ function.
    std::lock_guard lock(cache.mutex);
    auto it = cache.flat.find(tag_string);
    if (it == cache.flat.end())
        it = cache.flat.emplace(std::string(tag_string), parse_tags(tag_string)).first;
    return it->second;
}

Array TagParser::cached_tag_blocks(std::string_view tag_string) {
    TagCache& cache = tag_cache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.blocks.find(tag_string);
    if (it == cache.blocks.end())
        it = cache.blocks.emplace(std::string(tag_string), parse_tag_blocks(tag_string)).first;
    return it->second;
}

Array TagParser::no_tag_blocks() {
    static const Array none;
    return none;
}

void TagParser::copy_cached_tags(Dictionary& own, std::string_view tag_string) {
    const Dictionary shared = cached_tags(tag_string);
    // If own is still a handle to the cached dictionary, its count is above 1 and it takes the
    // other branch, so the cache entry is never overwritten.
    if (own.reference_count() == 1)
        own.assign(shared, true);
    else
        own = shared.duplicate(true);
}

size_t TagParser::cache_size() {
    TagCache& cache = tag_cache();
    std::lock_guard lock(cache.mutex);
    // A text that was parsed both ways counts once in each map.
    return cache.flat.size() + cache.blocks.size();
}

double TagParser::number(const Variant& value) {
    // A stored double passes through even when it is NaN or infinite; only text is tested for
    // being finite. to_whole copes with both.
    if (const double* f = value.get_if<double>()) return *f;
    if (const int64_t* i = value.get_if<int64_t>()) return static_cast<double>(*i);
    if (const bool* b = value.get_if<bool>()) return *b ? 1.0 : 0.0;
    if (value.is_text()) {
        const std::string text = value.as_string();
        const std::optional<double> parsed = engine::parse_float(trim_codes(text));
        if (parsed && std::isfinite(*parsed)) return *parsed;
    }
    return 0.0;
}

double TagParser::number(const Dictionary& tags, const StringName& key, double fallback) {
    const Variant* v = tags.getptr(key);
    return v ? number(*v) : fallback;
}

int64_t TagParser::to_whole(double value, int64_t lo, int64_t hi) {
    if (std::isnan(value)) return lo;
    // Compared as reals before the conversion: a real outside the 64-bit range has no integer value.
    if (value <= static_cast<double>(lo)) return lo;
    // The largest int64 rounds up to 2^63 as a double, so >= also catches that value, which the
    // cast below could not represent. What is left is cut toward zero: 2.9 becomes 2 and -2.9
    // becomes -2.
    if (value >= static_cast<double>(hi)) return hi;
    return static_cast<int64_t>(value);
}

int64_t TagParser::whole_number(const Dictionary& tags, const StringName& key, int64_t fallback, int64_t lo,
                                int64_t hi) {
    const Variant* v = tags.getptr(key);
    // The fallback is returned as given, without clamping to [lo, hi]. A key that is present with
    // unreadable text counts as 0 and is clamped; it does not use the fallback.
    return v ? to_whole(number(*v), lo, hi) : fallback;
}

} // namespace game
