/*
 * Sends whole hits through the receiver against fake units and a fake battle, then checks what
 * they leave behind: returned flags, health, reports, statistics, log events and shown texts. The
 * fixture prepares a target and a living sender, and each test changes some fields before it calls
 * the hit helper. The fake tag passes and the hit's own rolls draw from one shared stream, and a
 * second generator seeded alike repeats the draws, so their order is checked as well. Tests that
 * need certain rolls first search for a seed that yields them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../../common/combat_test_support.h"
#include "resources/hit_receiver.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::Variant;
using testing::FakeBattle;
using testing::FakeUnit;
using testing::make_stats;

Dictionary tags(const char* text) {
    return TagParser::parse_tags(text);
}

// A hero target and a living hero sender; hits that draw no roll unless a test asks for one.
class Receiving : public ::testing::Test {
protected:
    void SetUp() override {
        testing::seed_both(battle.streams, replay, 99);
        // The target's passes draw from the battle's stream, the same one the evade, block and
        // critical rolls use. The tests of the draw order depend on this sharing.
        target.rng = &battle.streams;
        target.active = true;
        // A maximum of 1000 keeps the limits easy to read: the damage floor is 10, the back row
        // cap a third of 1000 and the front row cap 500.
        target.max_health = 1000.0;
        target.current_health = 1000.0;
        target.hero_name = "Ada";
        target.character_class_name = "WARRIOR_CLASS_NAME";
        target.combat_log = engine::make_ref<CombatLogBuffer>();
        target.cached_stats_ = make_stats(0, 0, 0, 0, 0, 0);
        sender.active = true;
        sender.hero_name = "Bo";
        sender.character_class_name = "ROGUE_CLASS_NAME";
        // The id has to match the sender id that the hit helper passes, or the receiver would find
        // no living sender to credit.
        battle.living.emplace_back(7, &sender);
        // Marks the source of the hit as a hero. It belongs to the snapshot and not to the sender
        // unit, so a test can change it without touching the sender.
        snapshot.set(engine::StringName("is_hero"), true);
    }

    // Tags and stats are copied into members first, so they still exist after the call returns.
    // The snapshot is read as it stands at that moment, which lets a test alter it between two
    // hits.
    int64_t hit(const char* attack_tags, const Dictionary& stats, double mult = 1.0) {
        attack = tags(attack_tags);
        attack_stats = stats;
        const HitReceiver::Hit h{attack_stats, attack, mult, 3, "SLASH", 7, snapshot};
        return HitReceiver::receive_ability(target, h, battle);
    }
    // The report of the latest hit. It needs at least one report in the battle, so it must not be
    // used after a hit that files none, such as a hit that only applies a status.
    const TargetHitReport& report() const { return *battle.reports.back().second; }

    // Seeded like the battle's stream; it has to repeat each draw of the tested hit before the
    // next values of both can be compared.
    RNG replay;
    FakeUnit target;
    FakeUnit sender;
    FakeBattle battle;
    Dictionary snapshot;
    Dictionary attack;
    Dictionary attack_stats;
};

// "No rolls" tags: nothing is drawn for evade, block or crit.
constexpr const char* kSure = "damage, physical, truestrike, unblockable, no_crit";

// Both reasons for rejection are tried separately, first inactive with full health, then active
// with none. The hit must stop before the first tag pass, so neither the health nor the reports
// are touched.
TEST_F(Receiving, InactiveOrDeadTargetIsInvalid) {
    target.active = false;
    EXPECT_EQ(hit(kSure, make_stats(100, 0, 0, 0, 0, 0)), HitReceiver::INVALID);
    target.active = true;
    target.current_health = 0.0;
    EXPECT_EQ(hit(kSure, make_stats(100, 0, 0, 0, 0, 0)), HitReceiver::INVALID);
    EXPECT_EQ(target.pre_calls, 0);
    EXPECT_TRUE(target.health_changes.empty());
    EXPECT_TRUE(battle.reports.empty());
}

// Without a damage or heal tag, the attack stat of 100 plays no part. The pass after the hit still
// runs and is told that the hit connected, because that is where statuses and their text come
// from.
TEST_F(Receiving, StatusOnlyHitConnectsWithoutHealthOrReport) {
    target.post_text = "BUFFED";
    EXPECT_EQ(hit("stun:3", make_stats(100, 0, 0, 0, 0, 0)),
              HitReceiver::CONNECTED | HitReceiver::STATUS_ONLY);
    EXPECT_TRUE(target.health_changes.empty());
    EXPECT_TRUE(battle.reports.empty());
    ASSERT_EQ(target.post_calls.size(), 1u);
    EXPECT_TRUE(target.post_calls[0].target_alive && target.post_calls[0].hit_connected);
    ASSERT_EQ(target.texts.size(), 1u);
    EXPECT_EQ(target.texts[0], std::make_pair(std::string("BUFFED"), int64_t(1)));
}

// A small hit is not lifted straight to the floor but multiplied by 1.5 until it gets there. From
// 3 it goes to 4.5, 6.75 and 10.125, the first value not below 10.
TEST_F(Receiving, MinimumDamageFloorRaisesInPowerSteps) {
    target.damage_pass_result = 3.0;
    EXPECT_EQ(hit(kSure, make_stats(100, 0, 0, 0, 0, 0)), HitReceiver::CONNECTED);
    EXPECT_DOUBLE_EQ(report().damage.post_tag_damage, 3.0 * 1.5 * 1.5 * 1.5);
    // The health lost keeps its fraction: the raised amount is not rounded to a whole number.
    EXPECT_DOUBLE_EQ(target.current_health, 1000.0 - 10.125);
    EXPECT_DOUBLE_EQ(report().damage.final_damage, 10.125);

    // An amount that already equals the floor is left alone; one more step would have made it 15.
    target.damage_pass_result = 10.0;
    hit(kSure, make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(report().damage.post_tag_damage, 10.0);
}

TEST(HitReceiverFormulas, FloorsCapsAndProtection) {
    // One percent of 1000 is 10. The same share of a million would be 10000, but the first flag
    // holds the floor at 400 and both flags together at 40.
    EXPECT_DOUBLE_EQ(HitReceiver::minimum_damage_floor(1000, false, false), 10.0);
    EXPECT_DOUBLE_EQ(HitReceiver::minimum_damage_floor(1000000, true, false), 400.0);
    EXPECT_DOUBLE_EQ(HitReceiver::minimum_damage_floor(1000000, true, true), 40.0);
    EXPECT_DOUBLE_EQ(HitReceiver::apply_damage_floor(3, 10), 10.125);
    // Exactly reaching the floor takes no further step (the tolerance absorbs rounding).
    EXPECT_DOUBLE_EQ(HitReceiver::apply_damage_floor(10.0 / 1.5, 10), 10.0 / 1.5 * 1.5);
    EXPECT_DOUBLE_EQ(HitReceiver::apply_damage_floor(12, 10), 12);
    // Zero has to be let through unchanged, because multiplying it by 1.5 would never bring it any
    // closer to the floor.
    EXPECT_DOUBLE_EQ(HitReceiver::apply_damage_floor(0, 10), 0);

    // The arguments are the amount, the time left and the full length. The share taken off is left
    // / length, at most 0.75: 9 of 10 would remove 90 but removes only 75. The rest is rounded up,
    // and a length of zero or less switches the protection off.
    EXPECT_DOUBLE_EQ(HitReceiver::apply_spawn_protection(100, 9, 10), 25); // first quarter: capped at 0.75
    EXPECT_DOUBLE_EQ(HitReceiver::apply_spawn_protection(100, 5, 10), 50); // half way
    EXPECT_DOUBLE_EQ(HitReceiver::apply_spawn_protection(99, 1, 10), 90);  // ceiling(89.1)
    EXPECT_DOUBLE_EQ(HitReceiver::apply_spawn_protection(100, 0, 0), 100); // a timer of no length
    EXPECT_DOUBLE_EQ(HitReceiver::apply_spawn_protection(100, 5, -1), 100);

    // A third of the health applies only to row 0 with both flags unset. Either flag alone, or row
    // 1, raises the cap to half.
    EXPECT_DOUBLE_EQ(HitReceiver::row_cap(900, 0, false, false), 300);
    EXPECT_DOUBLE_EQ(HitReceiver::row_cap(900, 0, false, true), 450);
    EXPECT_DOUBLE_EQ(HitReceiver::row_cap(900, 0, true, false), 450);
    EXPECT_DOUBLE_EQ(HitReceiver::row_cap(900, 1, false, false), 450);
}

// The cap limits how much of a hero's health one hit can take, measured from the maximum and not
// from what is left. Tags with "special" skip it, so the full 900 is lost.
TEST_F(Receiving, RowCapsOnHeroesAndKillCreditBeforeTheCap) {
    struct Case {
        const char* name;
        int64_t row;
        bool front_empty;
        const char* extra;
        double expected_loss;
    };
    const std::vector<Case> cases = {
        {"back row behind a front row", 0, false, "", 1000.0 / 3.0},
        {"back row, front emptied", 0, true, "", 500.0},
        {"front row", 1, false, "", 500.0},
        {"special is not capped", 0, false, ", special", 900.0},
    };
    for (const Case& c : cases) {
        target.current_health = 1000.0;
        // Cleared for each row, so the check after the hit shows that 900 damage against 1000
        // health gave no credit for a kill.
        target.last_attacker = nullptr;
        target.row = c.row;
        battle.front_empty = c.front_empty;
        target.damage_pass_result = 900.0;
        const std::string t = std::string(kSure) + c.extra;
        hit(t.c_str(), make_stats(100, 0, 0, 0, 0, 0));
        EXPECT_NEAR(1000.0 - target.current_health, c.expected_loss, 1e-9) << c.name;
        EXPECT_EQ(target.last_attacker, nullptr) << c.name;
    }
    // A hit that would kill before the cap credits the kill although the cap leaves the hero alive.
    target.current_health = 400.0;
    target.row = 0;
    battle.front_empty = false;
    // 600 exceeds the 400 health left, so the sender is credited. The cap then cuts the loss to
    // 333.3 and about 66.7 health remains, which is why the flags must not include KILLED.
    target.damage_pass_result = 600.0;
    const int64_t flags = hit(kSure, make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_EQ(target.last_attacker, &sender);
    EXPECT_EQ(flags, HitReceiver::CONNECTED);
    EXPECT_NEAR(target.current_health, 400.0 - 1000.0 / 3.0, 1e-9);
}

// A hit of 80 against 50 health. The report, both units' statistics, the log and the battle's
// events all count the 50 really lost, so overkill does not inflate them.
TEST_F(Receiving, KilledIsPredictedAndRecorded) {
    target.current_health = 50.0;
    target.damage_pass_result = 80.0;
    battle.front_empty = true;
    const int64_t flags = hit(kSure, make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_EQ(flags, HitReceiver::CONNECTED | HitReceiver::KILLED);
    EXPECT_DOUBLE_EQ(report().damage.final_damage, 50.0);
    EXPECT_DOUBLE_EQ(report().hp_after, 0.0);
    EXPECT_EQ(report().result, "DAMAGED");
    EXPECT_DOUBLE_EQ(target.stat_total(keys::DAMAGE_TAKEN), 50.0);
    EXPECT_DOUBLE_EQ(sender.stat_total(keys::DAMAGE_DEALT), 50.0);
    EXPECT_EQ(sender.damage_dealt_calls, 1);
    // The number shown is the amount, not the health lost.
    EXPECT_EQ(target.texts.back().first, "80");
    ASSERT_EQ(target.combat_log->get_count(), 1);
    const Dictionary event = target.combat_log->read_event(0);
    EXPECT_EQ(event.get("reason").as_string(), "Attack");
    EXPECT_EQ(event.get("src_name").as_string(), "Bo");
    EXPECT_DOUBLE_EQ(event.get("amount").as_float(), 50.0);
    // The event shows the health after the hit, 0, and not the 50 the target had before it.
    EXPECT_DOUBLE_EQ(event.get("hp_cur").as_float(), 0.0);
    EXPECT_EQ(battle.statistics.back(), std::make_pair(std::string(keys::DAMAGE_DEALT), 50.0));
    EXPECT_EQ(battle.events.back(), std::make_pair(std::string("damage"), 50.0));
}

// The tag pass reduced the hit to nothing. That is neither blocked nor connected, so no flag is
// set and the pass after the hit does not run. A report is still filed, with no result text and
// the health unchanged.
TEST_F(Receiving, AbsorbedHitReturnsNoneAndShowsNothing) {
    target.damage_pass_result = 0.0;
    EXPECT_EQ(hit(kSure, make_stats(100, 0, 0, 0, 0, 0)), HitReceiver::NONE);
    EXPECT_TRUE(target.texts.empty());
    EXPECT_TRUE(target.health_changes.empty());
    EXPECT_TRUE(target.post_calls.empty());
    EXPECT_EQ(target.combat_log->get_count(), 0);
    ASSERT_EQ(battle.reports.size(), 1u);
    EXPECT_EQ(report().result, "");
    EXPECT_DOUBLE_EQ(report().hp_after, 1000.0);
}

// The halving happens before the damage floor and the health loss: 100 becomes 50 for a hero
// target. The health is refilled before each further hit, so that every loss is measured from
// 1000.
TEST_F(Receiving, HeroTargetsTakeHalfUnlessAntihero) {
    hit(kSure, make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(1000.0 - target.current_health, 50.0);
    EXPECT_DOUBLE_EQ(target.stat_total(keys::POTENTIAL_DAMAGE), 50.0);
    // This belongs to the attacker's snapshot, not to the target: the source decides whether a
    // hero target loses its halving.
    snapshot.set(engine::StringName("antihero"), true);
    target.current_health = 1000.0;
    hit(kSure, make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(1000.0 - target.current_health, 100.0);
    // Mobs are never halved.
    target.hero = false;
    // Switched off again so that the full 100 in the last step can only come from the target being
    // a mob.
    snapshot.set(engine::StringName("antihero"), false);
    target.current_health = 1000.0;
    hit(kSure, make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(1000.0 - target.current_health, 100.0);
}

// The target is still a hero, so the amount is halved as before. With a source that is not a hero,
// the base and the potential in the report are halved too and agree with the 50 that enters the
// tag pass.
TEST_F(Receiving, ReportOfANonHeroSourceShowsHalfBases) {
    snapshot.set(engine::StringName("is_hero"), false);
    hit(kSure, make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(report().damage.phys_base, 50.0);
    EXPECT_DOUBLE_EQ(report().damage.damage_potential, 50.0);
    EXPECT_DOUBLE_EQ(report().damage.pre_tag_damage, 50.0); // the halved amount entering the tag pass
    EXPECT_TRUE(battle.statistics.empty());                 // no store statistic for a non-hero source
}

// With 8 of 10 left the share would be 0.8 but is held at 0.75, so 25 of 100 gets through; with 5
// left it is half. A mob is used because a hero's halving would mix into these numbers.
TEST_F(Receiving, SpawnProtectionTakesAShareOfTheHit) {
    target.hero = false;
    target.protection_running = true;
    target.protection_length = 10.0;
    target.protection_left = 8.0;
    hit(kSure, make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(1000.0 - target.current_health, 25.0);
    target.current_health = 1000.0;
    target.protection_left = 5.0;
    hit(kSure, make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(1000.0 - target.current_health, 50.0);
}

// An amount of zero before any tag pass result counts as blocked, unlike a hit the pass itself
// reduces to zero, which returns no flag. The tags would allow all three rolls, so the equal next
// draws prove that the zero ended the hit first.
TEST_F(Receiving, ZeroAmountIsBlockedForMobsToo) {
    target.hero = false;
    EXPECT_EQ(hit("damage, physical", make_stats(0, 0, 0, 0, 0, 0)), HitReceiver::BLOCKED);
    EXPECT_EQ(target.texts.back().first, "BLOCKED");
    EXPECT_DOUBLE_EQ(target.stat_total(keys::ATTACKS_BLOCKED), 1.0);
    EXPECT_TRUE(battle.events.empty()); // the blocked-damage event is for heroes only
    // No evade, block or critical roll was made.
    EXPECT_EQ(battle.streams.randi(RNG::COMBAT), replay.randi(RNG::COMBAT));
}

// For a mob the evade and block rolls are made and then have no effect. They must still be drawn,
// or every later roll on the stream would change.
TEST_F(Receiving, MobsAreNeverReportedEvadedOrBlockedByRolls) {
    target.hero = false;
    target.cached_stats_ = make_stats(0, 0, 1000, 0, 1000, 1000); // chances at their 25 cap
    target.passive_tags = tags("evade_next, physical_shield");
    // At a chance of 25 about one roll in four succeeds, so 40 hits with two rolls each are bound
    // in practice to include successes that must be ignored. The no_crit tag keeps the count at
    // exactly two draws per hit.
    for (int i = 0; i < 40; ++i) {
        // Refilled each time, since a dead target would make the next hit invalid and leave its
        // two draws out.
        target.current_health = 1000.0;
        const int64_t flags = hit("damage, physical, no_crit", make_stats(50, 0, 50, 0, 0, 0));
        EXPECT_EQ(flags & (HitReceiver::EVADED | HitReceiver::BLOCKED), 0);
        EXPECT_TRUE(flags & HitReceiver::CONNECTED);
        // Both rolls were still drawn.
        replay.randi_range(RNG::COMBAT, 0, 99);
        replay.randi_range(RNG::COMBAT, 0, 99);
    }
    EXPECT_EQ(battle.streams.randi(RNG::COMBAT), replay.randi(RNG::COMBAT));
}

// The flags and the shown number describe the heal as cast, while the statistics and the log
// describe the health gained. At full health nothing is gained, so 40 is shown and nothing is
// recorded.
TEST_F(Receiving, HealAtFullHealthShowsItsNumberAndRecordsNothing) {
    EXPECT_EQ(hit("heal, magic", make_stats(0, 0, 0, 40, 0, 0)),
              HitReceiver::CONNECTED | HitReceiver::HEALED);
    EXPECT_EQ(target.texts.back(), std::make_pair(std::string("40"), int64_t(3)));
    EXPECT_EQ(target.combat_log->get_count(), 0);
    EXPECT_FALSE(sender.has_stat(keys::HEALING_DEALT));
    EXPECT_TRUE(battle.events.empty());
    EXPECT_EQ(report().result, "");

    // Only 10 health is missing, so 10 of the 40 counts as healing dealt and as the final amount
    // in the report.
    target.current_health = 990.0;
    hit("heal, magic", make_stats(0, 0, 0, 40, 0, 0));
    EXPECT_DOUBLE_EQ(target.current_health, 1000.0);
    EXPECT_DOUBLE_EQ(sender.stat_total(keys::HEALING_DEALT), 10.0);
    EXPECT_EQ(report().result, "HEALED");
    EXPECT_DOUBLE_EQ(report().damage.final_damage, 10.0);
    EXPECT_TRUE(report().was_heal);
    // Recorded before the change, showing the health after the heal.
    const Dictionary event = target.combat_log->read_event(0);
    EXPECT_DOUBLE_EQ(event.get("hp_cur").as_float(), 1000.0);
    EXPECT_EQ(event.get("reason").as_string(), "Healing");
}

// The reverb tag wins over auto_crit and switches off the passes before and after the hit. The
// amount is therefore just 100 halved for a hero target, and the text uses the style of an
// ordinary hit.
TEST_F(Receiving, ReverberationSkipsTheTagPassesAndNeverCrits) {
    hit("damage, physical, truestrike, unblockable, auto_crit, reverb", make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_EQ(target.pre_calls, 0);
    EXPECT_TRUE(target.post_calls.empty());
    EXPECT_FALSE(report().crit);
    EXPECT_EQ(target.texts.back().second, 1);
    EXPECT_DOUBLE_EQ(1000.0 - target.current_health, 50.0);
}

// The halved 50 times 1.5 gives 75. The second value of the shown text tells the styles apart: 2
// for a critical hit, 1 for an ordinary one and 3 for a heal.
TEST_F(Receiving, CriticalHitMultiplier) {
    battle.front_empty = true;
    hit("damage, physical, truestrike, unblockable, auto_crit", make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_TRUE(report().crit);
    EXPECT_DOUBLE_EQ(1000.0 - target.current_health, 75.0);
    EXPECT_EQ(target.texts.back().second, 2);
    EXPECT_DOUBLE_EQ(sender.stat_total(keys::CRITS), 1.0);
    // crit_up x1.25 and crit_dam_up v x v/10 on top of 1.5; boost_crit_damage only against mobs.
    battle.combat_skills.active_skill_tags = tags("boost_crit_damage:100");
    target.current_health = 1000.0;
    // The factors multiply: 50 x 1.5 x 1.25 x 2 = 187.5, which is rounded up to 188. The active
    // boost_crit_damage must not show here, as the target is still a hero.
    hit("damage, physical, truestrike, unblockable, auto_crit, crit_up, crit_dam_up:20",
        make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(1000.0 - target.current_health, std::ceil(50.0 * 1.5 * 1.25 * 2.0));
    target.hero = false;
    target.current_health = 1000.0;
    // The skill tags are still set, so the boost of 100 percent now applies: 100 x 1.5 x 2 = 300,
    // with no halving for a mob.
    hit("damage, physical, truestrike, unblockable, auto_crit", make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(1000.0 - target.current_health, 300.0);
}

// First seed for which pred holds on the replayed COMBAT sequence.
int64_t find_seed(const std::function<bool(RNG&)>& pred) {
    RNG probe;
    for (int64_t seed = 1; seed < 200000; ++seed) {
        // Seeding before every attempt lets the predicate start at the first draw. It must make
        // the same draws in the same order as the hit, including those of the tag passes, or the
        // seed will not fit.
        probe.set_seed(seed);
        if (pred(probe)) return seed;
    }
    // The search gave up. Seeds start at 1, so this value cannot be mistaken for a match.
    return -1;
}

TEST_F(Receiving, DrawOrderOnAHeroTarget) {
    // pre-pass, damage pass, evade roll, block roll, critical roll, post-pass.
    target.pre_pass_draws = 1;
    target.damage_pass_draws = 1;
    target.post_pass_draws = 1;
    // Evade and block chances are 0: both fail unless their roll is 0.
    const int64_t seed = find_seed([](RNG& r) {
        // These two draws stand in for the passes that run before the evade roll. Their values do
        // not matter, but leaving them out would test the wrong rolls.
        r.randf(RNG::COMBAT);
        r.randf(RNG::COMBAT);
        return r.randi_range(RNG::COMBAT, 0, 99) > 0 && r.randi_range(RNG::COMBAT, 0, 99) > 0;
    });
    ASSERT_GT(seed, 0);
    testing::seed_both(battle.streams, replay, seed);
    const int64_t flags = hit("damage, physical", make_stats(100, 0, 50, 0, 0, 0));
    EXPECT_TRUE(flags & HitReceiver::CONNECTED);
    // The replay has to follow the hit draw by draw, with fractional and whole draws in their
    // proper places. Swapping two steps in the receiver makes the comparisons below fail.
    const double pre = replay.randf(RNG::COMBAT);
    const double dmg = replay.randf(RNG::COMBAT);
    const int64_t evade = replay.randi_range(RNG::COMBAT, 0, 99);
    const int64_t block = replay.randi_range(RNG::COMBAT, 0, 99);
    const double crit = replay.randf_range(RNG::COMBAT, 0.0, 99.0);
    const double post = replay.randf(RNG::COMBAT);
    ASSERT_EQ(target.pass_draws.size(), 3u);
    EXPECT_EQ(target.pass_draws[0], pre);
    EXPECT_EQ(target.pass_draws[1], dmg);
    EXPECT_EQ(report().rolls.evade_roll, evade);
    EXPECT_EQ(report().rolls.block_roll, block);
    EXPECT_EQ(report().rolls.crit_roll, static_cast<int64_t>(std::floor(crit)));
    EXPECT_EQ(target.pass_draws[2], post);
    // The next value of both streams agrees, so the hit made exactly these six draws and no hidden
    // one after the last pass.
    EXPECT_EQ(battle.streams.randi(RNG::COMBAT), replay.randi(RNG::COMBAT));
}

// No seed has to be searched for, because a mob's hit connects whatever the evade and block rolls
// say.
TEST_F(Receiving, DrawOrderOfCriticalExtrasOnAMob) {
    // pre-pass, damage pass, evade, block, (auto crit: no roll), brittle, critical blast, post-pass.
    target.hero = false;
    target.pre_pass_draws = 1;
    target.damage_pass_draws = 1;
    target.post_pass_draws = 1;
    battle.combat_skills.active_skill_tags = tags("key_critical_blasts:50");
    hit("damage, physical, auto_crit, brittle_on_crit:10", make_stats(100, 0, 50, 0, 0, 0));
    const double pre = replay.randf(RNG::COMBAT);
    const double dmg = replay.randf(RNG::COMBAT);
    replay.randi_range(RNG::COMBAT, 0, 99);
    replay.randi_range(RNG::COMBAT, 0, 99);
    const double brittle = replay.randf(RNG::COMBAT);
    const double blast = replay.randf(RNG::COMBAT);
    const double post = replay.randf(RNG::COMBAT);
    ASSERT_EQ(target.pass_draws.size(), 3u);
    EXPECT_EQ(target.pass_draws[0], pre);
    EXPECT_EQ(target.pass_draws[1], dmg);
    EXPECT_EQ(target.pass_draws[2], post);
    // The seed is not picked for an outcome, so the check ties the effect to the roll instead: the
    // status must be forced exactly when its draw is at most 0.5. The blast is checked in the same
    // way against its 50 percent.
    EXPECT_EQ(!target.forced.empty() && target.forced[0].first == keys::status::BRITTLE, brittle <= 0.5);
    EXPECT_EQ(sender.aoe_calls, blast <= 0.5 ? 1 : 0);
    EXPECT_EQ(battle.streams.randi(RNG::COMBAT), replay.randi(RNG::COMBAT));
}

TEST_F(Receiving, GamblersFallacyMakesEveryBlastFireAndAGoneSenderDrawsNone) {
    target.hero = false;
    // A blast chance of 1 percent would hardly ever succeed. With the modifier it fires, yet the
    // roll is still drawn, as the single replayed draw shows.
    battle.combat_skills.active_skill_tags = tags("key_critical_blasts:1, mod_gamblers_fallacy");
    hit("damage, physical, truestrike, unblockable, auto_crit", make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_EQ(sender.aoe_calls, 1);
    replay.randf(RNG::COMBAT);
    EXPECT_EQ(battle.streams.randi(RNG::COMBAT), replay.randi(RNG::COMBAT));
    // Without a living sender no blast draw is made, and the placeholder takes the credit.
    FakeUnit dummy;
    battle.dummy = &dummy;
    // Removing the sender from the living leaves the hit with an id that matches nobody. The blast
    // needs a living sender, so its draw is skipped entirely instead of being drawn and ignored.
    battle.living.clear();
    target.current_health = 1000.0;
    // Enough to kill the full 1000 health, because only a killing hit sets the last attacker.
    target.damage_pass_result = 2000.0;
    hit("damage, physical, truestrike, unblockable, auto_crit", make_stats(100, 0, 0, 0, 0, 0));
    EXPECT_EQ(target.last_attacker, &dummy);
    EXPECT_FALSE(dummy.has_stat(keys::CRITS));
    EXPECT_EQ(battle.streams.randi(RNG::COMBAT), replay.randi(RNG::COMBAT));
}

// "mod_big_blasts" grows the critical blast by its percentage; a run value far out of range gives a
// bounded size instead of an undefined conversion.
TEST_F(Receiving, BigBlastsGrowTheCriticalBlastWithinABound) {
    struct Case {
        const char* skills;
        int64_t size;
    };
    // The size grows in percent and loses its fraction: 50 percent gives 15 and 25 percent gives
    // 12 from 12.5, which fits a basic size of 10. The two extreme rows are held between 0 and the
    // maximum.
    const std::vector<Case> cases = {
        {"key_critical_blasts:100", HitReceiver::CRIT_BLAST_SIZE},
        {"key_critical_blasts:100, mod_big_blasts:50", 15},
        {"key_critical_blasts:100, mod_big_blasts:25", 12},
        {"key_critical_blasts:100, mod_big_blasts:1e300", HitReceiver::MAX_CRIT_BLAST_SIZE},
        {"key_critical_blasts:100, mod_big_blasts:-1e300", 0},
    };
    target.hero = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skills);
        battle.combat_skills.active_skill_tags = tags(c.skills);
        target.current_health = 1000.0;
        // Reset to a value no blast has, so that an expected size of 0 proves a blast took place
        // and is not left over from an earlier row.
        sender.last_aoe_size = -1;
        hit("damage, physical, truestrike, unblockable, auto_crit", make_stats(100, 0, 0, 0, 0, 0));
        EXPECT_EQ(sender.last_aoe_size, c.size);
    }
}

// The target has no dexterity, so the whole chance of 0.5 comes from evade_next, despite the
// attacker's dexterity of 1000.
TEST_F(Receiving, HeroEvadesAndItsEffects) {
    target.chara_type = keys::DEX;
    target.passive_tags = tags("evade_next");
    target.item_tags = tags("item_crit_on_dodge:2");
    battle.combat_skills.active_skill_tags = tags("key_deflective_dodge");
    // The evade roll is the first draw of this hit, as the fake passes draw nothing here. Rolls up
    // to and including 50 succeed.
    const int64_t seed = find_seed([](RNG& r) { return r.randi_range(RNG::COMBAT, 0, 99) <= 50; });
    testing::seed_both(battle.streams, replay, seed);
    EXPECT_EQ(hit("damage, physical", make_stats(100, 0, 1000, 0, 0, 0)), HitReceiver::EVADED);
    EXPECT_DOUBLE_EQ(target.crit_mult, 1.1);
    EXPECT_EQ(target.texts.back().first, "DODGED");
    EXPECT_EQ(target.forced.back(), std::make_pair(std::string(keys::status::SHIELD), int64_t(-1)));
    EXPECT_DOUBLE_EQ(target.stat_total(keys::ATTACKS_DODGED), 1.0);
    EXPECT_EQ(report().result, "DODGED");
    ASSERT_EQ(target.post_calls.size(), 1u);
    // The pass after the hit runs even for a dodge, but is told that the hit did not connect.
    EXPECT_FALSE(target.post_calls[0].hit_connected);
    const Dictionary event = target.combat_log->read_event(0);
    EXPECT_EQ(event.get("etype").as_int(), CombatLogBuffer::DODGE);
    // The looser tolerance allows for a chance that the log keeps with less precision.
    EXPECT_NEAR(event.get("chance").as_float(), 0.5, 1e-6);
    EXPECT_TRUE(target.health_changes.empty());
    // An evade does not roll a block.
    replay.randi_range(RNG::COMBAT, 0, 99);
    EXPECT_EQ(battle.streams.randi(RNG::COMBAT), replay.randi(RNG::COMBAT));
}

// The seed makes the evade roll succeed and puts a value low enough for a block next, so an
// ordinary hit on this hero would be stopped. The unstoppable tag lets it through.
TEST_F(Receiving, UnstoppableHitsIgnoreSuccessfulRolls) {
    target.passive_tags = tags("evade_next, physical_shield");
    const int64_t seed = find_seed([](RNG& r) {
        return r.randi_range(RNG::COMBAT, 0, 99) <= 50 && r.randi_range(RNG::COMBAT, 0, 99) <= 25;
    });
    testing::seed_both(battle.streams, replay, seed);
    EXPECT_EQ(hit("damage, physical, unstoppable, no_crit", make_stats(100, 0, 1000, 0, 0, 0)),
              HitReceiver::CONNECTED);
    // The report records that the evade roll succeeded, not that the hit was avoided. Code that
    // reads it has to look at the result for what really happened.
    EXPECT_TRUE(report().evaded);
    EXPECT_EQ(report().result, "DAMAGED");
}

TEST_F(Receiving, HeroBlocksAndItsEffects) {
    target.cached_stats_ = make_stats(0, 0, 0, 0, 0, 0);
    target.passive_tags = tags("physical_shield, block_damage_buff");
    target.item_tags = tags("item_block_damage_up:2");
    // Evade chance 0 fails unless the roll is 0; the block chance is 25.
    const int64_t seed = find_seed([](RNG& r) {
        return r.randi_range(RNG::COMBAT, 0, 99) > 0 && r.randi_range(RNG::COMBAT, 0, 99) <= 25;
    });
    testing::seed_both(battle.streams, replay, seed);
    EXPECT_EQ(hit("damage, physical", make_stats(100, 0, 0, 0, 0, 0)), HitReceiver::BLOCKED);
    // The two bonuses add up to 1.16. Multiplying them would give 1.1 x 1.06 = 1.166, which this
    // check rejects.
    EXPECT_DOUBLE_EQ(target.attack_mult, 1.0 + 0.1 + 0.06);
    EXPECT_EQ(target.texts.back().first, "BLOCKED");
    // The blocked amount is the 50 that a hero target would have taken, not the 100 of the attack.
    EXPECT_EQ(battle.events.back(), std::make_pair(std::string("blocked_damage"), 50.0));
    EXPECT_EQ(battle.statistics.back(), std::make_pair(std::string("blocked_damage"), 50.0));
    EXPECT_EQ(report().result, "BLOCKED");
    EXPECT_EQ(target.combat_log->read_event(0).get("etype").as_int(), CombatLogBuffer::BLOCK);
}

// During fast forward the battle handles the hit itself and the receiver returns before its first
// tag pass, reporting a kill. The call counter tells this route from the ordinary one.
TEST_F(Receiving, EconomyFastForwardTakesEveryHitButOnTheFinalBoss) {
    battle.fast_forward = true;
    target.hero = false;
    EXPECT_EQ(hit(kSure, make_stats(100, 0, 0, 0, 0, 0)), HitReceiver::CONNECTED | HitReceiver::KILLED);
    EXPECT_EQ(battle.fast_forward_calls, 1);
    EXPECT_EQ(target.pre_calls, 0);
    target.is_boss = true;
    target.is_final_boss = true;
    // The final boss takes the ordinary route: the hit connects without a kill, and the counter
    // stays at 1.
    EXPECT_EQ(hit(kSure, make_stats(100, 0, 0, 0, 0, 0)), HitReceiver::CONNECTED);
    EXPECT_EQ(battle.fast_forward_calls, 1);
}

// The sender is looked up by its id among the living, so 7 leads to the unit registered in the
// fixture.
TEST_F(Receiving, AfterAttackedReactionReadsTheSummary) {
    Dictionary summary;
    summary.set(engine::StringName("sender_character_id"), int64_t(7));
    summary.set(engine::StringName(keys::ATTACKS_TAKEN), int64_t(3));
    HitReceiver::process_after_attacked_reaction(target, summary, battle);
    EXPECT_EQ(target.after_sender, &sender);
    EXPECT_EQ(target.after_attacks, 3);
    // An empty summary is valid: it gives no sender and counts as one attack.
    HitReceiver::process_after_attacked_reaction(target, Dictionary(), battle);
    EXPECT_EQ(target.after_sender, nullptr);
    EXPECT_EQ(target.after_attacks, 1);
    // Set to a value the reaction does not produce, so finding it unchanged proves that a dead
    // target does not react.
    target.after_attacks = -1;
    target.current_health = 0.0;
    HitReceiver::process_after_attacked_reaction(target, summary, battle);
    EXPECT_EQ(target.after_attacks, -1);
}

} // namespace
} // namespace game
