// The worker-pool tag resolvers: what they refuse, how batches and hand-backs spread over ticks, that a
// gone unit's result is dropped, and that a batch gives exactly what the rule gives on the main thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "common/units_test_support.h"
#include "engine/threads/worker_thread_pool.h"
#include "interfaces/tag_continuation_interface.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "scenes/managers/combat_damage_tag_batch_resolver_node.h"
#include "scenes/managers/combat_damage_tag_threader.h"
#include "scenes/managers/combat_tag_batch_resolver.h"
#include "scenes/managers/combat_tag_rules.h"
#include "scenes/managers/combat_targeted_tag_batch_resolver_node.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// A unit that takes the results of both resolvers and keeps them in arrival order.
class ContinuingUnit : public Character, public DamageTagContinuation, public TargetedTagContinuation {
public:
    explicit ContinuingUnit(Kind k) : Character(k) {}
    // One hand-back as the unit received it; `targeted` tells which of the two resolvers it came
    // from.
    struct Delivery {
        Dictionary context;
        Dictionary result;
        bool targeted = false;
    };
    // Borrowed from the fixture, not owned. It must be set before the first result arrives, which
    // `continuing` does.
    std::vector<Delivery>* log = nullptr;
    void continue_receive_ability_after_damage_tags(const Dictionary& context,
                                                    const Dictionary& result) override {
        log->push_back({context, result, false});
    }
    void continue_receive_ability_after_targeted_tags(const Dictionary& context,
                                                      const Dictionary& result) override {
        log->push_back({context, result, true});
    }
};

// Puts both resolvers into the battle's tree, so stepping the tree ticks them, and gives them one
// pool of three workers. Every continuing unit writes to the same `deliveries`, which therefore
// shows the order across units as well as within one.
class ResolverTest : public testing::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        pool = std::make_unique<engine::WorkerThreadPool>(3);
        damage = tree->get_root()->create_child<CombatDamageTagBatchResolverNode>();
        targeted = tree->get_root()->create_child<CombatTargetedTagBatchResolverNode>();
        damage->set_worker_pool(pool.get());
        targeted->set_worker_pool(pool.get());
        // Needs the battle made by the base SetUp, so it cannot come earlier.
        unit = continuing();
    }
    void TearDown() override {
        // The resolvers wait for their batches before the pool goes.
        BattleTest::TearDown();
        pool.reset();
    }
    // Makes a living mob that accepts both kinds of result and ties it to the shared log.
    ContinuingUnit* continuing() {
        auto* u = add_typed<ContinuingUnit>(Character::Kind::MOB, 100.0);
        u->log = &deliveries;
        return u;
    }
    // One physics tick, after the batch in flight (if any) has finished on the pool.
    void tick_after_batch(CombatTagBatchResolver* r) {
        // The limit turns a batch that never finishes into a failed test instead of a hanging one.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (r->batch_in_flight() && !r->batch_finished() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const uint64_t before = tree->get_physics_frame();
        tree->step(1.0 / 60.0);
        // The tests count ticks, so a step that ran no physics tick or two of them would shift all
        // their numbers.
        ASSERT_EQ(tree->get_physics_frame(), before + 1);
    }
    // The damage carries the check's number through the rule, so a result can be matched to its
    // check. The poison tag gives the rule something to read without changing that damage.
    static Dictionary numbered(int64_t i) {
        return Dictionary{{"damage", double(i)}, {"status_tags", Dictionary{{keys::status::POISON, 2}}}};
    }

    // The resolvers keep only a raw pointer to this pool.
    std::unique_ptr<engine::WorkerThreadPool> pool;
    CombatDamageTagBatchResolverNode* damage = nullptr;
    CombatTargetedTagBatchResolverNode* targeted = nullptr;
    ContinuingUnit* unit = nullptr;
    std::vector<ContinuingUnit::Delivery> deliveries;
};

TEST_F(ResolverTest, TheDefaultsRefuseEveryCheckAndTheTicksDoNothing) {
    // Unit and pool are both in order here, so the refusal can only come from the resolver being
    // off by default.
    EXPECT_FALSE(damage->queue_damage_tag_check(unit, numbered(1), Dictionary()));
    EXPECT_FALSE(targeted->queue_targeted_tag_check(unit, Dictionary(), Dictionary()));
    EXPECT_FALSE(damage->has_pending_or_active_work());
    for (int i = 0; i < 3; ++i)
        tree->step(1.0 / 60.0);
    EXPECT_TRUE(deliveries.empty());
}

