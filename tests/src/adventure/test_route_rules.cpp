// The rules of a route card's roll (budgets, modifier and reward rolls, supply, the modifiers that change
// the card), the difficulty names, and the loot conversion of the reward screen.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/record_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/core/string_name.h"
#include "engine/io/json.h"
#include "engine/random/random_number_generator.h"
#include "resources/difficulty_names.h"
#include "resources/loot_conversion.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/route_roll.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;

// Exercises the static roll, name and loot functions directly, without a scene. Small builders
// make modifiers, rewards and value tables in memory, so each case sets the costs and exclusions
// it depends on; other tests load the shipped lists to check the data itself. A test of random
// rolls seeds one generator and keeps drawing from it through its loop, so a run is repeatable
// while its iterations differ. Those tests assert bounds that must hold for any draw, not exact
// results. Loot conversion changes the array it is given, so its tests hand over an array they can
// lose.
engine::Ref<MapMod> mod(const std::string& tag, int64_t cost, bool stackable = true,
                        const std::string& exclusive = "", int64_t reward_mod = 0, int64_t value = 10) {
    auto m = engine::make_ref<MapMod>();
    m->mod_tag = tag;
    m->mod_cost = cost;
    m->stackable = stackable;
    m->exclusive_with = exclusive;
    m->reward_mod = reward_mod;
    m->default_value = value;
    return m;
}

engine::Ref<MapReward> reward(const std::string& name, int64_t id, int64_t value, int64_t amount = 1) {
    auto r = engine::make_ref<MapReward>();
    r->reward_name = name;
    r->reward_id = id;
    r->reward_value = value;
    r->reward_default_amount = amount;
    return r;
}

// The card's own lists, as the route screen loads them.
std::vector<engine::Ref<MapMod>> card_mods() {
    std::vector<engine::Ref<MapMod>> out;
    // The records come from the shared test loader. One that does not load as a MapMod is left out
    // without an error here, so the tests that use the list check its size first.
    for (const std::string& path : game::shared_test_records()->list_records("resources/map_mods", false))
        if (auto m = game::shared_test_records()->load<MapMod>(path)) out.push_back(m);
    return out;
}
// Keeps just the rewards with a value above zero, so the count of 13 asserted for the shipped list
// leaves out the records with a value of zero or less.
std::vector<engine::Ref<MapReward>> card_rewards() {
    std::vector<engine::Ref<MapReward>> out;
    for (const std::string& path : game::shared_test_records()->list_records("resources/map_rewards", false))
        if (auto r = game::shared_test_records()->load<MapReward>(path); r && r->reward_value > 0)
            out.push_back(r);
    return out;
}

TEST(RouteRoll, BudgetsGrowWithTheDifficultyWithinTheirBounds) {
    struct Case {
        int64_t difficulty;
        double difficulty_mod;
        int64_t mods, rewards;
    };
    // At a modifier of 1.0 the modifier budget is 5 per difficulty (25 gives 125), lifted to 10 at
    // the bottom and held at 200 at the top. Difficulty 10 with 3.0 gives 75, which is 50 times
    // 1.5, so the modifier does not multiply through in full. The reward budget is 10 per
    // difficulty, from 10 up to 400.
    for (const Case& c : {Case{1, 1.0, 10, 10}, Case{25, 1.0, 125, 250}, Case{40, 2.0, 200, 400},
                          Case{80, 1.5, 200, 400}, Case{10, 3.0, 75, 100}, Case{0, 1.0, 10, 10}}) {
        SCOPED_TRACE(c.difficulty);
        EXPECT_EQ(RouteRoll::difficulty_budget(10, c.difficulty, c.difficulty_mod), c.mods);
        EXPECT_EQ(RouteRoll::reward_budget(20, c.difficulty), c.rewards);
    }
}

