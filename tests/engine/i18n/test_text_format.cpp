/*
 * Checks the filling of printf-style patterns from an argument list and of {name} patterns from a
 * dictionary, along with the number formatting. Whatever cannot be filled stays in the output as
 * written, so a faulty translation shows up as odd text instead of failing.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "engine/i18n/text_format.h"
#include "engine/i18n/translation_server.h"

using namespace engine;

TEST(TextFormat, PrintfCases) {
    // Width counts the sign, so -3 under %04d gives -003. Ties go to the even digit, so 2.5 under
    // %.0f gives 2. Specifiers with an absurd width or precision are left as text.
    struct Case {
        const char* pattern;
        Array args;
        const char* out;
    } cases[] = {
        {"%s has %d hp", Array{"Knight", 40}, "Knight has 40 hp"},
        {"%i%%", Array{12}, "12%"},
        {"%.2f", Array{0.125 * 100}, "12.50"},
        {"%f", Array{1.5}, "1.500000"},
        {"%.0f", Array{2.5}, "2"},
        {"%d:%02d", Array{1, 5}, "1:05"},
        {"%5.1f|%-4d|%04d", Array{3.14159, 7, -3}, "  3.1|7   |-003"},
        {"hero_save_%03d.txt", Array{7}, "hero_save_007.txt"},
        {"%d", Array{-2.9}, "-2"},
        {"%d", Array{"abc"}, "abc"},
        {"%f", Array{3}, "3.000000"},
        {"%s and %s", Array{"one"}, "one and %s"}, // missing argument left in place
        {"%s", Array{"a", "b", "c"}, "a"},         // extra arguments ignored
        {"%n %x %p %s", Array{"x"}, "%n %x %p x"}, // unknown specifiers stay, use no argument
        {"%99999999999d|%.999999f", Array{1, 2.0}, "%99999999999d|%.999999f"},
        {"100%", Array{1}, "100%"},
        {"%", Array(), "%"},
        {"%s", Array{Array{1, "a"}}, "[1, \"a\"]"},
        {"%s", Array{2.0}, "2.0"},
        {"%.1s", Array{"abc"}, "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_printf(c.pattern, c.args), c.out) << c.pattern;
    }
}

TEST(TextFormat, TranslatedPatternWithPercentN) {
    TranslationServer ts;
    // In C, %n writes through a pointer argument; here it is plain text and uses no argument, so
    // Ann still reaches %s and 3 reaches %d.
    ts.add_translation("en", "KILLS", "%n%s killed %d%n");
    EXPECT_EQ(format_printf(ts.translate("KILLS"), Array{"Ann", 3}), "%nAnn killed 3%n");
}

TEST(TextFormat, NamedPlaceholders) {
    Dictionary values;
    values["month"] = "May";
    values[Variant(StringName("hours"))] = 5;
    // Inserted values are not scanned again, so this one appears literally.
    values["loop"] = "{month}";
    EXPECT_EQ(format_named("{month}: {hours}h {unknown} {loop}", values), "May: 5h {unknown} {month}");
    // Doubled braces are no escape: the inner {month} is filled and the outer pair stays.
    EXPECT_EQ(format_named("{{month}} { } {", values), "{May} { } {");
    EXPECT_EQ(format_named("", values), "");
}

TEST(TextFormat, NumbersIgnoreTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(format_fixed(1234.5678, 2), "1234.57");
    EXPECT_EQ(format_fixed(-0.5, 0), "-0");
    EXPECT_EQ(format_fixed(NAN, 2), "nan");
    EXPECT_EQ(format_fixed(-INFINITY, 2), "-inf");
    // 301 digits, the point and one decimal, so a small fixed buffer would not do.
    EXPECT_EQ(format_fixed(1e300, 1).size(), 303u);
    EXPECT_EQ(format_printf("%.1f", Array{0.25}), "0.2"); // nearest, ties as printf does
    // The magnitude of INT64_MIN does not fit in int64_t, so it cannot be negated before printing.
    EXPECT_EQ(format_int(INT64_MIN), "-9223372036854775808");
    std::setlocale(LC_NUMERIC, saved.c_str());
}