TEST_F(ResolverTest, AUnitWithoutTheContinuationOrGoneIsRefused) {
    damage->enabled = true;
    // A plain Character lacks the continuation interface, so there would be nobody to hand its
    // result to.
    Character* plain = add_unit(Character::Kind::MOB, 100.0);
    EXPECT_FALSE(damage->queue_damage_tag_check(plain, numbered(1), Dictionary()));
    EXPECT_FALSE(damage->queue_damage_tag_check(nullptr, numbered(1), Dictionary()));
    EXPECT_FALSE(damage->has_pending_or_active_work());

    // Without a pool nothing can run, so nothing is taken.
    damage->set_worker_pool(nullptr);
    // The resolver is still enabled and the unit is a good one, which leaves the missing pool as
    // the only ground for refusal.
    EXPECT_FALSE(damage->queue_damage_tag_check(unit, numbered(1), Dictionary()));
}

TEST_F(ResolverTest, EachTargetedPathHasItsOwnSwitchAndAMissingFlagIsTheFullPath) {
    targeted->enabled = true;
    // Without a `full_path` key the check counts as full: it is refused while only the fast path
    // is on and taken once the switches are swapped.
    const Dictionary full_missing;
    const Dictionary fast{{"full_path", false}};
    targeted->enable_full_path = false;
    targeted->enable_fast_path = true;
    EXPECT_FALSE(targeted->queue_targeted_tag_check(unit, full_missing, Dictionary()));
    EXPECT_TRUE(targeted->queue_targeted_tag_check(unit, fast, Dictionary()));
    targeted->enable_full_path = true;
    targeted->enable_fast_path = false;
    EXPECT_TRUE(targeted->queue_targeted_tag_check(unit, full_missing, Dictionary()));
    EXPECT_FALSE(targeted->queue_targeted_tag_check(unit, fast, Dictionary()));
}

TEST_F(ResolverTest, SixHundredChecksRunAs512And88AndComeBackInQueueOrder) {
    damage->enabled = true;
    // The number goes in twice, as damage through the rule and as `n` in the context around it, so
    // a result paired with the wrong context is noticed.
    for (int64_t i = 0; i < 600; ++i)
        ASSERT_TRUE(damage->queue_damage_tag_check(unit, numbered(i), Dictionary{{"n", i}}));
    EXPECT_TRUE(damage->has_pending_or_active_work());

    tick_after_batch(damage); // starts 512
    // A batch takes at most 512 checks: 600 - 512 = 88 stay queued.
    EXPECT_EQ(damage->pending_count(), 88u);
    EXPECT_TRUE(deliveries.empty());
    tick_after_batch(damage); // collects and hands back 512, starts 88
    EXPECT_EQ(deliveries.size(), 512u);
    EXPECT_EQ(damage->pending_count(), 0u);
    // The same tick that handed back the first batch also started the second, so the queue is
    // empty while work is still running.
    EXPECT_TRUE(damage->batch_in_flight());
    tick_after_batch(damage); // the last 88
    ASSERT_EQ(deliveries.size(), 600u);
    EXPECT_FALSE(damage->has_pending_or_active_work());

    for (int64_t i = 0; i < 600; ++i) {
        const auto& d = deliveries[size_t(i)];
        ASSERT_EQ(d.context.get("n").as_int(), i);
        EXPECT_EQ(d.result.get("damage").as_float(), double(i));
        // The caller passed only `n`; the resolver itself adds the target's id and reference to
        // the context.
        EXPECT_EQ(d.context.get("target_id").as_int(), int64_t(unit->get_instance_id().value));
        EXPECT_EQ(d.context.get("target_ref").as_object<Character>(), unit);
    }
}

TEST_F(ResolverTest, AHandBackBudgetOf200Gives200_200And112) {
    damage->enabled = true;
    // Limits how many results one tick hands back, not how many checks a batch runs: all 512 still
    // go out together.
    damage->max_results_to_apply_per_frame = 200;
    for (int64_t i = 0; i < 512; ++i)
        damage->queue_damage_tag_check(unit, numbered(i), Dictionary{{"n", i}});
    // This tick only starts the batch, so it is left out of the counts.
    tick_after_batch(damage);
    std::vector<size_t> per_tick;
    // 512 results at 200 a tick give 200, 200 and 112. The fourth tick shows that nothing is
    // handed back twice.
    for (int t = 0; t < 4; ++t) {
        const size_t before = deliveries.size();
        tick_after_batch(damage);
        per_tick.push_back(deliveries.size() - before);
        // Results waiting for their turn count as work, although no worker is busy with them any
        // more.
        EXPECT_EQ(damage->has_pending_or_active_work(), deliveries.size() < 512u);
    }
    EXPECT_EQ(per_tick, (std::vector<size_t>{200, 200, 112, 0}));
    // Splitting the hand-back over ticks must not disturb the queue order.
    for (size_t i = 0; i < deliveries.size(); ++i)
        ASSERT_EQ(deliveries[i].context.get("n").as_int(), int64_t(i));
}

