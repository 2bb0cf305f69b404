/*
 * Drives a LineEdit through simulated typing, keys and clicks and checks its text, caret and
 * signals. The fixture places one field and records what text_changed and text_submitted send, so
 * tests can compare whole sequences as well as the final text. Typing reaches the field only while
 * it has focus, so each test first clicks it or grabs focus.
 */
#include <gtest/gtest.h>

#include "common/ui_test_support.h"
#include "engine/ui/line_edit.h"

namespace engine::testing {
namespace {

class LineEditTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        edit = add_rect<LineEdit>(screen, Rect2(10, 10, 120, 20), "Name");
        // Setting the text from code does not add an entry here.
        edit->text_changed.connect([this](const std::string& t) { changes.push_back(t); });
        edit->text_submitted.connect([this](const std::string& t) { submitted.push_back(t); });
    }
    LineEdit* edit = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> submitted;
};

TEST_F(LineEditTest, TypingNeedsFocusThenChangesTheText) {
    type("abc");
    EXPECT_EQ(edit->get_text(), "") << "not focused";
    click({20, 15});
    ASSERT_TRUE(edit->has_focus());
    type("Ro");
    type("w");
    EXPECT_EQ(edit->get_text(), "Row");
    // One entry per type() call, not per character, each with the full text so far.
    EXPECT_EQ(changes, (std::vector<std::string>{"Ro", "Row"}));
    key(KEY_ENTER);
    EXPECT_EQ(submitted, (std::vector<std::string>{"Row"}));
    edit->set_text("Guard");
    EXPECT_EQ(changes.size(), 2u) << "set_text is no user edit";
}

TEST_F(LineEditTest, Utf8TextAndBackspaceRemoveWholeCodePoints) {
    edit->grab_focus();
    type("né");
    type("勇者");
    type("🙂");
    EXPECT_EQ(edit->get_text(), "né勇者🙂");
    // The caret counts code points, not bytes: five here, though most of them take several bytes
    // in UTF-8.
    EXPECT_EQ(edit->get_caret_column(), 5);
    key(KEY_BACKSPACE);
    EXPECT_EQ(edit->get_text(), "né勇者");
    key(KEY_LEFT);
    // The caret stands between the last two characters, so this removes the one before it and
    // leaves the last.
    key(KEY_BACKSPACE);
    EXPECT_EQ(edit->get_text(), "né者");
    key(KEY_HOME);
    key(KEY_DELETE);
    EXPECT_EQ(edit->get_text(), "é者");
    key(KEY_BACKSPACE); // at the start: nothing
    EXPECT_EQ(edit->get_text(), "é者");
    key(KEY_END);
    type("!");
    EXPECT_EQ(edit->get_text(), "é者!");
}

TEST_F(LineEditTest, PastedTextIsCleanedAndCutToMaxLength) {
    edit->grab_focus();
    edit->paste_text("two\nlines\tand\x01 more");
    EXPECT_EQ(edit->get_text(), "twolinesand more") << "control characters dropped";
    edit->clear();
    // The explicit length of 5 covers three letters and two invalid bytes, and each of those bytes
    // gives its own replacement character.
    edit->paste_text(std::string("bad\xff\xfe", 5));
    EXPECT_EQ(edit->get_text(), "bad\uFFFD\uFFFD") << "invalid bytes become replacement characters";
    edit->clear();
    edit->set_max_length(4);
    std::string rejected;
    edit->text_change_rejected.connect([&](const std::string& t) { rejected = t; });
    type("ab");
    // Two places are left, so the input is split: "cd" goes in and only the remainder is reported
    // as rejected.
    type("cdé");
    EXPECT_EQ(edit->get_text(), "abcd");
    EXPECT_EQ(rejected, "é");
    type("x");
    EXPECT_EQ(edit->get_text(), "abcd");
    // Lowering the limit also cuts text that is already there.
    edit->set_max_length(2);
    EXPECT_EQ(edit->get_text(), "ab");
}

TEST_F(LineEditTest, ReadOnlyTakesFocusButNoEdits) {
    edit->set_text("fixed");
    edit->set_editable(false);
    click({20, 15});
    EXPECT_TRUE(edit->has_focus());
    type("x");
    key(KEY_BACKSPACE);
    EXPECT_EQ(edit->get_text(), "fixed");
    EXPECT_TRUE(changes.empty());
    // Taking away the ability to hold focus also drops the focus held now.
    edit->set_focus_mode(Control::FOCUS_NONE);
    EXPECT_FALSE(edit->has_focus());
}

} // namespace
} // namespace engine::testing
