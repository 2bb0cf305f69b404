#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

// Safe text formatting for patterns that come from data (translations, mods). A pattern is read by
// our own code and never handed to the C library's printf. Numbers are written the same way in every
// process locale ('.' as decimal point, no grouping).

namespace engine {

// printf-style: %s, %d, %i, %f with optional '-' / '0' flags, a width and a precision (%5.1f, %02d,
// %.2f), and %%. Arguments are used in order. A specifier without an argument left, an unknown one
// (%n, %x, ...) and one with a width or precision above MAX_FORMAT_WIDTH stay in the text as written;
// extra arguments are ignored. %d of a FLOAT truncates towards zero; %d / %f of a non-number writes it
// as %s would.
std::string format_printf(std::string_view pattern, const Array& args);
// "{name}" placeholders replaced by the text of dictionary[name] (String or StringName keys); unknown
// names stay as written. Replaced text is not scanned again.
std::string format_named(std::string_view pattern, const Dictionary& values);

inline constexpr int MAX_FORMAT_WIDTH = 64;

// Locale-independent number text.
// value with exactly decimals digits after the point (0..MAX_FORMAT_WIDTH), rounded to nearest as
// printf does; "nan", "inf", "-inf" for non-finite values.
std::string format_fixed(double value, int decimals);
std::string format_int(int64_t value);

} // namespace engine
