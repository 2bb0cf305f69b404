#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace art {

// Line and word splitting shared by the source readers. Comment lines start with "#".
class TextLines {
public:
    // Every line of the text, comments and blank lines returned as empty strings so that line
    // numbers stay right; "\r" is dropped.
    static std::vector<std::string> split(std::string_view text);
    // Whitespace-separated words of one line; a line starting with "#" has none.
    static std::vector<std::string> words(std::string_view line);
};

} // namespace art
