/*
 * Checks what a unit leaves behind when it dies, is told to drop, or runs away: coins, gems,
 * potions, items and a share of experience. The fixture wires a mob to a director, a recording
 * loot manager and a settable adventure. A drop seeds the director's random streams, calls
 * spawn_coins and steps frames so that delayed pickups can land. The tests then compare the amount
 * booked up front with the pickups, gem attempts and releases the fake recorded. Chances are
 * measured over a fixed range of seeds, so a run gives the same counts each time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "common/fake_loot_manager.h"
#include "common/units_test_support.h"
#include "engine/scene/node.h"
#include "interfaces/adventure_loot_interface.h"
#include "interfaces/loot_manager_interface.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "scenes/characters/character_names.h"
#include "scenes/characters/mob.h"
#include "scenes/characters/mob_drops.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Vector2;
using testing::BattleTest;
using testing::FakeLootManager;
using Loot = LootManagerInterface;

// Gives tests direct control over the adventure's wave count and its six loot slots. The soft-cap
// test puts its hoard in the last slot and leaves the other five at zero.
class FakeAdventure : public engine::Node, public AdventureLootInterface {
public:
    FakeAdventure() : engine::Node("AdventureManager") {}
    int64_t waves = 0;
    Array loot{0, 0, 0, 0, 0, 0};
    int64_t wave_count() const override { return waves; }
    Array current_loot() const override { return loot; }
};

// Holds the run at known values: difficulty 1, battle mode, no coins, wave 0 and one other mob.
// Tests change single values from there, and SetUp restores them for the next test. Both fakes are
// children of the tree root, so the pointers kept here don't own them.
class MobDropsTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        gm->run().difficulty_mod = 1.0;
        gm->run().game_mode = GameManager::BATTLE;
        gm->resources().coins = 0;
        // The dying mob no longer counts itself; one other mob is left: m = 2.
        gm->battle().active_mobs = 1;
        director->wave = 0;
        loot = tree->get_root()->create_child<FakeLootManager>();
        director->loot = ServiceRef<LootManagerInterface>(loot);
        adventure = tree->get_root()->create_child<FakeAdventure>();
        director->adventure = adventure;
    }
    // Tag rules, director, level and boss flag are assigned before init_stats, so the stats are
    // set up with them in place. The mob has not entered play; tests that kill it or make it run
    // call entered_play themselves.
    Mob* add_dropper(double level, bool boss = false) {
        auto* mob = tree->get_root()->create_child<Mob>();
        mob->tag_manager = std::make_unique<testing::PassThroughTagRules>();
        mob->character_manager = director;
        mob->level = level;
        mob->is_boss = boss;
        mob->init_stats();
        return mob;
    }
    void step_frames(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The counter moves before the tree does, so a pickup that lands during a step carries
            // that step's number, while one that lands inside spawn_coins carries the number from
            // before it.
            ++loot->frame;
            tree->step(1.0 / 60.0);
        }
    }
    // One drop from a fresh seed, with all its pickups fallen.
    void drop(Mob* mob, uint64_t seed, bool half = false, bool bounty = false, int frames = 30) {
        // Reseeding right before the drop makes the result depend on the seed and not on earlier
        // draws. The default 30 frames are ample: seven pickups two frames apart need 12 frames
        // after the first.
        director->streams.set_seed(static_cast<int64_t>(seed));
        loot->clear();
        loot->frame = 0;
        mob->spawn_coins(half, bounty);
        step_frames(frames);
    }
    // A missing dictionary or key reads as 0.0, so a test can expect zero for a stat that was not
    // recorded.
    double special_stat(Character* unit, const char* name) {
        const Dictionary special =
            unit->battle_stats.get(character_names().special_stats, Dictionary()).as_dictionary();
        return special.get(StringName(name), 0.0).as_float();
    }

    FakeLootManager* loot = nullptr;
    FakeAdventure* adventure = nullptr;
};

// With 400 seeds a chance near 0.807 gives about 323 paying drops, with a standard deviation near
// 8. The limits of 0.74 and 0.87 (296 and 348 drops) lie about three deviations away.
constexpr uint64_t SEEDS = 400;

TEST_F(MobDropsTest, LevelOneMobAtWaveZeroPaysTwoToFourCoinsAtTheCrowdChance) {
    Mob* mob = add_dropper(1.0);
    int paid = 0;
    for (uint64_t seed = 1; seed <= SEEDS; ++seed) {
        drop(mob, seed);
        // A missing booking means the chance roll failed, which is a valid result; it must then
        // leave no pickups either.
        if (loot->bookings.empty()) {
            EXPECT_TRUE(loot->pickups.empty());
            continue;
        }
        ++paid;
        ASSERT_EQ(loot->bookings.size(), 1u);
        const int64_t value = loot->bookings[0];
        EXPECT_TRUE(value >= 2 && value <= 4) << value;
        // The booking promises the full amount before the pickups land. Once they have all fallen,
        // their values add up to it and nothing stays reserved.
        EXPECT_EQ(loot->paid(), value);
        EXPECT_EQ(loot->booked, 0);
        ASSERT_GE(loot->pickups.size(), 1u);
        EXPECT_LE(loot->pickups.size(), 3u);
        // The first pickups carry the remainder: values never rise and differ by at most one.
        for (size_t i = 0; i < loot->pickups.size(); ++i) {
            // An amount of 4 split over three pickups falls as 2, 1, 1: the one left over goes to
            // the first.
            EXPECT_EQ(loot->pickups[i].kind, Loot::COIN);
            EXPECT_LE(loot->pickups[i].value, loot->pickups[0].value);
            EXPECT_GE(loot->pickups[i].value, loot->pickups[0].value - 1);
        }
    }
    // chance(2 mobs, wave 0) = 0.35 + 0.5 x (33/34)^3, about 0.807
    EXPECT_GT(paid, static_cast<int>(0.74 * SEEDS));
    EXPECT_LT(paid, static_cast<int>(0.87 * SEEDS));
}

TEST_F(MobDropsTest, CrowdedFieldLeavesOnlyTheWaveFloor) {
    struct Case {
        int64_t wave;
        double floor;
    };
    for (const Case& c : std::vector<Case>{{0, 0.35}, {100, 0.05}}) {
        // With 40 other mobs the crowd's share of the chance is all but gone, so the rate settles
        // at the floor for the wave.
        gm->battle().active_mobs = 40;
        director->wave = c.wave;
        Mob* mob = add_dropper(1.0);
        int paid = 0;
        for (uint64_t seed = 1; seed <= SEEDS; ++seed) {
            drop(mob, seed);
            if (!loot->bookings.empty()) ++paid;
        }
        const double rate = static_cast<double>(paid) / static_cast<double>(SEEDS);
        // At wave 0 the tolerance accepts roughly 116 to 164 paying drops out of 400.
        EXPECT_NEAR(rate, c.floor, 0.06) << "wave " << c.wave;
    }
}

// Crosses boss, half drop and bounty to pin down three things: the range of the payout, the number
// of gem attempts of each sort, and which unit's statistics are credited.
TEST_F(MobDropsTest, BossesHalfDropsAndBounties) {
    struct Case {
        const char* name;
        bool boss, half, bounty, endless;
        double difficulty;
        std::set<int64_t> values; // empty: any positive value
        int64_t multiple;         // every value is a multiple of this
        size_t forced, death_attempts;
    };
    // A plain level-1 amount is 2 to 4 coins. Halved it pays 1 or 2; as a mob's bounty it pays
    // eightfold, 16, 24 or 32. A boss's bounty is a multiple of 4 instead. Half drops make no gem
    // attempts, even for a boss.
    const std::vector<Case> cases{
        {"rewarding boss", true, false, false, false, 1.0, {}, 1, 1, 1},
        {"boss in endless at difficulty 12", true, false, false, true, 12.0, {}, 1, 3, 1},
        {"half drop", false, true, false, false, 1.0, {1, 2}, 1, 0, 0},
        {"bounty on a mob", false, false, true, false, 1.0, {16, 24, 32}, 8, 0, 1},
        {"bounty on a boss", true, false, true, false, 1.0, {}, 4, 1, 1},
        {"half drop of a boss", true, true, false, false, 1.0, {}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        gm->run().game_mode = c.endless ? GameManager::ENDLESS : GameManager::BATTLE;
        gm->run().difficulty_mod = c.difficulty;
        Mob* mob = add_dropper(1.0, c.boss);
        Mob* claimer = add_dropper(1.0);
        // The claimer is the unit credited with the bounty. Both units are new in each case, so
        // their running totals start at zero.
        mob->add_special_character(keys::status::BOUNTY_CLAIM, claimer);
        double paid_total = 0.0;
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            drop(mob, seed, c.half, c.bounty);
            ASSERT_EQ(loot->bookings.size(), 1u) << c.name << " always pays, seed " << seed;
            const int64_t value = loot->bookings[0];
            paid_total += static_cast<double>(value);
            EXPECT_GT(value, 0) << c.name;
            if (!c.values.empty()) {
                EXPECT_TRUE(c.values.count(value)) << c.name << " " << value;
            }
            EXPECT_EQ(value % c.multiple, 0) << c.name << " " << value;
            EXPECT_EQ(loot->count_gems(true), c.forced) << c.name;
            EXPECT_EQ(loot->count_gems(false), c.death_attempts) << c.name;
            EXPECT_TRUE(std::all_of(loot->pickups.begin(), loot->pickups.end(), [](const auto& p) {
                return p.kind == Loot::COIN;
            })) << c.name;
        }
        // The statistics add up over all 30 drops, so they are compared with the sum of the
        // bookings. Half drops are credited to the mob that dropped them, bounties to the claimer.
        EXPECT_DOUBLE_EQ(special_stat(mob, "dropped_coins"), c.half ? paid_total : 0.0) << c.name;
        EXPECT_DOUBLE_EQ(special_stat(claimer, "bounty_value"), c.bounty ? paid_total : 0.0) << c.name;
    }
}

TEST_F(MobDropsTest, BountyWithoutItsClaimerStillPays) {
    Mob* mob = add_dropper(1.0);
    {
        Mob* claimer = add_dropper(1.0);
        mob->add_special_character(keys::status::BOUNTY_CLAIM, claimer);
        claimer->queue_free();
        // queue_free takes effect as the tree steps, so one frame is needed before the mob's link
        // points to a unit that is gone.
        step_frames(1);
    }
    drop(mob, 7, false, true);
    ASSERT_EQ(loot->bookings.size(), 1u);
    EXPECT_EQ(loot->paid(), loot->bookings[0]);
}

TEST_F(MobDropsTest, FinalBattleDeathsMakeOneDrawAndAtMostAPotion) {
    gm->battle().active_final_boss = true;
    Mob* boss = add_dropper(50.0, true);
    int potions = 0;
    for (uint64_t seed = 1; seed <= SEEDS; ++seed) {
        // Takes a reference first: the first loot value is discarded and the second kept. After
        // reseeding, spawn_coins must use up just the first, so the next draw gives the second. No
        // draw, or two, would leave the stream at another value.
        director->streams.set_seed(static_cast<int64_t>(seed));
        (void)director->streams.randf(RNG::LOOT);
        const double second = director->streams.randf(RNG::LOOT);
        director->streams.set_seed(static_cast<int64_t>(seed));
        loot->clear();
        boss->spawn_coins(false, false);
        EXPECT_DOUBLE_EQ(director->streams.randf(RNG::LOOT), second) << "exactly one draw";
        EXPECT_TRUE(loot->bookings.empty());
        EXPECT_TRUE(loot->gems.empty());
        // No frame has been stepped, so a potion has to fall inside spawn_coins itself.
        ASSERT_LE(loot->pickups.size(), 1u);
        if (!loot->pickups.empty()) {
            EXPECT_EQ(loot->pickups[0].kind, Loot::HP_UP);
            EXPECT_EQ(loot->pickups[0].value, 0);
            ++potions;
        }
    }
    EXPECT_GT(potions, 0);
    // The limit is 32 potions in 400 deaths; the check before it rules out a chance of zero.
    EXPECT_LT(potions, static_cast<int>(0.08 * SEEDS));
}

TEST_F(MobDropsTest, PickupsFallFramesApartWhereTheUnitIsThen) {
    struct Case {
        GameManager::GameMode mode;
        int64_t kind;
        int64_t frames_apart;
    };
    for (const Case& c :
         std::vector<Case>{{GameManager::BATTLE, Loot::COIN, 2}, {GameManager::ADVENTURE, Loot::LOOT, 1}}) {
        gm->run().game_mode = c.mode;
        // A level-300 boss pays several thousand coins in up to seven coin pickups.
        Mob* boss = add_dropper(300.0, true);
        // Not every seed gives the wanted kind or the three pickups needed to measure gaps, so the
        // loop searches for one that does. The flag makes the test fail if none of the 50 seeds
        // fits.
        bool seen = false;
        for (uint64_t seed = 1; seed <= 50 && !seen; ++seed) {
            director->streams.set_seed(static_cast<int64_t>(seed));
            loot->clear();
            loot->frame = 0;
            boss->set_position(Vector2(10.0f, 20.0f));
            boss->spawn_coins(false, false);
            // The first pickup falls before spawn_coins returns.
            ASSERT_EQ(loot->pickups.size(), 1u);
            // Moving the boss after the first pickup shows that later ones read its position when
            // they fall, not when the drop began.
            boss->set_position(Vector2(40.0f, 50.0f));
            step_frames(30);
            if (loot->pickups[0].kind != c.kind || loot->pickups.size() < 3) continue;
            seen = true;
            EXPECT_EQ(loot->pickups[0].position, Vector2(10.0f, 20.0f));
            for (size_t i = 1; i < loot->pickups.size(); ++i) {
                EXPECT_EQ(loot->pickups[i].kind, c.kind);
                EXPECT_EQ(loot->pickups[i].frame - loot->pickups[i - 1].frame, c.frames_apart);
                EXPECT_EQ(loot->pickups[i].position, Vector2(40.0f, 50.0f));
            }
            EXPECT_EQ(loot->paid(), loot->bookings[0]);
        }
        EXPECT_TRUE(seen);
    }
}

TEST_F(MobDropsTest, FreeingTheUnitMidDropGivesBackTheRestOfItsBooking) {
    Mob* boss = add_dropper(300.0, true);
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        director->streams.set_seed(static_cast<int64_t>(seed));
        loot->clear();
        boss->spawn_coins(false, false);
        step_frames(2);
        // Looks for a drop caught halfway: at least two pickups down and coins still owed. In
        // battle, pickups land two frames apart, so two frames bring the second one.
        if (loot->pickups.size() >= 2 && loot->paid() < loot->bookings[0]) break;
        // Lets an unsuitable drop finish, so its late pickups don't land in the next seed's
        // record.
        step_frames(30);
    }
    ASSERT_EQ(loot->bookings.size(), 1u);
    const int64_t booked = loot->bookings[0];
    const int64_t spawned = loot->paid();
    ASSERT_LT(spawned, booked) << "no seed left pickups to spread";
    const size_t fallen = loot->pickups.size();
    boss->queue_free();
    step_frames(30);
    EXPECT_EQ(loot->pickups.size(), fallen);
    // The rest comes back as a single release. If 3000 were booked and 1000 had fallen, it would
    // be 2000. The fallen coins still count as pending.
    EXPECT_EQ(loot->releases, std::vector<int64_t>{booked - spawned});
    EXPECT_EQ(loot->booked, 0);
    EXPECT_EQ(loot->get_pending_coin_value(), spawned);
}

TEST_F(MobDropsTest, SameSeedSameDropsAndOnlyTheLootStreamMoves) {
    // Flattens a drop into one list of numbers so that two runs can be compared whole. Value times
    // ten plus kind keeps both readable as long as the kind is a single digit, so 25 coins of kind
    // 1 give 251.
    auto run = [this](uint64_t seed) {
        Mob* boss = add_dropper(150.0, true);
        boss->item_tags = Dictionary{{StringName("idol_of_skill"), int64_t{2}}};
        drop(boss, seed);
        std::vector<int64_t> out = loot->bookings;
        for (const auto& p : loot->pickups)
            out.push_back(p.value * 10 + p.kind);
        for (const auto& g : loot->gems) {
            out.push_back(g.coins);
            EXPECT_DOUBLE_EQ(g.mult, 1.4);
        }
        // Frees the boss and steps a frame so that it is gone before the next run adds its own.
        boss->queue_free();
        step_frames(1);
        return out;
    };
    EXPECT_EQ(run(99), run(99));
    EXPECT_NE(run(99), run(100));

    for (RNG::Stream other : {RNG::COMBAT, RNG::TARGET, RNG::STATS, RNG::SPAWNING}) {
        // Notes the first value of another stream, reseeds and drops. The same value must come out
        // afterwards, which shows that the drop took nothing from that stream.
        director->streams.set_seed(5);
        const double first = director->streams.randf(other);
        director->streams.set_seed(5);
        add_dropper(150.0, true)->spawn_coins(false, false);
        EXPECT_DOUBLE_EQ(director->streams.randf(other), first) << other;
    }
}

TEST_F(MobDropsTest, AdventureDropsAreMostlyLootInOneFewerPickup) {
    gm->run().game_mode = GameManager::ADVENTURE;
    adventure->waves = 0;
    director->wave = 500; // the adventure's own count decides
    Mob* mob = add_dropper(1.0);
    int paid = 0, as_loot = 0;
    // The larger sample narrows the spread enough to tell a loot share of 0.85 to within 0.04.
    constexpr uint64_t MANY = 2000;
    for (uint64_t seed = 1; seed <= MANY; ++seed) {
        // Eight frames are enough here: a level-1 drop has at most three pickups, and even two
        // frames apart they are down after four.
        drop(mob, seed, false, false, 8);
        if (loot->bookings.empty()) continue;
        ++paid;
        // The first pickup's kind stands for the whole drop, since one drop does not mix coins and
        // loot.
        if (loot->pickups[0].kind == Loot::LOOT) {
            ++as_loot;
            EXPECT_LE(loot->pickups.size(), 2u) << "one pickup fewer below 100";
        }
    }
    EXPECT_GT(paid, static_cast<int>(0.76 * MANY)) << "wave 0 chance";
    EXPECT_LT(paid, static_cast<int>(0.85 * MANY));
    EXPECT_NEAR(static_cast<double>(as_loot) / paid, 0.85, 0.04);

    // Half drops and bounties always fall as coins; the gem attempt is told the adventure's wave.
    adventure->waves = 37;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        drop(mob, seed, false, true);
        ASSERT_FALSE(loot->pickups.empty());
        EXPECT_EQ(loot->pickups[0].kind, Loot::COIN);
        ASSERT_EQ(loot->gems.size(), 1u);
        EXPECT_EQ(loot->gems[0].wave, 37);
    }
}

TEST_F(MobDropsTest, FarAboveTheSoftCapADropKeepsATenth) {
    struct Case {
        GameManager::GameMode mode;
        int64_t coins;
        Array adventure_loot;
    };
    // In adventure mode the coins held are counted from the adventure's loot. The bank is at zero
    // in that case, yet the hoard must cut the drop just as a full bank does in battle.
    const Array hoard{0, 0, 0, 0, 0, int64_t{999999999}};
    for (const Case& c : std::vector<Case>{{GameManager::BATTLE, 999999999, Array{0, 0, 0, 0, 0, 0}},
                                           {GameManager::ADVENTURE, 0, hoard}}) {
        gm->run().game_mode = c.mode;
        gm->resources().coins = c.coins;
        adventure->loot = c.adventure_loot;
        Mob* boss = add_dropper(100.0, true);
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            drop(boss, seed, false, true);
            ASSERT_EQ(loot->bookings.size(), 1u);
            ASSERT_FALSE(loot->gems.empty());
            // The gem attempt carries the amount before the reducer; a boss bounty pays 4 x its tenth.
            const double amount = static_cast<double>(loot->gems[0].coins);
            // The tenth is rounded up before it is multiplied. An amount of 45 gives 4.5, then 5,
            // then 20 coins; multiplying first would give 18.
            EXPECT_EQ(loot->bookings[0], 4 * static_cast<int64_t>(std::ceil(amount * 0.1)));
        }
    }
}

TEST_F(MobDropsTest, NothingFallsForASimulacrumOrBelowOneCoin) {
    Mob* copy = add_dropper(5.0, true);
    copy->is_simulacrum = true;
    director->streams.set_seed(3);
    // Seeing this same value again after spawn_coins proves that the simulacrum's drop ended
    // before any loot draw.
    const double first = director->streams.randf(RNG::LOOT);
    director->streams.set_seed(3);
    copy->spawn_coins(false, true);
    EXPECT_DOUBLE_EQ(director->streams.randf(RNG::LOOT), first);

    // A level-0 boss rounds to no coins: no drop and not even its gem attempts.
    Mob* nobody = add_dropper(0.0, true);
    drop(nobody, 3, false, true);
    EXPECT_TRUE(loot->pickups.empty());
    EXPECT_TRUE(loot->gems.empty());
    EXPECT_TRUE(loot->bookings.empty());
}

TEST_F(MobDropsTest, WithoutALootManagerTheDropIsOnlyRecorded) {
    loot->queue_free();
    step_frames(1);
    // The pointer is cleared because its node is gone. The frame had to be stepped before this, as
    // step_frames and drop both use the pointer; from here on the test calls the mob directly.
    loot = nullptr;
    Mob* mob = add_dropper(10.0);
    director->streams.set_seed(4);
    // A half drop is used because that is the kind recorded in the mob's own dropped_coins.
    mob->spawn_coins(true, false);
    EXPECT_GT(special_stat(mob, "dropped_coins"), 0.0);
    // With no manager to receive them, these two calls only have to return without failing.
    mob->drop_potion(Loot::HP_UP, 2);
    mob->drop_item();
}

TEST_F(MobDropsTest, DyingBossDropsThroughItsDeath) {
    Mob* boss = add_dropper(20.0, true);
    boss->max_health = 100.0;
    boss->current_health = 100.0;
    boss->entered_play();
    // This takes all 100 health. The test doesn't call spawn_coins itself, and steps no frame
    // before checking, so the booking must come from the death within this call.
    boss->change_health(0.0, -1.0);
    ASSERT_EQ(loot->bookings.size(), 1u);
    EXPECT_GT(loot->bookings[0], 0);
    EXPECT_EQ(loot->count_gems(true), 1u);
}

TEST_F(MobDropsTest, AFallenHeroDropsButASummonDoesNot) {
    for (const bool summon : {false, true}) {
        // Both passes use the same seed, so the summon flag is the one difference between them.
        director->streams.set_seed(1);
        loot->clear();
        auto* unit = tree->get_root()->create_child<Character>();
        unit->kind = Character::Kind::HERO;
        unit->is_summon = summon;
        unit->tag_manager = std::make_unique<testing::PassThroughTagRules>();
        unit->character_manager = director;
        unit->level = 20.0;
        unit->init_stats();
        unit->max_health = 100.0;
        unit->current_health = 100.0;
        unit->entered_play();
        unit->change_health(0.0, -1.0);
        // Either a booking or a pickup counts as a drop, so the test does not depend on what the
        // hero happens to leave.
        EXPECT_EQ(loot->bookings.size() + loot->pickups.size() > 0, !summon) << "summon " << summon;
        // Pickups still to come from the first pass land now, before the next pass clears the
        // record.
        step_frames(10);
    }
}

TEST_F(MobDropsTest, PotionsAndItems) {
    Mob* mob = add_dropper(3.0);
    mob->set_position(Vector2(7.0f, 8.0f));
    mob->drop_potion(Loot::DRAUGHT, 3);
    mob->drop_potion(Loot::HP_UP, 1);
    // A count of zero drops nothing, which is why the expected list has just one HP_UP.
    mob->drop_potion(Loot::HP_UP, 0);
    mob->drop_item(2);
    std::vector<int64_t> kinds;
    for (const auto& p : loot->pickups) {
        kinds.push_back(p.kind);
        EXPECT_EQ(p.value, 0);
        EXPECT_EQ(p.position, Vector2(7.0f, 8.0f));
        // Potions and items carry no coin value, so they must not be marked as part of a booking.
        EXPECT_FALSE(p.reserved);
    }
    EXPECT_EQ(kinds, (std::vector<int64_t>{Loot::DRAUGHT, Loot::DRAUGHT, Loot::DRAUGHT, Loot::HP_UP,
                                           Loot::ITEM, Loot::ITEM}));
}

TEST_F(MobDropsTest, RunningAway) {
    // Each case gives the kind of retreat, the animation playing at that moment and the two
    // expected results. Idle animations give way to run_away at once, while an ability is left to
    // play and run_away waits in the queue. Experience is reported for a partial retreat, but not
    // for a summon.
    struct Case {
        bool partial, summon;
        std::string animation;
        bool plays_now;
        bool reports_exp;
    };
    for (const Case& c : std::vector<Case>{{true, false, "idle", true, true},
                                           {false, false, "flying_idle", true, false},
                                           {true, true, "idle", true, false},
                                           {false, false, "ability", false, false}}) {
        // The director is shared by all cases, so an event left from an earlier one would be
        // counted again.
        director->events.clear();
        Mob* mob = add_dropper(5.0);
        mob->is_summon = c.summon;
        mob->entered_play();
        mob->active = true;
        mob->presence().set_targetable(true);
        mob->speed_scale = 1.5;
        mob->presence().set_current_animation(c.animation);
        mob->running_away(c.partial);
        EXPECT_TRUE(mob->presence().is_running());
        EXPECT_FALSE(mob->active);
        EXPECT_FALSE(mob->presence().targetable());
        EXPECT_DOUBLE_EQ(mob->presence().animation_speed(), 1.5);
        if (c.plays_now) {
            EXPECT_EQ(mob->get_current_animation(), "run_away") << c.animation;
        } else {
            EXPECT_EQ(mob->get_current_animation(), c.animation);
            EXPECT_EQ(mob->presence().queued_animations(), std::vector<std::string>{"run_away"});
        }
        EXPECT_EQ(director->has_event("exp_distribute"), c.reports_exp);
        if (c.reports_exp) {
            // A partial retreat pays a quarter of the normal reward: 10 where a kill would give
            // 40.
            EXPECT_DOUBLE_EQ(director->event_total("exp_distribute"), mob->_get_normal_exp_reward() * 0.25);
        }
    }
}

TEST_F(MobDropsTest, MindControlMakesAMobRunForTenTicks) {
    Mob* mob = add_dropper(5.0);
    mob->entered_play();
    mob->active = true;
    mob->presence().set_current_animation("idle");
    // The call asks for 3, but the mob ends up with 10 ticks, so the amount passed does not set
    // how long it runs.
    EXPECT_TRUE(mob->try_add_forced_status(keys::status::MIND_CONTROL, 3));
    EXPECT_TRUE(mob->presence().is_running());
    EXPECT_FALSE(mob->active);
    EXPECT_EQ(mob->get_current_animation(), "run_away");
    EXPECT_EQ(mob->status_tags.get(keys::status::MIND_CONTROL, 0).as_int(), 10);
}

} // namespace
} // namespace game
