// The rules of the ability panel and the character sheet that need no scene: the key set of a tag
// string, the statuses it names, the effect icons, the speed words, the stat colours and tooltips, and
// the shapeshift cycle.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/i18n/translation_server.h"
#include "resources/glossary_resource.h"
#include "resources/keys/stat_keys.h"
#include "scenes/objects/ability_panel.h"
#include "scenes/screens/character_sheet.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Ref;

// Tables of literal inputs go through static functions of AbilityPanel and CharacterSheet, with no
// scene or game root behind them. Tag strings pass through tag_key_set(), whose result is what
// matching_statuses() takes, while effect_icons() reads the raw string. On the character sheet
// side, line() and entry() build the dictionaries that colour_sum() and the two tooltip functions
// read, and the sum then goes to colour_for(). The tests share no mutable state, so they can run
// in whatever order.
struct KeySetCase {
    const char* tags;
    std::set<std::string> keys;
};

TEST(AbilityPanelRules, TheKeySetOfATagStringHoldsEachKeyLowerCasedWithoutValuesOrBrackets) {
    // Commas split inside brackets as well as outside, and a key ends at its colon: "(stun : 5 ),
    // ( slow:2 , marked)" gives stun, slow and marked, without the blanks around them. Empty and
    // blank pieces add no key, so "(damage,, ,physical)" holds two.
    const std::vector<KeySetCase> cases{
        {"(damage, burn:3), (heal)", {"damage", "burn", "heal"}},
        {"damage, Burn:2", {"damage", "burn"}},
        {"  ", {}},
        {"", {}},
        {"()", {}},
        {"(damage,, ,physical)", {"damage", "physical"}},
        // A group opened in the middle of a piece does not keep its bracket in the key.
        {"a, (b, c), d", {"a", "b", "c", "d"}},
        {"(stun : 5 ), ( slow:2 , marked)", {"stun", "slow", "marked"}},
    };
    for (const KeySetCase& c : cases)
        EXPECT_EQ(AbilityPanel::tag_key_set(c.tags), c.keys) << c.tags;
}

Ref<GlossaryResource> status(const std::string& name, std::vector<std::string> tags) {
    auto r = engine::make_ref<GlossaryResource>();
    r->glossary_name = name;
    // The list came in by value, so the move empties this function's own copy and no vector of the
    // caller.
    r->associated_tags = std::move(tags);
    return r;
}

// Reads through each reference without a null check, so it relies on matching_statuses() having
// left out the null record that the known list holds.
std::vector<std::string> names(const std::vector<Ref<GlossaryResource>>& records) {
    std::vector<std::string> out;
    for (const auto& r : records)
        out.push_back(r->glossary_name);
    return out;
}

TEST(AbilityPanelRules, StatusesMatchByTheirTagsInTheOrderOfTheKnownListAndEachOnce) {
    // The null record and the status without tags must be passed over, whatever the keys are. BURN
    // carries its tag as "Burn" while the key set holds "burn", so the comparison has to ignore
    // case on the record's side too.
    const std::vector<Ref<GlossaryResource>> known{
        status("REGEN", {"regen"}), Ref<GlossaryResource>(),
        status("EMPTY", {}),        status("SHIELD", {"shield", "ice_shield"}),
        status("BURN", {"Burn"}),   status("STUN", {"stun"})};
    struct Case {
        const char* tags;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"(damage, Burn:2)", {"BURN"}},
        // Two keys of one status give one button; the buttons follow the known list, not the tags.
        {"(stun:2, ice_shield, shield), (regen)", {"REGEN", "SHIELD", "STUN"}},
        {"(damage, physical)", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(AbilityPanel::matching_statuses(known, AbilityPanel::tag_key_set(c.tags))),
                  c.expected)
            << c.tags;
}

