/*
 * Checks how numbers become text: shortened with a tier suffix or an exponent by num_to_string, or
 * written out with grouped digits by num_to_separated_string. Both accept a locale, and get_seps
 * gives the decimal and thousands marks of one. Called without a locale, they use the one last
 * given to set_number_locale. That setting is shared between tests, so each test that changes it
 * ends on "en", which the fast formatter test relies on at its start.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/i18n/translation_server.h"
#include "resources/data_catalog.h"

namespace game {
namespace {

struct Case {
    const char* label;
    double value;
    // Clamped to the range 0 to 4: 7 writes four decimals and -2 writes none.
    int64_t decimals;
    const char* locale;
    // Allows scientific form above 1e12. Without it that form still appears once the suffixes run
    // out.
    bool sci;
    // When set, a value that rounds up to 1000 within its tier moves to the next one: 999999 is
    // 999.999k, which would round to 1,000.0k and becomes 1.0m.
    bool rollover;
    bool empty_suffixes;
    const char* expected;
};

// Ties round away from zero: 1250 is exactly 1.25k and becomes 1.3k. The last suffix stands for
// 1e33, so 1e35 is 100.0dc while 1e36 needs an exponent, and 999.99e33 reaches that exponent
// through rounding alone.
TEST(DataCatalogNumbers, WorkedResults) {
    const double inf = std::numeric_limits<double>::infinity();
    // A value below 1000 gets no suffix even if rounding lifts it to 1000: 999.5 is shown as 1,000
    // and not as 1.0k, although rollover is on.
    const Case cases[] = {
        {"below 1000 rounds down", 999.4, 1, "en", false, true, false, "999"},
        {"below 1000 rounds up with separator", 999.5, 1, "en", false, true, false, "1,000"},
        {"first tier", 1000, 1, "en", false, true, false, "1.0k"},
        {"1234", 1234, 1, "en", false, true, false, "1.2k"},
        {"half away from zero", 1250, 1, "en", false, true, false, "1.3k"},
        {"negative", -1500, 1, "en", false, true, false, "-1.5k"},
        {"millions", 12345678, 1, "en", false, true, false, "12.3m"},
        {"rollover", 999999, 1, "en", false, true, false, "1.0m"},
        {"no rollover", 999999, 1, "en", false, false, false, "1,000.0k"},
        {"1e12 is not above the sci limit", 1e12, 1, "en", true, true, false, "1.0t"},
        {"2e12 with sci", 2e12, 1, "en", true, true, false, "2.0e+12"},
        {"sci with 2 decimals", 123456789012345.0, 2, "en", true, true, false, "1.23e+14"},
        {"sci with German separators", 123456789012345.0, 2, "de", true, true, false, "1,23e+14"},
        {"last tier", 1e35, 1, "en", false, true, false, "100.0dc"},
        {"suffixes run out", 1e36, 1, "en", false, true, false, "1.0e+36"},
        {"rounding reaches 1000 in the last tier", 999.99e33, 1, "en", false, true, false, "1.0e+36"},
        {"empty suffix list", 1234, 1, "en", false, true, true, "1.2e+3"},
        {"empty suffix list 0 decimals", 9999.6, 0, "en", false, true, true, "1e+4"},
        {"decimals above 4 clamp", 1234.5678, 7, "en", false, true, false, "1.2346k"},
        {"negative decimals clamp", 1234.5678, -2, "en", false, true, false, "1k"},
        {"minus zero", -0.4, 1, "en", false, true, false, "-0"},
        {"NaN", std::nan(""), 1, "en", false, true, false, "NaN"},
        {"infinity", inf, 1, "en", false, true, false, "\u221e"},
        {"negative infinity", -inf, 1, "en", false, true, false, "-\u221e"},
        {"German tier", 1234, 2, "de", false, true, false, "1,23k"},
        {"Swiss tier", 1234, 2, "de_CH", false, true, false, "1.23k"},
    };
    for (const Case& c : cases) {
        // With no suffix to pick, 1234 goes to scientific form although its style does not ask for
        // it. For 9999.6 without decimals the leading part 9.9996 rounds to 10, which carries into
        // the exponent and gives 1e+4.
        const std::vector<std::string_view> none;
        const DataCatalog::Suffixes suffixes = c.empty_suffixes
                                                   ? DataCatalog::Suffixes(none)
                                                   : DataCatalog::Suffixes(DataCatalog::DEFAULT_SUFFIXES);
        EXPECT_EQ(DataCatalog::num_to_string(c.value, NumberStyle{c.sci}, c.decimals, c.locale, suffixes,
                                             c.rollover),
                  c.expected)
            << c.label;
    }
}

// Rounds half away from zero, so -1234.5 becomes -1,235, and pads with zeros, so 5 with three
// decimals is 5.000. 1e20 does not fit a 64-bit integer and must still come out with all its
// digits.
TEST(DataCatalogNumbers, SeparatedStrings) {
    struct Sep {
        double value;
        int64_t decimals;
        const char* locale;
        const char* expected;
    };
    // de_CH and it-CH both group with an apostrophe and use a decimal point, and a hyphen in the
    // locale works like an underscore. fr_CA groups with an ordinary space.
    const Sep cases[] = {
        {1234567, 0, "en", "1,234,567"},
        {1234567, 0, "de", "1.234.567"},
        {1234567, 0, "de_CH", "1'234'567"},
        {1234567, 0, "fr_CA", "1 234 567"},
        {1234.5678, 2, "en", "1,234.57"},
        {1234.5678, 2, "de", "1.234,57"},
        {1234.5678, 2, "de_CH", "1'234.57"},
        {1234.5678, 2, "fr_CA", "1 234,57"},
        {1234.5678, 2, "it-CH", "1'234.57"},
        {-1234.5, 0, "en", "-1,235"},
        {1e20, 0, "en", "100,000,000,000,000,000,000"},
        {0.05, 1, "en", "0.1"},
        {5, 3, "en", "5.000"},
    };
    for (const Sep& c : cases) {
        EXPECT_EQ(DataCatalog::num_to_separated_string(c.value, c.decimals, c.locale), c.expected)
            << c.value << " " << c.locale;
    }
}

// Whole numbers are written the same on both sides of the limit where their digits stop coming from a
// 64-bit integer, at the largest exact doubles, and for the signs of zero.
TEST(DataCatalogNumbers, WholeNumbersAcrossTheIntegerLimit) {
    struct Whole {
        double value;
        int64_t decimals;
        const char* expected;
    };
    // The limit of 9e18 lies below 2^63, about 9.22e18, so a value under it fits a signed 64-bit
    // integer. Doubles of this size are 1024 apart, which puts the last one below the limit at
    // 9e18 - 1024. Decimals count as well: 1e18 with one decimal is scaled to 1e19 and so crosses
    // the limit.
    const Whole cases[] = {
        {0.0, 0, "0"},
        {-0.0, 0, "-0"},
        {7.0, 2, "7.00"},
        {999.0, 0, "999"},
        {9007199254740992.0, 0, "9,007,199,254,740,992"},        // 2^53
        {9007199254740993.0, 0, "9,007,199,254,740,992"},        // rounds to 2^53 as a double
        {8999999999999998976.0, 0, "8,999,999,999,999,998,976"}, // the last double below the limit
        {9000000000000000000.0, 0, "9,000,000,000,000,000,000"}, // the limit itself
        {9223372036854775808.0, 0, "9,223,372,036,854,775,808"}, // 2^63
        {1e18, 1, "1,000,000,000,000,000,000.0"},                // scaled past the limit
        {123.456, 2, "123.46"},
    };
    for (const Whole& c : cases)
        EXPECT_EQ(DataCatalog::num_to_separated_string(c.value, c.decimals, "en"), c.expected) << c.value;
}

TEST(DataCatalogNumbers, GameLocalesAndRegions) {
    struct Loc {
        const char* locale;
        const char* decimal;
        const char* thousands;
    };
    // A region can differ from its language: es_419 has a decimal point where es_ES and es_MX have
    // a comma, and fr_CA has an ordinary space where fr and fr_FR have a no-break one. DE_li shows
    // that letter case does not matter.
    const Loc cases[] = {
        // The eleven game locales: French and Russian group with a no-break space, Latin American
        // Spanish writes a decimal point.
        {"en", ".", ","},
        {"zh", ".", ","},
        {"zh_TW", ".", ","},
        {"ko", ".", ","},
        {"ja", ".", ","},
        {"fr", ",", "\u00a0"},
        {"ru", ",", "\u00a0"},
        {"pt_BR", ",", "."},
        {"es_ES", ",", "."},
        {"es_419", ".", ","},
        {"de", ",", "."},
        // Regions.
        {"it-CH", ".", "'"},
        {"DE_li", ".", "'"},
        {"fr_CA", ",", " "},
        {"en_CA", ".", ","},
        {"fr_FR", ",", "\u00a0"},
        {"es_MX", ",", "."},
    };
    for (const Loc& c : cases) {
        const DataCatalog::Separators seps = DataCatalog::get_seps(c.locale);
        EXPECT_EQ(seps.decimal, c.decimal) << c.locale;
        EXPECT_EQ(seps.thousands, c.thousands) << c.locale;
    }
}

TEST(DataCatalogNumbers, EveryGameLocaleWritesItsOwnNumbers) {
    // Hides the Case of the enclosing namespace within this test.
    struct Case {
        const char* locale;
        const char* separated; // 1234567.891 with 2 decimals
        const char* shortened; // 1234.5 with 2 decimals
    };
    // 1234.5 is 1.2345k, which rounds to 1.23k. Too few digits stand before the decimal mark to be
    // grouped, so the shortened texts differ by that mark alone.
    const Case cases[] = {
        {"en", "1,234,567.89", "1.23k"},           {"zh", "1,234,567.89", "1.23k"},
        {"zh_TW", "1,234,567.89", "1.23k"},        {"ko", "1,234,567.89", "1.23k"},
        {"ja", "1,234,567.89", "1.23k"},           {"fr", "1\u00a0234\u00a0567,89", "1,23k"},
        {"ru", "1\u00a0234\u00a0567,89", "1,23k"}, {"pt_BR", "1.234.567,89", "1,23k"},
        {"es_ES", "1.234.567,89", "1,23k"},        {"es_419", "1,234,567.89", "1.23k"},
        {"de", "1.234.567,89", "1,23k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(DataCatalog::num_to_separated_string(1234567.891, 2, c.locale), c.separated);
        EXPECT_EQ(DataCatalog::num_to_string(1234.5, NumberStyle{}, 2, c.locale), c.shortened);
    }
}

TEST(DataCatalogNumbers, FastFormatterUsesOnlyItsCachedSeparators) {
    // No locale has been set in this test yet, so the formatter must still be on English marks,
    // from its start or from the test that ran before.
    EXPECT_EQ(DataCatalog::num_to_string_fast(1234.5, NumberStyle{}, 2), "1.23k");
    EXPECT_EQ(DataCatalog::num_to_string_fast(123456.0, NumberStyle{}, 0), "123k");
    DataCatalog::set_number_locale("de");
    EXPECT_EQ(DataCatalog::num_to_string_fast(1234.5, NumberStyle{}, 2), "1,23k");
    // Puts the shared setting back for the tests that follow, besides checking that the marks
    // change back.
    DataCatalog::set_number_locale("en");
    EXPECT_EQ(DataCatalog::num_to_string_fast(1234.5, NumberStyle{}, 2), "1.23k");
}

// A number given no locale is written in the language the formatter was last told, whatever the
// process catalogue shows.
TEST(DataCatalogNumbers, NoLocaleMeansTheLastOneTold) {
    // The catalogue and the formatter get different languages here and swap them below, so a
    // formatter that read the catalogue would fail in both halves.
    engine::TranslationServer::singleton().set_locale("en");
    DataCatalog::set_number_locale("de");
    EXPECT_EQ(DataCatalog::num_to_string(1234.5, NumberStyle{}, 2), "1,23k");
    EXPECT_EQ(DataCatalog::num_to_separated_string(1234567.891, 2), "1.234.567,89");
    engine::TranslationServer::singleton().set_locale("de");
    DataCatalog::set_number_locale("en");
    EXPECT_EQ(DataCatalog::num_to_string(1234.5, NumberStyle{}, 2), "1.23k");
    EXPECT_EQ(DataCatalog::num_to_separated_string(1234567.891, 2), "1,234,567.89");
    // The catalogue's locale belongs to a singleton and would otherwise stay German for later
    // tests.
    engine::TranslationServer::singleton().set_locale("en");
}

// Numbers given no locale follow every change of the language told, back and forth, a locale written
// with a hyphen as with an underscore.
TEST(DataCatalogNumbers, NoLocaleFollowsEachChange) {
    // The second "de" checks that telling the same language twice changes nothing. The list ends
    // on "en" so that the formatter is left as other tests expect it.
    const struct {
        const char* told;
        const char* separated;
    } steps[] = {{"de", "1.234.567,89"},    {"de", "1.234.567,89"}, {"en", "1,234,567.89"},
                 {"de-CH", "1'234'567.89"}, {"de", "1.234.567,89"}, {"en", "1,234,567.89"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.told);
        DataCatalog::set_number_locale(step.told);
        EXPECT_EQ(DataCatalog::num_to_separated_string(1234567.891, 2), step.separated);
        // Passing the locale must give the same text as having told it beforehand.
        EXPECT_EQ(DataCatalog::num_to_separated_string(1234567.891, 2, step.told), step.separated);
    }
}

TEST(DataCatalogNumbers, ProcessLocaleDoesNotLeakIn) {
    // A C library locale with a decimal comma must not change the output.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the text that the returned pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE locale not installed";
    // Formatting through printf would follow LC_NUMERIC and write a comma here, in spite of the
    // "en" argument.
    EXPECT_EQ(DataCatalog::num_to_string(1234.0, NumberStyle{}, 1, "en"), "1.2k");
    EXPECT_EQ(DataCatalog::num_to_separated_string(1234.5678, 2, "en"), "1,234.57");
    // The C locale is process-wide. The checks above use EXPECT, not ASSERT, so a failed one still
    // reaches this restore.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
} // namespace game