TEST(RouteRoll, WavesStayWithinTheirRangeForEveryDifficulty) {
    RNG rng;
    rng.set_seed(5);
    for (const int64_t d : {int64_t{1}, int64_t{25}}) {
        for (int i = 0; i < 200; ++i) {
            RouteRoll::Inputs in;
            in.difficulty = d;
            // Empty modifier and reward lists leave the plain wave roll, with no wave modifier to
            // move it out of its range.
            const RouteRoll::Package p = RouteRoll::roll(rng, in, {}, {});
            // The division is on integers: difficulty 25 adds from 2 to 25 waves to the default,
            // difficulty 1 adds 0 or 1.
            EXPECT_GE(p.waves, RouteRoll::DEFAULT_WAVES + d / 10);
            EXPECT_LE(p.waves, RouteRoll::DEFAULT_WAVES + d);
        }
    }
}

TEST(RouteRoll, ExclusiveModifiersNeverStandTogetherInEitherListOrder) {
    RNG rng;
    rng.set_seed(11);
    // The exclusion is written on one side: a names b, but b names nothing. It has to hold as well
    // when b is picked first.
    const auto a = mod("a", 5, true, "b"), b = mod("b", 5), c = mod("c", 5);
    for (const auto& list :
         {std::vector<engine::Ref<MapMod>>{a, b, c}, std::vector<engine::Ref<MapMod>>{b, a, c}}) {
        // A budget of 15 pays for all three at 5 each, so the exclusion alone brings the answer
        // down to 2: c with either a or b.
        EXPECT_EQ(RouteRoll::max_possible_distinct_mods(list, 15), 2) << "a and b cannot make three";
        for (int i = 0; i < 300; ++i) {
            bool has_a = false, has_b = false;
            // With 60 to spend, money does not keep a and b apart; the exclusion must.
            for (const auto& r : RouteRoll::roll_map_mods(rng, list, 60)) {
                has_a |= r.mod == a;
                has_b |= r.mod == b;
            }
            EXPECT_FALSE(has_a && has_b);
        }
    }
}

TEST(RouteRoll, StacksCostMoreEachTimeAndNeverPassTheSixPicks) {
    RNG rng;
    rng.set_seed(3);
    const auto once = mod("once", 4, false), many = mod("many", 1);
    for (int i = 0; i < 300; ++i) {
        int64_t picks = 0;
        // Six picks cost at most 21 here (1+2+3+4+5+6 for six stacks of the cheap one), so a
        // budget of 1000 cannot run out and the pick limit has to end the roll.
        for (const auto& r : RouteRoll::roll_map_mods(rng, {once, many}, 1000)) {
            if (r.mod == once) {
                EXPECT_EQ(r.stacks, 1) << "a non-stackable modifier has one stack";
            }
            // The k-th stack costs k times the cost.
            EXPECT_EQ(r.total_cost, r.mod->mod_cost * r.stacks * (r.stacks + 1) / 2);
            // Every stack counts as a pick, so the limit is on the sum of stacks and not on the
            // number of different modifiers.
            picks += r.stacks;
        }
        EXPECT_LE(picks, RouteRoll::MAX_TOTAL_PICKS);
    }
    for (int i = 0; i < 300; ++i) {
        int64_t picks = 0;
        for (const auto& r :
             RouteRoll::roll_map_rewards(rng, {reward("x", 1, 1), reward("y", 2, 1)}, 1000, 10))
            picks += r.stacks;
        EXPECT_LE(picks, RouteRoll::MAX_TOTAL_PICKS);
    }
}

TEST(RouteRoll, TheBlueprintRewardKeepsToTheBlueprintsLeft) {
    RNG rng;
    rng.set_seed(9);
    const auto blueprint = reward("Blueprint", 11, 1), other = reward("Gold", 1, 500);
    for (int i = 0; i < 200; ++i) {
        for (const auto& r : RouteRoll::roll_map_rewards(rng, {blueprint, other}, 100, 0))
            EXPECT_NE(r.reward, blueprint) << "no blueprint is offered with none left";
        // The last argument is how many blueprints are left. A roll need not contain the
        // blueprint, but when it does, one left allows one stack.
        for (const auto& r : RouteRoll::roll_map_rewards(rng, {blueprint, other}, 100, 1))
            if (r.reward == blueprint) {
                EXPECT_EQ(r.stacks, 1);
            }
    }
}

