// The game state hub: coins and resources with their caps, event counters, party queries.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "game_state_test_support.h"
#include "resources/keys/unit_keys.h"

namespace game::testing {
namespace {

// Starts the game state for each test and records what it sends out: coin and supply signals go
// into the two vectors, and calls to the fake store go into the shared calls log. The tree owns
// the store; the member is only a plain pointer to it.
class EconomyTest : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        start();
        store = tree->get_root()->add_child(std::make_unique<FakeStore>(&calls));
        gm->set_steam_manager(store);
        gm->coins_changed.connect([this](int64_t value) { coin_signals.push_back(value); });
        gm->supply_changed.connect([this](int64_t current, int64_t max) {
            supply_signals.push_back({current, max});
        });
    }
    FakeStore* store = nullptr;
    std::vector<int64_t> coin_signals;
    std::vector<std::pair<int64_t, int64_t>> supply_signals;
};

TEST_F(EconomyTest, CoinBalanceIsSanitisedFromAnyValue) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        engine::Variant value;
        int64_t expected;
    };
    // Only numbers count: the text "500" and the boolean true both give 0. Fractions are cut, so
    // 12.9 becomes 12, negatives and NaN become 0, and anything above the cap, infinity included,
    // becomes the cap.
    const std::vector<Case> cases{
        {"500", 0},
        {std::nan(""), 0},
        {int64_t{-3}, 0},
        {0.0, 0},
        {12.9, 12},
        {1e12, GameManager::COIN_HARD_CAP},
        {inf, GameManager::COIN_HARD_CAP},
        {-inf, 0},
        {GameManager::COIN_HARD_CAP, GameManager::COIN_HARD_CAP},
        {std::numeric_limits<int64_t>::max(), GameManager::COIN_HARD_CAP},
        {int64_t{4321}, 4321},
        {engine::Variant(), 0},
        {true, 0},
    };
    for (const Case& c : cases) {
        // Starting from 77 makes an expected 0 prove that the balance was really written and not
        // just left alone.
        gm->resources().coins = 77;
        gm->set_coin_balance(c.value);
        EXPECT_EQ(gm->resources().coins, c.expected) << c.value.stringify();
    }
    EXPECT_TRUE(coin_signals.empty()) << "no signal without notify";
    gm->set_coin_balance(int64_t{9}, true);
    EXPECT_EQ(coin_signals, std::vector<int64_t>{9});
}

TEST_F(EconomyTest, CoinChangesSaturateAndReportTheRequestedAmount) {
    // Only 1000 coins fit below the cap, yet the event counter takes the full 5000 that was asked
    // for.
    gm->resources().coins = GameManager::COIN_HARD_CAP - 1000;
    gm->change_resource("coins", 5000);
    EXPECT_EQ(gm->resources().coins, GameManager::COIN_HARD_CAP);
    EXPECT_EQ(gm->run().temp_events.get("coins_collected"), engine::Variant(5000.0));
    EXPECT_FALSE(gm->progress().events.has("coins_collected")) << "a per-run counter";
    EXPECT_EQ(coin_signals.back(), GameManager::COIN_HARD_CAP);

    // The balance stops at 0 after losing 40, but the counter again takes the whole amount: 5000 -
    // 100 = 4900.
    gm->resources().coins = 40;
    gm->change_resource("coins", -100);
    EXPECT_EQ(gm->resources().coins, 0);
    EXPECT_EQ(gm->run().temp_events.get("coins_collected"), engine::Variant(4900.0));

    // Extreme amounts never overflow on the way to a bound.
    gm->resources().coins = 10;
    // Adding this to 10 directly would overflow int64_t, so the bound has to be applied without
    // forming the plain sum.
    gm->change_resource("coins", std::numeric_limits<int64_t>::max());
    EXPECT_EQ(gm->resources().coins, GameManager::COIN_HARD_CAP);
    gm->change_resource("coins", std::numeric_limits<int64_t>::min());
    EXPECT_EQ(gm->resources().coins, 0);
    // A balance written out of range directly is brought back first.
    gm->resources().coins = -50;
    // The -50 counts as 0 before the amount is added, giving 20. Adding first would give -30 and
    // end at 0.
    gm->change_resource("coins", 20);
    EXPECT_EQ(gm->resources().coins, 20);
}

