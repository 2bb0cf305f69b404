/*
 * Checks how comma-separated tag text becomes dictionaries of integers and strings, and how
 * numbers are read back out of them. The parsing tables compare each whole result as one string,
 * which covers order, keys and value types together. Later tests take parsed dictionaries through
 * the shared cache, through interning, and through the readers that give a double or a bounded
 * integer.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/variant.h"
#include "resources/tag_parser.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// "key=int" or "key='text'" entries in dictionary order, so whole results compare in one string.
std::string describe(const Dictionary& d) {
    std::string out;
    for (int64_t i = 0; i < d.size(); ++i) {
        if (i) out += " | ";
        out += d.key_at(i).as_string();
        const Variant& v = d.value_at(i);
        // The quotes keep the types apart: the integer 3 prints as =3, the text 3 as ='3'.
        // Interned text takes the quoted branch too.
        if (v.is_int())
            out += fmt::format("={}", v.as_int());
        else
            out += fmt::format("='{}'", v.as_string());
    }
    return out;
}

std::string describe(const Array& a) {
    std::string out;
    for (int64_t i = 0; i < a.size(); ++i)
        out += fmt::format("[{}]", describe(a.get(i).as_dictionary()));
    return out;
}

TEST(TagParser, ParseTagsTable) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // An entry is trimmed as a whole and split at its first colon (two in a row count as one), so
    // "burn :3" keeps a space in its key and "burn: 3" one in its value, which then stays text.
    // Only whole numbers become integers: 007 gives 7, but 0.5 and 1e3 remain strings. A bare key
    // counts as 1.
    const std::vector<Case> cases = {
        {"", ""},
        {",, a ,,", "a=1"},
        {"damage, magic, burn:3, summon:Skeleton", "damage=1 | magic=1 | burn=3 | summon='Skeleton'"},
        {"slow:0.5", "slow='0.5'"},
        {"aura:regen, aura:haste, aura:shield", "aura='regen' | aura2='haste' | aura3='shield'"},
        {"repeat:2, repeat:3, x", "repeat=3 | x=1"},
        {"Damage, damage", "Damage=1 | damage=1"},
        {"a:b:c", "a='b:c'"},
        {"a::b", "a='b'"},
        {"burn :3", "burn =3"},
        {"burn: 3", "burn=' 3'"},
        {"n:007, p:+5, m:-4", "n=7 | p=5 | m=-4"},
        {"e:1e3, f:1.5, s:+, t:-", "e='1e3' | f='1.5' | s='+' | t='-'"},
        {"\t\n big hit \r", "big hit=1"},
        // A bare "aura" is just set again; only key-and-value repeats are renumbered.
        {"aura, aura, aura:x", "aura=1 | aura2='x'"},
        // Other repeated keys keep their first position.
        {"aurora:1, b, aurora:2", "aurora=2 | b=1"},
        // Numbers past the 64-bit range saturate instead of wrapping.
        {"big:99999999999999999999", "big=" + std::to_string(std::numeric_limits<int64_t>::max())},
        {"low:-99999999999999999999", "low=" + std::to_string(std::numeric_limits<int64_t>::min())},
        {"max:9223372036854775807", "max=9223372036854775807"},
        {"min:-9223372036854775808", "min=-9223372036854775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(TagParser::parse_tags(c.text)), c.expected) << "text: " << c.text;
}

// The number behind a repeated aura counts within one text. A counter kept between calls would
// carry on from aura2 in the second text.
TEST(TagParser, AuraCounterRestartsForEachCall) {
    EXPECT_EQ(describe(TagParser::parse_tags("aura:a, aura:b")), "aura='a' | aura2='b'");
    EXPECT_EQ(describe(TagParser::parse_tags("aura:c, aura:d")), "aura='c' | aura2='d'");
}

TEST(TagParser, ParseTagBlocksTable) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Text that starts with a parenthesis is cut into blocks at "),". In "(a) ,(b)" a space stands
    // in between, so nothing is cut: the outer pair goes and the rest is read as the two tags "a)"
    // and "(b". Text that starts otherwise is one block, and blank text gives one empty block, not
    // none.
    const std::vector<Case> cases = {
        {"", "[]"},
        {"  ", "[]"},
        {"damage, aura:a, aura:b", "[damage=1 | aura='a' | aura2='b']"},
        {"(damage, physical), (heal, magic:2)", "[damage=1 | physical=1][heal=1 | magic=2]"},
        {"(a),b", "[a=1][b=1]"},
        {"(a),", "[a=1][]"},
        {"()", "[]"},
        {"(a) ,(b)", "[a)=1 | (b=1]"},
        {"damage, (magic)", "[damage=1 | (magic=1]"},
        // Inside parentheses a repeated "aura" takes the later value.
        {"(aura:regen, aura:haste, aura:shield)", "[aura='shield']"},
        {" ( x:1 ),( y ) ", "[x=1][y=1]"},
        {"(a),(b),(c)", "[a=1][b=1][c=1]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(TagParser::parse_tag_blocks(c.text)), c.expected) << "text: " << c.text;
}

TEST(TagParser, AnimationNames) {
    const Array names = TagParser::parse_animation_names(" stab, ,slash:2 ,(nova),");
    // The commas make five pieces, and the two blank ones are dropped. Unlike tags, names keep
    // their colons and parentheses.
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names.get(0).as_string(), "stab");
    EXPECT_EQ(names.get(1).as_string(), "slash:2");
    EXPECT_EQ(names.get(2).as_string(), "(nova)");
    EXPECT_TRUE(TagParser::parse_animation_names("").is_empty());
}

TEST(TagParser, CachedResultsAreSharedPerText) {
    const std::string text = "(damage, physical, cache_probe_1), (heal)";
    const Array first = TagParser::cached_tag_blocks(text);
    const Array second = TagParser::cached_tag_blocks(text);
    // Both results are one container, so a change through either would show in the other. Code
    // that changes tags needs its own copy.
    EXPECT_TRUE(first.is_same(second));
    EXPECT_EQ(describe(first), describe(TagParser::parse_tag_blocks(text)));

    const Dictionary a = TagParser::cached_tags("cache_probe_2, burn:3");
    const Dictionary b = TagParser::cached_tags(std::string("cache_probe_2, burn:3"));
    EXPECT_TRUE(a.is_same(b));
    EXPECT_FALSE(a.is_same(TagParser::cached_tags("cache_probe_2, burn:4")));
    // A fresh parse is never the shared one.
    EXPECT_FALSE(a.is_same(TagParser::parse_tags("cache_probe_2, burn:3")));
}

// Interned values read, compare, hash and count as the texts they were; numbers stay numbers.
TEST(TagParser, InternedTextValuesStayTheSameTexts) {
    const Dictionary parsed =
        TagParser::parse_tags("aura:aura_reduced_debuff, burn:3, rate:0.5, x:2.5e0, bare");
    // Interning works in place, so it gets a copy, and the parsed dictionary stays unchanged for
    // the comparisons below.
    Dictionary tags = parsed.duplicate();
    TagParser::intern_text_values(tags);
    EXPECT_EQ(describe(tags), describe(parsed));
    const engine::StringName aura("aura");
    ASSERT_TRUE(tags.get(aura).is_string_name());
    EXPECT_EQ(tags.get(aura), Variant(std::string("aura_reduced_debuff")));
    // Equal values need equal hashes, or a hashed lookup could miss a text because one side is
    // interned.
    EXPECT_EQ(tags.get(aura).hash(), Variant(std::string("aura_reduced_debuff")).hash());
    EXPECT_EQ(tags.get(aura).stringify(), "aura_reduced_debuff");
    for (const char* key : {"burn", "bare"})
        EXPECT_EQ(tags.get(engine::StringName(key)).get_type(),
                  parsed.get(engine::StringName(key)).get_type())
            << key;
    // A written fraction is text: interned, it still reads as its number.
    EXPECT_DOUBLE_EQ(TagParser::number(tags, engine::StringName("rate")), 0.5);
    EXPECT_DOUBLE_EQ(TagParser::number(tags, engine::StringName("x")), 2.5);
}

TEST(TagParser, NumberReadsIntegersFloatsAndText) {
    const Dictionary tags = TagParser::parse_tags("a:3, b:0.25, c:abc, d, e:inf, f: 2.5");
    EXPECT_DOUBLE_EQ(TagParser::number(tags, engine::StringName("a")), 3.0);
    EXPECT_DOUBLE_EQ(TagParser::number(tags, engine::StringName("b")), 0.25);
    EXPECT_DOUBLE_EQ(TagParser::number(tags, engine::StringName("c")), 0.0);
    EXPECT_DOUBLE_EQ(TagParser::number(tags, engine::StringName("d")), 1.0);
    EXPECT_DOUBLE_EQ(TagParser::number(tags, engine::StringName("e")), 0.0); // not finite
    EXPECT_DOUBLE_EQ(TagParser::number(tags, engine::StringName("f")), 2.5);
    EXPECT_DOUBLE_EQ(TagParser::number(tags, engine::StringName("missing"), 7.0), 7.0);
}

// Counts and sizes read from tags are whole numbers within their bounds, whatever was written.
TEST(TagParser, WholeNumbersAreTruncatedAndClamped) {
    const Dictionary tags = TagParser::parse_tags(
        "n:7, f:2.9, neg:-2.9, huge:99999999999999999999, far:1e300, low:-1e300, text:abc, bare");
    struct Case {
        const char* key;
        int64_t expected;
    };
    // Fractions are cut toward zero, so -2.9 gives -2, not -3. Results stay within -5 and 100. The
    // fallback 42 is for a missing key only; a present text that is no number reads as 0.
    const std::vector<Case> cases = {
        {"n", 7},    {"f", 2},    {"neg", -2}, {"huge", 100},   {"far", 100},
        {"low", -5}, {"text", 0}, {"bare", 1}, {"missing", 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TagParser::whole_number(tags, engine::StringName(c.key), 42, -5, 100), c.expected) << c.key;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // C++ does not define the conversion of a double beyond the 64-bit range to int64_t, so the
    // bound has to be settled before any cast.
    EXPECT_EQ(TagParser::to_whole(1e300, kMin, kMax), kMax);
    EXPECT_EQ(TagParser::to_whole(-1e300, kMin, kMax), kMin);
    // NaN compares as neither above nor below a bound, so it needs its own answer: the lower
    // bound.
    EXPECT_EQ(TagParser::to_whole(std::nan(""), -1, 9), -1);
    EXPECT_EQ(TagParser::to_whole(-0.5, -1, 9), 0);
}

} // namespace
} // namespace game
