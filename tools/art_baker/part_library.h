#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace art {

// A small pixel grid shared by several figures: a headgear, a held prop or an off-hand item.
struct PartGrid {
    enum Kind { HEAD, PROP, OFF_HAND };
    Kind kind = HEAD;
    std::string name;
    int pivot_x = 0; // the grip (props) or hand point (off-hand items), in grid cells
    int pivot_y = 0;
    bool no_face = false; // headgear that replaces the face
    std::vector<std::string> rows;

    int width() const;
    int height() const { return static_cast<int>(rows.size()); }
    // The cell's character, '.' outside the grid.
    char at(int x, int y) const;
};

// Reads parts.txt: blocks "head <name> [noface]", "prop <name> <px> <py>" or "off <name> <px> <py>",
// then grid rows, then "end".
class PartLibrary {
public:
    bool parse(std::string_view text, std::string& error);
    // nullptr when there is no part of that kind and name.
    const PartGrid* find(PartGrid::Kind kind, std::string_view name) const;
    const std::vector<PartGrid>& parts() const { return parts_; }

private:
    std::vector<PartGrid> parts_;
};

} // namespace art
