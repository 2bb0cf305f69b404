#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace engine {

// JSON text to and from Variant (through nlohmann-json). Objects become Dictionaries in file order
// with String keys, arrays become Arrays.
class JSON {
public:
    enum class Numbers {
        KEEP_INTEGERS, // whole numbers without '.' or exponent become INT (beyond int64: FLOAT)
        ALL_FLOAT,     // every number becomes FLOAT
    };
    static constexpr int MAX_DEPTH = 128;

    struct ParseError {
        int line = 0;
        int column = 0;
        std::string message; // includes the line and column
    };

    // nullopt on a syntax error (or nesting deeper than MAX_DEPTH); the reason goes to *error when given.
    static std::optional<Variant> parse(std::string_view text, Numbers numbers = Numbers::KEEP_INTEGERS,
                                        ParseError* error = nullptr);
    // indent < 0: one line; otherwise a new line per element, indented by indent copies of indent_char.
    // INT stays an integer and FLOAT always reads back as a float ("1.0"); NaN and infinities become
    // null. Vectors, rects and colours are written as their text; objects as null; packed arrays as
    // arrays; dictionary keys as their text. "" (with an error logged) when nested too deeply.
    static std::string stringify(const Variant& value, int indent = -1, char indent_char = ' ');
};

} // namespace engine
