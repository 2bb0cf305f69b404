// The game's label and button fit a text to the box the layout gives them: the theme's size where the
// text fits (a longer translation with room keeps it), a smaller whole size only where it does not,
// wrapping first where the control wraps; a box that grew to its own text does not count as room.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/v_box_container.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "uikit_test_support.h"

namespace game {
namespace {

using engine::Vector2;

// Every control starts at this size through a theme override, so it is both the size expected
// where the text has room and the upper bound for a shrunk one.
constexpr int BASE = 16;

enum class Kind { BUTTON, LABEL };
// How the screen gives the box: the size asked of the control, its custom minimum size, or the width
// of a vertical box container it stands in.
enum class Box { ASKED, CUSTOM_MINIMUM, IN_VBOX };

// One row, run by the button test and the label test alike. A box side of 0 sets no limit on that
// side, as the height does in the IN_VBOX rows. shrinks says only that the size must end below
// BASE; the tests work out from measurements how far below.
struct Case {
    const char* name;
    Box how;
    Vector2 box;
    bool wraps;
    const char* locale;
    const char* text;
    bool shrinks;
};

// Several rows differ in the box alone, so the box has to decide the result: "Continuer
// l'aventure" keeps 16 at 200 wide and must shrink at 60 wide.
const Case CASES[] = {
    {"English as it was", Box::ASKED, {120, 24}, false, "en", "Play", false},
    {"a longer translation with room keeps its size", Box::ASKED, {120, 24}, false, "de", "Spielen", false},
    {"a long translation with room keeps its size",
     Box::CUSTOM_MINIMUM,
     {200, 24},
     false,
     "fr",
     "Continuer l'aventure",
     false},
    {"a Japanese caption with room keeps its size", Box::ASKED, {120, 24}, false, "ja", "プレイ", false},
    {"too long for its box shrinks",
     Box::CUSTOM_MINIMUM,
     {60, 24},
     false,
     "fr",
     "Continuer l'aventure",
     true},
    {"a box grown by its own text still shrinks",
     Box::ASKED,
     {60, 24},
     false,
     "fr",
     "Continuer l'aventure",
     true},
    {"wraps where it may instead of shrinking", Box::ASKED, {90, 60}, true, "de", "Beenden Spielen", false},
    {"too tall for its box once wrapped shrinks",
     Box::ASKED,
     {80, 20},
     true,
     "fr",
     "Continuer l'aventure avec tous les héros",
     true},
    {"in a box container it fits the container's width",
     Box::IN_VBOX,
     {70, 0},
     false,
     "fr",
     "Continuer l'aventure",
     true},
    {"in a box container with room it keeps its size", Box::IN_VBOX, {200, 0}, false, "de", "Beenden", false},
};

class CaptionFitTest : public testing::UiKitTest {
protected:
    // Stands the control where the case says, with the theme's size BASE.
    engine::Control* place(std::unique_ptr<engine::Control> made, const Case& c) {
        // Set while the control is still outside the tree, so all three branches start from the
        // same size.
        made->add_theme_font_size_override("font_size", BASE);
        engine::Control* control = nullptr;
        switch (c.how) {
            case Box::ASKED:
                control = screen->add_child(std::move(made));
                control->set_position(Vector2(10, 10));
                // The size comes after add_child and is only a request: a control may grow past it
                // to hold its own text, which is why the tests compare with meant_box() and not
                // with the size read back.
                control->set_size(c.box);
                break;
            case Box::CUSTOM_MINIMUM:
                // This must go through made, because the next line moves the control into the tree
                // and leaves made null.
                made->set_custom_minimum_size(c.box);
                control = screen->add_child(std::move(made));
                control->set_position(Vector2(10, 10));
                break;
            case Box::IN_VBOX: {
                // Here the screen's new child is the column and the control sits one level deeper.
                // The tests free the screen's last child, which removes the column together with
                // the control.
                auto* column = add<engine::VBoxContainer>(screen, "Column");
                column->set_position(Vector2(10, 10));
                column->set_size(c.box);
                control = column->add_child(std::move(made));
                break;
            }
        }
        return control;
    }
    // The box the case means, whatever the control grew to.
    static Vector2 meant_box(const Case& c) { return c.how == Box::IN_VBOX ? Vector2(c.box.x, 0) : c.box; }
    // A box side of 0 or less counts as unlimited, and half a unit of slack absorbs rounding. With
    // the box {70, 0}, a need of {70.4, 40} is inside and {70.6, 40} is not.
    static bool inside(Vector2 needed, Vector2 box) {
        return (box.x <= 0 || needed.x <= box.x + 0.5f) && (box.y <= 0 || needed.y <= box.y + 0.5f);
    }
    // Runs frames on both sides of the layout pass, so that work put off by a text change and work
    // caused by the new sizes are both done before a test reads a font size. Needed after each
    // change of key or locale.
    void settle() {
        frames(4);
        layout();
        frames(4);
    }
};

TEST_F(CaptionFitTest, AButtonFitsItsCaptionToItsBox) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        text("en", "CAPTION", "Play");
        // In the "en" row this writes the same "Play" over the entry above, so the row also works
        // as a check that nothing changes.
        text(c.locale, "CAPTION", c.text);
        auto made = std::make_unique<AudioButton>("Caption");
        if (c.wraps) made->set_autowrap_mode(engine::AutowrapMode::WORD);
        auto* button = static_cast<AudioButton*>(place(std::move(made), c));
        button->set_key("CAPTION");
        settle();
        // The control has already settled with the short English caption, so what is tested is the
        // refit on a language change and not just the first fit.
        engine::TranslationServer::singleton().set_locale(c.locale);
        settle();
        ASSERT_EQ(button->get_text(), c.text);
        const int size = button->get_theme_font_size("font_size");
        const Vector2 box = meant_box(c);
        if (!c.shrinks) {
            EXPECT_EQ(size, BASE);
        } else {
            EXPECT_LT(size, BASE);
            EXPECT_TRUE(inside(button->get_minimum_size_for(size, box.x), box)) << "size " << size;
            // Together with the check above, this pins the result to the largest whole size that
            // fits: if 9 came back, 9 must fit the box and 10 must not. A control that shrank
            // further than needed fails here.
            EXPECT_FALSE(inside(button->get_minimum_size_for(size + 1, box.x), box)) << "size " << size + 1;
        }
        // The caption as drawn lies inside the button.
        EXPECT_TRUE(inside(button->get_minimum_size_for(size, button->get_size().x), button->get_size()));
        // Going back to the short caption shows that a shrunk size does not stick: the fit has to
        // start again from BASE and not from the last size it chose.
        engine::TranslationServer::singleton().set_locale("en");
        settle();
        EXPECT_EQ(button->get_theme_font_size("font_size"), BASE) << "English at its own size again";
        // The last child is what place() added in this round. The frame that follows lets the
        // queued deletion happen, so the next row starts without the old control.
        screen->get_child(screen->get_child_count() - 1)->queue_free();
        frames(1);
        // Drops this row's entries, so a French or German text cannot carry over into a later row
        // with the same locale.
        engine::TranslationServer::singleton().clear();
    }
}

