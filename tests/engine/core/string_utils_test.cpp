/*
 * Feeds literal strings to the number parsers, trimming, splitting and search helpers, and checks
 * the interned names. The parse_ functions accept only text that is a number from end to end and
 * otherwise return an empty optional, while to_int and to_float read a leading number and fall
 * back to 0. The tests share no objects, but the float test changes the process-wide numeric
 * locale and has to put it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "engine/core/string_name.h"
#include "engine/core/string_utils.h"

using namespace engine;

TEST(StringUtils, WholeNumberTest) {
    struct Case {
        const char* text;
        bool valid;
    };
    // A valid text is at most one sign followed by at least one ASCII digit. The last row holds
    // Arabic-Indic digits, which a check based on Unicode digit classes would accept.
    const Case cases[] = {{"007", true},  {"+5", true},   {"-4", true},  {"0", true}, {"1.5", false},
                          {"1e3", false}, {" 5", false},  {"5 ", false}, {"", false}, {"+", false},
                          {"-", false},   {"+-1", false}, {"١٢", false}};
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_int(c.text), c.valid) << c.text;
    EXPECT_EQ(parse_int("007"), 7);
    EXPECT_EQ(parse_int("+5"), 5);
    EXPECT_EQ(parse_int("-4"), -4);
    EXPECT_EQ(parse_int("1.5"), std::nullopt);
}

TEST(StringUtils, IntegerParsingSaturates) {
    EXPECT_EQ(parse_int("9223372036854775807"), INT64_MAX);
    // One past the largest int64_t is still a well-formed number, so it sticks at the limit
    // instead of wrapping or coming back empty.
    EXPECT_EQ(parse_int("9223372036854775808"), INT64_MAX);
    EXPECT_EQ(parse_int("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parse_int("-9223372036854775809"), INT64_MIN);
    EXPECT_EQ(parse_int("123456789012345678901234567890"), INT64_MAX);
    EXPECT_EQ(to_int("12ab"), 12);
    EXPECT_EQ(to_int("-99999999999999999999x"), INT64_MIN);
    EXPECT_EQ(to_int("abc"), 0);
    EXPECT_EQ(to_int(""), 0);
}

TEST(StringUtils, FloatParsingIsLocaleIndependent) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that old points to.
    std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may be missing; the test holds either way
    // German writes a decimal comma, so a parser following the locale would stop at the point and
    // give 1.
    EXPECT_DOUBLE_EQ(to_float("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(to_float("-2.25e2xyz"), -225.0);
    EXPECT_DOUBLE_EQ(to_float("+.5"), 0.5);
    EXPECT_DOUBLE_EQ(to_float("nope"), 0.0);
    EXPECT_EQ(float_to_string(1.5), "1.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(parse_float("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(parse_float("1e-400"), 0.0);
    EXPECT_EQ(parse_float("1.5x"), std::nullopt);
    EXPECT_EQ(parse_float("."), std::nullopt);
    EXPECT_TRUE(std::isnan(*parse_float("nan")));
    EXPECT_EQ(parse_float("-inf"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(float_to_string(2.0), "2.0");
    EXPECT_EQ(float_to_string(0.1), "0.1");
    EXPECT_EQ(float_to_string(1e300), "1e+300");
    // The sum is 0.30000000000000004, so text cut to 16 digits would read back as 0.3, a different
    // double.
    EXPECT_EQ(*parse_float(float_to_string(0.1 + 0.2)), 0.1 + 0.2); // round-trips exactly
}

TEST(StringUtils, StripEdgesRemovesCodesUpTo32Only) {
    EXPECT_EQ(strip_edges(" \t\r\n\x01 a b \x1f "), "a b");
    EXPECT_EQ(strip_edges("\xc2\xa0x"), "\xc2\xa0x"); // a no-break space is not a control code
    EXPECT_EQ(strip_edges("  x  ", true, false), "x  ");
    EXPECT_EQ(strip_edges("  x  ", false, true), "  x");
    EXPECT_EQ(strip_edges("    "), "");
}

TEST(StringUtils, SplitJoinReplace) {
    EXPECT_EQ(split("a,,b,", ","), (std::vector<String>{"a", "", "b", ""}));
    EXPECT_EQ(split("a,,b,", ",", false), (std::vector<String>{"a", "b"}));
    // The last argument limits the cuts, not the parts: one cut leaves "b,c" whole.
    EXPECT_EQ(split("a,b,c", ",", true, 1), (std::vector<String>{"a", "b,c"}));
    EXPECT_EQ(split("", ","), std::vector<String>{""});
    EXPECT_EQ(split("abc", ""), std::vector<String>{"abc"});
    EXPECT_EQ(split("a::b", "::"), (std::vector<String>{"a", "b"}));
    EXPECT_EQ(join({"a", "b", "c"}, ", "), "a, b, c");
    // The literal is in pieces because a hex escape takes every hex digit after it, and the b and
    // c would be swallowed.
    EXPECT_EQ(replace("a,b,c", ",", "\xe3\x83\xbb"), "a\xe3\x83\xbb"
                                                     "b\xe3\x83\xbb"
                                                     "c");
    EXPECT_EQ(replace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replace("abc", "", "x"), "abc");
}

TEST(StringUtils, SearchAndCase) {
    EXPECT_TRUE(begins_with("hero_name", "hero"));
    EXPECT_FALSE(begins_with("he", "hero"));
    EXPECT_TRUE(ends_with("file.json", ".json"));
    EXPECT_TRUE(contains("abc", "b"));
    EXPECT_EQ(to_lower("AbC\xc3\x89"), "abc\xc3\x89"); // only ASCII letters change
    EXPECT_EQ(to_upper("abc"), "ABC");
    EXPECT_EQ(find("abcabc", "c", 3), 5);
    EXPECT_EQ(find("abc", "x"), -1);
    EXPECT_EQ(find("abc", "a", 10), -1);
    EXPECT_EQ(findn("Hello World", "WORLD"), 6);
    EXPECT_EQ(nocasecmp("Knight", "knight"), 0);
    // In raw ASCII B (66) sorts before a (97); only folding the case first gives -1.
    EXPECT_EQ(nocasecmp("a", "B"), -1);
    EXPECT_EQ(nocasecmp("b", "A"), 1);
    EXPECT_EQ(nocasecmp("ab", "a"), 1);
    EXPECT_EQ(substr("hello", 1, 3), "ell");
    EXPECT_EQ(substr("hello", 10), "");
    // A negative start is moved to 0 with the count kept, not counted back from the end.
    EXPECT_EQ(substr("hello", -3, 2), "he");
}

TEST(StringName, InterningAndComparison) {
    StringName a("knight"), b(std::string("knight")), c("mage");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.entry(), b.entry()); // the same interned entry
    EXPECT_NE(a, c);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_TRUE(StringName().empty());
    EXPECT_EQ(StringName(""), StringName());
    EXPECT_EQ(StringName().str(), "");
    EXPECT_TRUE(a.equals("knight"));
    EXPECT_FALSE(c < a);
    EXPECT_TRUE(a < c); // text order
    // This holds only while nothing else in the test program interns the same text.
    EXPECT_TRUE(StringName::search("never-interned-name-42").empty());
    EXPECT_EQ(StringName::search("knight"), a);
}
