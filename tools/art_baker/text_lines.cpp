/*
 * Cuts source text into lines and lines into words for a parser that reports line numbers. Both
 * functions return copies, so the text need not outlive the result.
 */
#include "text_lines.h"

namespace art {

std::vector<std::string> TextLines::split(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else if (c != '\r') {
            current.push_back(c);
        }
    }
    // Picks up a last line without a newline; text that ends in a newline gains no extra entry.
    if (!current.empty()) {
        lines.push_back(current);
    }
    for (std::string& line : lines) {
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            line.clear();
        }
    }
    return lines;
}

std::vector<std::string> TextLines::words(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        // "#" opens a comment only before the first word, so in "tint #a0" it belongs to the
        // second word.
        if (out.empty() && line[i] == '#') {
            break;
        }
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') {
            ++j;
        }
        out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

} // namespace art
