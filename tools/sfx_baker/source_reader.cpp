/*
 * Splits a text source into words and keeps each line's number for error messages. open() drops
 * lines without words, so a caller may use words[0] unchecked.
 */
#include "source_reader.h"

#include <fstream>
#include <sstream>

bool SourceReader::split(const std::string& text, std::vector<std::string>& words) {
    words.clear();
    std::string current;
    bool in_word = false;
    bool quoted = false;
    for (char c : text) {
        if (quoted) {
            // The quotes vanish but in_word stays set, so like="Forest Theme" is one word and ""
            // yields an empty word.
            if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == '#' && !in_word) break; // a comment starts a word; F#4 is a note
        if (c == '"') {
            quoted = true;
            // '\r' counts as a separator, so files with CRLF line ends read the same.
            in_word = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (in_word) words.push_back(current);
            current.clear();
            in_word = false;
        } else {
            current += c;
            in_word = true;
        }
    }
    if (quoted) return false;
    if (in_word) words.push_back(current);
    return true;
}

bool SourceReader::open(const std::string& path, std::string& error) {
    path_ = path;
    lines_.clear();
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(file, text)) {
        // Blank and comment lines are counted too, so the numbers match those in a text editor.
        ++number;
        Line line;
        line.number = number;
        if (!split(text, line.words)) {
            error = path + ":" + std::to_string(number) + ": unclosed quote";
            return false;
        }
        if (!line.words.empty()) lines_.push_back(std::move(line));
    }
    return true;
}

bool SourceReader::is_safe_relative_path(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == "." || part == "..") return false;
    }
    // getline yields no empty part after a final slash, so "a/" passes the loop and is refused
    // here.
    return path.back() != '/';
}
