/*
 * Checks how a battle unit grows, keeps its records and is reset for reuse, and ends with a whole
 * battle replayed from one seed. Experience and levels change the stats through growth(), with
 * random draws from the director's streams; store_stat() and heal() feed the battle_stats
 * dictionary. Dictionaries are shared by handle, so several tests hold an old one and check that
 * the unit leaves it alone after moving to another. Tests that compare two runs must set the same
 * seed right before each of them, since any draw between would shift the rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/units_test_support.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"

namespace game::testing {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

class StatsTest : public BattleTest {
protected:
    // Reads a number from the unit's current record at each call, so it follows the unit when the
    // record is replaced.
    double stat(Character* c, const char* key) { return c->battle_stats.get(StringName(key)).as_float(); }
    // The special statistics are a dictionary inside the record. A counter that was not written
    // yet reads as 0.0, so a test can compare it without creating it.
    double special(Character* c, const char* key) {
        return c->battle_stats.get(StringName(keys::SPECIAL_STATS))
            .as_dictionary()
            .get(StringName(key), 0.0)
            .as_float();
    }
};

// Level by level below five times the next level's cost, in closed form from there on.
TEST_F(StatsTest, ExperienceLoopAndClosedForm) {
    struct Case {
        double level;
        double gain_factor; // times exp_required
        double end_level;
        double exp_left; // < 0: not checked
    };
    // Reaching level L costs 60 x L^1.8, so level 2 costs about 208.9 and level 3 about 433.5. A
    // gain of 4.99 times the first cost is about 1042.6; both levels are paid from it, and some
    // 400.2 is left, too little for level 4 at about 727.5.
    const double cost2 = 60.0 * std::pow(2.0, 1.8);
    // The rows at 4.99 and 5.0 sit on either side of the switch. From level 1 both end at 3, but
    // paying level by level would leave about 402 at a factor of 5, while the closed form leaves
    // 154.55. From 3.5 the loop keeps the half and ends at 6.5, whereas the closed form ends on
    // the whole level 6.
    const Case cases[] = {{1.0, 1.0, 2.0, 0.0},
                          {1.0, 4.99, 3.0, 4.99 * cost2 - cost2 - 60.0 * std::pow(3.0, 1.8)},
                          {1.0, 5.0, 3.0, 154.55},
                          {3.5, 5.0, 6.0, -1.0},
                          {3.5, 4.99, 6.5, -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level * 100 + c.gain_factor);
        Character* hero = add_unit(Character::Kind::HERO, 100);
        hero->level = c.level;
        hero->growth().set_experience(0.0);
        // The level was assigned directly, so the cost of the next one is brought in line by hand.
        // The gain below is a multiple of this cost, and a stale value would put the case on the
        // wrong side of the switch.
        hero->growth().set_exp_required(Character::get_exp_to_level(c.level + 1.0));
        const double before_end = stat(hero, keys::END_LVL);
        hero->add_experience(c.gain_factor * hero->growth().exp_required(), 1.0);
        EXPECT_NEAR(hero->level, c.end_level, 1e-9);
        if (c.exp_left >= 0.0) {
            EXPECT_NEAR(hero->growth().experience(), c.exp_left, 0.01);
        }
        // After the gain the requirement must already belong to the level after the one reached:
        // at level 3 it is 60 x 4^1.8, about 727.5.
        EXPECT_NEAR(hero->growth().exp_required(), 60.0 * std::pow(c.end_level + 1.0, 1.8), 1e-6);
        EXPECT_NEAR(stat(hero, keys::END_LVL) - before_end, c.end_level - c.level, 1e-9);
        EXPECT_EQ(director->texts.back().first, "Level Up!");
    }
}

TEST_F(StatsTest, AddLevelsRaisesEndLevelByExactlyTheCount) {
    // The fractional count comes first in the list because a level need not be whole: 2.5 must
    // raise both the level and the recorded end level by 2.5, with no rounding.
    for (double n : {2.5, 12.0, 3.0}) {
        Character* hero = add_unit(Character::Kind::HERO, 100);
        const double before = stat(hero, keys::END_LVL);
        const double str_before = hero->growth().stats().get(StringName(keys::STR)).as_float();
        const double level_before = hero->level;
        hero->add_levels(n, hero->growth().scaling_array());
        EXPECT_DOUBLE_EQ(stat(hero, keys::END_LVL) - before, n);
        EXPECT_DOUBLE_EQ(hero->level - level_before, n);
        EXPECT_GT(hero->growth().stats().get(StringName(keys::STR)).as_float(), str_before);
        // Adding levels leaves a bias for each of the six stats, whether or not the unit had any
        // before.
        EXPECT_EQ(hero->growth().stat_biases().size(), 6);
    }
}

// The same keys in the same order, and the same values to the last bit.
void expect_same_entries(const Dictionary& got, const Dictionary& want) {
    // The assertion returns from this helper and not from the calling test, which goes on. It also
    // keeps key_at() and value_at() within range of the smaller dictionary.
    ASSERT_EQ(got.size(), want.size());
    for (int64_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got.key_at(i).as_string(), want.key_at(i).as_string());
        // Types are compared apart from the values, because as_float() would make an integer 1 and
        // a real 1.0 look the same.
        EXPECT_EQ(got.value_at(i).get_type(), want.value_at(i).get_type()) << want.key_at(i).as_string();
        // EXPECT_EQ on purpose: EXPECT_DOUBLE_EQ accepts a few units in the last place and would
        // hide growth that was summed in another order.
        EXPECT_EQ(got.value_at(i).as_float(), want.value_at(i).as_float()) << want.key_at(i).as_string();
    }
}

// A burst of experience that lands several levels at once grows the stats exactly as those levels
// one at a time: the same draws, in the same order, summed the same way.
TEST_F(StatsTest, SeveralLevelsAtOnceGrowAsOneAtATime) {
    struct Case {
        const char* name;
        int levels;
        Dictionary biases; // empty: rolled by the first level
    };
    const Case cases[] = {
        {"two levels, biases rolled", 2, Dictionary()},
        {"five levels, biases given", 5,
         Dictionary{{StringName(keys::STR), 1.25},
                    {StringName(keys::CON), 0.75},
                    {StringName(keys::DEX), 1.0},
                    {StringName(keys::MAG), 0.5},
                    {StringName(keys::DEF), 1.5},
                    {StringName(keys::MDF), 1.125}}},
        {"three levels, a bias missing", 3, Dictionary{{StringName(keys::STR), 1.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character* at_once = add_unit(Character::Kind::HERO, 100, 12.5);
        Character* one_by_one = add_unit(Character::Kind::HERO, 100, 12.5);
        for (Character* hero : {at_once, one_by_one}) {
            hero->level = 4.0;
            // Mixes whole and real factors and includes a zero, so growth is compared for each of
            // these forms.
            hero->growth().set_scaling_array(Array{2.5, 1, 0.25, 3, 1.75, 0});
            // Each unit gets a copy of its own. With one shared dictionary, a bias rolled or
            // filled in by the first unit would already be there for the second, and the two would
            // no longer start alike.
            hero->growth().set_stat_biases(c.biases.duplicate());
        }
        director->streams.set_seed(77);
        at_once->add_levels(static_cast<double>(c.levels), at_once->growth().scaling_array());
        // The streams are shared by both units, so they are set back before the second one levels;
        // without this it would draw the numbers that follow those of the first.
        director->streams.set_seed(77);
        for (int i = 0; i < c.levels; ++i)
            one_by_one->add_levels(1.0, one_by_one->growth().scaling_array());
        EXPECT_EQ(at_once->level, 4.0 + c.levels);
        EXPECT_EQ(one_by_one->level, at_once->level);
        expect_same_entries(at_once->growth().stats(), one_by_one->growth().stats());
        expect_same_entries(at_once->growth().stat_biases(), one_by_one->growth().stat_biases());
        // Two units that did not grow at all would also be equal. A positive value shows that
        // there was growth to compare.
        EXPECT_GT(at_once->growth().stats().get(StringName(keys::MAG)).as_float(), 0.0);
    }
}

// A level grows the stats and reads the biases the unit holds now, whatever became of the dictionaries
// since its last level: a twin that never levelled, given copies of them, grows the same.
TEST_F(StatsTest, LevelsLandInTheStatsAndBiasesHeldNow) {
    struct Case {
        const char* name;
        // A plain function pointer is enough here because none of the lambdas captures anything;
        // each works on the unit it is given.
        void (*change)(Character&);
    };
    const Case cases[] = {
        {"stats replaced by a copy",
         [](Character& c) { c.growth().set_stats(c.growth().stats().duplicate(true)); }},
        {"a stat erased", [](Character& c) { c.growth().stats().erase(Variant(StringName(keys::CON))); }},
        {"a key added before the stats",
         [](Character& c) {
             // The new key goes in first and the old stats are merged behind it, so every stat
             // sits one place later than before. A position remembered from the last level would
             // now point at the wrong entry.
             Dictionary stats{{StringName("a_new_key"), 1}};
             stats.merge(c.growth().stats());
             c.growth().set_stats(stats);
         }},
        {"a key added", [](Character& c) { c.growth().stats().set(StringName("a_new_key"), 1); }},
        {"stats refilled in the other order",
         [](Character& c) {
             const Dictionary old = c.growth().stats().duplicate(true);
             // Emptying keeps the dictionary itself, and the loop then fills it backwards. The
             // handle is the same and the size is the same, yet the entries have changed places,
             // so neither of those can tell the unit that its positions are out of date.
             c.growth().stats().clear_keeping_storage();
             for (int64_t i = old.size() - 1; i >= 0; --i)
                 c.growth().stats().set(old.key_at(i), old.value_at(i));
         }},
        {"a bias changed", [](Character& c) { c.growth().stat_biases().set(StringName(keys::DEX), 3.0); }},
        {"biases replaced",
         [](Character& c) {
             Dictionary biases = c.growth().stat_biases().duplicate();
             biases.set(StringName(keys::STR), 0.25);
             c.growth().set_stat_biases(biases);
         }},
        {"a bias erased",
         [](Character& c) { c.growth().stat_biases().erase(Variant(StringName(keys::MAG))); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Character* hero = add_unit(Character::Kind::HERO, 100, 12.5);
        // One level is added before the change, so whatever the unit keeps from one level to the
        // next is in place when its dictionaries are altered.
        hero->add_levels(1.0, hero->growth().scaling_array());
        // This is a second handle to the same dictionary, not a copy; the deep copy beside it
        // holds the values. If the change gives the unit other stats, the two are compared at the
        // end to show that the old ones did not move.
        const Dictionary before = hero->growth().stats();
        const Dictionary before_values = before.duplicate(true);
        k.change(*hero);
        // The twin takes over level, stats and biases by deep copy after the change. It has no
        // earlier level to remember anything from, which makes it the measure for the two levels
        // that both then gain.
        Character* twin = add_unit(Character::Kind::HERO, 100);
        twin->level = hero->level;
        twin->growth().set_stats(hero->growth().stats().duplicate(true));
        twin->growth().set_stat_biases(hero->growth().stat_biases().duplicate(true));
        director->streams.set_seed(91);
        hero->add_levels(2.0, hero->growth().scaling_array());
        director->streams.set_seed(91);
        twin->add_levels(2.0, twin->growth().scaling_array());
        expect_same_entries(hero->growth().stats(), twin->growth().stats());
        expect_same_entries(hero->growth().stat_biases(), twin->growth().stat_biases());
        // Stats the unit let go of are grown no more.
        if (!before.is_same(hero->growth().stats())) expect_same_entries(before, before_values);
    }
}

// Every gain of experience is counted in "exp_gained" as a real, whatever the record held before; a
// record without the count stays without it.
TEST_F(StatsTest, ExperienceGainsAreCountedAsReals) {
    struct Case {
        const char* name;
        Variant held; // nil: the record has no count
        // Each gain is 3.0 x 2.0 = 6.0. A count of 2.5 becomes 8.5 and an integer 4 becomes 10.0,
        // while a text counts as nothing and leaves 6.0. The value in the last row is not
        // compared, since the test stops at the missing key.
        double expected;
    };
    const Case cases[] = {
        {"a real", Variant(2.5), 8.5},
        {"an integer", Variant(int64_t{4}), 10.0},
        {"a text", Variant("x"), 6.0},
        {"no count", Variant(), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character* hero = add_unit(Character::Kind::HERO, 100);
        if (c.held.is_nil())
            hero->battle_stats.erase(Variant(StringName(keys::EXP_GAINED)));
        else
            hero->battle_stats.set(StringName(keys::EXP_GAINED), c.held);
        hero->add_experience(3.0, 2.0);
        // A pointer is asked for because it tells a missing key, nullptr, from a count of zero;
        // reading it as a number would not.
        const Variant* count = hero->battle_stats.getptr(StringName(keys::EXP_GAINED));
        if (c.held.is_nil()) {
            EXPECT_EQ(count, nullptr);
            continue;
        }
        ASSERT_NE(count, nullptr);
        EXPECT_TRUE(count->is_float());
        EXPECT_EQ(count->as_float(), c.expected);
        EXPECT_EQ(hero->growth().experience(), 6.0);
    }
}

// A unit whose director has no streams draws from no other generator: its levels gain no random
// growth, and the fault is reported.
TEST_F(StatsTest, AUnitWithoutStreamsReportsItAndDrawsNothing) {
    Character* hero = add_unit(Character::Kind::HERO, 100);
    const Dictionary stats_before = hero->growth().stats().duplicate(true);
    // Empties the shared fault list before the streams are taken away, so the first entry read
    // later belongs to this unit's levels.
    ConnectionFaults::clear();
    director->rng = nullptr;
    hero->add_levels(3.0, hero->growth().scaling_array());
    EXPECT_TRUE(hero->growth().stats() == stats_before);
    const std::vector<ConnectionFaults::Fault> faults = ConnectionFaults::faults();
    // Must stop the test when the list is empty, because front() on an empty vector is undefined.
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults.front().what, "random streams");
    EXPECT_EQ(faults.front().where, "a unit's battle director");
    ConnectionFaults::clear();
    // The fault is cleared and the generator put back before the test ends, so whatever runs
    // afterwards finds the director as it was.
    director->rng = &director->streams;
}

TEST_F(StatsTest, DamageStatisticsRouting) {
    Character* hero = add_unit(Character::Kind::HERO, 100);
    // Final-boss damage: boss damage and the special counter, never "damage_dealt" or its rate.
    hero->store_stat(keys::DAMAGE_DEALT, 50.0, true, true);
    EXPECT_DOUBLE_EQ(stat(hero, keys::BOSS_DAMAGE_DEALT), 50.0);
    EXPECT_DOUBLE_EQ(special(hero, "vezeveradu_damage"), 50.0);
    EXPECT_DOUBLE_EQ(stat(hero, keys::DAMAGE_DEALT), 0.0);
    EXPECT_DOUBLE_EQ(stat(hero, keys::DAMAGE_DEALT_DPS), 0.0);
    // A summon's damage reaches its owner, but not the owner's boss damage.
    Character* summon = add_unit(Character::Kind::HERO, 100);
    summon->is_summon = true;
    // The owner link is what passes the damage on. The 30 is sent with the boss flag set: the
    // summon counts it as boss damage, while the hero gets it as ordinary and as summon damage and
    // stays at the earlier 50 for bosses.
    summon->relations().set_summon_owner(hero);
    summon->store_stat(keys::DAMAGE_DEALT, 30.0, true);
    EXPECT_DOUBLE_EQ(stat(summon, keys::BOSS_DAMAGE_DEALT), 30.0);
    EXPECT_DOUBLE_EQ(stat(hero, keys::DAMAGE_DEALT), 30.0);
    EXPECT_DOUBLE_EQ(special(hero, "summon_damage"), 30.0);
    EXPECT_DOUBLE_EQ(stat(hero, keys::BOSS_DAMAGE_DEALT), 50.0);
    // Text replaces, a missing numeric key stays missing.
    hero->store_stat(keys::HERO_NAME, engine::Variant("Ada"));
    EXPECT_EQ(hero->battle_stats.get(StringName(keys::HERO_NAME)).as_string(), "Ada");
    // An unknown name is ignored and not added, so a misspelt counter leaves no trace in the
    // record.
    hero->store_stat("no_such_counter", 3);
    EXPECT_FALSE(hero->battle_stats.has(StringName("no_such_counter")));
}

TEST_F(StatsTest, RollingRatesOverSixtySeconds) {
    Character* hero = add_unit(Character::Kind::HERO, 100);
    director->msec = 5000;
    for (int i = 0; i < 6; ++i)
        hero->store_stat(keys::DAMAGE_DEALT, 100.0);
    // Six entries of 100 are 600 within the last minute, and 600 / 60 gives 10 a second. The rate
    // for attacks taken is not divided: five attacks show as 5, a number per minute.
    EXPECT_DOUBLE_EQ(stat(hero, keys::DAMAGE_DEALT_DPS), 10.0);
    for (int i = 0; i < 5; ++i)
        hero->store_stat(keys::ATTACKS_TAKEN, 1);
    EXPECT_DOUBLE_EQ(stat(hero, keys::ATTACKS_TAKEN_DPS), 5.0);
    // Entries exactly 60 seconds old are already outside the window, so a fresh calculation gives
    // 0. The stored rate is a copy from the last time damage was counted and is not lowered by
    // time alone. A statistic without any entries gives 0 as well.
    director->msec = 5000 + 60000;
    EXPECT_DOUBLE_EQ(hero->get_dps60(keys::DAMAGE_DEALT), 0.0);
    EXPECT_DOUBLE_EQ(stat(hero, keys::DAMAGE_DEALT_DPS), 10.0); // kept until the next damage
    EXPECT_DOUBLE_EQ(hero->get_dps60(keys::HEALING_DEALT), 0.0);
}

// The counts land in the statistics the unit holds now, whatever happened to the ones it counted in
// before: replaced by a copy, by a record without the count, or grown by a key in front of the count.
TEST_F(StatsTest, CountsLandInTheStatisticsHeldNow) {
    struct Case {
        const char* name;
        void (*change)(Character&);
        // The unit counts 3 attacks before the change and 4 after it, so 7 shows that both landed
        // in the record it holds at the end.
        double expected_taken; // -1: the count is missing afterwards
    };
    const Case cases[] = {
        {"replaced by a copy", [](Character& c) { c.battle_stats = c.battle_stats.duplicate(true); }, 7.0},
        {"replaced without the count",
         [](Character& c) {
             c.battle_stats = Dictionary{{StringName(keys::HERO_NAME), "Ada"}};
         },
         -1.0},
        {"a key erased before it", [](Character& c) { c.battle_stats.erase(c.battle_stats.key_at(0)); }, 7.0},
        {"a key added", [](Character& c) { c.battle_stats.set(StringName("a_new_key"), 1); }, 7.0},
        // The same room refilled: every entry now sits where another one was.
        {"refilled in the other order",
         [](Character& c) {
             const Dictionary old = c.battle_stats.duplicate(true);
             c.battle_stats.clear_keeping_storage();
             for (int64_t i = old.size() - 1; i >= 0; --i)
                 c.battle_stats.set(old.key_at(i), old.value_at(i));
         },
         7.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Character* hero = add_unit(Character::Kind::HERO, 100);
        hero->store_stat(keys::ATTACKS_TAKEN, 3);
        hero->store_stat(keys::DAMAGE_DEALT, 10.0);
        // Holds the old record by handle. When the change swaps the record, this one must keep 3
        // attacks and 10 damage, although the unit goes on counting.
        const Dictionary before = hero->battle_stats;
        k.change(*hero);
        hero->store_stat(keys::ATTACKS_TAKEN, 4);
        hero->store_stat(keys::DAMAGE_DEALT, 5.0);
        if (k.expected_taken < 0.0) {
            // Counting into a record that lacks the key must not create it, and the rate that goes
            // with damage must stay missing too.
            EXPECT_FALSE(hero->battle_stats.has(StringName(keys::ATTACKS_TAKEN)));
            EXPECT_FALSE(hero->battle_stats.has(StringName(keys::DAMAGE_DEALT_DPS)));
        } else {
            EXPECT_DOUBLE_EQ(stat(hero, keys::ATTACKS_TAKEN), k.expected_taken);
            EXPECT_DOUBLE_EQ(stat(hero, keys::DAMAGE_DEALT), 15.0);
            EXPECT_GT(stat(hero, keys::DAMAGE_DEALT_DPS), 0.0);
        }
        // A record the unit let go of is not counted in any more.
        if (!before.is_same(hero->battle_stats)) {
            EXPECT_EQ(before.get(StringName(keys::ATTACKS_TAKEN)).as_int(), 3);
            EXPECT_DOUBLE_EQ(before.get(StringName(keys::DAMAGE_DEALT)).as_float(), 10.0);
        }
    }
}

TEST_F(StatsTest, SmallHealsDoNothing) {
    Character* hero = add_unit(Character::Kind::HERO, 100);
    hero->change_health(99.0, -1.0);
    // Removes texts that the change of health may have left, so an empty list below speaks for the
    // heal alone.
    director->texts.clear();
    // At 99 of 100 this heal has almost nothing to restore. It is dropped as a whole: health does
    // not even rise to 100, and there is no text and no entry in the statistics.
    hero->heal(5.0, 0.0, true, true);
    EXPECT_DOUBLE_EQ(hero->current_health, 99.0);
    EXPECT_TRUE(director->texts.empty());
    EXPECT_DOUBLE_EQ(special(hero, "self_healing"), 0.0);
    hero->change_health(50.0, -1.0);
    // The fifth argument sends the amount to "regen_healing". This time there is room for the full
    // 10, from 50 to 60.
    hero->heal(10.0, 0.0, true, true, true);
    EXPECT_DOUBLE_EQ(hero->current_health, 60.0);
    EXPECT_DOUBLE_EQ(special(hero, "regen_healing"), 10.0);
}

TEST_F(StatsTest, KillAndAssistCredit) {
    Character* killer = add_unit(Character::Kind::HERO, 100);
    Character* bard = add_unit(Character::Kind::HERO, 100);
    Character* healer = add_unit(Character::Kind::HERO, 100);
    Character* victim = add_unit(Character::Kind::MOB, 100);
    killer->add_special_character(keys::status::HASTE, bard);
    killer->add_special_character(keys::status::BUFF, healer);
    killer->add_special_character(keys::status::ASSIST, killer); // never its own source
    // The healer is linked twice, by a buff on the killer and by a slow on the victim, and gets an
    // assist for each. The bard has one link and one assist. The killer's link to itself brings
    // none.
    victim->add_special_character(keys::status::SLOW, healer);
    victim->set_last_attacker(killer);
    victim->change_health(0.0, -1.0);
    EXPECT_EQ(killer->battle_stats.get(StringName(keys::ENEMIES_KILLED)).as_int(), 1);
    EXPECT_EQ(killer->battle_stats.get(StringName(keys::KILL_ASSISTS)).as_int(), 0);
    EXPECT_EQ(bard->battle_stats.get(StringName(keys::KILL_ASSISTS)).as_int(), 1);
    EXPECT_EQ(healer->battle_stats.get(StringName(keys::KILL_ASSISTS)).as_int(), 2);
    EXPECT_GT(director->event_total("exp_distribute"), 0.0);
}

TEST_F(StatsTest, PooledMobStartsWithAFreshRecord) {
    Character* mob = add_unit(Character::Kind::MOB, 100);
    mob->store_stat(keys::ATTACKS_TAKEN, 3);
    // Leaving play leaves the record empty, not filled with zeros; the counters are there again
    // only once init_stats() has run.
    mob->leave_play();
    EXPECT_TRUE(mob->battle_stats.is_empty());
    EXPECT_DOUBLE_EQ(mob->level, 0.0);
    mob->init_stats();
    EXPECT_EQ(mob->battle_stats.get(StringName(keys::ATTACKS_TAKEN)).as_int(), 0);
    EXPECT_EQ(mob->battle_stats.get(StringName(keys::ALIVE)).as_int(), 0);
}

// A pooled mob's record starts again at the table's values, its texts and special statistics
// included, in the order a new record has; a record someone still holds keeps what it said.
TEST_F(StatsTest, APooledMobsRecordStartsAgainAtTheTablesValues) {
    Dictionary fresh = DataCatalog::default_battle_stat_dict();
    // The table does not stand for a complete new record by itself: the special statistics are set
    // to an empty dictionary here. Since the keys are compared in order as well, it matters that
    // this happens after the table's own entries are in place.
    fresh.set(StringName("special_stats"), Dictionary());
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        Character* mob = add_unit(Character::Kind::MOB, 100);
        // The second round resets a record that has been through a reset already, which the first
        // cannot show.
        for (int round = 0; round < 2; ++round) {
            mob->store_stat("attacks_taken", 3);
            mob->store_special_stat("self_healing", 12.0);
            mob->battle_stats.set(StringName("hero_name"), std::string("a name longer than a small text"));
            // With held set this is another handle to the unit's record, so init_stats() has to
            // leave it alone and give the unit a different one. Otherwise it is an unrelated empty
            // dictionary and nobody but the unit holds the record.
            const Dictionary kept = held ? mob->battle_stats : Dictionary();
            // Read back instead of being written as 3, because the round before ended by counting
            // 1 into the same mob.
            const int64_t taken = mob->battle_stats.get(StringName("attacks_taken")).as_int();
            mob->leave_play();
            EXPECT_TRUE(mob->battle_stats.is_empty());
            mob->init_stats();
            EXPECT_EQ(mob->battle_stats, fresh);
            EXPECT_EQ(mob->battle_stats.keys(), fresh.keys());
            if (held) {
                EXPECT_FALSE(kept.is_same(mob->battle_stats));
                EXPECT_EQ(kept.get(StringName("attacks_taken")).as_int(), taken);
                EXPECT_EQ(kept.get(StringName("hero_name")).as_string(), "a name longer than a small text");
            }
            mob->store_stat("attacks_taken", 1);
            EXPECT_EQ(mob->battle_stats.get(StringName("attacks_taken")).as_int(), 1)
                << "counted from the start";
            mob->entered_play();
        }
    }
}

// A mob leaving play empties its tag lists; whoever still holds one of the old lists (a request, a
// record) keeps it as it was, and one that nobody holds is emptied in its own room.
TEST_F(StatsTest, APooledMobEmptiesItsTagsWithoutTouchingTheOnesOthersHold) {
    Character* mob = add_unit(Character::Kind::MOB, 100);
    const StringName stun(keys::status::STUN), tough(keys::status::TOUGH);
    mob->status_tags.set(stun, 2);
    mob->passive_tags.set(tough, 1);
    mob->loadout().set_ability_tags(Array{Dictionary{{StringName("damage"), 1}}});
    // The status tags and ability tags get a second holder here, while the passive tags do not.
    // The first two must therefore be swapped for other lists on leaving, and the held ones must
    // keep their entry.
    const Dictionary held_status = mob->status_tags;
    const Array held_abilities = mob->loadout().ability_tags();
    mob->leave_play();
    EXPECT_TRUE(mob->status_tags.is_empty());
    EXPECT_TRUE(mob->passive_tags.is_empty());
    EXPECT_TRUE(mob->loadout().ability_tags().is_empty());
    EXPECT_FALSE(mob->status_tags.is_same(held_status));
    EXPECT_FALSE(mob->loadout().ability_tags().is_same(held_abilities));
    EXPECT_EQ(held_status, (Dictionary{{stun, 2}}));
    EXPECT_EQ(held_abilities.size(), 1);
    // Filled again after the reset, the lists hold only the new entries.
    mob->passive_tags.set(StringName("swift"), 1);
    EXPECT_EQ(mob->passive_tags.keys(), (Array{StringName("swift")}));
    EXPECT_FALSE(mob->passive_tags.has(tough));
}

TEST_F(StatsTest, MaximumHealthKeepsTheRatio) {
    Character* hero = add_unit(Character::Kind::HERO, 100);
    hero->change_health(50.0, -1.0);
    // Half of 100 must become half of the new maximum: with 200 as the maximum, the current health
    // goes from 50 to 100.
    hero->_recalc_health_keep_ratio(25.0); // 100 + 25 x 4
    EXPECT_DOUBLE_EQ(hero->max_health, 200.0);
    EXPECT_DOUBLE_EQ(hero->current_health, 100.0);
    Character* mob = add_unit(Character::Kind::MOB, 100);
    // A mob's gain depends on the wave instead of the hero's factor of 4: 100 + 10 x 1.2 = 112.
    // The wave has to be set before the recalculation that reads it.
    director->wave = 300;
    mob->_recalc_health_keep_ratio(10.0); // factor 1.2 at wave 300
    EXPECT_DOUBLE_EQ(mob->max_health, 112.0);
}

// A fixed seed and fixed steps replay the same battle: hits, damage, records and draws.
TEST_F(StatsTest, SameSeedSameBattleTwice) {
    struct Tally {
        size_t texts = 0;
        size_t hero_hits = 0;
    } tally;
    auto run = [this, &tally]() {
        // Each run begins with a new battle, so nothing from the first can reach the second. The
        // first call takes down the battle made for the test itself, and the last one leaves a
        // battle standing for the framework's own TearDown().
        TearDown();
        SetUp();
        // Seeded after SetUp() and before any unit is added, so draws made while the units are
        // built are repeated as well.
        director->streams.set_seed(777);
        std::vector<Character*> heroes, mobs;
        for (int i = 0; i < 3; ++i) {
            Character* h = add_unit(Character::Kind::HERO, 400, 15 + i, 3);
            h->growth().stats().set(StringName(keys::DEX), 8.0 + i);
            h->loadout().set_ability(engine::make_ref<AbilityResource>());
            h->loadout().ability()->ability_name = "Strike";
            h->loadout().set_ultimate(engine::make_ref<AbilityResource>());
            h->loadout().ultimate()->ability_name = "Storm";
            // The tag blocks and target blocks are parallel lists: the physical part goes with the
            // empty target block, the magic part with the one for two targets.
            h->loadout().set_ability_tags(
                TagParser::parse_tag_blocks("(damage,physical),(damage,magic,multiple_optional)"));
            h->loadout().set_ability_target_tags(TagParser::parse_tag_blocks("(),(multiple:2)"));
            h->loadout().set_ultimate_tags(TagParser::parse_tag_blocks("(damage,magic,repeat:2)"));
            h->loadout().set_ultimate_target_tags(TagParser::parse_tag_blocks("(all_enemies)"));
            h->casting().set_ult_speed(2.0);
            h->casting().set_charge_speed(1.0 + 0.3 * i);
            // The stats and casting speeds above were written directly, so the values derived from
            // them are worked out again before the fight.
            h->recalculate_stats();
            heroes.push_back(h);
        }
        for (int i = 0; i < 4; ++i) {
            Character* m = add_unit(Character::Kind::MOB, 600, 12, 4 + i);
            m->growth().stats().set(StringName(keys::DEX), 5.0);
            m->loadout().set_ability(engine::make_ref<AbilityResource>());
            m->loadout().ability()->ability_name = "Bite";
            m->loadout().set_ability_tags(TagParser::parse_tag_blocks("(damage,physical)"));
            m->loadout().set_ability_target_tags(TagParser::parse_tag_blocks("()"));
            m->casting().set_charge_speed(0.8);
            m->recalculate_stats();
            mobs.push_back(m);
        }
        director->good_ult_time = true;
        std::string log;
        const double dt = 1.0 / 60.0;
        for (int frame = 0; frame < 60 * 20; ++frame) {
            // The clock is worked out from the frame number and rounded, so errors do not add up
            // and no real time enters: frame 1 is 17 ms, frame 60 is 1000 ms. It is set before the
            // units step, since they read it.
            director->msec = static_cast<int64_t>(std::llround(frame * dt * 1000.0));
            // Heroes step before mobs, each group in the order it was built. The units draw from
            // shared streams, so another order would hand the same numbers to other units.
            for (auto* group : {&heroes, &mobs}) {
                for (Character* c : *group) {
                    c->frame_step(dt);
                    // The cast animation: hit frame at once, end 20 frames later.
                    if (c->casting().using_ability() && c->has_prepared_cast()) c->anim_ready();
                    // The end falls on a frame whose number is a multiple of 20, so a cast
                    // released at frame 45 ends at frame 60. What matters for the replay is that
                    // it depends on the frame number alone.
                    if (c->casting().using_ability() && !c->has_prepared_cast() && frame % 20 == 0) {
                        c->get_current_animation() == "ultimate" ? c->ultimate_finished()
                                                                 : c->ability_finished();
                    }
                }
            }
            am->tick();
        }
        for (Character* c : heroes)
            log += c->battle_stats.get(StringName(keys::DAMAGE_DEALT)).stringify() + ";";
        for (Character* c : mobs)
            log += engine::Variant(c->current_health).stringify() + ";";
        for (Character* c : heroes) {
            for (int32_t slot : c->combat_log->get_all_indices())
                log += c->combat_log->read_event(slot).get(StringName("amount")).stringify() + ",";
            log += "|";
        }
        // One more draw from each stream goes into the log. Two runs that used a stream a
        // different number of times would almost surely differ here, even if the battle looked the
        // same.
        for (int s = 0; s < RNG::STREAM_COUNT; ++s)
            log += std::to_string(director->streams.randi(static_cast<RNG::Stream>(s))) + ".";
        // Every hit in order: its floating text, and each hero's hit report with its rolls; every
        // record in full; every event report.
        for (const auto& [text, type] : director->texts)
            log += text + "/" + std::to_string(type) + " ";
        for (const auto& [cast_id, r] : director->hit_reports) {
            log += std::to_string(cast_id) + ":" + r->result + ":" +
                   engine::Variant(r->damage.final_damage).stringify() + ":" +
                   std::to_string(r->rolls.evade_roll) + ":" + std::to_string(r->rolls.block_roll) + ":" +
                   std::to_string(r->rolls.crit_roll) + " ";
        }
        for (Character* c : heroes)
            for (int32_t slot : c->combat_log->get_all_indices())
                log += engine::Variant(c->combat_log->read_event(slot)).stringify();
        for (const auto& [name, value] : director->events)
            log += name + "=" + engine::Variant(value).stringify() + " ";
        tally.texts = director->texts.size();
        tally.hero_hits = director->hit_reports.size();
        return log;
    };
    const std::string first = run();
    // Copied before the second run, which writes its own numbers into the same tally.
    const Tally first_tally = tally;
    const std::string second = run();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first_tally.texts, tally.texts);
    // The battle really fought: many hits on both sides.
    EXPECT_GT(first_tally.texts, 100u);
    EXPECT_GT(first_tally.hero_hits, 20u);
}

} // namespace
} // namespace game::testing
