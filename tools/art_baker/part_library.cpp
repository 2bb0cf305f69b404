/*
 * Parses text blocks into named pixel grids and finds them again by kind and name. The parser is
 * either between blocks, expecting a header, or inside one, collecting rows until "end".
 */
#include "part_library.h"

#include <algorithm>
#include <cstdlib>

#include "text_lines.h"

namespace art {

// Rows may differ in length, so the longest one decides; at() fills the shorter ones with '.'.
int PartGrid::width() const {
    size_t w = 0;
    for (const std::string& row : rows) {
        w = std::max(w, row.size());
    }
    return static_cast<int>(w);
}

char PartGrid::at(int x, int y) const {
    if (y < 0 || y >= height() || x < 0) {
        return '.';
    }
    const std::string& row = rows[static_cast<size_t>(y)];
    return static_cast<size_t>(x) < row.size() ? row[static_cast<size_t>(x)] : '.';
}

bool PartLibrary::parse(std::string_view text, std::string& error) {
    parts_.clear();
    const std::vector<std::string> lines = TextLines::split(text);
    PartGrid* open = nullptr;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::string where = "parts line " + std::to_string(n + 1) + ": ";
        // Inside a block, only a line equal to "end" closes it. Blank lines are dropped, so
        // pivot_y must count the non-empty rows alone.
        if (open != nullptr) {
            if (line == "end") {
                open = nullptr;
            } else if (!line.empty()) {
                open->rows.push_back(line);
            }
            continue;
        }
        const std::vector<std::string> words = TextLines::words(line);
        if (words.empty()) {
            continue;
        }
        PartGrid part;
        if (words[0] == "head" && words.size() >= 2) {
            part.kind = PartGrid::HEAD;
            part.no_face = words.size() >= 3 && words[2] == "noface";
        } else if ((words[0] == "prop" || words[0] == "off") && words.size() == 4) {
            part.kind = words[0] == "prop" ? PartGrid::PROP : PartGrid::OFF_HAND;
            // atoi turns text that is not a number into 0 without reporting an error.
            part.pivot_x = std::atoi(words[2].c_str());
            part.pivot_y = std::atoi(words[3].c_str());
        } else {
            error = where + "expected \"head <name>\", \"prop <name> <x> <y>\" or \"off <name> <x> <y>\"";
            return false;
        }
        part.name = words[1];
        // Names are unique within a kind only: a prop and an off-hand item may share one.
        if (find(part.kind, part.name) != nullptr) {
            error = where + "part \"" + part.name + "\" is defined twice";
            return false;
        }
        parts_.push_back(part);
        // Points into the vector, which stays valid because nothing is pushed until this block has
        // closed.
        open = &parts_.back();
    }
    if (open != nullptr) {
        error = "parts: \"" + open->name + "\" has no \"end\"";
        return false;
    }
    return true;
}

// The pointer refers to the library's own storage, so parsing again invalidates it.
const PartGrid* PartLibrary::find(PartGrid::Kind kind, std::string_view name) const {
    for (const PartGrid& part : parts_) {
        if (part.kind == kind && part.name == name) {
            return &part;
        }
    }
    return nullptr;
}

} // namespace art
