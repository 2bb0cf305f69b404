#pragma once

#include <string>
#include <vector>

// Reads a text source line by line and splits each line into words. A word starting with "#" starts a
// comment; a word may
// be quoted ("Forest Theme") or hold a quoted value (like="Forest Theme"); quotes are removed.
class SourceReader {
public:
    struct Line {
        int number = 0;
        std::vector<std::string> words;
    };

    // Returns false and sets error when the file cannot be read or a quote is not closed.
    bool open(const std::string& path, std::string& error);
    const std::vector<Line>& lines() const { return lines_; }
    const std::string& path() const { return path_; }
    std::string where(const Line& line) const { return path_ + ":" + std::to_string(line.number) + ": "; }

    static bool split(const std::string& text, std::vector<std::string>& words);
    // A relative path of plain parts (no "..", not absolute, no empty part).
    static bool is_safe_relative_path(const std::string& path);

private:
    std::string path_;
    std::vector<Line> lines_;
};
