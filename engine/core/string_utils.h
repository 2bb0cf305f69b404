#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text helpers. Engine text is std::string holding UTF-8; these helpers work on bytes except where
// noted (case changes touch ASCII letters only, so UTF-8 sequences pass through unchanged).

namespace engine {

using String = std::string;

// Splits at every occurrence of delimiter. With allow_empty false, empty pieces are dropped.
// max_splits > 0 limits the number of splits (the rest stays in the last piece).
// An empty delimiter returns the whole text as one piece.
std::vector<String> split(std::string_view text, std::string_view delimiter, bool allow_empty = true,
                          int max_splits = 0);
String join(const std::vector<String>& parts, std::string_view separator);

// Removes every character with a code from 0 to 32 (space, tab, line breaks, other control
// characters) at the chosen ends. Nothing else is removed.
String strip_edges(std::string_view text, bool left = true, bool right = true);

bool begins_with(std::string_view text, std::string_view prefix);
bool ends_with(std::string_view text, std::string_view suffix);
bool contains(std::string_view text, std::string_view what);
// Replaces every non-overlapping occurrence, left to right. An empty `what` leaves text unchanged.
String replace(std::string_view text, std::string_view what, std::string_view with);
String to_lower(std::string_view text);
String to_upper(std::string_view text);

// Byte index of the first occurrence at or after from, or -1.
int64_t find(std::string_view text, std::string_view what, int64_t from = 0);
// Case-insensitive (ASCII) find.
int64_t findn(std::string_view text, std::string_view what, int64_t from = 0);
// Case-insensitive (ASCII) three-way compare: -1, 0 or 1.
int nocasecmp(std::string_view a, std::string_view b);
// Substring that clamps out-of-range arguments instead of throwing; length -1 means to the end.
String substr(std::string_view text, int64_t from, int64_t length = -1);

// Whole-number test: one or more digits 0-9, optionally after a single '+' or '-', nothing else.
bool is_valid_int(std::string_view text);
// Decimal number test: an optional sign, digits with an optional '.', an optional exponent.
bool is_valid_float(std::string_view text);
// Strict parse of the is_valid_int form; values outside int64 saturate to INT64_MIN / INT64_MAX.
std::optional<int64_t> parse_int(std::string_view text);
// Lenient parse: optional sign and the leading digits ("12ab" -> 12); no digits gives 0.
// Saturates instead of overflowing.
int64_t to_int(std::string_view text);
// Strict parse of the is_valid_float form (also "inf", "-inf", "nan"), locale-independent.
std::optional<double> parse_float(std::string_view text);
// Lenient parse of the leading number ("1.5x" -> 1.5); no number gives 0.0. Locale-independent.
double to_float(std::string_view text);

// Shortest text that reads back as the same double, always with a '.' or exponent for finite
// values ("1.0", "0.1", "1e+20"), "inf", "-inf" or "nan". Locale-independent.
String float_to_string(double value);

} // namespace engine
