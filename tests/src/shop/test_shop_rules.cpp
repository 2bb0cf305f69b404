// The shop's numbers as tables: refresh prices, layouts, item weights, hero levels, kinds and prices,
// item prices and both price caps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/string_name.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/screens/tavern.h"

namespace game {
namespace {

// NaN and the infinities are fed to the price caps below. Converting such a double to an integer
// is undefined in C++, so the coin caps have to settle these values before they convert.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(ShopRules, PaidRefreshesRiseAndTimedRestocksLowerThePrice) {
    // Each result is fed back in, so the fraction is dropped at every step: 15 * 1.5 = 22.5
    // becomes 22, and the next price is 22 * 1.5 = 33.
    int64_t cost = Tavern::START_REROLL_COST;
    for (int64_t expected : {15, 22, 33, 49, 73}) {
        cost = Tavern::refresh_price(cost, 0.0);
        EXPECT_EQ(cost, expected);
    }
    struct Case {
        int64_t cost;
        double budgeting;
        int64_t restocked;
        int64_t refreshed;
    };
    // Without budgeting, a timed restock takes off a quarter, rounded down but not below 10: 73 *
    // 0.75 = 54.75 gives 54, and 10 stays 10. A paid refresh adds half and is held at 999999, as
    // 900000 shows. The budgeting rows fit a refresh factor of 1.5 less the percentage, which
    // counts up to 100: 10 at 20 gives 10 * 1.3 = 13, 40 at 250 gives 40 * 0.5 = 20, and 10 at 100
    // would give 5 but stays at 10.
    const Case cases[] = {
        {73, 0, 54, 109},
        {10, 0, 10, 15},
        {10, 20, 8, 13},
        {999999, 0, 749999, 999999},
        {900000, 0, 675000, 999999},
        // A budgeting skill of 100 or more never makes the price negative.
        {10, 100, 0, 10},
        {40, 250, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cost << " budgeting " << c.budgeting);
        // Both calls start from the same cost; the two expected columns are alternatives, not
        // successive steps.
        EXPECT_EQ(Tavern::restock_price(c.cost, c.budgeting), c.restocked);
        EXPECT_EQ(Tavern::refresh_price(c.cost, c.budgeting), c.refreshed);
    }
}

TEST(ShopRules, TheLayoutRollShowsFiveCardsInEveryLayout) {
    // The rolls lie just below and exactly on each boundary: 0.15 already belongs to fourth_hero
    // and 0.4 to default. An even roll from 0 to 1 therefore splits 15 %, 25 % and 60 %.
    const std::pair<double, const char*> rolls[] = {{0.0, "third_item"},   {0.1499, "third_item"},
                                                    {0.15, "fourth_hero"}, {0.3999, "fourth_hero"},
                                                    {0.4, "default"},      {0.999, "default"}};
    for (const auto& [r, layout] : rolls)
        EXPECT_STREQ(Tavern::layout_for_roll(r), layout) << r;
    struct Shown {
        const char* layout;
        std::array<bool, 4> heroes;
        std::array<bool, 3> items;
    };
    // An added card takes the place of another: third_item hides hero card 2 and fourth_hero hides
    // item card 2, so the sums are 3 + 2, 2 + 3 and 4 + 1.
    const Shown table[] = {{"default", {true, true, true, false}, {true, true, false}},
                           {"third_item", {true, false, true, false}, {true, true, true}},
                           {"fourth_hero", {true, true, true, true}, {true, false, false}}};
    for (const Shown& t : table) {
        int shown = 0;
        // Cards are numbered from 1 and the arrays from 0, hence card - 1. The sum is counted from
        // the functions' answers, not from the table.
        for (int64_t card = 1; card <= 4; ++card) {
            EXPECT_EQ(Tavern::layout_shows_hero(t.layout, card), t.heroes[card - 1]) << t.layout << card;
            shown += Tavern::layout_shows_hero(t.layout, card) ? 1 : 0;
        }
        for (int64_t card = 1; card <= 3; ++card) {
            EXPECT_EQ(Tavern::layout_shows_item(t.layout, card), t.items[card - 1]) << t.layout << card;
            shown += Tavern::layout_shows_item(t.layout, card) ? 1 : 0;
        }
        EXPECT_EQ(shown, 5) << t.layout;
    }
}

TEST(ShopRules, ItemsWeighByRarityAndABrokenRarityGivesNoPick) {
    EXPECT_EQ(Tavern::item_weight(0), 5.0);
    EXPECT_EQ(Tavern::item_weight(1), 3.0);
    EXPECT_EQ(Tavern::item_weight(2), 2.0);
    EXPECT_EQ(Tavern::item_weight(3), 1.0);
    // No seed is needed, because each pick below has one possible result whatever number is drawn.
    RNG rng;
    EXPECT_FALSE(Tavern::pick_item_weighted(rng, {}));
    auto make = [](int64_t rarity) {
        auto it = engine::make_ref<ItemResource>();
        it->rarity = rarity;
        return it;
    };
    // The item of rarity 0 has a valid weight, yet the rarity 7 beside it voids the whole pick
    // instead of just being skipped.
    EXPECT_FALSE(Tavern::pick_item_weighted(rng, {make(0), make(7)}));
    const auto only = make(2);
    EXPECT_EQ(Tavern::pick_item_weighted(rng, {only}).get(), only.get());
}

TEST(ShopRules, StatAndCoinSoftCapsOfAHero) {
    // The cap bends large stats rather than cutting them off: 200000 counts as about 124894.51,
    // while 100000 passes unchanged. NaN ends at the same ceiling as positive infinity, so a
    // broken stat makes a hero dear, not free.
    EXPECT_NEAR(PurchaseButton::apply_stat_price_soft_cap(200000.0), 124894.51, 0.01);
    EXPECT_EQ(PurchaseButton::apply_stat_price_soft_cap(100000.0), 100000.0);
    EXPECT_EQ(PurchaseButton::apply_stat_price_soft_cap(-5.0), 0.0);
    EXPECT_EQ(PurchaseButton::apply_stat_price_soft_cap(NaN), 6000000.0);
    EXPECT_EQ(PurchaseButton::apply_stat_price_soft_cap(INF), 6000000.0);
    EXPECT_EQ(PurchaseButton::apply_stat_price_soft_cap(-INF), 0.0);
    // Small prices lose their fraction (123.9 gives 123) and negative ones become 0. NaN, infinity
    // and 1e300 all end at 999999999.
    const std::pair<double, int64_t> coins[] = {
        {20000000.0, 11663864}, {9999999.9, 9999999}, {123.9, 123}, {-3.0, 0},
        {NaN, 999999999},       {INF, 999999999},     {-INF, 0},    {1e300, 999999999}};
    for (const auto& [value, price] : coins)
        EXPECT_EQ(PurchaseButton::apply_coin_soft_cap(value), price) << value;
}

TEST(ShopRules, ItemPricesAndTheItemCap) {
    struct Case {
        int64_t base;
        double level;
        int64_t held;
        double discount;
        int64_t price;
    };
    // Levels 1 and 6 share the price 112 and level 7 moves to 124; level 0 is priced like level 1.
    // In the last row the discount of 150 counts as 90, so 112 * 0.1 = 11.2 gives 11.
    const Case cases[] = {{100, 1, 0, 0, 112},
                          {100, 6, 0, 0, 112},
                          {100, 7, 0, 0, 124},
                          {100, 10, 3, 0, 227},
                          {250, 20, 10, 10, 1512},
                          {100, 0, 0, 0, 112},
                          // A discount of 100 % or more is held at 90 %: an item is never free.
                          {100, 1, 0, 150, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(ItemPurchaseButton::price_of(c.base, c.level, c.held, c.discount), c.price)
            << c.base << " " << c.level << " " << c.held << " " << c.discount;
    // Items have a lower ceiling than heroes, 849999999, and a slightly different curve: 20000000
    // gives 11663365 here and 11663864 for a hero. The curve only nears the ceiling, as the row
    // for 1000000000000 shows.
    const std::pair<double, int64_t> caps[] = {{20000000.0, 11663365},
                                               {100000000.0, 24736841},
                                               {1000000000000.0, 845787587},
                                               {NaN, 849999999},
                                               {INF, 849999999},
                                               {-INF, 0},
                                               {-1.0, 0},
                                               {9999999.0, 9999999}};
    for (const auto& [value, price] : caps)
        EXPECT_EQ(ItemPurchaseButton::apply_coin_soft_cap(value), price) << value;
}

TEST(ShopRules, OfferLevelsStayNearThePartysAverage) {
    struct Case {
        double average;
        bool adventure;
        int64_t lowest;
        int64_t highest;
    };
    const Case cases[] = {{100, false, 89, 95}, {100, true, 96, 104}, {3, false, 3, 3}, {3, true, 3, 3}};
    for (const Case& c : cases) {
        double low = 0, high = 0;
        PurchaseButton::level_roll_range(c.average, c.adventure, low, high);
        // Both extremes start beyond the levels in the table, so the first level seen replaces
        // them.
        int64_t seen_low = 1 << 30, seen_high = 0;
        // Instead of random draws, 201 evenly spaced rolls cover the range with both ends
        // included, so the lowest and highest level are found on every run.
        for (int i = 0; i <= 200; ++i) {
            const int64_t level = PurchaseButton::offer_level(c.average, low + (high - low) * i / 200.0);
            seen_low = std::min(seen_low, level);
            seen_high = std::max(seen_high, level);
        }
        EXPECT_EQ(seen_low, c.lowest) << c.average << (c.adventure ? " adventure" : "");
        EXPECT_EQ(seen_high, c.highest) << c.average << (c.adventure ? " adventure" : "");
    }
    EXPECT_EQ(PurchaseButton::offer_level(0.0, -5.0), 1) << "never below level 1";
}

TEST(ShopRules, SpecialKindChancesAndPrices) {
    // The synergy argument counts in thousandths and stops at 0.25, which 250 reaches exactly. The
    // ascended one counts in ten-thousandths and stops at 0.5, reached at 5000.
    EXPECT_NEAR(PurchaseButton::synergy_chance(101), 0.101, 1e-12);
    EXPECT_EQ(PurchaseButton::synergy_chance(250), 0.25);
    EXPECT_EQ(PurchaseButton::synergy_chance(20000), 0.25);
    EXPECT_NEAR(PurchaseButton::ascended_chance(1001), 0.1001, 1e-12);
    EXPECT_EQ(PurchaseButton::ascended_chance(5000), 0.5);
    const auto hero = [](double level, double highest) {
        engine::Dictionary stats;
        for (const char* k : {keys::STR, keys::CON, keys::DEX, keys::MAG, keys::DEF, keys::MDF})
            stats.set(engine::StringName(k), 10.0);
        // This overwrites the 10 set in the loop, so DEX alone carries the highest stat; the rows
        // must keep it above 10 for that to hold.
        stats.set(engine::StringName(keys::DEX), highest);
        return engine::Dictionary{{engine::StringName("level"), level}, {engine::StringName("stats"), stats}};
    };
    struct Case {
        double level;
        double highest;
        int64_t heads;
        bool adventure, ascended, synergy;
        int64_t price;
    };
    // Rows two and three differ only in heads, 5 against 36, and the price doubles from 56 to 112;
    // with adventure set, 30 heads already give 112. The last two rows differ only in synergy: an
    // ascended hero costs 308 either way.
    const Case cases[] = {{50, 120, 9, false, false, true, 864}, {3, 20, 5, false, false, false, 56},
                          {3, 20, 36, false, false, false, 112}, {3, 20, 30, true, false, false, 112},
                          {10, 100, 0, false, true, false, 308}, {10, 100, 0, false, true, true, 308}};
    for (const Case& c : cases)
        EXPECT_EQ(
            PurchaseButton::price_of(hero(c.level, c.highest), c.heads, c.adventure, c.ascended, c.synergy),
            c.price)
            << c.level << " " << c.highest << " " << c.heads;
}

TEST(ShopRules, ShownStatsAndSpeedWords) {
    engine::Dictionary stats;
    for (const char* k : {keys::STR, keys::CON, keys::DEX, keys::MAG, keys::DEF, keys::MDF})
        stats.set(engine::StringName(k), 100.0);
    // All stats are equal and the scaling grades run from 0 to 5, so any difference between the
    // shown stats comes from the grade alone.
    const engine::Dictionary hero{
        {engine::StringName("stats"), stats},
        {engine::StringName(keys::SCALING_ARRAY),
         engine::Array{int64_t{0}, int64_t{1}, int64_t{2}, int64_t{3}, int64_t{4}, int64_t{5}}}};
    const auto plain = PurchaseButton::displayed_stats(hero, false, false);
    const auto evolved = PurchaseButton::displayed_stats(hero, false, true);
    const auto ascended = PurchaseButton::displayed_stats(hero, true, true);
    // Here g is both the position and the grade. Evolved adds 5 % per grade, so grade 0 gains
    // nothing and grade 5 shows 125. Ascended adds 10 % per grade plus one, from 110 up to 160,
    // and wins when both flags are set.
    for (size_t g = 0; g < 6; ++g) {
        EXPECT_DOUBLE_EQ(plain[g], 100.0);
        EXPECT_DOUBLE_EQ(evolved[g], 100.0 * (1.0 + 0.05 * static_cast<double>(g)));
        EXPECT_DOUBLE_EQ(ascended[g], 100.0 * (1.0 + 0.1 * static_cast<double>(g + 1)));
    }
    // Lower bounds are inclusive: 0.3 is already Slow and 0.8 already Very Fast. Average is a
    // narrow band, with 0.49 below it and 0.51 above it.
    const std::pair<double, const char*> speeds[] = {{0.29, "Very Slow"}, {0.3, "Slow"},     {0.49, "Slow"},
                                                     {0.5, "Average"},    {0.51, "Fast"},    {0.79, "Fast"},
                                                     {0.8, "Very Fast"},  {2.0, "Very Fast"}};
    for (const auto& [speed, key] : speeds)
        EXPECT_STREQ(PurchaseButton::speed_key(speed), key) << speed;
}

} // namespace
} // namespace game
