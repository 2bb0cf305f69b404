/*
 * Checks the arithmetic behind a mob's drops: the drop chance, the boss and soft cap multipliers,
 * the coin amount and payout, the split into pickups and the gem attempts. Rolls and draws are
 * passed in as numbers, so no result depends on a random generator. Several of the curves share
 * one shape, straight lines between fixed points with a flat end, and the tables probe the joints
 * and the midpoints. NaN, negative and infinite inputs stand among the ordinary rows because they
 * too must give a defined result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "resources/drop_calc.h"

namespace game {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
// Taken from DropCalc so that the cases written with them follow a change of the caps. Cases with
// literal figures, such as 504999999, do not.
constexpr double SOFT = DropCalc::COIN_SOFT_CAP;
constexpr double HARD = DropCalc::COIN_HARD_CAP;

// The chance is a floor set by the wave plus a crowd bonus of up to 0.5 that shrinks as the field
// fills. With t = (35 - mobs) / 34 the bonus at wave 0 is 0.5 * t^3: two mobs give t = 0.9706 and
// a bonus of 0.4572, one mob gives the full 0.5.
TEST(DropChance, AcrossWavesAndMobCounts) {
    struct Case {
        int64_t mobs;
        double wave;
        double chance;
    };
    // With 35 mobs or more the bonus is 0, and those rows show the floor alone. It is interpolated
    // between fixed waves: 600 is halfway from 200 to 1000, so 0.01 + 0.5 * 0.04 = 0.03.
    const Case cases[] = {
        {2, 0, 0.8072},   // a lone mob dying at wave 0 counts itself: 0.35 + 0.4572
        {2, 100, 0.3695}, // 0.05 + 0.3195
        {2, 200, 0.2333}, // 0.01 + 0.2233
        {1, 0, 0.85},     // full crowd bonus
        {35, 0, 0.35},    // a full field leaves only the floor
        {60, 0, 0.35},    //
        {35, 10, 0.25},   //
        {35, 30, 0.20},   // halfway from 10 to 50
        {35, 100, 0.05},  //
        {35, 150, 0.03},  // halfway from 100 to 200
        {35, 200, 0.01},  // the lowest floor
        {35, 600, 0.03},  // rising again toward wave 1000
        {35, 1000, 0.05}, //
        {35, 5000, 0.05}, // flat beyond
        {18, 0, 0.4125},  // t = 0.5: 0.35 + 0.5 * 0.125
        {0, 0, 0.85},     // fewer than one mob clamps t to 1
        {2, NaN, 0.8072}, // a bad wave reads as wave 0
        {2, -20, 0.8072}, // so does a negative one
    };
    for (const Case& c : cases) {
        // The expected chances are written to four decimals, hence the tolerance.
        EXPECT_NEAR(DropCalc::final_drop_chance(c.mobs, c.wave), c.chance, 1e-4)
            << "mobs " << c.mobs << " wave " << c.wave;
    }
}

TEST(DropChance, CrowdBonusFadesFasterWithWaves) {
    // Same field, later wave: the bonus shrinks, never grows.
    double last = 1.0;
    // loot_prob is the bonus without the floor. last starts at 1.0, above the largest bonus, so
    // that wave 0 passes the same strict check as the later waves.
    for (double wave : {0.0, 10.0, 50.0, 100.0, 500.0}) {
        const double bonus = DropCalc::loot_prob(10, wave);
        EXPECT_LT(bonus, last);
        EXPECT_GE(bonus, 0.0);
        last = bonus;
    }
    // At 35 mobs t is exactly 0, so the bonus has to vanish entirely.
    EXPECT_DOUBLE_EQ(DropCalc::loot_prob(35, 0), 0.0);
}

TEST(BossMult, ByLevel) {
    struct Case {
        double level;
        double mult;
    };
    // The multiplier is 8 up to level 100, falls in a line from 8 at 101 to 4 at 499, then from 4
    // at 500 to 2 at 1000, and stays at 2. Level 300 is 199 of 398 steps down the first line,
    // which gives 6. Fractions between the bands lie on the line that follows, extended backwards:
    // 100.5 gives slightly more than 8, and 499.5 slightly more than 4.
    const Case cases[] = {{1, 8},
                          {100, 8},
                          {101, 8},
                          {300, 6},
                          {499, 4},
                          {500, 4},
                          {750, 3},
                          {1000, 2},
                          {1001, 2},
                          {1e9, 2},
                          {100.5, 8.0 + 4.0 * 0.5 / 398.0},
                          {499.5, 4.0 + 2.0 * 0.5 / 500.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(DropCalc::get_boss_mult(c.level), c.mult, 1e-9) << "level " << c.level;
    // Level 300 multiplies by 6, and 2.3 * 6 = 13.8 is then rounded to a whole amount.
    EXPECT_DOUBLE_EQ(DropCalc::boss_amount(2.3, 300), 14.0); // 13.8 rounds to 14
    EXPECT_DOUBLE_EQ(DropCalc::boss_amount(0.25, 50), 2.0);  // 2.0 stays
}

TEST(SoftCap, SingleMultiplier) {
    struct Case {
        double coins;
        double mult;
    };
    // Full value up to the soft cap, then a straight fall to 0.001 at the hard cap and no lower.
    // The midpoint is (1 + 0.001) / 2 = 0.5005. NaN and negative coins count as owning none.
    const Case cases[] = {
        {NaN, 1.0},    {-5, 1.0},          {0, 1.0},    {SOFT, 1.0}, {(SOFT + HARD) / 2, 0.5005},
        {HARD, 0.001}, {HARD * 10, 0.001}, {INF, 0.001}};
    for (const Case& c : cases)
        EXPECT_NEAR(DropCalc::get_coin_drop_mult(c.coins), c.mult, 1e-9) << "coins " << c.coins;
}

// The average is taken over the stretch from coins to coins + amount, so a drop that crosses a cap
// is reduced just for the part beyond it.
TEST(SoftCap, AverageOverADrop) {
    struct Case {
        double coins;
        double amount;
        double mult;
    };
    const double half_step = (1.0 - 0.001) / (HARD - SOFT); // fall per coin between the caps
    // From SOFT - 50 the first 50 coins count in full, and the other 50 average the value 25 coins
    // past the cap. From HARD - 50 the first half averages the value 25 coins before the cap and
    // the second half stays at 0.001. Without a usable amount there is no stretch to average, so
    // the value at the starting point is returned.
    const Case cases[] = {
        {504999999, 100, 0.5005},                                           // the worked example
        {HARD, 10, 0.001},                                                  // at the hard cap
        {HARD + 1e6, 10, 0.001},                                            // above it
        {0, 100, 1.0},                                                      // far below the soft cap
        {NaN, 100, 1.0},                                                    // bad coins count as 0
        {-1e6, 100, 1.0},                                                   //
        {SOFT - 50, 100, (50.0 + 50.0 * (1.0 - half_step * 25.0)) / 100.0}, // only the part above reduces
        {HARD - 50, 100, (50.0 * (0.001 + half_step * 25.0) + 50.0 * 0.001) / 100.0},
        {INF, 10, 0.001},                                          //
        {100, INF, 0.001},                                         //
        {SOFT + 1e6, 0, DropCalc::get_coin_drop_mult(SOFT + 1e6)}, // no amount: the point value
        {SOFT + 1e6, NaN, DropCalc::get_coin_drop_mult(SOFT + 1e6)},
        {SOFT + 1e6, -3, DropCalc::get_coin_drop_mult(SOFT + 1e6)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DropCalc::get_average_coin_drop_mult(c.coins, c.amount), c.mult, 1e-6)
            << "coins " << c.coins << " amount " << c.amount;
}

TEST(SoftCap, SanitisingValues) {
    struct Case {
        double value;
        double clean;
        int64_t whole;
    };
    // NaN and anything below zero become 0, and anything above the hard cap becomes the cap. The
    // clamp must come before the conversion to int64_t, because converting 1e300 or infinity
    // directly is undefined in C++. The whole value is rounded, so 2.5 gives 3 and 2.49 gives 2.
    const Case cases[] = {{NaN, 0, 0},
                          {-1, 0, 0},
                          {0, 0, 0},
                          {-INF, 0, 0},
                          {2.5, 2.5, 3},
                          {2.49, 2.49, 2},
                          {12, 12, 12},
                          {INF, HARD, 999999999},
                          {HARD, HARD, 999999999},
                          {1e300, HARD, 999999999}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(DropCalc::_sanitize_coin_drop_amount(c.value), c.clean) << c.value;
        EXPECT_EQ(DropCalc::_coin_value_to_int(c.value), c.whole) << c.value;
        EXPECT_DOUBLE_EQ(DropCalc::sanitize_current_coins(c.value), c.clean) << c.value;
    }
}

TEST(CoinAmount, MultipliersAndDrawRange) {
    const DropCalc::Range level1 = DropCalc::coin_draw_range(1);
    EXPECT_DOUBLE_EQ(level1.low, 1.5);
    EXPECT_DOUBLE_EQ(level1.high, 3.5);
    struct Case {
        double draw;
        bool turbo;
        double coins_up;
        double greed;
        double difficulty;
        double amount;
    };
    // The factors multiply instead of adding up: 2 * 1.5 * 1.5 * 1.5 * 2 = 13.5. coins_up is a
    // percentage, and the difficulty is divided by 10 with a lower bound of 1, so 5 changes
    // nothing.
    const Case cases[] = {
        {2, false, 0, 0, 0, 2},     // nothing applies; difficulty below 10 counts as 1
        {2, true, 0, 0, 5, 3},      // turbo x1.5
        {2, false, 50, 0, 0, 3},    // coins_up 50 %
        {2, false, 0, 2, 0, 3},     // two idols of greed: x1.5
        {2, false, 0, 0, 20, 4},    // difficulty 20: x2
        {2, true, 50, 2, 20, 13.5}, // all at once
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DropCalc::coin_amount(c.draw, c.turbo, c.coins_up, c.greed, c.difficulty), c.amount);
    EXPECT_DOUBLE_EQ(DropCalc::gem_multiplier(0), 1.0);
    EXPECT_DOUBLE_EQ(DropCalc::gem_multiplier(3), 1.6);
}

TEST(CoinPayout, HalfBountyReducerAndRounding) {
    struct Case {
        double amount;
        double reducer;
        double resource_percent;
        bool half;
        bool bounty;
        bool boss;
        int64_t coins;
    };
    // The reduced amount is rounded up before the half or bounty factor applies. That is why 0.2
    // first becomes 1 coin, then 0.4 under half, and ends as 0, and why 10 with a bounty gives
    // exactly 80.
    const Case cases[] = {
        {1.5, 1, 0, false, false, false, 2},        // a level-1 mob: ceil(x) gives 2, 3 or 4
        {2.2, 1, 0, false, false, false, 3},        //
        {3.5, 1, 0, false, false, false, 4},        //
        {10, 1, 0, true, false, false, 4},          // half: 0.4 of the value
        {10, 1, 0, true, true, true, 4},            // half wins over bounty
        {10, 1, 0, false, true, false, 80},         // bounty on a mob: x8
        {10, 1, 0, false, true, true, 40},          // bounty on a boss: x4
        {100, 0.001, 0, false, false, false, 10},   // far above the soft cap: at least ceil(0.1 x)
        {101, 0.5, 0, false, false, false, 51},     // ceil(50.5)
        {10, 1, 50, false, false, false, 15},       // map modifier +50 %
        {0.2, 1, 0, true, false, false, 0},         // 0.4 coins rounds below 1: nothing
        {NaN, 1, 0, false, false, false, 0},        // bad amounts pay nothing
        {INF, 1, 0, false, true, false, 999999999}, // and never pass the hard cap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DropCalc::payout(c.amount, c.reducer, c.resource_percent, c.half, c.bounty, c.boss),
                  c.coins)
            << "amount " << c.amount;
    }
    EXPECT_DOUBLE_EQ(DropCalc::reduced_chance(0.8, 0.5), 0.4);
    // The reducer is held at 0.1 or more here as in payout, so 0.8 falls to 0.08 and not to
    // 0.0008.
    EXPECT_DOUBLE_EQ(DropCalc::reduced_chance(0.8, 0.001), 0.08);
}

TEST(Pickups, SplitTable) {
    struct Case {
        int64_t value;
        int64_t pickups;
        std::vector<int64_t> split;
    };
    // The parts add up to the value and differ by at most one, the larger ones first: 10 over 4 is
    // 2 each with 2 left over, so 3, 3, 2, 2. A value smaller than the number of pickups gives
    // that many ones, and zero or less gives no pickup at all.
    const Case cases[] = {
        {5, 3, {2, 2, 1}},     {2, 3, {1, 1}}, {9, 3, {3, 3, 3}}, {1, 3, {1}}, {7, 1, {7}},
        {10, 4, {3, 3, 2, 2}}, {0, 3, {}},     {-4, 3, {}},       {6, 0, {6}}, // no pickups still pays in one
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropCalc::split_pickups(c.value, c.pickups), c.split) << c.value << " over " << c.pickups;
}

TEST(Pickups, CountsByLevelAndLoot) {
    struct Level {
        double level;
        double low;
        double high;
    };
    // The steps lie just after levels 100 and 200, so both sides of each are tried.
    for (const Level& l :
         {Level{1, 0, 0}, Level{100, 0, 0}, Level{101, 1, 2}, Level{200, 1, 2}, Level{201, 2, 4}}) {
        const DropCalc::Range r = DropCalc::extra_coin_pickups(l.level);
        EXPECT_EQ(r.low, l.low) << l.level;
        EXPECT_EQ(r.high, l.high) << l.level;
    }
    struct Loot {
        int64_t pickups;
        int64_t value;
        int64_t count;
    };
    // A value below 100 gives at most two pickups, and 100 allows the third. The count does not
    // pass the value either: 1 coin asked to fill two pickups gives one.
    for (const Loot& l :
         {Loot{3, 50, 2}, Loot{1, 50, 1}, Loot{3, 99, 2}, Loot{3, 100, 3}, Loot{3, 2, 2}, Loot{2, 1, 1}}) {
        EXPECT_EQ(DropCalc::loot_pickup_count(l.pickups, l.value), l.count) << l.pickups << " / " << l.value;
    }
}

TEST(Pickups, CoinsOrAdventureLoot) {
    struct Case {
        double roll;
        bool adventure;
        bool half;
        bool bounty;
        bool coins;
    };
    // The roll matters in adventure mode alone, where 0.10 still gives coins and 0.15 already
    // gives loot. A half drop or a bounty gives coins whatever the roll.
    const Case cases[] = {{0.5, false, false, false, true},  {0.10, true, false, false, true},
                          {0.15, true, false, false, false}, {0.5, true, false, false, false},
                          {0.5, true, true, false, true},    {0.5, true, false, true, true}};
    for (const Case& c : cases)
        EXPECT_EQ(DropCalc::drops_coins_not_loot(c.roll, c.adventure, c.half, c.bounty), c.coins) << c.roll;
}

TEST(SkillGems, AttemptTable) {
    struct Forced {
        bool endless;
        double difficulty;
        int64_t attempts;
    };
    // One attempt is the base; endless adds one, and a difficulty of 12 or more adds another. 11.9
    // is not enough, and 40 adds no more than 12 does.
    for (const Forced& f : {Forced{false, 0, 1}, Forced{true, 0, 2}, Forced{false, 12, 2},
                            Forced{true, 11.9, 2}, Forced{true, 12, 3}, Forced{true, 40, 3}}) {
        EXPECT_EQ(DropCalc::forced_gem_attempts(f.endless, f.difficulty), f.attempts)
            << f.endless << " " << f.difficulty;
    }
    struct Death {
        bool half;
        bool chance_passed;
        bool bounty;
        bool boss;
        bool gem;
        bool coins;
    };
    // Chance, bounty or boss each suffice for both results. half overrides them for gems but is
    // itself enough for coins, so the two columns differ in the half rows alone.
    const Death cases[] = {
        {false, false, false, false, false, false}, // failed roll on a mob: nothing
        {false, true, false, false, true, true},    // roll passed
        {false, false, true, false, true, true},    // bounty
        {false, false, false, true, true, true},    // any boss always pays and tries
        {true, true, true, true, false, true},      // a half drop never tries gems but always pays
        {true, false, false, false, false, true},
    };
    for (const Death& d : cases) {
        EXPECT_EQ(DropCalc::attempts_death_gem(d.half, d.chance_passed, d.bounty, d.boss), d.gem);
        // Takes the passed chance before half, the reverse of attempts_death_gem. Both are bool,
        // so swapped arguments would compile without an error.
        EXPECT_EQ(DropCalc::pays_coins(d.chance_passed, d.half, d.bounty, d.boss), d.coins);
    }
}

} // namespace
} // namespace game