TEST_F(ResolverTest, AResultForAUnitThatDiedLeftOrWasFreedIsDropped) {
    damage->enabled = true;
    ContinuingUnit* dead = continuing();
    ContinuingUnit* inactive = continuing();
    ContinuingUnit* freed = continuing();
    ContinuingUnit* alive = continuing();
    for (ContinuingUnit* u : {dead, inactive, freed, alive})
        damage->queue_damage_tag_check(u, numbered(1),
                                       Dictionary{{"who", int64_t(u->get_instance_id().value)}});
    // All four checks are accepted and started while their units are still fit. The changes come
    // afterwards, so only a test made at hand-back can drop the results.
    tick_after_batch(damage);
    dead->current_health = 0.0;
    inactive->active = false;
    // The director's list holds raw pointers, so the unit has to leave it before it is destroyed.
    director->mobs.erase(std::find(director->mobs.begin(), director->mobs.end(), freed));
    // remove_child gives up ownership of the node and the reset destroys it at once, so the
    // resolver has to find out that the target is gone without touching it.
    freed->get_parent()->remove_child(freed).reset();
    tick_after_batch(damage);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].context.get("who").as_int(), int64_t(alive->get_instance_id().value));
    // Dropped results are used up as well; none stays behind to keep the resolver busy.
    EXPECT_FALSE(damage->has_pending_or_active_work());
}

// Snapshots that exercise most of both passes.
std::vector<Dictionary> snapshot_table() {
    // The rules get the lists of buffs and debuffs as part of the snapshot, so a worker needs
    // nothing beyond its input.
    const Array buffs{keys::status::BUFF, keys::status::HASTE, keys::status::SHIELD, keys::status::REGEN};
    const Array debuffs{keys::status::POISON,     keys::status::BURN,   keys::status::STUN,
                        keys::status::SLOW,       keys::status::MARKED, keys::status::RUNIC_MARK,
                        keys::status::AEGIS_MARK, keys::status::FROZEN, keys::status::DOOM};
    std::vector<Dictionary> t;
    // An empty snapshot makes both rules fall back on their defaults for every key.
    t.push_back(Dictionary());
    t.push_back(Dictionary{{"damage", 40.0}, {"status_tags", Dictionary{{keys::status::SHIELD, -1}}}});
    // Dice are thrown beforehand and travel in `rolls`, so the same snapshot can give the same
    // result on any thread.
    t.push_back(
        Dictionary{{"damage", 33.0},
                   {"source_id", 4},
                   {"target_is_hero", true},
                   {"passive_tags", Dictionary{{keys::status::THORNS, 10}}},
                   {"attack_tags", Dictionary{{"idol_of_power", 2}, {"divine_shield", 1}}},
                   {"status_tags", Dictionary{{keys::status::ICE_SHIELD, -1}, {keys::status::MARKED, 3}}},
                   {"rolls", Dictionary{{keys::status::ICE_SHIELD, 0.1}}},
                   {"target_max_health", 50.0},
                   {"target_current_health", 40.0}});
    t.push_back(Dictionary{{"damage", 80.0},
                           {"attack_tags", Dictionary{{"heal", 1}}},
                           {"status_tags", Dictionary{{keys::status::DOOM, 2}, {"aura_improved_buffs", 1}}},
                           {"target_is_hero", true},
                           {"active_skill_tags", Dictionary{{"skill_first_aid", 20}}}});
    // Mixes buffs, debuffs and chance tags from a hero source. One roll is low and one high, 0.2
    // and 0.9, to vary the chance checks.
    t.push_back(Dictionary{{"incoming_tags", Dictionary{{keys::status::BUFF, 3},
                                                        {keys::status::POISON, 4},
                                                        {"poison_intensity", 2},
                                                        {"chain_lightning", 2},
                                                        {keys::status::ARMOR_BREAK, 3},
                                                        {"freeze_chance", 50},
                                                        {keys::status::AEGIS_MARK, 5},
                                                        {keys::status::RUNIC_MARK, 5}}},
                           {"rolls", Dictionary{{"freeze_chance", 0.2}, {"chain_lightning", 0.9}}},
                           {"status_tags", Dictionary{{keys::status::HASTE, 3}}},
                           {"buff_tags", buffs},
                           {"debuff_tags", debuffs},
                           {"target_is_mob", true},
                           {"source_id", 6},
                           {"source_is_hero", true},
                           {"source_chara_type", keys::DEX},
                           {"active_skill_tags", Dictionary{{"key_ricochet_shot", 2}}},
                           {"stats", Dictionary{{keys::DEX, 14.0}}}});
    // The only snapshot that asks for the fast path; the others leave the flag out and so take the
    // full one.
    t.push_back(Dictionary{{"full_path", false},
                           {"incoming_tags", Dictionary{{keys::status::FROZEN, 1},
                                                        {keys::status::BURN, 2},
                                                        {keys::status::HASTE, 3},
                                                        {keys::status::MARKED, 4}}},
                           {"resistances", Dictionary{{keys::status::BURN, true}}},
                           {"buff_tags", buffs},
                           {"debuff_tags", debuffs}});
    // The random buff and debuff are chosen beforehand too and named in the snapshot. The resist
    // roll of 0.7 lies above its chance of 0.5.
    t.push_back(
        Dictionary{{"incoming_tags", Dictionary{{"random_buff", 1}, {"random_debuff", 1}, {"inspire", 40}}},
                   {"chosen_random_buff", keys::status::REGEN},
                   {"chosen_random_debuff", keys::status::STUN},
                   {"target_is_hero", true},
                   {"status_resist_chance", 0.5},
                   {"rolls", Dictionary{{"status_resist_chance", 0.7}}},
                   {"target_current_charge", 30.0}});
    return t;
}

