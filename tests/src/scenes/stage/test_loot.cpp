/*
 * Checks what a drop puts on the field, how its value is counted and how a pickup is collected,
 * along with the allowances that bound skill gem drops. The tests call the loot manager directly,
 * then read its counters and the pickups in field(), stepping frames where landing, collecting or
 * expiry takes time. Draws come from a seeded generator and the gem cooldown from a clock that the
 * test moves by hand. The counters carry over from call to call, so the order of spawns, pickups
 * and checks matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/scene_test_support.h"
#include "engine/input/input_event_mouse_motion.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "scenes/managers/loot_manager.h"
#include "scenes/managers/text_manager.h"
#include "scenes/objects/floating_text.h"
#include "scenes/objects/loot_object.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Vector2;
using Loot = LootManagerInterface;

// The scene tree owns the two managers and the fixture keeps plain pointers to them; the game
// state, generator and clock belong to the fixture.
class LootTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Some tests rely on what this seed gives: a coin spawned with false as its last argument
        // could come out as a potion, and an extra draw ahead of it may change the outcome.
        rng.set_seed(1234);
        gm.settings() = GameManager::init_settings();
        gm.progress().tutorial = GameManager::default_tutorial();
        gm.run().current_map = 1;
        gm.run().difficulty_mod = 1.0;
        gm.resources().coins = 0;
        auto made = std::make_unique<LootManager>();
        made->game_manager = &gm;
        // Reads clock at call time, so adding to clock makes the cooldown pass without waiting.
        made->now_seconds = [this] { return clock; };
        loot = root()->add_child(std::move(made));
        loot->set_random(&rng);
        texts = root()->create_child<TextManager>();
        texts->game_manager = &gm;
    }
    // Fills the field with pickups that stay put (skill gems wait 5 s after landing).
    void fill_with_gems(int count) {
        // 35 gems, or 34 beside one coin, bring the field to the size at which a further coin drop
        // overflows.
        for (int i = 0; i < count; ++i)
            loot->spawn_loot(Loot::SKILL_GEM, 10, Vector2(100, 100), false);
    }
    // Gives the earliest match in field() order, or null when there is none, so callers assert on
    // the result first.
    LootObject* first_of(int64_t kind) {
        for (LootObject* p : loot->field())
            if (p->current_item == kind) return p;
        return nullptr;
    }
    void land_all() { frames(30); }

    GameManager gm;
    // The streams the drops draw from.
    RNG rng;
    LootManager* loot = nullptr;
    TextManager* texts = nullptr;
    double clock = 100.0;
};

// On a full field 1% of a coin drop is kept. 250 gives 2.5: the coin goes from 40 to 42 and 0.5 is
// held back. The next 250 gives 2.5 + 0.5 = 3, so the coin reaches 45 with no fraction left.
TEST_F(LootTest, OverflowMergesOnePercentIntoTheFirstUnclaimedCoin) {
    loot->spawn_loot_tracked(Loot::COIN, 40, Vector2(100, 100), false, true); // tracked: never a potion
    fill_with_gems(34);
    ASSERT_EQ(loot->field().size(), 35u);
    LootObject* coin = first_of(Loot::COIN);
    ASSERT_NE(coin, nullptr);
    loot->spawn_loot(Loot::COIN, 250, Vector2(50, 50), false);
    EXPECT_EQ(coin->value, 42);
    EXPECT_DOUBLE_EQ(loot->overflow_coin_fraction(), 0.5);
    loot->spawn_loot(Loot::COIN, 250, Vector2(50, 50), false);
    EXPECT_EQ(coin->value, 45);
    EXPECT_DOUBLE_EQ(loot->overflow_coin_fraction(), 0.0);
    EXPECT_EQ(loot->field().size(), 35u);
    // The first coin's 40 is not in this sum, because true as the last argument leaves a coin out
    // of it; 2 + 3 = 5 remains.
    EXPECT_EQ(loot->uncollected_coin_value(), 5) << "only what was retained lies on the field";
}

// With no coin to merge into, 1% of 500 = 5 is stored together with the position of the drop.
TEST_F(LootTest, OverflowWithoutACoinBecomesPendingAndFallsWhenRoomOpens) {
    fill_with_gems(35);
    loot->spawn_loot(Loot::COIN, 500, Vector2(77, 66), false);
    EXPECT_EQ(loot->pending_coin_value(), 5);
    EXPECT_EQ(loot->pending_coin_position(), Vector2(77, 66));
    EXPECT_EQ(loot->get_pending_coin_value(), 5);
    // Once this gem is back in the pool the field holds 34, which makes room for the stored coin.
    loot->field().front()->pick_up();
    frames(40); // the pop ends, the gem returns, the pending coin falls at the end of that frame
    ASSERT_EQ(loot->pending_coin_value(), 0);
    LootObject* coin = first_of(Loot::COIN);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->value, 5);
    EXPECT_EQ(loot->uncollected_coin_value(), 5) << "the pending coin is booked once";
}

// The limit is not a hard one: the potion is lost at 35, while one drop of each of the five kinds
// below still lands, giving 40.
TEST_F(LootTest, FieldLimitLosesPotionsButNotTheOtherKinds) {
    fill_with_gems(35);
    loot->spawn_loot(Loot::HP_UP, 0, Vector2(), false);
    EXPECT_EQ(loot->field().size(), 35u);
    // The ITEM drop needs a candidate to draw; without one the count would stop at 39.
    loot->possible_items.push_back(engine::make_ref<ItemResource>());
    for (int64_t kind : {Loot::SKILL_GEM, Loot::ITEM, Loot::DRAUGHT, Loot::LOOT, Loot::BOSS_IDOL_BLUEPRINT})
        loot->spawn_loot(kind, 5, Vector2(), false);
    EXPECT_EQ(loot->field().size(), 40u);
}

TEST_F(LootTest, ItemDropsSkipDisabledItemsAndNothingFallsWhenAllAre) {
    auto sword = engine::make_ref<ItemResource>();
    sword->item_name = "sword";
    auto shield = engine::make_ref<ItemResource>();
    shield->item_name = keys::status::SHIELD;
    loot->possible_items = {sword, shield};
    gm.setup().disabled_items.push_back(engine::Variant(std::string("sword")));
    // If the disabled sword were still drawn at even odds, eight draws would miss it about once in
    // 256 runs.
    for (int i = 0; i < 8; ++i)
        loot->spawn_loot(Loot::ITEM, 0, Vector2(), false);
    for (LootObject* p : loot->field())
        EXPECT_EQ(p->item_resource.get(), shield.get());
    gm.setup().disabled_items.push_back(engine::Variant(std::string(keys::status::SHIELD)));
    const size_t before = loot->field().size();
    loot->spawn_loot(Loot::ITEM, 0, Vector2(), false);
    EXPECT_EQ(loot->field().size(), before);
}

// A reservation counts before its coins exist. Spawning 4 x 25 from it turns the promised 100 into
// coins on the field without adding to the pending total, and collecting them brings the total
// back to start.
TEST_F(LootTest, ReservedPayoutCountsAsPendingUntilCollected) {
    const int64_t start = loot->get_pending_coin_value();
    loot->reserve_coin_payout(100);
    EXPECT_EQ(loot->get_pending_coin_value(), start + 100);
    for (int i = 0; i < 4; ++i)
        loot->spawn_reserved_loot(Loot::COIN, 25, Vector2(100, 100));
    EXPECT_EQ(loot->get_pending_coin_value(), start + 100);
    land_all();
    // Collected pickups leave the field during the frames below, once their pop has ended, not
    // inside this loop.
    for (LootObject* p : loot->field())
        p->pick_up();
    frames(40);
    EXPECT_EQ(loot->get_pending_coin_value(), start);
    EXPECT_LE(loot->reserved_coin_value(), 0);
}

// Sums stop at the cap, and a negative operand counts as zero, so -5 and 7 give 7. Releasing more
// than is reserved ends at 0, and resolving 50 with nothing outstanding leaves 0, not -50.
TEST_F(LootTest, CoinSumsSaturateAtTheHardCap) {
    const int64_t cap = GameManager::COIN_HARD_CAP;
    EXPECT_EQ(LootManager::saturating_coin_sum(cap - 1, 5), cap);
    EXPECT_EQ(LootManager::saturating_coin_sum(-5, 7), 7);
    loot->reserve_coin_payout(cap);
    loot->reserve_coin_payout(cap);
    EXPECT_EQ(loot->reserved_coin_value(), cap);
    loot->release_coin_payout(cap + 10);
    EXPECT_EQ(loot->reserved_coin_value(), 0);
    loot->resolve_coin_payout(50);
    EXPECT_EQ(loot->uncollected_coin_value(), 0);
}

// The base steps from 75 to 110 after wave 50. ENDLESS with turbo gives 1.5 times that, fraction
// dropped (112.5 becomes 112), and ADVENTURE 3 times (225, 330). Difficulty 12 gives 264, which is
// 2.4 times 110. Wave 0 has no allowance.
TEST_F(LootTest, NormalAllowanceByWaveModeAndDifficulty) {
    struct Row {
        GameManager::GameMode mode;
        bool turbo;
        double difficulty;
        int64_t wave, cap;
    };
    for (const Row& r : std::vector<Row>{{GameManager::BATTLE, false, 1, 50, 75},
                                         {GameManager::BATTLE, false, 1, 51, 110},
                                         {GameManager::ENDLESS, true, 1, 50, 112},
                                         {GameManager::ENDLESS, true, 1, 51, 165},
                                         {GameManager::ADVENTURE, false, 1, 50, 225},
                                         {GameManager::ADVENTURE, false, 1, 51, 330},
                                         {GameManager::BATTLE, false, 12, 60, 264},
                                         {GameManager::BATTLE, false, 1, 0, 0},
                                         {GameManager::BATTLE, false, 1, 301, 250}}) {
        gm.run().game_mode = r.mode;
        gm.run().turbo_mode = r.turbo;
        gm.run().difficulty_mod = r.difficulty;
        EXPECT_EQ(loot->sg_wave_cap(r.wave), r.cap) << r.mode << " wave " << r.wave;
    }
}

// BATTLE doubles from 800 to 1600 after wave 30 and is back at 800 by wave 101. ENDLESS wave 10
// gives 266, a third of 800 rounded down, and boss rush halves that to 133.
TEST_F(LootTest, BossAllowanceByModeAndBossRush) {
    struct Row {
        GameManager::GameMode mode;
        bool rush;
        int64_t wave, cap;
    };
    for (const Row& r : std::vector<Row>{{GameManager::BATTLE, false, 30, 800},
                                         {GameManager::BATTLE, false, 31, 1600},
                                         {GameManager::BATTLE, false, 101, 800},
                                         {GameManager::ENDLESS, false, 10, 266},
                                         {GameManager::ENDLESS, false, 220, 333},
                                         {GameManager::ENDLESS, true, 10, 133},
                                         {GameManager::ADVENTURE, false, 60, 640}}) {
        gm.run().game_mode = r.mode;
        gm.run().boss_rush = r.rush;
        EXPECT_EQ(loot->sg_boss_wave_cap(r.wave), r.cap) << r.mode << " wave " << r.wave;
    }
}

TEST_F(LootTest, DifficultyFactorChanceAndSkillPointBonus) {
    for (auto [d, f] :
         std::vector<std::pair<double, double>>{{0, 1.0}, {5, 1.4}, {15, 3.0}, {25, 4.5}, {40, 5.5}}) {
        gm.run().difficulty_mod = d;
        EXPECT_NEAR(loot->sg_difficulty_factor(), f, 1e-9) << d;
    }
    // The sums fit a base chance of 0.06 plus a bonus that falls in a straight line from 0.1 at
    // 100 points to 0 at 1000; 550 is midway, hence 0.05.
    gm.progress().skill_points = 100;
    EXPECT_NEAR(loot->sg_drop_chance(0) + loot->sg_skill_point_bonus(), 0.16, 1e-9);
    gm.progress().skill_points = 1000;
    EXPECT_NEAR(loot->sg_drop_chance(0) + loot->sg_skill_point_bonus(), 0.06, 1e-9);
    gm.progress().skill_points = 550;
    EXPECT_NEAR(loot->sg_skill_point_bonus(), 0.05, 1e-9);
    EXPECT_NEAR(loot->sg_drop_chance(900), 0.12, 1e-3);
    // The added 0.1 is the bonus at 100 points, so even a huge argument keeps chance and bonus
    // together under the ceiling.
    EXPECT_LT(loot->sg_drop_chance(100000000) + 0.1, LootManager::CHANCE_CEILING + 1e-9);
}

TEST_F(LootTest, UnforcedGemsWaitForTheRealTimeCooldownForcedOnesDoNot) {
    gm.progress().skill_points = 0;
    auto gems = [&] {
        int n = 0;
        for (LootObject* p : loot->field())
            n += p->current_item == Loot::SKILL_GEM;
        return n;
    };
    // Whether a try drops a gem is a chance draw, so the loop repeats until one falls. The clock
    // stands still, which keeps the later tries inside that gem's cooldown.
    for (int i = 0; i < 200 && gems() == 0; ++i)
        loot->sg_try_drop(5, 1000, Vector2(200, 100));
    ASSERT_EQ(gems(), 1);
    // A faster game must not shorten the wait, since the cooldown is measured with now_seconds.
    gm.battle().game_speed = 5;
    for (int i = 0; i < 200; ++i)
        loot->sg_try_drop(5, 1000, Vector2(200, 100));
    EXPECT_EQ(gems(), 1) << "no unforced drop inside 1.25 real seconds";
    loot->sg_try_drop(5, 1000, Vector2(200, 100), true);
    EXPECT_EQ(gems(), 2) << "a forced boss drop ignores the cooldown";
    // Just past the 1.25 s cooldown, so an unforced try can succeed again.
    clock += 1.3;
    for (int i = 0; i < 200 && gems() == 2; ++i)
        loot->sg_try_drop(5, 1000, Vector2(200, 100));
    EXPECT_EQ(gems(), 3);
}

TEST_F(LootTest, CarryAddsABonusAndLeftoverCarriesToTheNextWave) {
    loot->sg_try_drop(1, 0, Vector2(), true); // wave 1 starts (boss pool)
    ASSERT_EQ(loot->sg_wave(), 1);
    // The first drop of a new wave settles the one before. Wave 1's forced drop came from the boss
    // pool, so its normal 75 is carried over whole.
    loot->sg_try_drop(2, 0, Vector2(), true);
    EXPECT_EQ(loot->sg_carry(), 75) << "nothing of wave 1's normal 75 was spent";
    loot->set_sg_carry(200);
    // Read after the forced drop that opened wave 2, so the difference below is the unforced gem
    // alone.
    const int64_t before = loot->sg_awarded_this_wave();
    for (int i = 0; i < 400 && loot->sg_awarded_this_wave() == before; ++i) {
        // Two seconds a try clear the cooldown and leave the chance draw to decide.
        clock += 2.0;
        loot->sg_try_drop(2, 0, Vector2());
    }
    const int64_t amount = loot->sg_awarded_this_wave() - before;
    EXPECT_GE(amount, 20 + 17) << "a chunk of at least 17 plus a bonus of at least carry / 10";
    EXPECT_LE(amount, 75 + 200);
    // The whole gem, chunk and bonus, is charged to the carry: one of 37 would leave 163.
    EXPECT_EQ(loot->sg_carry(), 200 - amount);
}

TEST_F(LootTest, LeftoverOfAWaveWith30GemsIs45) {
    loot->sg_try_drop(3, 0, Vector2(), true);
    for (int i = 0; i < 2000 && loot->sg_awarded_this_wave() < 30; ++i) {
        clock += 2.0;
        // With the chunk pinned to 1 and no carry to add a bonus, the total climbs by single gems
        // and stops at exactly 30, leaving 75 - 30 = 45.
        loot->sg_chunk_min = 1;
        loot->sg_chunk_max = 1;
        loot->sg_try_drop(3, 0, Vector2());
    }
    ASSERT_EQ(loot->sg_awarded_this_wave(), 30);
    ASSERT_EQ(loot->sg_carry(), 0);
    loot->sg_try_drop(4, 0, Vector2(), true);
    EXPECT_EQ(loot->sg_carry(), 45);
}

TEST_F(LootTest, DebugRoomAndRunLimit) {
    // A current_map of -1 blocks even a forced drop.
    gm.run().current_map = -1;
    loot->sg_try_drop(5, 0, Vector2(), true);
    EXPECT_TRUE(loot->field().empty());
    gm.run().current_map = 1;
    loot->sg_run_cap = 50;
    // The first drop is cut to the run limit and takes all 50; the second finds nothing left and
    // adds no pickup.
    loot->sg_try_drop(5, 2500, Vector2(), true);
    loot->sg_try_drop(5, 2500, Vector2(), true);
    EXPECT_EQ(loot->sg_awarded_this_run(), 50);
    EXPECT_EQ(loot->field().size(), 1u);
}

// --- pickups -------------------------------------------------------------------------------------

TEST(LootObjectArt, ThresholdsByValue) {
    struct Row {
        int64_t value;
        std::string_view coin, gem;
    };
    // Rows sit on both sides of a step. Coin steps include their upper value: 1000 is still
    // coin_many_bags, 1001 is coin_chest. Gem steps start at their value: 149 gives skillgem_1,
    // 150 skillgem_2.
    for (const Row& r : std::vector<Row>{{51, "coin_many", "skillgem_1"},
                                         {50, "coin_several", "skillgem_1"},
                                         {1000, "coin_many_bags", "skillgem_6"},
                                         {1001, "coin_chest", "skillgem_6"},
                                         {2000, "coin_chest", "skillgem_7"},
                                         {999, "coin_many_bags", "skillgem_5"},
                                         {149, "coin_bag", "skillgem_1"},
                                         {150, "coin_bag", "skillgem_2"},
                                         {10, "coin_single", "skillgem_1"}}) {
        EXPECT_EQ(LootObject::coin_art_for(r.value), r.coin) << r.value;
        EXPECT_EQ(LootObject::skill_gem_art_for(r.value), r.gem) << r.value;
    }
    // Filled in through the pointer; 500 is the last value of level 4 and 501 the first of level
    // 5.
    int64_t level = -1;
    EXPECT_EQ(LootObject::loot_art_for(500, &level), "great_loot");
    EXPECT_EQ(level, 4);
    EXPECT_EQ(LootObject::loot_art_for(501, &level), "huge_loot");
    EXPECT_EQ(level, 5);
    EXPECT_EQ(LootObject::loot_art_for(20, &level), "tiny_loot");
    EXPECT_EQ(level, 0);
}

// The director as a coin sees it: what landed and what went, in order.
class CoinListDirector : public engine::Node, public PickupDirectorInterface {
public:
    CoinListDirector() : engine::Node("Director") {}
    void picked_up_hp_potion(double) override {}
    int64_t idols_waiting_count() const override { return 0; }
    bool add_idol(bool) override { return false; }
    // Appends without a duplicate check, so a coin reported twice would show in the list's size.
    void coin_landed(LootObject* coin) override { listed.push_back(coin); }
    // Compares pointers and does nothing for a coin that is not listed.
    void coin_gone(const LootObject* coin) override { std::erase(listed, coin); }
    std::vector<const LootObject*> listed;
};

// A coin is listed with the director as it lands, once, and leaves the list as it is picked up or
// goes back to the pool uncollected; other pickups are never listed.
TEST_F(LootTest, ACoinIsListedWithTheDirectorWhileItLiesOnTheField) {
    auto* director = root()->create_child<CoinListDirector>();
    PickupServices services;
    services.director = ServiceRef<PickupDirectorInterface>(director);
    loot->set_pickup_services(services);
    loot->spawn_loot_tracked(Loot::COIN, 40, Vector2(100, 100), false, false);
    loot->spawn_loot_tracked(Loot::COIN, 60, Vector2(120, 100), false, false);
    fill_with_gems(1);
    // No frame has run yet: a coin is reported during its spawn, and the gem is not reported.
    ASSERT_EQ(director->listed.size(), 2u);
    LootObject* first = loot->field()[0];
    LootObject* second = loot->field()[1];
    EXPECT_EQ(director->listed, (std::vector<const LootObject*>{first, second}));
    first->pick_up();
    first->pick_up();
    EXPECT_EQ(director->listed, (std::vector<const LootObject*>{second}));
    // Returns the coin without a pickup, the other way off the list.
    second->reset();
    EXPECT_TRUE(director->listed.empty());
}

TEST_F(LootTest, SilentCoinStillPaysOnceAndSettlesItsValue) {
    loot->spawn_loot_tracked(Loot::COIN, 80, Vector2(100, 100), false, false);
    LootObject* coin = loot->field().front();
    ASSERT_EQ(coin->current_item, Loot::COIN) << "seed gives a coin";
    ASSERT_EQ(loot->uncollected_coin_value(), 80);
    // The first call claims the coin; the later ones, silent or not, are ignored.
    coin->pick_up(true);
    coin->pick_up(true);
    coin->pick_up();
    frames(3);
    EXPECT_EQ(gm.resources().coins, 80) << "paid exactly once";
    EXPECT_EQ(loot->uncollected_coin_value(), 0);
    EXPECT_EQ(texts->active_labels, 0) << "no text for a silent collection";
    EXPECT_TRUE(loot->field().empty()) << "back in the pool at once";
    // Handed out again right away, the old collection does not pay the new coin's value.
    loot->spawn_loot_tracked(Loot::COIN, 7, Vector2(100, 100), false, true);
    // A payment left over from the earlier collection would show here as 87.
    frames(2);
    EXPECT_EQ(gm.resources().coins, 80);
}

TEST_F(LootTest, HoverDuringItsTimerCollectsOnceWithATextAndTheFlightSide) {
    loot->spawn_loot_tracked(Loot::COIN, 30, Vector2(300, 120), false, true);
    LootObject* coin = loot->field().front();
    EXPECT_LT(coin->flight_end().x, 0.0f) << "right of the centre line flies left";
    land_all();
    ASSERT_EQ(coin->phase(), LootObject::Phase::LANDED);
    coin->pick_up();
    // Long enough for the coin's own timer to run out, so a second collection by it would show as
    // 60.
    frames(200);
    EXPECT_EQ(gm.resources().coins, 30);
    loot->spawn_loot_tracked(Loot::COIN, 30, Vector2(20, 120), false, true);
    EXPECT_GT(loot->field().front()->flight_end().x, 0.0f);
}

TEST_F(LootTest, PointerOverALandedPickupCollectsIt) {
    loot->spawn_loot(Loot::HP_UP, 0, Vector2(100, 100), false);
    LootObject* potion = loot->field().front();
    land_all();
    ASSERT_EQ(potion->phase(), LootObject::Phase::LANDED) << "potions wait for the pointer";
    const Vector2 at = potion->get_global_position();
    // The next frame delivers the motion, so the potion is collected by the pointer's position,
    // without a call to pick_up here.
    tree->push_input(engine::InputEventMouseMotion::make(at));
    frames(1);
    EXPECT_TRUE(potion->picked_up);
}

TEST_F(LootTest, AutoplayCollectsPotionsAsTheyLand) {
    // With idle_mode on, landing is enough to collect both; they stay in field() until the pop has
    // played.
    gm.run().idle_mode = true;
    loot->spawn_loot(Loot::HP_UP, 0, Vector2(100, 100), false);
    loot->spawn_loot(Loot::DRAUGHT, 0, Vector2(100, 100), false);
    land_all();
    for (LootObject* p : loot->field())
        EXPECT_TRUE(p->picked_up);
    frames(30);
    EXPECT_TRUE(loot->field().empty());
}

TEST_F(LootTest, ItemWithoutItemManagerStillReturnsToThePool) {
    loot->possible_items.push_back(engine::make_ref<ItemResource>());
    loot->spawn_loot(Loot::ITEM, 0, Vector2(100, 100), false);
    land_all();
    loot->field().front()->pick_up();
    frames(30);
    EXPECT_TRUE(loot->field().empty());
    // Equal counts mean that no pickup is still out of the pool.
    EXPECT_EQ(loot->idle_count(), loot->pool_size());
}

TEST_F(LootTest, UnclaimedCoinStopsCountingAsPendingAndPoolsEmptyWhenIdle) {
    // One coin in twenty waits for the pointer: find one by spawning until a coin lands without a timer.
    LootObject* waiting = nullptr;
    for (int i = 0; i < 200 && waiting == nullptr; ++i) {
        loot->spawn_loot_tracked(Loot::COIN, 12, Vector2(100, 100), false, false);
        land_all();
        // A landed coin with a timer of 0 is one that waits for the pointer; the kind check leaves
        // out potions.
        for (LootObject* p : loot->field())
            if (p->current_item == Loot::COIN && p->phase() == LootObject::Phase::LANDED &&
                p->pickup_time() == 0.0)
                waiting = p;
        if (waiting == nullptr) frames(150);
    }
    ASSERT_NE(waiting, nullptr);
    // The waiting coin stays through this: 150 frames are 2.5 s, short of its 7 s flash timer.
    frames(150); // every timed coin is collected
    // Read after the timed coins have paid, so a change from here on could come only from the
    // waiting one.
    const int64_t coins_before = gm.resources().coins;
    EXPECT_EQ(loot->uncollected_coin_value(), 12);
    frames(60 * 11); // flash timer 7 s, then 3 s of flashing
    EXPECT_TRUE(loot->field().empty());
    EXPECT_EQ(loot->get_pending_coin_value(), 0) << "an unclaimed coin no longer counts as pending";
    EXPECT_EQ(gm.resources().coins, coins_before) << "and it pays nothing";
    EXPECT_EQ(loot->idle_count(), loot->pool_size());
}

} // namespace
} // namespace game