TEST(RouteRoll, SupplyIsOfferedOnlyBelowTheCapAndNeverPastIt) {
    RNG rng;
    rng.set_seed(21);
    // A supply of 50 is already at the cap, so even a large reward budget gives nothing.
    EXPECT_EQ(RouteRoll::roll_supply(rng, 50, 400), 0);
    for (int i = 0; i < 200; ++i) {
        // From 48 there is room for two, which bounds the offer to 1 or 2.
        const int64_t up = RouteRoll::roll_supply(rng, 48, 400);
        EXPECT_GE(up, 1);
        EXPECT_LE(up, 2);
    }
    // Helpful modifiers can push the reward budget far below zero: no offer and no draw.
    const uint64_t before = rng.stream_position(RNG::ADVENTURE);
    // Comparing the stream position shows that the early exit leaves the generator untouched. A
    // draw here would shift every later roll taken from the same stream.
    EXPECT_EQ(RouteRoll::roll_supply(rng, 10, -45), 0);
    EXPECT_EQ(rng.stream_position(RNG::ADVENTURE), before);
}

TEST(RouteRoll, WaveAndDifficultyModifiersRoundHalvesAwayFromZero) {
    struct Case {
        const char* tag;
        int64_t value, waves, difficulty, expect_waves, expect_difficulty;
    };
    // The result is rounded, not the change: 6 waves less 25 percent is 4.5 and becomes 5, while
    // rounding the cut of 1.5 to 2 would leave 4. Likewise 7 waves plus 50 percent is 10.5 and
    // becomes 11, where rounding halves to even would give 10.
    for (const Case& c : {Case{"added_waves", 50, 7, 3, 11, 3}, Case{"less_waves", 90, 6, 3, 1, 3},
                          Case{"increased_difficulty", 50, 6, 5, 6, 8}, Case{"less_waves", 25, 6, 3, 5, 3}}) {
        SCOPED_TRACE(c.tag);
        int64_t waves = c.waves, difficulty = c.difficulty;
        RouteRoll::apply_mods(Dictionary{{StringName(c.tag), c.value}}, waves, difficulty);
        EXPECT_EQ(waves, c.expect_waves);
        EXPECT_EQ(difficulty, c.expect_difficulty);
    }
}

TEST(RouteRoll, TheShippedListsRollSoundCards) {
    RNG rng;
    rng.set_seed(44);
    const auto mods = card_mods();
    const auto rewards = card_rewards();
    // These stop the test when records are missing; with empty lists the checks on the rolled
    // modifiers below would pass without looking at anything.
    ASSERT_GE(mods.size(), 27u);
    ASSERT_EQ(rewards.size(), 13u);
    for (int64_t d = 1; d <= 30; ++d) {
        RouteRoll::Inputs in;
        in.difficulty = d;
        const RouteRoll::Package p = RouteRoll::roll(rng, in, mods, rewards);
        int64_t spent = 0;
        for (const auto& m : p.rolled_mods)
            spent += m.total_cost;
        EXPECT_LE(spent, p.difficulty_budget);
        for (const auto& m : p.rolled_mods)
            EXPECT_GT(m.mod->mod_cost, 0) << "a daily-only modifier was rolled";
        // Modifiers that cut the waves are in play here, and a battle still needs one wave.
        EXPECT_GE(p.waves, 1);
    }
}