TEST_F(ResolverTest, BatchResultsEqualTheRuleOnTheMainThread) {
    // The path switches keep their defaults. Both kinds of snapshot are accepted below, so both
    // paths are on once the resolver is enabled.
    damage->enabled = true;
    targeted->enabled = true;
    const std::vector<Dictionary> table = snapshot_table();
    // Many copies of each case, so several workers run the same snapshots at once.
    for (int copy = 0; copy < 40; ++copy) {
        // Each snapshot goes to both resolvers, whichever rule it was written for. Seven cases in
        // forty copies make 280 checks for each, which fits into one batch.
        for (size_t i = 0; i < table.size(); ++i) {
            ASSERT_TRUE(damage->queue_damage_tag_check(unit, table[i], Dictionary{{"case", int64_t(i)}}));
            ASSERT_TRUE(targeted->queue_targeted_tag_check(unit, table[i], Dictionary{{"case", int64_t(i)}}));
        }
    }
    // The bound on rounds ends the loop even if a resolver never runs dry; the count after it then
    // fails.
    for (int t = 0;
         t < 10 && (damage->has_pending_or_active_work() || targeted->has_pending_or_active_work()); ++t) {
        // Each of these calls steps the whole tree and so ticks both resolvers; they differ only
        // in whose batch they wait for first.
        tick_after_batch(damage);
        tick_after_batch(targeted);
    }
    // 7 snapshots x 2 resolvers x 40 copies = 560 results, so none was lost or doubled.
    ASSERT_EQ(deliveries.size(), table.size() * 2 * 40);
    for (const auto& d : deliveries) {
        // The case number in the context leads back to the snapshot, so the comparison does not
        // depend on how the two resolvers' results are interleaved.
        const Dictionary& snapshot = table[size_t(d.context.get("case").as_int())];
        const Dictionary expected = d.targeted ? CombatTagRules::check_targeted_tags_data(snapshot)
                                               : CombatTagRules::check_damage_tags_data(snapshot);
        ASSERT_EQ(d.result, expected)
            << "case " << d.context.get("case").as_int() << (d.targeted ? " targeted" : " damage");
    }

    // The blocking variant uses the same pool and has to agree with the rule as well.
    CombatDamageTagThreader threader(*pool);
    for (const Dictionary& snapshot : table)
        EXPECT_EQ(threader.run_check_damage_tags_sync(snapshot),
                  CombatTagRules::check_damage_tags_data(snapshot));
}