TEST_F(EconomyTest, RefusedSpendsChangeNothing) {
    gm->resources().coins = 40;
    coin_signals.clear();
    // With 40 coins, 50 and 41 are too much, and -5 is refused because spending a negative amount
    // would otherwise add coins. Exactly 40 is allowed and leaves 0, with one signal.
    EXPECT_FALSE(gm->spend_resource("coins", 50));
    EXPECT_FALSE(gm->spend_resource("coins", -5));
    EXPECT_FALSE(gm->spend_coins(41));
    EXPECT_EQ(gm->resources().coins, 40);
    EXPECT_TRUE(coin_signals.empty());
    EXPECT_TRUE(gm->spend_coins(40));
    EXPECT_EQ(gm->resources().coins, 0);
    EXPECT_EQ(coin_signals, std::vector<int64_t>{0});
    EXPECT_FALSE(gm->run().temp_events.has("coins_collected")) << "spending reports no event";

    // Unknown names: ignored by change, refused by check and spend; supply_max cannot be spent.
    gm->resources().wood = 5;
    // The wood and coin checks after the loop make sure an unknown name does not fall through to
    // some other resource.
    for (const char* name : {"None", "gold", "", "supply_max"}) {
        EXPECT_FALSE(gm->check_resource(name, 1)) << name;
        EXPECT_FALSE(gm->spend_resource(name, 1)) << name;
    }
    gm->change_resource("gold", 100);
    EXPECT_EQ(gm->resources().wood, 5);
    EXPECT_EQ(gm->resources().coins, 0);
}

TEST_F(EconomyTest, BuildingResourcesAndSupplyStayInTheirBounds) {
    std::vector<int64_t> wood_signals;
    gm->wood_changed.connect([&](int64_t v) { wood_signals.push_back(v); });
    // Each change sends one signal with the bounded value: 20000 stops at 9999, then -30000 stops
    // at 0. The ore change adds nothing to the wood signals.
    gm->change_resource("wood", 20000);
    gm->change_resource("wood", -30000);
    gm->change_resource("ore", 12);
    EXPECT_EQ(wood_signals, (std::vector<int64_t>{9999, 0}));
    EXPECT_EQ(gm->resources().ore, 12);
    EXPECT_TRUE(gm->spend_resource("ore", 12));
    EXPECT_FALSE(gm->spend_resource("ore", 1));

    gm->resources().supply_max = 10;
    gm->change_resource("supply_max", 100);
    EXPECT_EQ(gm->resources().supply_max, 50);
    gm->change_resource("supply_current", 70);
    EXPECT_EQ(gm->resources().supply_current, 50) << "clamped to 50, not to supply_max";
    // 50 - 80 stops at 0. The supply signal carries both numbers, current first and maximum
    // second.
    gm->change_resource("supply_current", -80);
    EXPECT_EQ(gm->resources().supply_current, 0);
    EXPECT_EQ(supply_signals.back(), std::make_pair(int64_t{0}, int64_t{50}));
}

TEST_F(EconomyTest, SupplyReachingFiftyIsReported) {
    // Spending supply_current raises it, unlike the other resources: the check is whether the
    // amount still fits below supply_max. At 10 of 10 one more is refused, with no signal and no
    // call to the store.
    gm->resources().supply_current = 10;
    gm->resources().supply_max = 10;
    EXPECT_FALSE(gm->check_resource("supply_current", 1));
    EXPECT_FALSE(gm->spend_resource("supply_current", 1));
    EXPECT_TRUE(supply_signals.empty());
    EXPECT_TRUE(calls.empty());

    gm->resources().supply_current = 48;
    gm->resources().supply_max = 50;
    // 48 becomes 49, which updates the store's statistic but reports no event. Only the next step,
    // to 50, adds the active_heroes event and the maxed_party statistic.
    EXPECT_TRUE(gm->spend_resource("supply_current", 1));
    EXPECT_FALSE(gm->run().temp_events.has("active_heroes"));
    EXPECT_TRUE(gm->spend_resource("supply_current", 1));
    EXPECT_EQ(gm->resources().supply_current, 50);
    EXPECT_EQ(gm->run().temp_events.get("active_heroes"), engine::Variant(50.0));
    EXPECT_EQ(calls, (CallLog{"steam_manager:set_statistic(active_heroes, 49, false)",
                              "steam_manager:set_statistic(active_heroes, 50, false)",
                              "steam_manager:set_statistic(maxed_party, 1, true)"}));
    EXPECT_EQ(supply_signals.back(), std::make_pair(int64_t{50}, int64_t{50}));
}

