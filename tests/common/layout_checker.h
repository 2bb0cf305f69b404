#pragma once

// Looks at a screen as the player sees it and reports every text that cannot be read well: a text
// that runs out of its control's box, a box that runs off the canvas, a text that something drawn
// above it covers, and two texts lying over each other.
//
// It reads what the frame draws, not what the nodes mean: the canvas renderer's draw list (canvas
// layer, z, tree order; hidden items and fully transparent ones left out), and in it every text
// drawn (labels, buttons and any item that draws a string), each line where its glyphs put ink at
// the size it is drawn (a line's box has room above and below its letters that may touch the next
// line's). The rules:
//  - A text's box is its control's rectangle on the canvas, and the panel it stands on: the nearest
//    ancestor control that draws a box over its whole rectangle (a panel, a card, a button). A text
//    drawn by an item that is no control only has to fit that panel.
//  - A box wholly off the canvas is parked (a panel waiting to slide in) and not checked at all;
//    one partly off is reported.
//  - Everything drawn before the last backdrop (an item that fills the whole canvas, at least a
//    quarter opaque: a screen's background, a window's dimmer) lies behind it and is not checked:
//    a window over a screen hides the screen by design. Faint drawing (less than a quarter opaque)
//    never covers a text, nor do lines and outlines (borders and underlines).
//  - A text cut by a clip of a scrolling list is the list scrolling, not a fault, and only the part
//    the list shows has to lie in its panel; any other clip that cuts a text is reported as the text
//    running out of its box.
//  - A text wholly under one box drawn later that is a window (WINDOW_SHARE of the canvas or more:
//    a window, a block over a panel not in use) and that hides its panel too is behind the window
//    and not checked; a text only partly under a box, or under a smaller one (a bar over a strip),
//    or whose panel still shows around the box, is reported.
//  - A text covered by what another item draws later (boxes, textures, polygons), or by a small
//    part of its own drawing (a check box's square), is reported, and so is the box of a button or
//    any text-bearing control drawn with a box that something drawn later covers in part (its own
//    children aside); a text under a button drawn later is reported however little of it the button
//    covers; two items' texts that intersect are reported once; the same text drawn twice
//    a pixel or two apart is a drop shadow and fine.
//  - With Options::meant_font_size, a text drawn at less than MIN_SHRINK of the size it is meant to
//    show at is reported as shrunk past reading.
//  - A label's line that ends inside a word of its text (the word goes on on the next line) is
//    reported unless it ends with a hyphen the text puts there: its own ("Frost-" of
//    "Frost-Whetstone") or the one a soft hyphen of the text shows at a break. A word wider than its
//    box is no excuse: it is given a soft hyphen, a shorter name or a smaller size. Latin, Greek
//    and Cyrillic words only: CJK text breaks between any two characters.
// Rectangles are in canvas pixels (480 x 270), with a pixel of slack everywhere.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rect2.h"

namespace engine {
class CanvasItem;
class SceneTree;
} // namespace engine

namespace engine::testing {

struct LayoutFinding {
    enum Kind { TEXT_OUTSIDE_BOX, OFF_CANVAS, COVERED, TEXTS_OVERLAP, TEXT_SHRUNK, WORD_BROKEN };

    Kind kind = TEXT_OUTSIDE_BOX;
    std::string screen;
    std::string path; // the node that draws the text
    std::string text; // its text (its first line, shortened)
    Rect2 rect;       // the text on the canvas (for OFF_CANVAS: the box)
    // TEXT_OUTSIDE_BOX: the box or the clip; COVERED: what covers it; TEXTS_OVERLAP: the other text.
    std::string other_path;
    Rect2 other_rect;
    // TEXT_SHRUNK: the size the text is drawn at and the size it is meant to show at. WORD_BROKEN:
    // the word (in other_path) and its width at the size drawn (drawn_size).
    int drawn_size = 0;
    int meant_size = 0;

    static const char* kind_name(Kind kind);
    // One line: screen, kind, path, text and the rectangles.
    std::string describe() const;
};

class LayoutChecker {
public:
    static constexpr float SLACK = 1.0f;
    static constexpr float COVER_ALPHA = 0.25f;
    static constexpr float SHADOW_OFFSET = 2.0f;
    // A text fitted down to less than this share of the size it is meant to show at is too small.
    static constexpr float MIN_SHRINK = 0.75f;
    // A box drawn over a fifth of the canvas or more is a window: what it hides wholly is behind it.
    static constexpr float WINDOW_SHARE = 0.2f;

    struct Options {
        // The font size an item's text is meant to show at, before any fitting (0: not known, not
        // checked). The engine's controls know no such size; the game's fitted label and button do.
        std::function<int(const CanvasItem&)> meant_font_size;
    };

    LayoutChecker() = default;
    explicit LayoutChecker(Options options) : options_(std::move(options)) {}

    // The findings of the tree as it would be drawn now (drawings asked for are made first).
    std::vector<LayoutFinding> check(SceneTree& tree, std::string_view screen) const;
    // Every finding, one a line ("" for none).
    static std::string describe(const std::vector<LayoutFinding>& findings);

private:
    Options options_;
};

// '*' stands for any run of characters (also none); everything else stands for itself.
bool glob_match(std::string_view pattern, std::string_view text);

} // namespace engine::testing