TEST_F(ResolverTest, ACheckedSnapshotIsCopiedSoTheCallerMayChangeItAtOnce) {
    damage->enabled = true;
    Dictionary status{{keys::status::SHIELD, -1}};
    Dictionary snapshot{{"damage", 40.0}, {"status_tags", status}};
    damage->queue_damage_tag_check(unit, snapshot, Dictionary());
    // The check is still waiting in the queue here, as no tick has run. Both a nested dictionary
    // and a top-level value are changed, so a copy of the outer level alone might not be enough.
    status.erase(keys::status::SHIELD);
    snapshot["damage"] = 1.0;
    tick_after_batch(damage);
    tick_after_batch(damage);
    ASSERT_EQ(deliveries.size(), 1u);
    // Zero means the rule saw the shield and let it take the whole 40. The caller's later values,
    // no shield and a damage of 1, did not reach it.
    EXPECT_EQ(deliveries[0].result.get("damage").as_float(), 0.0);
}

// A resolver whose rule takes as long as its input asks, noting the physics tick each result comes
// back on.
class TimedRuleResolver : public CombatTagBatchResolver {
public:
    // Hands the base its rule as a plain function and switches itself on, since a resolver starts
    // disabled.
    TimedRuleResolver() : CombatTagBatchResolver("TimedRuleResolver", &rule, "timed rule: ") {
        enabled = true;
    }
    bool queue(Character* target, int64_t work_msec) {
        return queue_check(target, Dictionary{{"work_msec", work_msec}}, Dictionary());
    }
    std::vector<uint64_t> landed_on;

protected:
    // Takes every target, so these tests depend on timing alone and not on what the unit
    // implements.
    bool offers_continuation(Character* /*target*/) const override { return true; }
    void continue_target(Character* /*target*/, const Dictionary& /*context*/,
                         const Dictionary& /*result*/) override {
        // Notes the tick on which the result is handed back, not the moment a worker finished it.
        landed_on.push_back(get_tree()->get_physics_frame());
    }

private:
    // Runs on a worker thread. Being static, it can reach no member of the resolver and works from
    // its input alone.
    static Dictionary rule(const Dictionary& input) {
        std::this_thread::sleep_for(std::chrono::milliseconds(input.get("work_msec", int64_t(0)).as_int()));
        return input;
    }
};

// The results of a batch come back on the tick after the one that started it, whether the workers
// were done long before it or are still busy when it comes: how fast the machine runs them never
// moves the tick a result lands on.
TEST_F(ResolverTest, ABatchComesBackOnTheNextTickHoweverLongTheWorkersTake) {
    for (const int64_t work_msec : {int64_t(0), int64_t(60)}) {
        SCOPED_TRACE(work_msec);
        auto* timed = tree->get_root()->create_child<TimedRuleResolver>();
        timed->set_worker_pool(pool.get());
        // In the slow round only the third check takes 60 ms. The other three are done early, yet
        // they have to land together with it.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(timed->queue(unit, i == 2 ? work_msec : 0));
        tree->step(1.0 / 60.0); // starts the batch
        // The tick that started the batch; the results are expected exactly one later.
        const uint64_t started = tree->get_physics_frame();
        ASSERT_TRUE(timed->batch_in_flight());
        if (work_msec == 0) {
            // Long done on the pool before the next tick comes.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!timed->batch_finished() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // In the slow round nothing has waited for the workers, so this step itself has to block
        // until the batch is complete.
        tree->step(1.0 / 60.0);
        EXPECT_EQ(timed->landed_on, std::vector<uint64_t>(4, started + 1));
        EXPECT_FALSE(timed->has_pending_or_active_work());
        // Frees this round's resolver, so it is not ticked along with the next one.
        timed->get_parent()->remove_child(timed).reset();
    }
}

TEST_F(ResolverTest, AResolverFreedWithABatchInFlightWaitsForIt) {
    damage->enabled = true;
    // Exactly one full batch, so a single tick sends everything to the workers.
    for (int64_t i = 0; i < 512; ++i)
        damage->queue_damage_tag_check(unit, numbered(i), Dictionary());
    tree->step(1.0 / 60.0);
    ASSERT_TRUE(damage->batch_in_flight());
    // Destroys the resolver while workers may still be using its batch, so the destruction has to
    // wait for them.
    damage->get_parent()->remove_child(damage).reset(); // the battle is torn down mid-batch
    damage = nullptr;
    // Waiting for the batch is not the same as handing it back: the results of a freed resolver
    // reach no unit.
    EXPECT_TRUE(deliveries.empty());
}

} // namespace
} // namespace game
