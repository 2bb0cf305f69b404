#pragma once

// Looks at a screen as the player sees it and reports every text that cannot be read well: a text
// that runs out of its control's box, a box that runs off the canvas, a text that something drawn
// above it covers, and two texts lying over each other.
//
// It reads what the frame draws, not what the nodes mean: the canvas renderer's draw list (canvas
// layer, z, tree order; hidden items and fully transparent ones left out), and in it every text
// drawn (labels, buttons and any item that draws a string), each line at the size it is drawn. The
// rules:
//  - A text's box is its control's rectangle on the canvas, and the panel it stands on: the nearest
//    ancestor control that draws a box over its whole rectangle (a panel, a card, a button). A text
//    drawn by an item that is no control only has to fit that panel.
//  - A box wholly off the canvas is parked (a panel waiting to slide in) and not checked at all;
//    one partly off is reported.
//  - Everything drawn before the last backdrop (an item that fills the whole canvas, at least a
//    quarter opaque: a screen's background, a window's dimmer) lies behind it and is not checked:
//    a window over a screen hides the screen by design. Faint drawing (less than a quarter opaque)
//    never covers a text, nor do lines and outlines (borders and underlines).
//  - A text cut by a clip of a scrolling list is the list scrolling, not a fault; any other clip
//    that cuts a text is reported as the text running out of its box.
//  - A text covered by what another item draws later (boxes, textures, polygons) is reported; two
//    items' texts that intersect are reported once; the same text drawn twice a pixel or two apart
//    is a drop shadow and fine.
// Rectangles are in canvas pixels (480 x 270), with a pixel of slack everywhere.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rect2.h"

namespace engine {
class SceneTree;
}

namespace engine::testing {

struct LayoutFinding {
    enum Kind { TEXT_OUTSIDE_BOX, OFF_CANVAS, COVERED, TEXTS_OVERLAP };

    Kind kind = TEXT_OUTSIDE_BOX;
    std::string screen;
    std::string path; // the node that draws the text
    std::string text; // its text (its first line, shortened)
    Rect2 rect;       // the text on the canvas (for OFF_CANVAS: the box)
    // TEXT_OUTSIDE_BOX: the box or the clip; COVERED: what covers it; TEXTS_OVERLAP: the other text.
    std::string other_path;
    Rect2 other_rect;

    static const char* kind_name(Kind kind);
    // One line: screen, kind, path, text and the rectangles.
    std::string describe() const;
};

class LayoutChecker {
public:
    static constexpr float SLACK = 1.0f;
    static constexpr float COVER_ALPHA = 0.25f;
    static constexpr float SHADOW_OFFSET = 2.0f;

    // The findings of the tree as it would be drawn now (drawings asked for are made first).
    std::vector<LayoutFinding> check(SceneTree& tree, std::string_view screen) const;
    // Every finding, one a line ("" for none).
    static std::string describe(const std::vector<LayoutFinding>& findings);
};

// '*' stands for any run of characters (also none); everything else stands for itself.
bool glob_match(std::string_view pattern, std::string_view text);

} // namespace engine::testing