TEST_F(EconomyTest, SkillPointChangesKeepLifetimeSumsAndSave) {
    std::vector<int64_t> points;
    gm->skill_points_changed.connect([&](int64_t v) { points.push_back(v); });
    gm->progress().skill_points = 4;
    gm->progress().total_skill_points_earned = 100;
    gm->progress().full_game_skill_points_earned = 100;
    // The balance can only drop from 4 to 0, but both lifetime sums fall by the full 10, from 100
    // to 90.
    gm->change_resource("skill_points", -10);
    EXPECT_EQ(gm->progress().skill_points, 0);
    EXPECT_EQ(gm->progress().total_skill_points_earned, 90);
    EXPECT_EQ(gm->progress().full_game_skill_points_earned, 90);
    EXPECT_EQ(points, std::vector<int64_t>{0});
    EXPECT_FALSE(gm->run().temp_events.has("skill_gems_collected")) << "not counted outside a battle";
    // The queued save has to be finished before the restart, so that the sum read after start()
    // shows what was kept.
    files->flush_saves();
    stop();
    start();
    EXPECT_EQ(gm->progress().total_skill_points_earned, 90) << "the change was saved";

    // The gem counter runs only while game_active is set, so it starts here at 25 and the earlier
    // -10 is not in it.
    gm->run().game_active = true;
    gm->change_resource("skill_points", 25);
    EXPECT_EQ(gm->run().temp_events.get("skill_gems_collected"), engine::Variant(25.0));
    gm->progress().skill_points = GameManager::SKILL_POINTS_MAX - 1;
    gm->change_resource("skill_points", 5);
    EXPECT_EQ(gm->progress().skill_points, GameManager::SKILL_POINTS_MAX);
    // Spending one point from the maximum leaves one too few for the next spend, which is refused.
    EXPECT_TRUE(gm->spend_resource("skill_points", 1));
    EXPECT_FALSE(gm->spend_resource("skill_points", GameManager::SKILL_POINTS_MAX));
}

// By default an amount is added to the lasting progress counters; passing false as the third
// argument sends it to the counters of the current run instead. The signal carries the name, the
// amount just reported and the new total, so the second report of mob_killed shows 2.5 and 3.5.
TEST_F(EconomyTest, EventCountersStartAtTheFirstAmountAndAdd) {
    std::vector<std::tuple<std::string, double, double>> seen;
    gm->event_occured.connect([&](const std::string& n, double a, double t) { seen.emplace_back(n, a, t); });
    gm->event_report("mob_killed", 1.0);
    gm->event_report("mob_killed", 2.5);
    gm->event_report("wave_reached", 1.0, false);
    EXPECT_EQ(gm->progress().events.get("mob_killed"), engine::Variant(3.5));
    EXPECT_FALSE(gm->run().temp_events.has("mob_killed"));
    EXPECT_EQ(gm->run().temp_events.get("wave_reached"), engine::Variant(1.0));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], std::make_tuple(std::string("mob_killed"), 2.5, 3.5));
    EXPECT_EQ(seen[2], std::make_tuple(std::string("wave_reached"), 1.0, 1.0));
}

TEST_F(EconomyTest, PartyQueriesAskTheDirectorWhileItExists) {
    // An empty party has a count of 0 but still an average level of 3.
    EXPECT_EQ(gm->get_party_average_level(), 3.0);
    EXPECT_EQ(gm->get_party_hero_count(), 0);
    for (int64_t level : {2, 3, 3})
        gm->run().party_array.push_back(engine::Dictionary{{keys::LEVEL, level}});
    // The levels 2, 3 and 3 average 2.67, and the fraction is dropped.
    EXPECT_EQ(gm->get_party_average_level(), 2.0);
    gm->run().party_array = engine::Array{engine::Dictionary{{keys::LEVEL, int64_t{0}}}};
    EXPECT_EQ(gm->get_party_average_level(), 1.0) << "at least 1";
    EXPECT_EQ(gm->get_party_hero_count(), 1);

    auto* director = tree->get_root()->add_child(std::make_unique<FakeCharacterManager>(&calls));
    director->average_level = 17.5;
    director->active_heroes = 4;
    // From here the director's answers replace those worked out from party_array: 4 heroes
    // although the array holds one, and 17.5 with its fraction kept.
    gm->register_character_manager(director);
    EXPECT_EQ(gm->get_party_average_level(), 17.5);
    EXPECT_EQ(gm->get_party_hero_count(), 4);
    // queue_free() only marks the node, so a frame must pass before it is gone. The count then
    // comes from party_array again.
    director->queue_free();
    frames(1);
    EXPECT_EQ(gm->get_party_hero_count(), 1) << "a freed director is never asked";
}

TEST_F(EconomyTest, StartValuesAndRoster) {
    EXPECT_EQ(gm->resources().coins, 100);
    EXPECT_EQ(gm->resources().supply_max, 10);
    EXPECT_EQ(gm->run().current_map, -1);
    EXPECT_EQ(gm->run().rations, 20);
    EXPECT_EQ(gm->get_process_mode(), engine::Node::PROCESS_MODE_ALWAYS);
    // The roster has one entry for each hero record, and its order matters: the first, second and
    // last entries are fixed here.
    ASSERT_EQ(gm->classes().hero_resources.size(), GameManager::HERO_RECORDS.size());
    EXPECT_EQ(gm->classes().hero_resources.front()->char_name, "WARRIOR_CLASS_NAME");
    EXPECT_EQ(gm->classes().hero_resources[1]->char_name, "PEASANT_CLASS_NAME");
    EXPECT_EQ(gm->classes().hero_resources.back()->char_name, "TURRET_CLASS_NAME");
    EXPECT_FALSE(gm->is_economy_fast_forward_enabled());
}

} // namespace
} // namespace game::testing