TEST_F(CaptionFitTest, ALabelFitsItsTextToItsBox) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        text("en", "CAPTION", "Play");
        text(c.locale, "CAPTION", c.text);
        auto made = std::make_unique<LocalizedLabel>("Caption");
        if (c.wraps) made->set_autowrap_mode(engine::AutowrapMode::WORD);
        auto* label = static_cast<LocalizedLabel*>(place(std::move(made), c));
        label->set_key("CAPTION");
        settle();
        engine::TranslationServer::singleton().set_locale(c.locale);
        settle();
        ASSERT_EQ(label->get_text(), c.text);
        // The label is asked for the size it shows, while the button test reads the theme size;
        // the rest of the round follows the same steps.
        const int size = label->get_shown_font_size();
        const Vector2 box = meant_box(c);
        if (!c.shrinks) {
            EXPECT_EQ(size, BASE);
        } else {
            EXPECT_LT(size, BASE);
            EXPECT_TRUE(inside(label->measure_text(c.text, size), box)) << "size " << size;
            EXPECT_FALSE(inside(label->measure_text(c.text, size + 1), box)) << "size " << size + 1;
        }
        // Applies to the "Beenden Spielen" row alone. An unchanged size could also mean that the
        // text fitted on one line, so the line count proves that wrapping made the room.
        if (c.wraps && !c.shrinks) EXPECT_GT(label->get_line_count(), 1) << "it wrapped rather than shrank";
        engine::TranslationServer::singleton().set_locale("en");
        settle();
        EXPECT_EQ(label->get_shown_font_size(), BASE) << "English at its own size again";
        screen->get_child(screen->get_child_count() - 1)->queue_free();
        frames(1);
        engine::TranslationServer::singleton().clear();
    }
}

} // namespace
} // namespace game
