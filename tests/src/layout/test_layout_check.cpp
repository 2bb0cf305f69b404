// The layout checker on screens built for it: a clean one passes, and each way of breaking it (a
// text moved over another, a text too long for its card, a label off the canvas, a sticker over a
// caption, a word broken between lines, a cut text) is reported with the node that draws the text and the
// rectangles involved.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "common/layout_checker.h"
#include "engine/testing/harness.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"

namespace engine::testing {
namespace {

// A screen: a background, a card with a title, a button and a note beside the card.
struct Screen {
    Control* root = nullptr;
    ColorRect* card = nullptr;
    Label* title = nullptr;
    Button* ok = nullptr;
    Label* note = nullptr;
};

template <class T> T* add_at(Node* parent, const std::string& name, const Rect2& rect) {
    T* c = parent->add_child(std::make_unique<T>(name));
    c->set_position(rect.position);
    c->set_size(rect.size);
    return c;
}

// A window (150 pixels down to 250) with a scrolling list whose view ends `view_bottom` pixels down
// the canvas, and in the list an entry whose top lies `entry_top` pixels down: the list cuts the
// entry where its view ends.
void add_list_window(Screen& s, float view_bottom, float entry_top) {
    auto* window = add_at<ColorRect>(s.root, "Window", Rect2(240, 150, 200, 100));
    window->set_color(Color(0.4f, 0.2f, 0.2f));
    auto* view = add_at<ScrollContainer>(window, "List", Rect2(4, 4, 192, view_bottom - 154));
    auto* lines = view->add_child(std::make_unique<Control>("Lines"));
    lines->set_custom_minimum_size(Vector2(180, 400));
    add_at<Label>(lines, "Entry", Rect2(4, entry_top - 154, 0, 0))->set_text("Hit for 12");
}

class LayoutCheck : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = std::make_unique<Control>("Screen");
        Control* root = harness.set_scene_as(std::move(made));
        root->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
        screen.root = root;
        auto* background = add_at<ColorRect>(root, "Background", Rect2(0, 0, 480, 270));
        background->set_color(Color(0.1f, 0.1f, 0.2f));
        screen.card = add_at<ColorRect>(root, "Card", Rect2(20, 20, 200, 60));
        screen.card->set_color(Color(0.3f, 0.3f, 0.3f));
        screen.title = add_at<Label>(screen.card, "Title", Rect2(4, 4, 0, 0));
        screen.title->set_text("Choose a map");
        screen.ok = add_at<Button>(root, "Ok", Rect2(20, 100, 80, 24));
        screen.ok->set_text("Ok");
        screen.note = add_at<Label>(root, "Note", Rect2(240, 20, 0, 0));
        screen.note->set_text("Three maps left");
        harness.advance_frames(2);
    }

    // The title is meant to show at 16 pixels (what the game's fitted labels tell the checker).
    std::vector<LayoutFinding> check() {
        harness.advance_frames(2);
        LayoutChecker::Options options;
        options.meant_font_size = [this](const CanvasItem& item) { return &item == screen.title ? 16 : 0; };
        return LayoutChecker(options).check(harness.tree(), "test screen");
    }

    Harness harness;
    Screen screen;
};

TEST_F(LayoutCheck, ACleanLayoutPasses) {
    const std::vector<LayoutFinding> findings = check();
    EXPECT_TRUE(findings.empty()) << LayoutChecker::describe(findings);
}

