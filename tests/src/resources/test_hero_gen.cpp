/*
 * Checks hero generation mostly by replay: a second generator, seeded like the game's, burns the
 * draws a hero is expected to cost, and if both then give the same next number, the count, kind
 * and order of draws were right. Heroes come from small classes built here, so expected stats,
 * health and keys can be worked out by hand. The static formulas for growth, experience, health
 * and hero type are pinned with plain numbers, many of them on either side of a threshold. The
 * last tests cover the shared placeholder unit and the 60-second statistics window.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/hero_gen_test_support.h"
#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/log_capture.h"
#include "engine/core/variant.h"
#include "engine/i18n/translation_server.h"
#include "resources/char_class.h"
#include "resources/data_catalog.h"
#include "resources/hero_gen.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "resources/rolling_stat_window.h"
#include "scenes/characters/character.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;

// Grades come in the order str, con, dex, mag, def, mdf, and tests pair grades[i] with
// HeroGen::STAT_NAMES[i], so the two orders must agree. The other values are fixed because later
// tests expect them literally, such as base health 120 and charge speed 0.45.
engine::Ref<CharClass> make_class(std::array<int64_t, 6> grades, bool ascended = false) {
    auto c = engine::make_ref<CharClass>();
    c->char_name = "WARRIOR_CLASS_NAME";
    c->is_hero = true;
    c->char_row = 1;
    c->growth.base_health = 120;
    c->charge_speed = 0.45;
    c->syn_from = "CLERIC_CLASS_NAME";
    c->art.char_texture = "assets/sprites/heroes/warrior.png";
    c->growth.str_scaling = grades[0];
    c->growth.con_scaling = grades[1];
    c->growth.dex_scaling = grades[2];
    c->growth.mag_scaling = grades[3];
    c->growth.def_scaling = grades[4];
    c->growth.mdf_scaling = grades[5];
    c->ascension_class = ascended;
    // The two parents become ASCENDED_CLASS1 and ASCENDED_CLASS2 of the made hero, so an ascended
    // class needs both.
    if (ascended) c->saved.ascended_from = {"ROGUE_CLASS_NAME", "WIZARD_CLASS_NAME"};
    return c;
}

// Stats sit in a dictionary nested inside the hero, so two lookups are needed.
double stat_of(const Dictionary& hero, const char* key) {
    return hero.get(keys::STATS).as_dictionary().get(key).as_float();
}

// At level 1 both bounds are 1.0, so that level's random part is fixed; by level 11 the range is
// 2.0 to about 2.7411. Levels below 1 are held at the level 1 bound.
TEST(HeroGenGrowth, BoundsAndClosedForms) {
    EXPECT_DOUBLE_EQ(HeroGen::random_min_for_level(1), 1.0);
    EXPECT_DOUBLE_EQ(HeroGen::random_max_for_level(1), 1.0);
    EXPECT_DOUBLE_EQ(HeroGen::random_min_for_level(11), 2.0);
    EXPECT_NEAR(HeroGen::random_max_for_level(11), 2.7411, 1e-4);
    EXPECT_DOUBLE_EQ(HeroGen::random_min_for_level(-5), 1.0);
    EXPECT_DOUBLE_EQ(HeroGen::scale_gain_for_level(2, 1), 2.5);

    // Up to level 1 the mean total equals the level itself, and below zero it is 0. Past level 1 a
    // power term joins: at level 3 the total is 3 + 0.2172176 x 2^1.8 / 1.8, about 3.42. A
    // reversed range such as 5 to 3 has no variance.
    EXPECT_DOUBLE_EQ(HeroGen::random_mean_total(0.5), 0.5);
    EXPECT_DOUBLE_EQ(HeroGen::random_mean_total(-3), 0.0);
    EXPECT_DOUBLE_EQ(HeroGen::random_var_total(1), 0.0);
    EXPECT_NEAR(HeroGen::random_mean_total(3), 3 + 0.2172176 * std::pow(2.0, 1.8) / 1.8, 1e-6);
    EXPECT_NEAR(HeroGen::random_var_total(3), 0.0011497 * std::pow(2.0, 2.6) / 2.6, 1e-6);
    EXPECT_DOUBLE_EQ(HeroGen::random_var_range(5, 3), 0.0);
    // Scaled growth over a range is the difference of two running totals, each grade x (level +
    // 0.25 x mean total), so adjoining ranges add up without a gap or overlap.
    EXPECT_DOUBLE_EQ(HeroGen::scaled_growth_range(2, 3, 10),
                     2 * (10 + 0.25 * HeroGen::random_mean_total(10)) -
                         2 * (3 + 0.25 * HeroGen::random_mean_total(3)));
}

TEST(HeroGenGrowth, Level200ExactAgreesWithTheClosedForm) {
    // The per-level means and variances of 200 exact levels sum to what the closed form integrates.
    double mean_sum = 0.0;
    double var_sum = 0.0;
    for (int level = 1; level <= 200; ++level) {
        mean_sum += HeroGen::random_mean_for_level(level);
        // A uniform draw over a width w has variance w x w / 12. Level 11, with a width of about
        // 0.7411, adds roughly 0.0458.
        const double w = HeroGen::random_max_for_level(level) - HeroGen::random_min_for_level(level);
        var_sum += w * w / 12.0;
    }
    // A sum over whole levels and an integral differ slightly, hence a ratio within 1% instead of
    // equality. Changing the per-level bounds without refitting the closed form's constants shows
    // up here.
    EXPECT_NEAR(HeroGen::random_mean_total(200) / mean_sum, 1.0, 0.01);
    EXPECT_NEAR(HeroGen::random_var_total(200) / var_sum, 1.0, 0.01);
}

// The game's STATS stream and a replay of it.
class HeroGenDraws : public ::testing::Test {
protected:
    // Both generators must start from the same seed, or the replay has nothing to say about the
    // draws made by the hero code.
    void SetUp() override {
        rng.set_seed(2024);
        replay.set_seed(2024);
    }
    // Skips the replay past n uniform STATS draws.
    void skip_uniform(int n) {
        // The bounds are irrelevant, since the values are thrown away and just the position in the
        // stream counts.
        for (int i = 0; i < n; ++i)
            replay.randf_range(RNG::STATS, 0.0, 1.0);
    }
    // Takes one number from each generator, so two streams that agree stay in step and a test can
    // go on to make another hero.
    void expect_in_step() { EXPECT_EQ(rng.randi(RNG::STATS), replay.randi(RNG::STATS)); }
    // The streams the heroes are drawn from, and a second generator seeded alike.
    RNG rng;
    RNG replay;
    // Declared after rng because members are initialised in declaration order and this one is
    // built from it. It draws from that same generator, so reseeding rng in a test decides the
    // next hero.
    HeroGen heroes = testing::plain_heroes(rng);
};

// Draw order for a level 1 hero: six start stats, six biases, six growth draws. No grade is 4, so
// no upgrade draw comes in between.
TEST_F(HeroGenDraws, LevelOneGainIsExact) {
    const Dictionary hero = heroes.create_hero(1.0, false, make_class({3, 2, 1, 0, 2, 1}));
    std::array<double, 6> start{};
    // The first six draws are the start stats in STAT_NAMES order, rounded up to whole numbers: a
    // draw of 3.2 gives 4.
    for (double& s : start)
        s = std::ceil(replay.randf_range(RNG::STATS, 1.0, 10.0));
    const Dictionary biases = hero.get(keys::STAT_BIASES).as_dictionary();
    const std::array<int64_t, 6> grades = {3, 2, 1, 0, 2, 1};
    for (size_t i = 0; i < 6; ++i) {
        const char* key = HeroGen::STAT_NAMES[i];
        const double b = biases.get(key).as_float();
        // The level 1 random part is exactly 1, and a grade adds 1.25 per point. Grade 3 therefore
        // gains 1 + 3.75 = 4.75 times its bias, and grade 0 gains just the bias.
        EXPECT_NEAR(stat_of(hero, key), start[i] + (1.0 + 1.25 * double(grades[i])) * b, 1e-9) << key;
    }
    EXPECT_DOUBLE_EQ(hero.get(keys::LEVEL).as_float(), 1.0);
    // The start stats were already replayed above, which leaves the biases and the growth draws.
    skip_uniform(6 + 6);
    expect_in_step();
}

// Up to level 200, whole levels are drawn one by one, six uniform draws each, and a remaining
// fraction takes one closed-form step of six normal draws. Above 200 the whole growth is that
// single step.
TEST_F(HeroGenDraws, ExactAndClosedFormRouting) {
    struct Case {
        double level;
        int uniform_level_draws; // exact levels x 6
        int normal_draws;        // closed-form step x 6
        double expected_level;
    };
    // Level 2.5 gives 2 x 6 = 12 uniform draws plus 6 normal ones. Level 200 gives 1200 uniform
    // draws, while 200.5 gives none. A level of zero or less ends as 0 and costs no growth draws.
    const std::vector<Case> cases = {
        {200.0, 1200, 0, 200.0},
        {200.5, 0, 6, 200.5},
        {201.0, 0, 6, 201.0},
        // A fraction within the tolerance is no fractional step.
        {3.0000000001, 18, 0, 3.0},
        {2.5, 12, 6, 2.5},
        {0.0, 0, 0, 0.0},
        {-4.0, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        rng.set_seed(77);
        replay.set_seed(77);
        const Dictionary hero = heroes.create_hero(c.level, false, make_class({2, 2, 2, 2, 2, 2}));
        // Start stats and biases cost twelve draws even at level 0.
        skip_uniform(6 + 6 + c.uniform_level_draws);
        // Normal draws have to be replayed as normal draws, and after the uniform ones, since the
        // two kinds need not use up the same amount of the stream.
        for (int i = 0; i < c.normal_draws; ++i)
            replay.randfn(RNG::STATS, 0.0, 1.0);
        expect_in_step();
        EXPECT_DOUBLE_EQ(hero.get(keys::LEVEL).as_float(), c.expected_level) << c.level;
    }
}

TEST_F(HeroGenDraws, SameSeedSameHeroWithTemplateKeysAndTexture) {
    // Grade 4 stats and level 12.5 bring upgrade, uniform and normal draws into one hero, so
    // repeatability is tested over all three.
    const auto cls = make_class({4, 1, 4, 0, 2, 3});
    const Dictionary a = heroes.create_hero(12.5, false, cls);
    rng.set_seed(2024);
    const Dictionary b = heroes.create_hero(12.5, false, cls);
    EXPECT_TRUE(a == b);
    // Stops here on a wrong size, because the checks below read keys by position up to index 23.
    ASSERT_EQ(a.size(), 24);
    // Key order is part of the contract: the template's keys come first in their own order, then
    // TEXTURE as the last of the 24.
    const Array keys = a.keys();
    const Dictionary tmpl = DataCatalog::default_hero_dict();
    for (int64_t i = 0; i < tmpl.size(); ++i)
        EXPECT_EQ(keys.get(i).as_string(), tmpl.key_at(i).as_string());
    EXPECT_EQ(keys.get(23).as_string(), keys::TEXTURE);
    EXPECT_EQ(a.get(keys::TEXTURE).as_string(), "assets/sprites/heroes/warrior.png");
    EXPECT_EQ(a.get(keys::HERO_CLASS).as_string(), "WARRIOR_CLASS_NAME");
    EXPECT_EQ(a.get(keys::BASE_CLASS).as_string(), "WARRIOR_CLASS_NAME");
    EXPECT_EQ(a.get(keys::SYNERGY_CLASS).as_string(), "CLERIC_CLASS_NAME");
    EXPECT_EQ(a.get(keys::ROW).as_int(), 1);
    EXPECT_DOUBLE_EQ(a.get(keys::BASE_HEALTH).as_float(), 120.0);
    EXPECT_DOUBLE_EQ(a.get(keys::CHARGE_SPEED).as_float(), 0.45);
    EXPECT_EQ(a.get(keys::SPAWN_INDEX).as_int(), -1);
    EXPECT_FALSE(a.get(keys::IS_ASCENDED).as_bool());
    // max_health = base health + 4 x constitution.
    EXPECT_DOUBLE_EQ(a.get(keys::MAX_HEALTH).as_float(), 120.0 + 4.0 * stat_of(a, keys::CON));
}

TEST_F(HeroGenDraws, GradeUpgradeDrawsOnlyForGradeAOfNonAscended) {
    // Two grade-4 stats: start stats, two upgrade draws, then the biases.
    heroes.create_hero(0.0, false, make_class({4, 0, 4, 0, 0, 0}));
    // Level 0 adds no growth draws, so the stream holds six start stats, two upgrade rolls and six
    // biases.
    skip_uniform(6);
    // One whole-number roll from 0 to 9 per grade 4 stat. It has to fall between start stats and
    // biases; this part checks the draws, not which rolls raise a grade.
    replay.randi_range(RNG::STATS, 0, 9);
    replay.randi_range(RNG::STATS, 0, 9);
    skip_uniform(6);
    expect_in_step();

    // An ascended class makes no upgrade draw, and reports its two parents.
    const Dictionary asc = heroes.create_hero(0.0, false, make_class({4, 4, 4, 4, 4, 4}, true));
    // Twelve draws are start stats and biases alone, although six grades are 4.
    skip_uniform(12);
    expect_in_step();
    EXPECT_TRUE(asc.get(keys::IS_ASCENDED).as_bool());
    EXPECT_EQ(asc.get(keys::ASCENDED_CLASS1).as_string(), "ROGUE_CLASS_NAME");
    EXPECT_EQ(asc.get(keys::ASCENDED_CLASS2).as_string(), "WIZARD_CLASS_NAME");
    for (const engine::Variant& g : asc.get(keys::SCALING_ARRAY).as_array())
        EXPECT_EQ(g.as_int(), 4);
}

// An ascended hero is known by its pair key; the generated class's display name (translated, and
// different in every language) never becomes its class.
TEST_F(HeroGenDraws, AscendedHeroClassIsItsPairKey) {
    // The same parents under three display names must give one key; otherwise a hero's class would
    // depend on the language it was made in.
    for (const char* shown : {"Rogue Wizard", "Pícaro Mago", "盗贼法师"}) {
        auto cls = make_class({3, 3, 3, 3, 3, 3}, true);
        cls->char_name = shown;
        // The parents go in as WIZARD, ROGUE, yet the pair key puts ROGUE first, joined by a
        // double underscore. ASCENDED_CLASS1 still holds WIZARD, so the parent fields keep the
        // order given.
        cls->saved.ascended_from = {"WIZARD_CLASS_NAME", "ROGUE_CLASS_NAME"};
        const Dictionary hero = heroes.create_hero(1.0, false, cls);
        EXPECT_EQ(hero.get(keys::HERO_CLASS).as_string(), "ROGUE_CLASS_NAME__WIZARD_CLASS_NAME") << shown;
        EXPECT_EQ(hero.get(keys::BASE_CLASS).as_string(), "ROGUE_CLASS_NAME__WIZARD_CLASS_NAME") << shown;
        EXPECT_EQ(hero.get(keys::ASCENDED_CLASS1).as_string(), "WIZARD_CLASS_NAME");
    }
    // A class that is not ascended keeps its own key.
    EXPECT_EQ(
        heroes.create_hero(1.0, false, make_class({3, 3, 3, 3, 3, 3})).get(keys::HERO_CLASS).as_string(),
        "WARRIOR_CLASS_NAME");
}

// Start stats are rolled at level 0 too, but constitution adds nothing to health yet: max health
// stays at 120 instead of 120 + 4 x constitution.
TEST_F(HeroGenDraws, LevelZeroHeroKeepsBaseHealth) {
    const Dictionary hero = heroes.create_hero(0.0, false, make_class({1, 1, 1, 1, 1, 1}));
    EXPECT_DOUBLE_EQ(hero.get(keys::MAX_HEALTH).as_float(), 120.0);
    EXPECT_DOUBLE_EQ(hero.get(keys::LEVEL).as_float(), 0.0);
}

TEST_F(HeroGenDraws, MissingClassIsReportedNotACrash) {
    // Has to exist before the calls whose errors it counts; two failing calls give one error each.
    engine::LogCapture capture;
    EXPECT_TRUE(heroes.create_hero(3.0).is_empty());
    // random without a roster to pick from has no class either.
    EXPECT_TRUE(heroes.create_hero(3.0, true).is_empty());
    EXPECT_EQ(capture.error_count(), 2u);
}

// Same entries in the same order, each of the same kind.
void expect_same_hero(const Dictionary& made, const Dictionary& expected, const char* label) {
    // A fatal assertion leaves just this helper, which keeps the loop from reading past the
    // shorter dictionary; the calling test goes on.
    ASSERT_EQ(made.size(), expected.size()) << label;
    // Equality is not left to vouch for order and kind. The loop compares key positions and value
    // types as well, so an int 1 where a float 1.0 is due gets caught.
    EXPECT_TRUE(made == expected) << label;
    for (int64_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(made.key_at(i).as_string(), expected.key_at(i).as_string()) << label << " key " << i;
        EXPECT_EQ(made.value_at(i).get_type(), expected.value_at(i).get_type())
            << label << " " << expected.key_at(i).as_string();
    }
}

// A card's next offer written over its last one: the same hero create_hero makes, and nothing written
// into what anybody else still holds.
TEST_F(HeroGenDraws, HeroWrittenOverAnEarlierOneIsTheHeroCreateHeroMakes) {
    const auto cls = make_class({4, 1, 4, 0, 2, 3});
    // What the earlier offer looks like decides whether its storage may be reused: entries held by
    // the card alone are overwritten in place, while a hero or a stats dictionary shared with
    // another holder must be left as it was.
    enum class Earlier { HELD_BY_CARD_ONLY, HELD_ELSEWHERE, STATS_HELD_ELSEWHERE, OTHER_KEYS, EMPTY };
    struct Case {
        const char* name;
        Earlier earlier;
    };
    const std::vector<Case> cases = {{"held by the card only", Earlier::HELD_BY_CARD_ONLY},
                                     {"held elsewhere too", Earlier::HELD_ELSEWHERE},
                                     {"its stats held elsewhere", Earlier::STATS_HELD_ELSEWHERE},
                                     {"with keys of its own", Earlier::OTHER_KEYS},
                                     {"empty", Earlier::EMPTY}};
    for (const Case& c : cases) {
        // The earlier offer: an ascended, evolved hero of another class and level, with texts longer
        // and shorter than the next one's.
        auto other = make_class({1, 5, 1, 5, 1, 5}, true);
        other->syn_from = "A_MUCH_LONGER_SYNERGY_CLASS_NAME_THAN_THE_NEXT";
        other->art.char_texture = "x.png";
        Dictionary hero =
            c.earlier == Earlier::EMPTY ? Dictionary() : heroes.create_hero(250.0, false, other);
        // Leftovers on purpose: the evolved flag, and in one case a hero id, must not survive into
        // the next offer.
        if (c.earlier != Earlier::EMPTY) hero.set(keys::HAS_EVOLVED, true);
        if (c.earlier == Earlier::OTHER_KEYS) hero.set(keys::HERO_ID, "h-7");
        Dictionary holder, held_stats;
        // Assigning a Dictionary shares its contents instead of copying them, which is how another
        // holder comes about here.
        if (c.earlier == Earlier::HELD_ELSEWHERE) holder = hero;
        if (c.earlier == Earlier::STATS_HELD_ELSEWHERE) held_stats = hero.get(keys::STATS).as_dictionary();
        // Deep copies, because a shallow one would still share nested dictionaries and change
        // along with a wrong write, hiding it.
        const Dictionary holder_before = holder.duplicate(true);
        const Dictionary stats_before = held_stats.duplicate(true);
        // The address serves as an identity mark and is compared later, not read through. An empty
        // hero has no first entry.
        const engine::Variant* first_entry = hero.is_empty() ? nullptr : &hero.value_at(0);

        rng.set_seed(99);
        const Dictionary expected = heroes.create_hero(12.5, false, cls);
        // The number that follows the hero's draws marks how far the stream moved. The in-place
        // version must end at the same mark from the same seed, or later rolls would depend on
        // which version made the hero.
        const int64_t after_expected = rng.randi(RNG::STATS);
        rng.set_seed(99);
        heroes.create_hero_into(hero, 12.5, false, cls);
        EXPECT_EQ(rng.randi(RNG::STATS), after_expected) << c.name << ": the same draws";

        expect_same_hero(hero, expected, c.name);
        EXPECT_TRUE(holder == holder_before) << c.name;
        EXPECT_TRUE(held_stats == stats_before) << c.name;
        if (c.earlier == Earlier::HELD_ELSEWHERE) {
            // Writing must have moved the card to a dictionary of its own.
            EXPECT_FALSE(hero.is_same(holder)) << c.name;
        }
        if (c.earlier == Earlier::STATS_HELD_ELSEWHERE) {
            EXPECT_FALSE(hero.get(keys::STATS).as_dictionary().is_same(held_stats)) << c.name;
        }
        // Held by the card alone, the earlier hero's own entries take the new one.
        if (c.earlier == Earlier::HELD_BY_CARD_ONLY) {
            // An unchanged address shows that the entry was reused, not replaced by a freshly
            // built one.
            EXPECT_EQ(&hero.value_at(0), first_entry) << c.name;
        }
    }
}

// Without a class the old offer must be cleared, not left standing as if it were the new one.
TEST_F(HeroGenDraws, HeroWrittenOverAnEarlierOneWithoutAClassIsEmptyAndReported) {
    Dictionary hero = heroes.create_hero(5.0, false, make_class({1, 1, 1, 1, 1, 1}));
    // Starts after the valid hero was made, so the count covers the failing call alone.
    engine::LogCapture capture;
    heroes.create_hero_into(hero, 3.0);
    EXPECT_TRUE(hero.is_empty());
    EXPECT_EQ(capture.error_count(), 1u);
}

// Picking a class and picking parents draw from SHOP, apart from the STATS draws that roll the
// hero.
TEST_F(HeroGenDraws, RandomClassAndRandomAscensionUseTheShopStream) {
    HeroGen::Sources src;
    src.hero_resources = [] { return std::vector<engine::Ref<CharClass>>{make_class({1, 1, 1, 1, 1, 1})}; };
    // The lookup lambda holds this by reference, so it must outlive the calls that make heroes.
    // The recorded order shows which candidate became which parent.
    std::vector<std::string> looked_up;
    src.get_char_resource = [&looked_up](const std::string& key) {
        looked_up.push_back(key);
        auto c = make_class({2, 2, 2, 2, 2, 2});
        c->char_name = key;
        return c;
    };
    src.build_ascended_charclass = [](const engine::Ref<CharClass>& a, const engine::Ref<CharClass>& b) {
        auto c = make_class({4, 4, 4, 4, 4, 4}, true);
        c->saved.ascended_from = {a->char_name, b->char_name};
        return c;
    };
    heroes = HeroGen(src, rng, engine::TranslationServer::singleton());
    EXPECT_EQ(heroes.create_hero(0.0, true).get(keys::HERO_CLASS).as_string(), "WARRIOR_CLASS_NAME");

    // No class, with the last argument true, asks for a random ascension: the candidates are
    // shuffled and the first two become the parents, in that order.
    const Dictionary hero = heroes.create_hero(0.0, false, engine::Ref<CharClass>(), true);
    // Filled in the declared order, because the result of a shuffle depends on the order it starts
    // from.
    Array keys;
    for (const char* k : HeroGen::ASCENSION_CANDIDATES)
        keys.push_back(k);
    // Stands for the class pick made by the first hero. Its one element matches the roster of one
    // in size; the value itself does not matter.
    replay.pick_random(RNG::SHOP, Array{1});
    replay.shuffle(RNG::SHOP, keys);
    ASSERT_EQ(looked_up.size(), 2u);
    EXPECT_EQ(looked_up[0], keys.get(0).as_string());
    EXPECT_EQ(looked_up[1], keys.get(1).as_string());
    EXPECT_EQ(hero.get(keys::ASCENDED_CLASS1).as_string(), keys.get(0).as_string());
    EXPECT_EQ(hero.get(keys::ASCENDED_CLASS2).as_string(), keys.get(1).as_string());
    EXPECT_TRUE(hero.get(keys::IS_ASCENDED).as_bool());
    // Matching numbers here mean that the two heroes took nothing else from SHOP.
    EXPECT_EQ(rng.randi(RNG::SHOP), replay.randi(RNG::SHOP));
}

// An average of one lets biases shift growth between stats without adding to it. With six stats at
// grade 2, level 1 growth is 3.5 x 6 = 21 in total whatever the roll.
TEST_F(HeroGenDraws, BiasesAverageExactlyOne) {
    for (int i = 0; i < 50; ++i) {
        const Dictionary b = HeroGen::roll_stat_biases(rng);
        double sum = 0.0;
        for (const char* key : HeroGen::STAT_NAMES) {
            const double v = b.get(key).as_float();
            EXPECT_GT(v, 0.85);
            EXPECT_LT(v, 1.15);
            sum += v;
        }
        EXPECT_NEAR(sum / 6.0, 1.0, 1e-15);
    }
}

// The two boosts are percentages that add up: 1 + 0.50 + 0.25 = 1.75, so health is 100 + 4 x 10 x
// 1.75 = 170. A hero without rolled biases reads a bias of 1.
TEST_F(HeroGenDraws, RecalcHealthReadsTheRunsConstitutionBoosts) {
    HeroGen::Sources src;
    src.active_skill_tags = [] {
        Dictionary d;
        d.set(engine::StringName("boost_con"), int64_t(50));
        d.set(engine::StringName("building_str_con"), int64_t(25));
        return d;
    };
    heroes = HeroGen(src, rng, engine::TranslationServer::singleton());
    Dictionary hero = DataCatalog::default_hero_dict();
    Dictionary stats;
    stats.set(engine::StringName(keys::CON), 10.0);
    hero.set(keys::STATS, stats);
    heroes.recalc_health(hero);
    EXPECT_DOUBLE_EQ(hero.get(keys::MAX_HEALTH).as_float(), 100.0 + 4.0 * 10.0 * 1.75);
    EXPECT_DOUBLE_EQ(HeroGen::get_stat_bias(hero, keys::STR), 1.0);
}

TEST(HeroGenType, CharaTypeTable) {
    struct Case {
        std::array<int64_t, 6> grades;
        int64_t preferred;
        const char* expected;
    };
    // Rules behind the rows: the highest grade wins, a tie goes to the earlier stat unless the
    // preferred one is among the tied, and constitution is not a type, even at grade 5 and
    // preferred. A high mdf grade counts as DEF. With every grade 0 the answer is "none" unless a
    // stat such as MAG is preferred.
    const std::vector<Case> cases = {
        {{4, 0, 4, 0, 0, 0}, HeroGen::NONE, keys::STR}, {{4, 0, 4, 0, 0, 0}, HeroGen::DEX, keys::DEX},
        {{1, 4, 1, 1, 1, 1}, HeroGen::NONE, keys::STR}, {{1, 0, 1, 1, 1, 3}, HeroGen::NONE, keys::DEF},
        {{0, 0, 0, 0, 0, 0}, HeroGen::NONE, "none"},    {{0, 0, 0, 0, 0, 0}, HeroGen::MAG, keys::MAG},
        {{0, 5, 0, 0, 0, 0}, HeroGen::CON, "none"},     {{2, 0, 3, 3, 1, 1}, HeroGen::NONE, keys::DEX},
        {{2, 0, 3, 3, 1, 1}, HeroGen::MAG, keys::MAG},  {{2, 0, 2, 5, 7, 1}, HeroGen::NONE, keys::DEF},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(HeroGen::determine_chara_type(c.grades, c.preferred), c.expected);
    // The Array overload accepts fewer than six grades.
    EXPECT_STREQ(HeroGen::determine_chara_type(Array{4, 0, 4}, HeroGen::DEX), keys::DEX);
    const auto cls = make_class({1, 0, 1, 3, 1, 1});
    EXPECT_TRUE(HeroGen::compare_chara_type_from_resource(*cls, keys::MAG));
    EXPECT_FALSE(HeroGen::compare_chara_type_from_resource(*cls, keys::STR));
}

TEST(HeroGenType, TypeTextWordOrderByLanguage) {
    struct Case {
        const char* locale;
        const char* expected;
    };
    // French and Spanish go by language whatever the region, and put the hero word first, French
    // with "de" in between. Portuguese does so for pt_BR, while plain pt keeps the default order
    // with the type first.
    const std::vector<Case> cases = {
        {"fr", "Héros de Force"}, {"fr_CA", "Héros de Force"}, {"pt_BR", "Héros de Force"},
        {"es", "Héros Force"},    {"es_ES", "Héros Force"},    {"es_419", "Héros Force"},
        {"en", "Force Héros"},    {"de", "Force Héros"},       {"pt", "Force Héros"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeroGen::format_type_text("Force", "Héros", c.locale), c.expected) << c.locale;
}

TEST(HeroGenExperience, CostRewardAndDivisor) {
    EXPECT_NEAR(HeroGen::get_exp_to_level(2), 208.93, 0.01);
    EXPECT_NEAR(HeroGen::get_exp_to_level(3), 433.48, 0.01);
    EXPECT_DOUBLE_EQ(HeroGen::get_exp_given(0, 0, 0, false), 10.0);
    EXPECT_DOUBLE_EQ(HeroGen::get_exp_given(1, 5, 20, false), 12 + 10 + 10);
    // The flag multiplies the whole reward by four: 32 becomes 128.
    EXPECT_DOUBLE_EQ(HeroGen::get_exp_given(1, 5, 20, true), 4 * 32.0);
    // Pairs sit on both sides of the steps. The first step comes at 101, not 100, while the later
    // ones start on the round number itself; from 350 on the factor stays at 2.5.
    const std::vector<std::pair<int64_t, double>> waves = {{1, 1.0},   {100, 1.0}, {101, 1.2}, {149, 1.2},
                                                           {150, 1.4}, {199, 1.4}, {200, 1.6}, {250, 1.8},
                                                           {300, 2.0}, {349, 2.0}, {350, 2.5}, {5000, 2.5}};
    for (const auto& [wave, f] : waves)
        EXPECT_DOUBLE_EQ(HeroGen::exp_wave_factor(wave), f) << wave;
    // With 5 the result is just the factor of wave 120. With 25 at wave 1, where that factor is
    // 1.0, the first argument alone brings it to 2.5.
    EXPECT_DOUBLE_EQ(HeroGen::exp_divisor(5, 120), 1.2);
    EXPECT_DOUBLE_EQ(HeroGen::exp_divisor(25, 1), 2.5);
}

// Below five times the next level's cost a loop pays level by level; from five times on a closed
// form takes over. Experience equal to the cost buys the level, and 0.001 less buys none.
TEST(HeroGenExperience, LoopAndClosedFormAtTheFiveTimesBoundary) {
    const double req = HeroGen::get_exp_to_level(2);
    auto r = HeroGen::levels_from_experience(1.0, req, req);
    EXPECT_DOUBLE_EQ(r.levels, 1.0);
    EXPECT_NEAR(r.experience, 0.0, 1e-9);
    r = HeroGen::levels_from_experience(1.0, req - 0.001, req);
    EXPECT_DOUBLE_EQ(r.levels, 0.0);

    // 4.99 x 208.93 is about 1042.56; paying 208.93 and 433.48 leaves about 400.16, too little for
    // another level.
    r = HeroGen::levels_from_experience(1.0, 4.99 * req, req); // the loop
    EXPECT_DOUBLE_EQ(r.levels, 2.0);
    EXPECT_NEAR(r.experience, 400.16, 0.01);
    // The same two levels but a different remainder, 154.55, so moving the boundary would change
    // what players keep.
    r = HeroGen::levels_from_experience(1.0, 5.0 * req, req); // the closed form
    EXPECT_DOUBLE_EQ(r.levels, 2.0);
    EXPECT_NEAR(r.experience, 154.55, 0.05);

    // Starting from a fraction, the closed form lands on whole level 6.0, while the loop adds
    // whole levels and keeps the half: 3.5 + 3 = 6.5.
    const double req35 = HeroGen::get_exp_to_level(4.5);
    r = HeroGen::levels_from_experience(3.5, 5.0 * req35, req35);
    EXPECT_DOUBLE_EQ(3.5 + r.levels, 6.0);
    r = HeroGen::levels_from_experience(3.5, 4.99 * req35, req35);
    EXPECT_DOUBLE_EQ(3.5 + r.levels, 6.5);

    // A huge surplus settles in closed form, leaving less than the next level's cost.
    r = HeroGen::levels_from_experience(10.0, 1e12, HeroGen::get_exp_to_level(11));
    EXPECT_GT(r.levels, 100.0);
    EXPECT_GE(r.experience, 0.0);
    EXPECT_LT(r.experience, HeroGen::get_exp_to_level(10.0 + r.levels + 1.0));
}

TEST(HeroGenHealth, LiveConstitutionFactorAndMultipliers) {
    // With the flag true the factor stays at 4 even at 500. Otherwise it falls in a straight line
    // from 4.0 at 101 to 1.2 at 300 and then holds; at 200 it is about 2.607.
    EXPECT_DOUBLE_EQ(HeroGen::con_health_factor(true, 500), 4.0);
    EXPECT_DOUBLE_EQ(HeroGen::con_health_factor(false, 101), 4.0);
    EXPECT_DOUBLE_EQ(HeroGen::con_health_factor(false, 300), 1.2);
    EXPECT_DOUBLE_EQ(HeroGen::con_health_factor(false, 1000), 1.2);
    EXPECT_NEAR(HeroGen::con_health_factor(false, 200), 4.0 - 2.8 * 99.0 / 199.0, 1e-12);

    Dictionary skills;
    // 4 x 10.125 = 40.5 counts as 41, so the constitution part ends up a whole number.
    EXPECT_DOUBLE_EQ(HeroGen::base_max_health_for(100, 10.125, true, 1, 1, skills), 100 + 41);
    skills.set(engine::StringName("boost_con"), int64_t(20));
    skills.set(engine::StringName("def_mastery"), int64_t(1));
    skills.set(engine::StringName("building_str_con"), int64_t(10));
    // Order matters: boost_con and def_mastery multiply, 1.2 x 1.5 = 1.8, and the building bonus
    // is added after, giving 1.9 and a health of 176.
    EXPECT_DOUBLE_EQ(HeroGen::base_max_health_for(100, 10, true, 1, 1, skills), 100 + 40 * (1.2 * 1.5 + 0.1));
    // Mobs: max(0.15 x (difficulty - 1), 1).
    EXPECT_DOUBLE_EQ(HeroGen::base_max_health_for(100, 10, false, 1, 5, skills), 140);
    // 0.15 x 20 = 3, so health is 220. At difficulty 5 the product is 0.6 and the floor of 1
    // applies. The same skills are passed in but leave mobs unchanged.
    EXPECT_DOUBLE_EQ(HeroGen::base_max_health_for(100, 10, false, 1, 21, skills), 100 + 40 * 3.0);
}

TEST(HeroGenPlaceholder, OneBareUnitOutsideAnyTree) {
    Character* dummy = Character::get_dummy_attacker();
    ASSERT_NE(dummy, nullptr);
    // Repeated calls hand out the same object, so anything stored on it would be seen by its other
    // users too.
    EXPECT_EQ(Character::get_dummy_attacker(), dummy);
    EXPECT_FALSE(dummy->is_inside_tree());
    EXPECT_TRUE(dummy->hero_name.empty());
    EXPECT_TRUE(dummy->character_class_name.empty());
    // Statistics sent to it are dropped.
    dummy->store_stat(keys::DAMAGE_DEALT, 10.0);
    EXPECT_TRUE(dummy->battle_stats.is_empty());
}

// At second t the window holds seconds later than t - 60: second 10 counts at 69 and is gone at
// 70. Amounts added within one second pile up, here to 600, or 10 per second over the minute.
TEST(RollingStatWindow, SixtySecondWindowKeepsItsCutoffSecond) {
    RollingStatWindow w(10);
    for (int i = 0; i < 6; ++i)
        w.add(10, 100);
    EXPECT_DOUBLE_EQ(w.sum() / 60.0, 10.0);
    w.advance(69); // second 10 is still inside the last 60 seconds
    EXPECT_DOUBLE_EQ(w.sum(), 600.0);
    w.advance(70);
    EXPECT_DOUBLE_EQ(w.sum(), 0.0);

    RollingStatWindow attacks(0);
    for (int s = 0; s < 5; ++s)
        attacks.add(s * 10, 1);
    EXPECT_DOUBLE_EQ(attacks.sum(), 5.0);
    attacks.advance(60); // second 0 leaves the window
    EXPECT_DOUBLE_EQ(attacks.sum(), 4.0);
    // A jump longer than the window must empty it completely.
    attacks.advance(1000);
    EXPECT_DOUBLE_EQ(attacks.sum(), 0.0);
    attacks.advance(10); // time never runs back
    EXPECT_EQ(attacks.last_sec(), 1000);
    // Values that a float bucket rounds leave no residue once they leave the window.
    RollingStatWindow fine(0);
    // Thirty tenths fill seconds 0 to 29, and at 89 the last of them drops out. The sum is
    // compared with exactly zero, since taking rounded values off a running total could leave a
    // tiny remainder.
    for (int s = 0; s < 30; ++s)
        fine.add(s, 0.1);
    fine.advance(89);
    EXPECT_EQ(fine.sum(), 0.0);
}

} // namespace
} // namespace game