TEST(AbilityPanelRules, EffectIconsLightBySubstringsOfTheTagStringAsWritten) {
    using Icons = std::array<bool, AbilityPanel::EFFECT_COUNT>;
    struct Case {
        const char* tags;
        Icons lit; // damage, healing, physical, magic, melee, ranged
    };
    // Whole keys do not matter here: "magic_damage" lights both damage and magic, and
    // "reduced_healing" lights healing. "regen" lights healing as well. Case does matter, unlike
    // in tag_key_set(), so "(Damage, Physical)" lights nothing.
    const std::vector<Case> cases{
        {"(magic_damage, ranged)", {true, false, false, true, false, true}},
        {"(reduced_healing)", {false, true, false, false, false, false}},
        {"(regen:3)", {false, true, false, false, false, false}},
        {"(damage, physical, melee)", {true, false, true, false, true, false}},
        {"(Damage, Physical)", {false, false, false, false, false, false}},
        {"", {false, false, false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbilityPanel::effect_icons(c.tags), c.lit) << c.tags;
}

TEST(CharacterSheetRules, SpeedWordsFollowTheTableForLiveAndDictionaryHeroes) {
    struct Case {
        double speed;
        // Decides how strictly 0.5 is compared: 0.500004 is still "Average" when this is false and
        // already "Fast" when it is true.
        bool exact;
        const char* word;
    };
    // A bound belongs to the faster word: 0.1499 is "Super Slow" and 0.15 "Very Slow", 0.79 is
    // "Fast" and 0.8 "Very Fast". "Average" is the single value 0.5, not a range; without the
    // exact flag it takes in 0.500004 but no longer 0.50002.
    const std::vector<Case> cases{
        {0.0, false, "Super Slow"},  {0.1499, false, "Super Slow"}, {0.15, false, "Very Slow"},
        {0.29, false, "Very Slow"},  {0.3, false, "Slow"},          {0.4999, false, "Slow"},
        {0.5, false, "Average"},     {0.500004, false, "Average"},  {0.50002, false, "Fast"},
        {0.79, false, "Fast"},       {0.8, false, "Very Fast"},     {0.99, false, "Very Fast"},
        {1.0, false, "Super Speed"}, {0.5, true, "Average"},        {0.500004, true, "Fast"},
        {2.5, true, "Super Speed"},
    };
    // The words are C strings, so their characters are compared; EXPECT_EQ would compare the
    // pointers.
    for (const Case& c : cases)
        EXPECT_STREQ(CharacterSheet::speed_word(c.speed, c.exact), c.word) << c.speed;
}

Dictionary line(const std::string& reason, double delta) {
    return Dictionary{{engine::Variant("reason"), engine::Variant(reason)},
                      {engine::Variant("delta"), engine::Variant(delta)}};
}

// Stores the total as given and does not add it up from the base and the lines, so a test must
// pass numbers that agree, such as 12 + 3 + 6.4 - 1 = 20.4.
Dictionary entry(double base, double total, const std::vector<Dictionary>& lines) {
    Array a;
    for (const Dictionary& d : lines)
        a.push_back(engine::Variant(d));
    return Dictionary{{engine::Variant("base"), engine::Variant(base)},
                      {engine::Variant("total"), engine::Variant(total)},
                      {engine::Variant("lines"), engine::Variant(a)}};
}

TEST(CharacterSheetRules, SkillAndScalingLinesDoNotColourAStatButOtherLinesDo) {
    const engine::TranslationServer english; // empty: every reason and word is its own English text
    struct Case {
        std::vector<Dictionary> lines;
        double threshold;
        engine::Color colour;
    };
    const engine::Color white{1, 1, 1, 1};
    // In the second row the skill's -3 is left out and the sum is the buff's 0.5, so the stat
    // takes the colour of a gain; counting the skill would give -2.5 and the colour of a loss. In
    // the fourth, 0.0000005 stays under the threshold of 0.000001 and the stat stays white.
    const std::vector<Case> cases{
        {{line("Skill: Might", 3.0), line("Synergy Scaling", 2.0), line("Ascended Scaling", 1.0)},
         0.0,
         white},
        {{line("Skill: Might", -3.0), line("Buff", 0.5)}, 0.0, CharacterSheet::colour_for(1.0, 0.0)},
        {{line("Slow", -0.25)}, 0.000001, CharacterSheet::colour_for(-1.0, 0.0)},
        {{line("Haste", 0.0000005)}, 0.000001, white},
        // "Skill" alone, without its colon, is an ordinary reason.
        {{line("Skilled Fighter", 2.0)}, 0.0, CharacterSheet::colour_for(1.0, 0.0)},
    };
    // A stat without lines sums to nothing and stays white even at a threshold of 0.
    Array empty;
    EXPECT_EQ(CharacterSheet::colour_for(CharacterSheet::colour_sum(english, empty), 0.0), white);
    for (const Case& c : cases) {
        Array lines;
        for (const Dictionary& d : c.lines)
            lines.push_back(engine::Variant(d));
        EXPECT_EQ(CharacterSheet::colour_for(CharacterSheet::colour_sum(english, lines), c.threshold),
                  c.colour);
    }
    // The table takes its expected colours from colour_for() itself, so it would also pass if that
    // function gave white for everything. These three checks pin gain, loss and white as different
    // colours.
    EXPECT_NE(CharacterSheet::colour_for(1.0, 0.0), white);
    EXPECT_NE(CharacterSheet::colour_for(-1.0, 0.0), white);
    EXPECT_NE(CharacterSheet::colour_for(1.0, 0.0), CharacterSheet::colour_for(-1.0, 0.0));
}

TEST(CharacterSheetRules, AStatTooltipListsBaselineLinesAndTotal) {
    const engine::TranslationServer english;
    // Below 1000 the numbers show whole.
    const Dictionary e =
        entry(12.0, 20.4, {line("Buff", 3.0), line("Skill: Might", 6.4), line("Curse", -1.0)});
    // Deltas carry their sign, a plus included, and the fractions of 6.4 and 20.4 are not shown.
    // The lines keep the order of the entry, skills among them, although skills do not count for
    // the colour.
    EXPECT_EQ(CharacterSheet::stat_tooltip(english, "STR", e, NumberStyle{}), "Baseline STR: 12\n"
                                                                              "=========\n"
                                                                              "Buff +3\n"
                                                                              "Skill: Might +6\n"
                                                                              "Curse -1\n"
                                                                              "=========\n"
                                                                              "Total STR: 20");
}

TEST(CharacterSheetRules, TheSpeedTooltipCountsHundredthsRaisedToTheNextWholeNumber) {
    const engine::TranslationServer english;
    // Speeds are shown times 100: a base of 0.5 reads 50 and a delta of -0.25 reads -25. Both are
    // exact in binary, so raising to the next whole number changes nothing here.
    EXPECT_EQ(CharacterSheet::speed_tooltip(english, entry(0.5, 0.25, {line("Slow", -0.25)})),
              "Baseline Speed: 50\n=========\nSlow -25\n=========\nTotal Speed: 25");
    // A delta that arithmetic leaves a hair above 0.05 shows as 6 hundredths.
    const double delta = 0.55 - 0.5;
    // The next check depends on this: as doubles, 0.55 - 0.5 is slightly more than 0.05, so its
    // hundredths come to just over 5 and are raised to 6. The total moves in the same way, as 0.55
    // times 100 lands just above 55 and shows as 56.
    ASSERT_GT(delta, 0.05);
    EXPECT_EQ(CharacterSheet::speed_tooltip(english, entry(0.5, 0.55, {line("Haste", delta)})),
              "Baseline Speed: 50\n=========\nHaste +6\n=========\nTotal Speed: 56");
}

TEST(CharacterSheetRules, ShapeshiftTurnsEachTypeIntoTheNextOfTheCycle) {
    // The four types form a closed ring, STR to DEX to DEF to MAG and back to STR. "none" stands
    // outside it and maps to itself, so a hero without a type does not gain one by shifting.
    const std::vector<std::pair<const char*, const char*>> cases{{keys::STR, keys::DEX},
                                                                 {keys::DEX, keys::DEF},
                                                                 {keys::DEF, keys::MAG},
                                                                 {keys::MAG, keys::STR},
                                                                 {"none", "none"}};
    for (const auto& [from, to] : cases)
        EXPECT_EQ(CharacterSheet::shapeshifted(from), to) << from;
    // type_key() gives the translation key of a type's title and not the text itself.
    EXPECT_STREQ(CharacterSheet::type_key(keys::DEF), "DEFENSE_CHAR_TITLE");
    EXPECT_STREQ(CharacterSheet::type_key("none"), "NONE");
}

} // namespace
} // namespace game