TEST_F(LayoutCheck, ReportsEachWayOfBreakingIt) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> breaks;
        LayoutFinding::Kind kind;
        const char* path;  // the text's node
        const char* other; // what it runs out of, lies under or over ("" for the canvas or its own box)
    };
    const Case cases[] = {
        {"a label moved over another",
         [](Screen& s) { s.note->set_position(s.card->get_position() + Vector2(8, 6)); },
         LayoutFinding::TEXTS_OVERLAP, "/root/Screen/Card/Title", "/root/Screen/Note"},
        {"a text too long for its card", [](Screen& s) { s.title->set_text("Choose a map of the north"); },
         LayoutFinding::TEXT_OUTSIDE_BOX, "/root/Screen/Card/Title", "/root/Screen/Card"},
        {"a label off the canvas", [](Screen& s) { s.note->set_position(Vector2(430, 20)); },
         LayoutFinding::OFF_CANVAS, "/root/Screen/Note", ""},
        {"a sticker drawn over a caption",
         [](Screen& s) {
             auto* sticker = add_at<ColorRect>(s.root, "Sticker", Rect2(50, 100, 6, 24));
             sticker->set_color(Color(1, 0, 0));
         },
         LayoutFinding::COVERED, "/root/Screen/Ok", "/root/Screen/Sticker"},
        {"a button's box partly under another button",
         [](Screen& s) {
             auto* other = add_at<Button>(s.root, "Other", Rect2(90, 96, 60, 20));
             other->set_text("Next");
         },
         LayoutFinding::COVERED, "/root/Screen/Ok", "/root/Screen/Other"},
        {"a bar laid over the top of the card hides its title",
         [](Screen& s) {
             add_at<ColorRect>(s.root, "TopBar", Rect2(0, 0, 230, 40))->set_color(Color(0.5f, 0.3f, 0.1f));
         },
         LayoutFinding::COVERED, "/root/Screen/Card/Title", "/root/Screen/TopBar"},
        {"a strip laid over a whole label with its card",
         [](Screen& s) {
             auto* badge = add_at<ColorRect>(s.root, "Badge", Rect2(236, 16, 140, 30));
             badge->set_color(Color(0.2f, 0.6f, 0.2f));
         },
         LayoutFinding::COVERED, "/root/Screen/Note", "/root/Screen/Badge"},
        {"a title shrunk past reading",
         [](Screen& s) { s.title->add_theme_font_size_override("font_size", 8); }, LayoutFinding::TEXT_SHRUNK,
         "/root/Screen/Card/Title", ""},
        {"a word broken between two lines that it would fit on whole",
         [](Screen& s) {
             const float width = s.note->get_size().x * 0.8f;
             s.note->set_autowrap_mode(AutowrapMode::ARBITRARY);
             s.note->set_size(Vector2(width, 0));
         },
         LayoutFinding::WORD_BROKEN, "/root/Screen/Note", "left"},
        {"a word wider than its box broken without a hyphen",
         [](Screen& s) {
             s.note->set_text("Unbreakable maps");
             s.note->set_autowrap_mode(AutowrapMode::WORD_SMART);
             s.note->set_size(Vector2(70, 0));
         },
         LayoutFinding::WORD_BROKEN, "/root/Screen/Note", "Unbreakable"},
        {"a scrolling list whose view runs past its window", [](Screen& s) { add_list_window(s, 262, 238); },
         LayoutFinding::TEXT_OUTSIDE_BOX, "/root/Screen/Window/List/Lines/Entry", "/root/Screen/Window"},
        {"a text cut by its own clip",
         [](Screen& s) {
             s.note->set_clip_text(true);
             s.note->set_size(Vector2(30, 16));
         },
         LayoutFinding::TEXT_OUTSIDE_BOX, "/root/Screen/Note", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp(); // a fresh screen
        c.breaks(screen);
        const std::vector<LayoutFinding> findings = check();
        ASSERT_EQ(findings.size(), 1u) << LayoutChecker::describe(findings);
        const LayoutFinding& f = findings.front();
        EXPECT_EQ(f.kind, c.kind) << f.describe();
        EXPECT_EQ(f.screen, "test screen");
        EXPECT_EQ(f.path, c.path) << f.describe();
        EXPECT_EQ(f.other_path.rfind(c.other, 0), 0u) << f.describe();
        EXPECT_TRUE(f.rect.has_area()) << f.describe();
        EXPECT_NE(f.describe().find(c.path), std::string::npos);
    }
}

