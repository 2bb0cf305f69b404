/*
 * Checks that ConfigFile turns typed values into text and back without losing type, order or
 * precision, and that it refuses malformed text with the right line number. Values go through save
 * and load on a temporary user folder, through parse on text in memory, or through the two static
 * value converters. The strict parse rejects the whole text on the first error, while
 * parse_keeping_valid drops the bad lines and reports each of them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>

#include "engine/core/log_capture.h"
#include "engine/io/config_file.h"
#include "tests/common/io_test_support.h"

using namespace engine;

TEST(ConfigFile, TypesSurviveSaveAndLoad) {
    TempUserDir tmp;
    ConfigFile cfg;
    Dictionary nested;
    nested["a"] = 1;
    // The integer key 2 must not come back as the string "2", which key_at(1) checks below.
    nested[Variant(2)] = Array{1.0, "x", Vector2i(1, 2)};
    // These values are easy to damage in text form. A whole float needs its point or it would load
    // as an integer, INT64_MIN has no positive counterpart in 64 bits, and the string mixes
    // quotes, a control byte, UTF-8 and the format's own syntax characters.
    const std::pair<const char*, Variant> values[] = {
        {"nil", Variant()},
        {"yes", true},
        {"count", 42},
        {"negative", INT64_MIN},
        {"whole_float", 1.0},
        {"tiny", 1e-300},
        {"huge", 1e300},
        {"ratio", 0.1},
        {"inf", -INFINITY},
        {"text", "say \"hi\"\n\ttab\\ \x01 \xE2\x88\x9E [x] = ; #"},
        {"name", StringName("fr")},
        {"pos", Vector2(0.1f, -3.0f)},
        {"cell", Vector2i(-5, 7)},
        {"rect", Rect2(1.5f, 2, 3, 4)},
        {"tint", Color(1.0f, 0.5f, 0.25f, 0.125f)},
        {"list", Array{1, 2.5, "three", Array()}},
        {"dict", nested},
        {"empty", Dictionary()},
    };
    for (const auto& [key, value] : values)
        cfg.set_value("settings", key, value);
    // The bracket and the equals sign are syntax, so both names survive only if they are written
    // in a protected form.
    cfg.set_value("odd section ]", "key with spaces = x", 1);
    ASSERT_EQ(cfg.save("user://settings.cfg"), OK);

    ConfigFile back;
    ASSERT_EQ(back.load("user://settings.cfg"), OK) << back.error_message();
    // The nil entry counts too: setting a null value stores the key and does not erase it.
    EXPECT_EQ(back.keys("settings").size(), std::size(values));
    for (const auto& [key, value] : values) {
        const Variant got = back.get_value("settings", key);
        // The type is compared apart from the text, so a value that prints the same under another
        // type still fails.
        EXPECT_EQ(got.get_type(), value.get_type()) << key;
        EXPECT_EQ(got.stringify(), value.stringify()) << key;
    }
    EXPECT_EQ(back.get_value("settings", "list").as_array()[1].get_type(), Variant::FLOAT);
    EXPECT_EQ(back.get_value("settings", "list").as_array()[0].get_type(), Variant::INT);
    EXPECT_EQ(back.get_value("settings", "dict").as_dictionary().key_at(1).get_type(), Variant::INT);
    EXPECT_EQ(back.get_value("odd section ]", "key with spaces = x"), Variant(1));
    EXPECT_EQ(back.sections(), (std::vector<std::string>{"settings", "odd section ]"}));
    EXPECT_EQ(back.keys("settings")[0], "nil"); // order kept
}

TEST(ConfigFile, FloatsKeepAPointInAnyLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string behind the returned
    // pointer.
    const std::string saved = old ? old : "C";
    // German writes a decimal comma, so number formatting that follows the locale would give
    // "1,5". If the locale is not installed, the call returns null and changes nothing.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // The ".0" is what keeps the value a float on reading, since "3" parses as an integer. An
    // exponent does the same job in "1e+20".
    EXPECT_EQ(ConfigFile::value_to_text(1.0), "1.0");
    EXPECT_EQ(ConfigFile::value_to_text(1.5), "1.5");
    EXPECT_EQ(ConfigFile::value_to_text(1e20), "1e+20");
    EXPECT_EQ(ConfigFile::value_to_text(Vector2(2, 0.5f)), "Vector2(2.0, 0.5)");
    EXPECT_EQ(ConfigFile::text_to_value("2.5")->as_float(), 2.5);
    EXPECT_TRUE(ConfigFile::text_to_value("3.0")->is_float());
    EXPECT_TRUE(ConfigFile::text_to_value("3")->is_int());
    EXPECT_TRUE(ConfigFile::text_to_value("1e3")->is_float());
    // The locale belongs to the whole process, so it is put back before the skip below returns
    // from the test.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!german) GTEST_SKIP() << "de_DE locale not installed; checked in the C locale only";
}

TEST(ConfigFile, ParsesHandWrittenText) {
    ConfigFile cfg;
    ASSERT_EQ(
        cfg.parse("; comment\n[settings]\nlocale=\"es_419\" # trailing comment\n"
                  "  volume = 0.7\nlist = [1,\n  2,\n]\nd = {\"a\": Color(1, 0, 0)}\n[other]\nx = -inf\n"),
        OK)
        << cfg.error_message();
    EXPECT_EQ(cfg.get_value("settings", "locale"), Variant("es_419"));
    EXPECT_DOUBLE_EQ(cfg.get_value("settings", "volume").as_float(), 0.7);
    // The list runs over three lines and ends in a comma, which must not add a third element.
    EXPECT_EQ(cfg.get_value("settings", "list").as_array().size(), 2);
    EXPECT_EQ(cfg.get_value("settings", "d").as_dictionary().get("a").as_color(), Color(1, 0, 0, 1));
    EXPECT_TRUE(std::isinf(cfg.get_value("other", "x").as_float()));
    EXPECT_EQ(cfg.get_value("other", "missing", 9), Variant(9));
    EXPECT_FALSE(cfg.has_section_key("settings", "missing"));
    EXPECT_TRUE(cfg.has_section_key("settings", "locale"));
}

TEST(ConfigFile, ParseErrorsNameTheLine) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"[s]\na = 1\nb = \n", 3},
        {"[s]\na = \"open\n\n", 2},
        {"[s]\n\na = [1, 2\n", 3},
        {"[s]\na = 99999999999999999999\n", 2},
        {"[s]\na = Vector2i(1.5, 2)\n", 2},
        {"[s]\na = 1 2\n", 2},
        {"[s\na = 1\n", 1},
        {"[s]\na = bogus\n", 2},
        {"[s]\na = \"\\q\"\n", 2},
        {"[s]\nno_equals\n", 2},
    };
    for (const Case& c : cases) {
        ConfigFile cfg;
        EXPECT_EQ(cfg.parse(c.text), ERR_PARSE_ERROR) << c.text;
        EXPECT_EQ(cfg.error_line(), c.line) << c.text << " : " << cfg.error_message();
        // Nothing is kept from a failed parse, not even the valid "a = 1" ahead of the error in
        // the first case.
        EXPECT_TRUE(cfg.sections().empty());
    }
    std::string deep = "[s]\na = ";
    // Nesting this deep must end in an error and not use up the stack.
    for (int i = 0; i < 5000; ++i)
        deep += '[';
    ConfigFile cfg;
    EXPECT_EQ(cfg.parse(deep), ERR_PARSE_ERROR);
}

TEST(ConfigFile, LoadReportsMissingAndBadFiles) {
    TempUserDir tmp;
    ConfigFile cfg;
    EXPECT_EQ(cfg.load("user://none.cfg"), ERR_FILE_NOT_FOUND);
    tmp.write("bad.cfg", "[settings]\nx = \n");
    // Created before the load, so that it catches the message logged by it.
    LogCapture log;
    EXPECT_EQ(cfg.load("user://bad.cfg"), ERR_PARSE_ERROR);
    EXPECT_TRUE(log.has_error("line 2"));
}

TEST(ConfigFile, KeepingValidEntriesAroundRefusedLines) {
    ConfigFile cfg;
    std::vector<ConfigFile::RefusedLine> refused;
    ASSERT_EQ(cfg.parse_keeping_valid("[s]\na = 1\nb = 1 2\nc = [1,\n 2]\nd = bogus\n[t\ne = \"x\"\n"
                                      "f = [1, oops,\n2]\ng = 7\n",
                                      refused),
              OK);
    EXPECT_EQ(cfg.get_value("s", "a"), Variant(1));
    EXPECT_FALSE(cfg.has_section_key("s", "b"));
    EXPECT_EQ(cfg.get_value("s", "c").as_array().size(), 2);
    EXPECT_EQ(cfg.get_value("s", "e"), Variant("x")) << "a broken header leaves the section as it was";
    EXPECT_EQ(cfg.get_value("s", "g"), Variant(7));
    EXPECT_EQ(cfg.key_line("s", "c"), 4);
    EXPECT_EQ(cfg.key_line("s", "g"), 11);
    std::vector<int> lines;
    for (const ConfigFile::RefusedLine& r : refused) {
        lines.push_back(r.line);
        EXPECT_EQ(r.reason.find("bogus"), std::string::npos) << "reasons never quote the text";
        EXPECT_EQ(r.reason.find("oops"), std::string::npos);
    }
    EXPECT_EQ(lines, (std::vector<int>{3, 6, 7, 9, 10}));
    // The strict parse still refuses the whole text.
    EXPECT_EQ(cfg.parse("[s]\na = 1\nb = 1 2\n"), ERR_PARSE_ERROR);
}
