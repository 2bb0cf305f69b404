/*
 * Checks that a seed fixes what the game draws: the numbers of its streams, the daily difficulty
 * and the names of heroes and mobs. Many tests seed two generators alike, put one through extra
 * work and compare what both draw next; equal draws show that the work took nothing from that
 * stream. Reading a stream moves it on, so generators are seeded again before a new comparison.
 * The name tests put a small table and a locale into process-wide state and restore both
 * afterwards. The tests at the end look at the shipped name table and at the parser, without that
 * fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/i18n/translation_server.h"
#include "engine/random/global_rng.h"
#include "resources/data_catalog.h"
#include "resources/rng.h"

namespace game {
namespace {

// Moves the stream on by n draws, so two generators must be read equally often to stay comparable.
// The wide range makes a chance match between unrelated streams very unlikely.
std::vector<int64_t> draws(RNG& rng, RNG::Stream stream, int n) {
    std::vector<int64_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(rng.randi_range(stream, 0, 1000000));
    return out;
}

TEST(RNGTest, PinnedSequences) {
    // Pinned so that a change of the generator, the hash or the seeding is noticed: saved adventures
    // and daily runs replay from these numbers.
    RNG rng;
    rng.set_seed(20261231);
    // These are the first four draws after seeding; one extra draw before them would shift the
    // list.
    EXPECT_EQ(draws(rng, RNG::SHOP, 4), (std::vector<int64_t>{982603, 219535, 262612, 567778}));
    EXPECT_EQ(draws(rng, RNG::COMBAT, 4), (std::vector<int64_t>{572727, 318450, 72276, 244879}));
    EXPECT_EQ(rng.get_daily_diff(), 4);
}

TEST(RNGTest, SameSeedSameSequencesAndStreamsIndependent) {
    RNG a;
    RNG b;
    // The second argument is the starting name index, which goes along with the seed but is kept
    // as a field of its own.
    a.set_seed(42, 3);
    b.set_seed(42, 3);
    EXPECT_EQ(a.hero_name_index, 3);
    for (int s = 0; s < RNG::STREAM_COUNT; ++s) {
        const auto stream = static_cast<RNG::Stream>(s);
        EXPECT_EQ(draws(a, stream, 8), draws(b, stream, 8)) << RNG::SEED_NAMES[static_cast<size_t>(s)];
    }
    // Both have been read by the loop above; seeding again rewinds every stream to its start.
    a.set_seed(42);
    b.set_seed(42);
    draws(a, RNG::LOOT, 50);
    EXPECT_EQ(draws(a, RNG::SHOP, 8), draws(b, RNG::SHOP, 8)) << "LOOT draws must not move SHOP";
    // A set drops duplicates, so its size reaches STREAM_COUNT only if no two streams begin with
    // the same four numbers.
    std::set<std::vector<int64_t>> distinct;
    a.set_seed(42);
    for (int s = 0; s < RNG::STREAM_COUNT; ++s)
        distinct.insert(draws(a, static_cast<RNG::Stream>(s), 4));
    EXPECT_EQ(distinct.size(), static_cast<size_t>(RNG::STREAM_COUNT)) << "every stream has its own sequence";
    RNG c;
    c.set_seed(43);
    a.set_seed(42);
    EXPECT_NE(draws(a, RNG::SHOP, 8), draws(c, RNG::SHOP, 8));
}

TEST(RNGTest, DailyDifficultyFollowsTheDate) {
    RNG a;
    RNG b;
    a.set_seed(20260101);
    b.set_seed(20260101);
    EXPECT_EQ(a.get_daily_diff(), b.get_daily_diff());
    std::map<int64_t, int> counts;
    // With weights adding up to 23, 2300 seeds give round expectations: about 400 for step 1 (4 of
    // 23) and 100 for step 10 (1 of 23), which leaves the factor of two below plenty of margin.
    for (int day = 0; day < 2300; ++day) {
        // The seeds simply count up from 20000000 to 20002299, so many are no calendar dates; the
        // difficulty must stay within 1 to 10 for those too.
        a.set_seed(20000000 + day);
        const int64_t diff = a.get_daily_diff();
        ASSERT_GE(diff, 1);
        ASSERT_LE(diff, 10);
        ++counts[diff];
    }
    // Weights 4,4,4,3,2,2,1,1,1,1 of 23: step 1 is about four times as common as step 10.
    EXPECT_GT(counts[1], 2 * counts[10]);
    // Weight 3 against weight 2: about 300 against 200.
    EXPECT_GT(counts[4], counts[5]);
}

TEST(RNGTest, PickWeightedTable) {
    RNG rng;
    rng.set_seed(7);
    const engine::Array ab{"a", "b"};
    // Tables that cannot be drawn from give nil: here no weight above zero, then a length that
    // differs from the items, no items at all, negative weights and a weight that is not a number.
    EXPECT_TRUE(rng.pick_weighted(RNG::LOOT, ab, engine::Array{0, 0}).is_nil());
    EXPECT_TRUE(rng.pick_weighted(RNG::LOOT, ab, engine::Array{1}).is_nil());
    EXPECT_TRUE(rng.pick_weighted(RNG::LOOT, engine::Array(), engine::Array()).is_nil());
    EXPECT_TRUE(rng.pick_weighted(RNG::LOOT, ab, engine::Array{-1, -2}).is_nil());
    // NaN compares false with everything, so a plain test for a total of zero or less would let it
    // through.
    EXPECT_TRUE(rng.pick_weighted(RNG::LOOT, ab, engine::Array{1, std::nan("")}).is_nil());
    // A weight of zero means never, so "b" has to come out every time.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(rng.pick_weighted(RNG::LOOT, ab, engine::Array{0, 5}), engine::Variant("b"));
    }
    // Refusals draw nothing: the stream is where it was.
    RNG fresh;
    fresh.set_seed(7);
    rng.set_seed(7);
    // Two refused calls on one generator and none on the other; the first number after them must
    // still agree.
    rng.pick_weighted(RNG::LOOT, ab, engine::Array{0, 0});
    rng.pick_random(RNG::LOOT, engine::Array());
    EXPECT_EQ(rng.randf(RNG::LOOT), fresh.randf(RNG::LOOT));
}

TEST(RNGTest, ShufflePickAndRanges) {
    RNG rng;
    rng.set_seed(11);
    RNG fresh;
    fresh.set_seed(11);
    engine::Array one{"x"};
    rng.shuffle(RNG::SHOP, one);
    EXPECT_EQ(one, (engine::Array{"x"}));
    EXPECT_EQ(rng.randf(RNG::SHOP), fresh.randf(RNG::SHOP)) << "a one-element shuffle draws nothing";
    engine::Array many{1, 2, 3, 4, 5, 6, 7, 8};
    rng.shuffle(RNG::SHOP, many);
    // Sorting undoes the shuffle, so this checks that no element was lost or doubled and says
    // nothing about the order.
    many.sort();
    EXPECT_EQ(many, (engine::Array{1, 2, 3, 4, 5, 6, 7, 8}));
    for (int i = 0; i < 200; ++i) {
        // The bounds are given the wrong way round on purpose: 5 and 2 must act as the range 2 to
        // 5.
        const int64_t v = rng.randi_range(RNG::COMBAT, 5, 2);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        const engine::Variant picked = rng.pick_random(RNG::COMBAT, engine::Array{"p", "q"});
        ASSERT_TRUE(picked == engine::Variant("p") || picked == engine::Variant("q"));
    }
    // Equal bounds leave one possible result, here at the very end of the type, where careless
    // arithmetic on the bounds would overflow.
    EXPECT_EQ(rng.randi_range(RNG::COMBAT, INT64_MIN, INT64_MIN), INT64_MIN);
    // Both ends are certain whatever number is drawn, so one call of each is enough.
    EXPECT_FALSE(rng.chance(RNG::COMBAT, 0.0));
    EXPECT_TRUE(rng.roll_percent(RNG::COMBAT, 100.0));
}

TEST(RNGTest, CosmeticDrawsNeverTouchTheStreams) {
    RNG rng;
    RNG fresh;
    rng.set_seed(5);
    fresh.set_seed(5);
    // Draws from the process-wide generator, which is separate from the seeded one under test.
    for (int i = 0; i < 100; ++i)
        engine::global_rng().randf();
    for (int i = 0; i < 100; ++i)
        rng.randf(RNG::FRAME);
    // Stops before FRAME, because that stream has just been moved a hundred draws in one generator
    // and not in the other.
    for (int s = 0; s < RNG::FRAME; ++s) {
        const auto stream = static_cast<RNG::Stream>(s);
        EXPECT_EQ(draws(rng, stream, 4), draws(fresh, stream, 4)) << RNG::SEED_NAMES[static_cast<size_t>(s)];
    }
}

// Name generation runs against a small fixture table and a translation catalogue of its own.
class RNGNames : public ::testing::Test {
protected:
    // The override gets the address of the fixture's own table, so TearDown has to withdraw it
    // before the fixture is destroyed.
    void SetUp() override {
        tables.ascended_titles = {"Seraph", "Empyrean", "Archon"};
        tables.first_names = {"Algyn", "Arbek", "Ardik"};
        tables.nicknames = {"Stormfang", "Ashwarden"};
        tables.titles = {"Keeper of Keys", "Warden of Wells"};
        tables.vesk_names = {"Vesk"};
        DataCatalog::override_name_tables(&tables);
        auto& ts = engine::TranslationServer::singleton();
        // The catalogue is shared by the whole process and the tests change its locale, so the old
        // one is kept to be put back.
        saved_locale = ts.get_locale();
        // The first %s takes the name and the second the class, as in "Ardik the Warrior".
        ts.add_translation("en", "COMBINED_MOB_NAME", "%s the %s");
        ts.add_translation("en", "WARRIOR_CLASS_NAME", "Warrior");
        ts.add_translation("en", "Keeper of Keys", "Keeper of Keys");
    }
    void TearDown() override {
        DataCatalog::override_name_tables(nullptr);
        engine::TranslationServer::singleton().set_locale(saved_locale);
    }
    static bool in(const std::vector<std::string>& list, const std::string& v) {
        for (const std::string& e : list) {
            if (e == v) return true;
        }
        return false;
    }

    DataCatalog::NameTables tables;
    std::string saved_locale;
};

TEST_F(RNGNames, SameInputsGiveTheSameNameAndAdvanceTheIndex) {
    engine::TranslationServer::singleton().set_locale("fr");
    RNG a;
    RNG b;
    a.set_seed(99);
    b.set_seed(99);
    std::vector<std::string> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(
            a.generate_character_name(engine::TranslationServer::singleton(), "WARRIOR_CLASS_NAME", false));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(
            b.generate_character_name(engine::TranslationServer::singleton(), "WARRIOR_CLASS_NAME", false),
            first[size_t(i)]);
    // One step for each name, counted from zero.
    EXPECT_EQ(a.hero_name_index, 20);
    // Seeding with index 5 gives the sixth name at once, without making the five before it: a name
    // depends on the seed and the index, not on earlier calls.
    a.set_seed(99, 5);
    EXPECT_EQ(a.generate_character_name(engine::TranslationServer::singleton(), "WARRIOR_CLASS_NAME", false),
              first[5]);
}

// A seed names its heroes, ascended ones and mobs the same way in every build: the first name of an
// ascended hero is drawn before its title.
TEST_F(RNGNames, PinnedNamesOfASeed) {
    engine::TranslationServer& texts = engine::TranslationServer::singleton();
    texts.set_locale("en");
    RNG rng;
    rng.set_seed(7);
    std::string names;
    // Each round makes a plain hero, an ascended hero and a mob on the same generator, so the
    // expected text reads in threes: "Ashwarden", "Seraph Arbek", "Ashwarden the Warrior".
    for (int i = 0; i < 12; ++i) {
        names += rng.generate_character_name(texts, "WARRIOR_CLASS_NAME", false) + "|";
        names += rng.generate_character_name(texts, "WARRIOR_CLASS_NAME", true) + "|";
        names += rng.generate_character_name(texts, "WARRIOR_CLASS_NAME", false, true) + "|";
    }
    EXPECT_EQ(names,
              "Ashwarden|Seraph Arbek|Ashwarden the Warrior|Arbek|Empyrean Ardik|Ardik the Warrior|"
              "Stormfang|Empyrean Algyn|Arbek the Warrior|Ashwarden|Empyrean Ardik|Arbek the Warrior|"
              "Stormfang|Seraph Ardik|Arbek the Warrior|Stormfang|Archon Arbek|Arbek the Warrior|"
              "Stormfang|Seraph Algyn|Ashwarden the Warrior|Ashwarden|Empyrean Ardik|Algyn the Warrior|"
              "Stormfang, Warden of Wells|Empyrean Algyn|Stormfang the Warrior|Ashwarden|Empyrean Ardik|"
              "Ardik the Warrior|Stormfang, Keeper of Keys|Archon Ardik|Ardik the Warrior|Arbek|"
              "Archon Arbek|Ashwarden the Warrior|");
}

// Writing a name into kept room leaves nothing of the longer text that stood there.
TEST_F(RNGNames, ANameWrittenIntoKeptRoomIsTheWholeName) {
    engine::TranslationServer& texts = engine::TranslationServer::singleton();
    texts.set_locale("en");
    RNG fresh;
    RNG kept;
    fresh.set_seed(11);
    kept.set_seed(11);
    // Longer than any name the fixture can make, so text left behind would show up as # in the
    // comparison. Later rounds reuse the room, where a short name can follow one with a title.
    std::string out(200, '#');
    for (int i = 0; i < 40; ++i) {
        // True for i = 1, 4, 7 and so on, so both kinds of name are written over each other.
        const bool ascended = i % 3 == 1;
        kept.generate_character_name_into(out, texts, "WARRIOR_CLASS_NAME", ascended);
        EXPECT_EQ(out, fresh.generate_character_name(texts, "WARRIOR_CLASS_NAME", ascended)) << i;
    }
}

TEST_F(RNGNames, LocaleNeverMovesASeededStream) {
    for (const char* locale : {"en", "de", "ja"}) {
        engine::TranslationServer::singleton().set_locale(locale);
        RNG named;
        // Makes no names at all. Equal draws afterwards therefore show that naming takes nothing
        // from any stream, in whichever locale.
        RNG fresh;
        named.set_seed(3);
        fresh.set_seed(3);
        for (int i = 0; i < 30; ++i)
            named.generate_character_name(engine::TranslationServer::singleton(), "WARRIOR_CLASS_NAME",
                                          false);
        for (int s = 0; s < RNG::STREAM_COUNT; ++s) {
            const auto stream = static_cast<RNG::Stream>(s);
            EXPECT_EQ(draws(named, stream, 3), draws(fresh, stream, 3)) << locale;
        }
    }
}

TEST_F(RNGNames, ShapesOfNames) {
    auto& ts = engine::TranslationServer::singleton();
    ts.set_locale("en");
    RNG rng;
    rng.set_seed(1);
    // Titles and the extra names turn up in some names only, so the loop notes whether it met
    // them. The seed is fixed, which makes the outcome the same on every run.
    bool saw_title = false;
    bool saw_vesk = false;
    for (int i = 0; i < 300; ++i) {
        const std::string name =
            rng.generate_character_name(engine::TranslationServer::singleton(), "WARRIOR_CLASS_NAME", false);
        // A title follows a comma and a space: "Stormfang, Warden of Wells" gives the head
        // "Stormfang".
        const size_t comma = name.find(", ");
        const std::string head = comma == std::string::npos ? name : name.substr(0, comma);
        EXPECT_TRUE(in(tables.first_names, head) || in(tables.nicknames, head) || head == "Vesk") << name;
        saw_title = saw_title || comma != std::string::npos;
        saw_vesk = saw_vesk || head == "Vesk";
        const std::string ascended =
            rng.generate_character_name(engine::TranslationServer::singleton(), "WARRIOR_CLASS_NAME", true);
        const size_t space = ascended.find(' ');
        // Has to stop the test: without a space, space + 1 would wrap round to 0 and the whole
        // name would be looked up as a first name.
        ASSERT_NE(space, std::string::npos);
        EXPECT_TRUE(in(tables.ascended_titles, ascended.substr(0, space))) << ascended;
        EXPECT_TRUE(in(tables.first_names, ascended.substr(space + 1)))
            << "never the extra names: " << ascended;
        const std::string mob = rng.generate_character_name(engine::TranslationServer::singleton(),
                                                            "WARRIOR_CLASS_NAME", false, true);
        // The ending has 12 characters. Asking for more than that ensures a name stands in front
        // of it and keeps size() - 12 below from wrapping round.
        ASSERT_GT(mob.size(), std::string(" the Warrior").size()) << mob;
        EXPECT_EQ(mob.substr(mob.size() - 12), " the Warrior") << mob;
    }
    EXPECT_TRUE(saw_title);
    EXPECT_TRUE(saw_vesk);
}

TEST_F(RNGNames, BrazilianFemaleClassesGetAFirstNameOnly) {
    engine::TranslationServer::singleton().set_locale("pt_BR");
    RNG rng;
    rng.set_seed(8);
    for (int i = 0; i < 200; ++i) {
        const std::string name =
            rng.generate_character_name(engine::TranslationServer::singleton(), "WITCH_CLASS_NAME", false);
        // The whole text is looked up, so a nickname, an extra name or a title after a comma would
        // all fail here.
        EXPECT_TRUE(in(tables.first_names, name)) << name;
    }
}

// Over 200 names of two generators seeded alike, each Japanese name (dotted_name) is the plain one
// (plain_name) with its title joined by the middle dot; some of them have a title.
template <class Plain, class Dotted> void expect_middle_dot(Plain plain_name, Dotted dotted_name) {
    // Counts the titled names, so that the test cannot pass on plain names alone.
    int titled = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string plain = plain_name();
        const std::string dotted = dotted_name();
        const size_t comma = plain.find(", ");
        if (comma == std::string::npos) {
            EXPECT_EQ(dotted, plain);
            continue;
        }
        ++titled;
        // The + 2 skips the comma and the space: "Stormfang" and "Keeper of Keys" are joined again
        // with the middle dot and a space.
        EXPECT_EQ(dotted, plain.substr(0, comma) + "\u30fb " + plain.substr(comma + 2));
    }
    EXPECT_GT(titled, 0);
}

TEST_F(RNGNames, JapaneseUsesTheMiddleDot) {
    RNG en;
    RNG ja;
    en.set_seed(2);
    ja.set_seed(2);
    engine::TranslationServer& texts = engine::TranslationServer::singleton();
    expect_middle_dot(
        [&] {
            // The two callbacks take turns on one shared catalogue, so each must set its locale
            // again before every name. Despite its name, the generator `en` works under "de" here.
            texts.set_locale("de");
            return en.generate_character_name(texts, "WARRIOR_CLASS_NAME", false);
        },
        [&] {
            texts.set_locale("ja");
            return ja.generate_character_name(texts, "WARRIOR_CLASS_NAME", false);
        });
}

// A name is made in the language of the catalogue it is handed, whatever the process catalogue shows.
TEST_F(RNGNames, NamesFollowTheCatalogueTheyAreHanded) {
    // A third locale, which writes titles with a comma. Names that followed it instead of the
    // catalogue passed in would lack the middle dot.
    engine::TranslationServer::singleton().set_locale("en");
    // Each catalogue object holds its own locale, so nothing has to be switched between calls, and
    // the process locale must still be "en" at the end.
    engine::TranslationServer german;
    german.set_locale("de");
    engine::TranslationServer japanese;
    japanese.set_locale("ja");
    RNG de;
    RNG ja;
    de.set_seed(2);
    ja.set_seed(2);
    expect_middle_dot([&] { return de.generate_character_name(german, "WARRIOR_CLASS_NAME", false); },
                      [&] { return ja.generate_character_name(japanese, "WARRIOR_CLASS_NAME", false); });
    EXPECT_EQ(engine::TranslationServer::singleton().get_locale(), "en");
}

TEST_F(RNGNames, EmptyTablesGiveBlankNamesWithoutCrashing) {
    DataCatalog::NameTables empty;
    // Takes the place of the table from SetUp for the rest of this test.
    DataCatalog::override_name_tables(&empty);
    RNG rng;
    rng.set_seed(1);
    // The single space is what joins an ascended title to a first name; both are blank here.
    EXPECT_EQ(rng.generate_character_name(engine::TranslationServer::singleton(), "WARRIOR_CLASS_NAME", true),
              " ");
    // These results are not compared. The calls must simply return when there is no entry to pick.
    rng.generate_character_name(engine::TranslationServer::singleton(), "WARRIOR_CLASS_NAME", false);
    rng.generate_character_name(engine::TranslationServer::singleton(), "WARRIOR_CLASS_NAME", false, true);
}

TEST(DataCatalogNames, ShippedNameFileHasTheTableSizes) {
    // No fixture and so no override: this is the table the game itself uses.
    const DataCatalog::NameTables& tables = DataCatalog::name_tables();
    EXPECT_EQ(tables.ascended_titles.size(), 3u);
    EXPECT_EQ(tables.first_names.size(), 200u);
    EXPECT_EQ(tables.nicknames.size(), 200u);
    EXPECT_EQ(tables.titles.size(), 200u);
    EXPECT_EQ(tables.vesk_names.size(), 5u);
    EXPECT_TRUE(std::is_sorted(tables.first_names.begin(), tables.first_names.end()));
    // Sorting allows equal neighbours, so the set is what shows that all 200 first names differ.
    EXPECT_EQ(std::set<std::string>(tables.first_names.begin(), tables.first_names.end()).size(), 200u);
}

TEST(DataCatalogNames, BadNameFileShapes) {
    DataCatalog::NameTables out;
    std::string error;
    // Three ways to be refused: a list where an object is expected, a number among the names, and
    // text that ends too early.
    EXPECT_FALSE(DataCatalog::parse_name_tables("[]", out, error));
    EXPECT_FALSE(DataCatalog::parse_name_tables("{\"first_names\": [1]}", out, error));
    EXPECT_FALSE(DataCatalog::parse_name_tables("{", out, error));
    // Empty lists are accepted, and ascended_titles may be left out altogether.
    EXPECT_TRUE(DataCatalog::parse_name_tables(
        R"({"first_names": ["A"], "nicknames": [], "titles": [], "vesk_names": []})", out, error));
    EXPECT_EQ(out.ascended_titles.size(), 3u) << "the titles fall back to the built-in three";
}

} // namespace
} // namespace game