TEST(DifficultyNames, NamesClampAndCountOnPastTheLast) {
    struct Case {
        int64_t difficulty;
        const char* name;
    };
    // Past 26 the number is the difficulty minus 25, so 27 reads 2 and 30 reads 5. The last name
    // itself covers both 25 and 26, and 0 falls back to the first.
    for (const Case& c : {Case{0, "Relaxed"}, Case{1, "Relaxed"}, Case{2, "Very Easy"}, Case{16, "Vicious"},
                          Case{25, "Abyss"}, Case{26, "Abyss"}, Case{27, "Abyss 2"}, Case{30, "Abyss 5"}})
        EXPECT_EQ(DifficultyNames::name_of(c.difficulty).name, c.name) << c.difficulty;
    EXPECT_EQ(DifficultyNames::name_of(40).color, DifficultyNames::name_of(25).color);
}

// --- loot ------------------------------------------------------------------------------------------

LootConversion::ValueTable table_of(std::initializer_list<std::pair<double, const char*>> pieces) {
    LootConversion::ValueTable t;
    for (const auto& [v, n] : pieces)
        t[v].push_back(n);
    return t;
}

double row_sum(const LootConversion::Result& r) {
    double s = 0.0;
    for (const auto& row : r.rows)
        s += row.value;
    return s;
}

TEST(LootConversion, EachTierKeepsAtMostFiveOfTheNextUnitAndPromotesTheRest) {
    struct Case {
        int64_t tier, amount, keeps, moves;
    };
    // What exceeds the limit moves up in whole units of the next tier, rounded up. In tier 0 the
    // limit is 100 and the unit 20: 230 is 130 over, so 7 units (140) move and 90 stay. Exactly
    // 100 moves nothing, and 101 already moves a full 20. Tier 5 has no tier above it and keeps
    // everything.
    for (const Case& c : {Case{0, 230, 90, 140}, Case{0, 100, 100, 0}, Case{0, 101, 81, 20},
                          Case{3, 1251, 1001, 250}, Case{4, 2501, 2001, 500}, Case{5, 99999, 99999, 0}}) {
        // Starting from 7 shows that the promoted amount is added to what the next tier already
        // holds and does not replace it.
        int64_t next = 7;
        EXPECT_EQ(LootConversion::promote(c.amount, c.tier, next), c.keeps) << c.tier << " " << c.amount;
        EXPECT_EQ(next, c.tier < 5 ? 7 + c.moves : 7);
    }
    EXPECT_EQ(LootConversion::band_low(0), 0.0);
    EXPECT_EQ(LootConversion::band_high(0), 10.0);
    EXPECT_EQ(LootConversion::band_low(5), 250.0);
    EXPECT_EQ(LootConversion::band_high(5), 1000.0);
}

TEST(LootConversion, TheRowsAddUpToTheCreditedCoinsWhateverTheTable) {
    engine::RandomNumberGenerator rng(4);
    struct Case {
        const char* what;
        LootConversion::ValueTable table;
        Array loot;
    };
    const std::vector<Case> cases{
        {"a remainder no piece fits", table_of({{5, "Five"}, {40, "Forty"}}),
         Array{int64_t{0}, int64_t{23}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}}},
        {"fractional pieces", table_of({{12.5, "Half"}, {1, "One"}}),
         Array{int64_t{37}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}}},
        {"more pieces than rows", table_of({{250, "Small"}}),
         Array{int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{250 * 300}}},
        {"no table at all", LootConversion::ValueTable(),
         Array{int64_t{4}, int64_t{30}, int64_t{60}, int64_t{0}, int64_t{0}, int64_t{0}}},
        {"every tier at once", LootConversion::load_items_by_value(),
         Array{int64_t{230}, int64_t{77}, int64_t{404}, int64_t{1000}, int64_t{2600}, int64_t{123456}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The conversion empties its array, so it gets a copy, and the expected sum is taken from
        // the case's own loot.
        Array loot = c.loot.duplicate(false);
        int64_t given = 0;
        for (const auto& v : c.loot)
            given += v.as_int();
        const LootConversion::Result r = LootConversion::convert(loot, c.table, rng);
        EXPECT_DOUBLE_EQ(row_sum(r), r.exact_total);
        EXPECT_DOUBLE_EQ(r.exact_total, static_cast<double>(given)) << "nothing of the loot is lost";
        EXPECT_EQ(r.total_coins, given);
        // The loot has been paid out in coins, so nothing may stay behind to be converted again.
        for (const auto& v : loot)
            EXPECT_EQ(v.as_int(), 0);
    }
}