// A button laid at the end of a title (a card's inspect button beside its name): reported while it
// covers a single pixel column of the title's letters, clean once a pixel lies between them.
TEST_F(LayoutCheck, ATextRunningUnderAButtonByAPixelIsReported) {
    auto* help = add_at<Button>(screen.card, "Help", Rect2(30, 2, 16, 16));
    help->set_text("?");
    std::vector<LayoutFinding> findings = check();
    const auto covered = std::find_if(findings.begin(), findings.end(), [](const LayoutFinding& f) {
        return f.kind == LayoutFinding::COVERED;
    });
    ASSERT_NE(covered, findings.end()) << LayoutChecker::describe(findings);
    // Where the title's letters end, on the card.
    const float ink_right = covered->rect.position.x + covered->rect.size.x - screen.card->get_position().x;
    struct Case {
        float left; // the button's left edge against the letters' right end
        bool reported;
    };
    for (const Case c : {Case{-1.0f, true}, Case{-0.5f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.left);
        help->set_position(Vector2(ink_right + c.left, 2));
        findings = check();
        if (!c.reported) {
            EXPECT_TRUE(findings.empty()) << LayoutChecker::describe(findings);
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << LayoutChecker::describe(findings);
        EXPECT_EQ(findings.front().kind, LayoutFinding::COVERED);
        EXPECT_EQ(findings.front().path, "/root/Screen/Card/Title");
        EXPECT_EQ(findings.front().other_path, "/root/Screen/Card/Help");
    }
}

TEST_F(LayoutCheck, WhatThePlayerCanStillReadPasses) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> adds;
    };
    const Case cases[] = {
        {"a window over the screen behind a dimmer",
         [](Screen& s) {
             auto* dimmer = add_at<ColorRect>(s.root, "Dimmer", Rect2(0, 0, 480, 270));
             dimmer->set_color(Color(0, 0, 0, 0.6f));
             auto* window = add_at<ColorRect>(s.root, "Window", Rect2(200, 10, 200, 100));
             window->set_color(Color(0.4f, 0.2f, 0.2f));
             add_at<Label>(window, "Question", Rect2(6, 6, 0, 0))->set_text("Leave the run?");
         }},
        {"a window over the whole card",
         [](Screen& s) {
             add_at<ColorRect>(s.root, "Window", Rect2(10, 10, 220, 140))->set_color(Color(0.4f, 0.2f, 0.2f));
         }},
        {"a drop shadow under a text",
         [](Screen& s) {
             auto* shadow = add_at<Label>(s.root, "NoteShadow", Rect2(241, 21, 0, 0));
             shadow->set_text("Three maps left");
             s.root->move_child(shadow, s.note->get_index());
         }},
        {"a faint tint over a caption",
         [](Screen& s) {
             add_at<ColorRect>(s.root, "Tint", Rect2(20, 100, 80, 24))->set_color(Color(1, 1, 1, 0.1f));
         }},
        {"a panel parked off the canvas",
         [](Screen& s) {
             add_at<Label>(s.root, "Parked", Rect2(500, 300, 0, 0))->set_text("Waiting to slide in");
         }},
        {"a tilted button's border running past its caption",
         [](Screen& s) {
             // A pinned note hangs askew: the caption's box and the border's box cross, the line does not
             // touch the letters.
             s.ok->set_size(Vector2(76, 20));
             s.ok->set_text("Hire");
             s.ok->add_theme_font_size_override("font_size", 16);
             s.ok->set_rotation(7.0f * 3.14159265f / 180.0f);
         }},
        {"a word wider than its box broken at its soft hyphen",
         [](Screen& s) {
             s.note->set_text("Unbreak\u00ADable maps");
             s.note->set_autowrap_mode(AutowrapMode::WORD_SMART);
             s.note->set_size(Vector2(70, 0));
         }},
        {"a text broken between its words",
         [](Screen& s) {
             const float width = s.note->get_size().x * 0.8f;
             s.note->set_autowrap_mode(AutowrapMode::WORD_SMART);
             s.note->set_size(Vector2(width, 0));
         }},
        {"a list entry its list cuts a few pixels above the foot of its window",
         // Uncut, the entry's letters would reach past the window; the list shows only their tops.
         [](Screen& s) { add_list_window(s, 247, 240); }},
        {"a hidden label over a text",
         [](Screen& s) {
             auto* hidden = add_at<Label>(s.root, "Hidden", s.note->get_rect());
             hidden->set_text("Not shown");
             hidden->hide();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.adds(screen);
        const std::vector<LayoutFinding> findings = check();
        EXPECT_TRUE(findings.empty()) << LayoutChecker::describe(findings);
    }
}

TEST_F(LayoutCheck, PatternsMatchNodePaths) {
    EXPECT_TRUE(glob_match("/root/Screen/*/Title", "/root/Screen/Card/Title"));
    EXPECT_TRUE(glob_match("*Title", "/root/Screen/Card/Title"));
    EXPECT_TRUE(glob_match("*", ""));
    EXPECT_FALSE(glob_match("/root/Screen/*/Title", "/root/Screen/Card/Titles"));
    EXPECT_FALSE(glob_match("/root/Menu*", "/root/Screen/Card"));
}

} // namespace
} // namespace engine::testing