TEST(LootConversion, ATierShowsAtMostItsRowsAndTheRestInOneRow) {
    engine::RandomNumberGenerator rng(8);
    Array loot{int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{250 * 300}};
    const auto r = LootConversion::convert(loot, table_of({{250, "Small"}}), rng);
    ASSERT_EQ(r.rows.size(), static_cast<size_t>(LootConversion::ROWS_PER_TIER + 1));
    EXPECT_EQ(r.rows.back().name, LootConversion::MORE_TREASURE);
    // The 75000 coins make 300 pieces of 250. The first ROWS_PER_TIER get their own rows and the
    // last row carries the value of all the others.
    EXPECT_DOUBLE_EQ(r.rows.back().value, 250.0 * (300 - LootConversion::ROWS_PER_TIER));
    EXPECT_DOUBLE_EQ(r.largest, 250.0) << "a summary row is no piece";
}

TEST(LootConversion, AFractionalPieceShowsItsFractionAndTheTotalIsRoundedOnce) {
    engine::RandomNumberGenerator rng(2);
    Array loot{int64_t{0}, int64_t{25}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}};
    const auto r = LootConversion::convert(loot, table_of({{12.5, "Half"}}), rng);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(r.rows[0].value, 12.5);
    // Two pieces of 12.5 make exactly 25. Rounding each row first would give 13 + 13 = 26.
    EXPECT_EQ(r.total_coins, 25);
}

TEST(LootConversion, ABadValueTableIsReportedAndBadEntriesAreSkipped) {
    // The capture has to exist before the calls below, because the later checks read the messages
    // logged while it is alive.
    engine::LogCapture log;
    EXPECT_TRUE(LootConversion::load_items_by_value("resources/json/no_such_table.json").empty());
    EXPECT_TRUE(log.has_error("Could not open file: resources/json/no_such_table.json"));
    EXPECT_TRUE(LootConversion::parse_items_by_value(engine::Variant(Dictionary()), "x").empty());
    EXPECT_TRUE(log.has_error("Unexpected JSON structure"));
    const auto parsed =
        engine::JSON::parse(R"([{"Item Name": "Value", "Ring": 5, "Stone": "heavy", "Dust": -2,
                                                 "Twin": 5}, {"Ignored": 1}])");
    ASSERT_TRUE(parsed);
    const auto t = LootConversion::parse_items_by_value(*parsed, "x");
    // One value is left, 5. The heading pair, the text value, the negative value and the whole
    // second object add no entry.
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t.at(5.0), (std::vector<std::string>{"Ring", "Twin"}));
    EXPECT_TRUE(log.has_warning("Skipped loot piece \"Stone\""));
    EXPECT_TRUE(log.has_warning("Skipped loot piece \"Dust\""));
}

TEST(LootConversion, TheShippedTableCoversEveryBandFromItsLowerEdge) {
    const auto t = LootConversion::load_items_by_value();
    for (int64_t tier = 0; tier < LootConversion::TIERS; ++tier) {
        // The lowest band starts at 0, where no piece is expected, so its lower edge is taken as
        // 1. The lookup needs a key of exactly that value; a piece slightly above the edge does
        // not count.
        const double low = std::max(1.0, LootConversion::band_low(tier));
        EXPECT_TRUE(t.count(low)) << "tier " << tier << " has no piece of " << low;
    }
}

} // namespace
} // namespace game
