// Chains and bounces in a battle of scripted units: which units each hop reaches, at which multiplier,
// with which tags, what the rolls decide, and that nothing outlives the battle.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/units_test_support.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/stat_keys.h"
#include "scenes/objects/bounce_attack.h"
#include "scenes/objects/bounce_fx.h"
#include "scenes/objects/chain_lightning.h"
#include "scenes/objects/chain_lightning_fx.h"
#include "scenes/objects/follow_up_hits.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Vector2;
using testing::ScriptedUnit;

// Plays chains and bounces against mobs that each test lays out for itself, with geometry chosen
// so that distances alone decide who can be reached. The multipliers and tags recorded by the
// scripted units are then compared with values worked out by hand, or with rolls drawn beforehand
// from the same seed. A sequence is started on a handler taken from a static pool, advanced by
// run(), and read afterwards from the units, the handler's children and the pools.
class FollowUpTest : public testing::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        director->add_to_group(StringName("character_manager"));
        caster = add_scripted(Character::Kind::HERO, 100.0, Vector2(0.0f, 200.0f));
    }
    void TearDown() override {
        // Static pools carry over from test to test. The checks on exact pool sizes and on handler
        // reuse hold only if each test starts with empty ones.
        ChainLightning::pool().clear();
        BounceAttack::pool().clear();
        ChainLightningFX::pool().clear();
        BounceFX::pool().clear();
        BattleTest::TearDown();
    }
    // Mobs at the given x positions on one line, the first at the front.
    std::vector<ScriptedUnit*> mobs_at(const std::vector<float>& xs, float y = 0.0f) {
        std::vector<ScriptedUnit*> out;
        for (float x : xs)
            out.push_back(add_scripted(Character::Kind::MOB, 1000.0, Vector2(x, y)));
        return out;
    }
    void run(double seconds) {
        // There is always one frame more than the whole number asked for: run(0.02) plays 2
        // frames, run(0.05) plays 4 and run(0.1) plays 7. Tests that stop between two hops depend
        // on these small counts.
        const int n = static_cast<int>(seconds * 60.0) + 1;
        for (int i = 0; i < n; ++i) {
            director->msec += 17;
            tree->step(1.0 / 60.0);
        }
    }
    // Every multiplier that reached the units, in the order of the units.
    static std::vector<std::vector<double>> mults(const std::vector<ScriptedUnit*>& units) {
        std::vector<std::vector<double>> out;
        for (ScriptedUnit* u : units)
            out.push_back(u->seen_mults);
        return out;
    }
    // Starts a chain on a handler under the director and returns the handler, so that a test can
    // look at its lines, which are its children. The hits must be given time with run().
    ChainLightning* chain(const ChainSettings& s, Character* first) {
        ChainLightning* h = ChainLightning::get_handler(director);
        h->try_chain(caster, first, stats, 0, StringName("Chain Lightning"), s);
        return h;
    }

    ScriptedUnit* caster = nullptr;
    Dictionary stats{{StringName(keys::DEX), 10.0}, {StringName(keys::MAG), 10.0}};
};

// Whole numbers are cut, not rounded up: a tag power of 2.5 gives 2 waves, while its multiplier
// and chance keep their fractions.
TEST_F(FollowUpTest, CallerSettingsCutTheirWholeNumbersFromReals) {
    struct Case {
        const char* name;
        ChainSettings s;
        double mult;
        int64_t minimum, waves;
        double chance;
        int64_t range, type;
        bool include, big;
    };
    const Case cases[] = {
        {"tag power 2.5", ChainSettings::for_chain_lightning_tag(2.5), 0.8, 1, 2, 0.75, 75, 0, false, false},
        {"tag power 1", ChainSettings::for_chain_lightning_tag(1.0), 0.5, 1, 1, 0.6, 60, 0, false, false},
        {"oily lightning", ChainSettings::for_oily_lightning(), 0.5, 1, 1, 0.6, 60, 0, false, false},
        {"magma fault", ChainSettings::for_magma_fault(), 0.6, 0, 2, 0.25, 70, 2, false, false},
        {"brittle ice", ChainSettings::for_brittle_ice(), 1.0, 1, 1, 0.75, 50, 1, false, false},
        {"spell", ChainSettings::for_chain_lightning_spell(), 0.75, 1, 4, 0.75, 70, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.s.damage_mult, c.mult);
        EXPECT_EQ(c.s.minimum, c.minimum);
        EXPECT_EQ(c.s.max_chain, c.waves);
        EXPECT_DOUBLE_EQ(c.s.chance, c.chance);
        EXPECT_EQ(c.s.range, c.range);
        EXPECT_EQ(c.s.type, c.type);
        EXPECT_EQ(c.s.include_target, c.include);
        EXPECT_EQ(c.s.big, c.big);
    }
    // For a ricochet the minimum and maximum come out equal here, so all three hops are certain
    // and no roll shortens them.
    const BounceSettings ricochet = BounceSettings::for_ricochet(2.0, 1.0, true);
    EXPECT_EQ(ricochet.min_bounces, 3);
    EXPECT_EQ(ricochet.max_bounces, 3);
    EXPECT_EQ(ricochet.range, 120);
    EXPECT_DOUBLE_EQ(BounceSettings::for_arcane_repetition(true).chance, 1.0);
    EXPECT_DOUBLE_EQ(BounceSettings::for_arcane_repetition(false).chance, 0.5);
}

// Mobs 50 apart on a line, each in range only of its neighbours; rolls that cannot fail (chance 8 halves
// to 4, 2 and 1) or cannot succeed (chance -1).
TEST_F(FollowUpTest, ChainWavesHalveTheMultiplierAndStopAsTheSettingsSay) {
    struct Case {
        const char* name;
        ChainSettings s;
        int mob_count;
        std::vector<std::vector<double>> expected; // per mob, first target first
    };
    // In the first case the range of 70 reaches the mob 50 away but not the one at 100, so each
    // wave moves on by one mob: 0.75, 0.375, 0.1875, 0.09375. The sixth mob would need a fifth
    // wave. The minimum counts candidates, not promised hits: with a chance of -1 and a minimum of
    // 1 nobody is hit, and in the last case one neighbour against a minimum of 2 ends the chain
    // before it starts.
    const Case cases[] = {
        {"spell-like: first hit at 0.25, then halving waves",
         ChainSettings::from_reals(0.75, 1, 4, 8.0, 70, true, true, 0),
         6,
         {{0.25}, {0.75}, {0.375}, {0.1875}, {0.09375}, {}}},
        {"no neighbour in range: only the optional first hit",
         ChainSettings::from_reals(0.75, 1, 4, 8.0, 40, true, false, 0),
         3,
         {{0.25}, {}, {}}},
        {"rolls that never succeed hit nobody",
         ChainSettings::from_reals(0.5, 1, 3, -1.0, 70),
         3,
         {{}, {}, {}}},
        {"magma never runs a third wave",
         ChainSettings::from_reals(0.6, 0, 2, 8.0, 70, false, false, 2),
         4,
         {{}, {0.6}, {0.3}, {}}},
        {"fewer distinct candidates than the minimum ends the chain",
         ChainSettings::from_reals(0.5, 2, 3, 8.0, 70),
         3,
         {{}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> xs;
        // The distance of c from the start of the array is the case's index, so each line starts
        // 1000 further along, out of range of the earlier ones.
        for (int i = 0; i < c.mob_count; ++i)
            xs.push_back(1000.0f * static_cast<float>(&c - cases) + 50.0f * static_cast<float>(i));
        std::vector<ScriptedUnit*> line = mobs_at(xs);
        chain(c.s, line.front());
        run(1.0);
        // Exact equality works because halving a double loses no digits.
        EXPECT_EQ(mults(line), c.expected);
        // Units of a finished case are taken out of play before the next case sets up its own
        // line.
        for (ScriptedUnit* u : line)
            u->leave_play();
    }
}

TEST_F(FollowUpTest, HopsCarryOnlyTheirTypesTagsAndNeverCrossToTheOtherSide) {
    std::vector<ScriptedUnit*> line = mobs_at({0.0f, 40.0f});
    // The hero stands about 21 from the first mob, nearer than the second mob at 40, so only its
    // side keeps it from being hit.
    ScriptedUnit* hero_near = add_scripted(Character::Kind::HERO, 100.0, Vector2(20.0f, 5.0f));
    // The caster goes far outside the range of 70, which leaves hero_near as the one hero a hop
    // could reach.
    caster->set_position(Vector2(500.0f, 500.0f));
    chain(ChainSettings::from_reals(1.0, 1, 2, 8.0, 70, false, false, ChainLightning::MAGMA), line[0]);
    run(0.5);
    // The second wave could reach back to line[0], 40 away; a single entry here and none there
    // show that it finds nobody left.
    ASSERT_EQ(line[1]->seen_tags.size(), 1u);
    EXPECT_EQ(line[1]->seen_tags[0], ChainLightning::tags_of(ChainLightning::MAGMA));
    EXPECT_TRUE(hero_near->seen_mults.empty());
    EXPECT_TRUE(line[0]->seen_mults.empty()); // the first target is never hit again
}

TEST_F(FollowUpTest, EachSuccessfulRollLowersTheWaveChanceByATwelfth) {
    // One origin with four candidates; the wave chance starts at 0.6 and loses a twelfth per success.
    std::vector<ScriptedUnit*> mobs = mobs_at({0.0f, 10.0f, 20.0f, 30.0f, 40.0f});
    // The rolls are drawn once to predict the outcome, then the stream is seeded again so that the
    // chain draws the same four. This holds only while nothing else draws from the COMBAT stream
    // first, and while the chain rolls once per candidate in the order of mobs.
    director->streams.set_seed(77);
    std::vector<double> rolls;
    for (int i = 0; i < 4; ++i)
        rolls.push_back(director->streams.randf(RNG::COMBAT));
    std::vector<bool> expected;
    double chance = 0.6;
    for (double r : rolls) {
        // A roll equal to the chance succeeds. After one success 0.6 becomes 0.55, after two about
        // 0.504; a failure leaves the chance as it was.
        expected.push_back(r <= chance);
        if (r <= chance) chance *= 11.0 / 12.0;
    }
    director->streams.set_seed(77);
    chain(ChainSettings::from_reals(0.5, 1, 1, 0.6, 100), mobs[0]);
    run(0.3);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(!mobs[i + 1]->seen_mults.empty(), expected[i]) << "roll " << rolls[i];
    }
}

TEST_F(FollowUpTest, AUnitNearTwoOriginsIsHitOnceFromTheNearerOne) {
    // First target A; wave 1 hits B and C; D lies out of A's reach, 40 from B and 51 from C.
    std::vector<ScriptedUnit*> m = mobs_at({0.0f, 50.0f});
    ScriptedUnit* c = add_scripted(Character::Kind::MOB, 1000.0, Vector2(0.0f, 50.0f));
    // From A, D is about 64 away, past the range of 60, so it has to wait for the second wave,
    // where B and C both have it in range.
    ScriptedUnit* d = add_scripted(Character::Kind::MOB, 1000.0, Vector2(50.0f, 40.0f));
    ChainLightning* h = chain(ChainSettings::from_reals(1.0, 1, 2, 8.0, 60), m[0]);
    // Seven frames are enough for the first wave but must end before the second, which shows that
    // the waves are spaced in time.
    run(0.1);
    EXPECT_TRUE(d->seen_mults.empty());
    run(0.4);
    EXPECT_EQ(m[1]->seen_mults, std::vector<double>{1.0});
    EXPECT_EQ(c->seen_mults, std::vector<double>{1.0});
    // One entry of 0.5 rather than two: the second origin does not hit D again.
    EXPECT_EQ(d->seen_mults, std::vector<double>{0.5});
    EXPECT_TRUE(m[0]->seen_mults.empty());
    // The line that reaches D starts at B, the nearer origin.
    int to_d = 0;
    for (engine::Node* child : h->get_children()) {
        auto* fx = dynamic_cast<ChainLightningFX*>(child);
        if (fx != nullptr && fx->target_position == d->get_global_position()) {
            EXPECT_EQ(fx->get_global_position(), m[1]->get_global_position());
            ++to_d;
        }
    }
    // Guards the loop above, whose position check would pass unnoticed if no line led to D.
    EXPECT_EQ(to_d, 1);
}

TEST_F(FollowUpTest, HopsBeyondTheEffectCapAreNotDrawnButEveryHitLands) {
    gm->settings().set(StringName(keys::setting::VFX_LIMIT), int64_t{0});
    // With setting 0 the cap is 50, and these 51 group members exceed it before the chain starts.
    for (int i = 0; i < 51; ++i)
        tree->get_root()->create_child<engine::Node>()->add_to_group(StringName(follow_up::EFFECT_GROUP));
    std::vector<ScriptedUnit*> line = mobs_at({0.0f, 50.0f, 100.0f});
    ChainLightning* h = chain(ChainSettings::from_reals(1.0, 1, 2, 8.0, 60), line[0]);
    run(0.5);
    EXPECT_EQ(mults(line), (std::vector<std::vector<double>>{{}, {1.0}, {0.5}}));
    // No line is even created, as opposed to created and hidden; the multipliers above are those
    // of a chain that is drawn.
    for (engine::Node* child : h->get_children())
        EXPECT_EQ(dynamic_cast<ChainLightningFX*>(child), nullptr);
}

TEST_F(FollowUpTest, PooledHandlersAndEffectsReturnExactlyOnce) {
    std::vector<ScriptedUnit*> line = mobs_at({0.0f, 50.0f, 100.0f});
    ChainLightning* h = chain(ChainSettings::from_reals(1.0, 1, 2, 8.0, 60), line[0]);
    EXPECT_TRUE(h->is_busy());
    run(1.5);
    EXPECT_FALSE(h->is_busy());
    // The handler must be in the pool once: a second entry would let two sequences share it.
    ASSERT_EQ(ChainLightning::pool().size(), 1u);
    EXPECT_EQ(ChainLightning::pool()[0].get(), h);
    int64_t lines = 0;
    for (engine::Node* child : h->get_children())
        if (auto* fx = dynamic_cast<ChainLightningFX*>(child)) {
            ++lines;
            // Both counters run on over a line's reuse, so equal values mean that each use was
            // given back once, neither lost nor released twice.
            EXPECT_EQ(fx->releases, fx->uses);
            EXPECT_FALSE(fx->is_visible());
        }
    // Two waves of one hit each draw two lines. They remain children of the handler while idle.
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(ChainLightningFX::pool().size(), 2u);
    // Idle lines have left the effect group, so they do not count towards the cap.
    EXPECT_EQ(tree->get_node_count_in_group(StringName(follow_up::EFFECT_GROUP)), 0);
    // The next chain takes the same handler and the idle lines again: nothing new is made.
    for (ScriptedUnit* u : line)
        u->seen_mults.clear();
    EXPECT_EQ(ChainLightning::get_handler(director), h);
    h->try_chain(caster, line[2], stats, 0, StringName("x"), ChainSettings::from_reals(1.0, 1, 2, 8.0, 60));
    run(1.5);
    // The second chain runs the other way, from line[2], and also needs two lines; a count of
    // still 2 shows that the idle ones were used.
    EXPECT_EQ(h->get_child_count(), 2);
    EXPECT_EQ(mults(line), (std::vector<std::vector<double>>{{0.5}, {1.0}, {}}));
}

TEST_F(FollowUpTest, ABattleTornDownMidSequenceLeavesNothingRunning) {
    std::vector<ScriptedUnit*> line = mobs_at({0.0f, 50.0f, 100.0f, 150.0f, 200.0f});
    auto* battle = tree->get_root()->create_child<engine::Node2D>("Battle");
    // An idle handler of the battle waits in the pool.
    ChainLightning* idle = ChainLightning::get_handler(battle);
    idle->recycle();
    ChainLightning* h = ChainLightning::get_handler(battle);
    // Taking the recycled handler back from the pool shows that recycle() had put it there.
    ASSERT_EQ(h, idle);
    h->try_chain(caster, line[0], stats, 0, StringName("x"), ChainSettings::from_reals(1.0, 1, 4, 8.0, 60));
    // The chain runs up from line[0] and the bounce down from line[4], so the second hop of each
    // would land on line[2].
    BounceAttack* b = BounceAttack::get_handler(battle);
    b->try_bounce(caster, line[4], stats, Dictionary{{StringName("damage"), 1}}, 0, StringName("y"),
                  BounceSettings::from_reals(1.0, 1, 4, 1.0, 0, 60));
    // b is taken, so this gets another handler and gives it straight back: an idle handler of the
    // battle is in the bounce pool when the battle is freed.
    BounceAttack::get_handler(battle)->recycle();
    // Four frames let the first hop of each sequence land and stop before the second, as the two
    // checks below confirm.
    run(0.05);
    ASSERT_EQ(line[1]->seen_mults.size(), 1u);
    ASSERT_EQ(line[3]->seen_mults.size(), 1u);
    // The scene goes, with the sequences' handlers, their lines and the units they were to reach.
    battle->queue_free();
    // line[2] is spared because it is the next target of both sequences: still alive, it would
    // record any hit that came after the teardown.
    for (size_t i = 0; i < line.size(); ++i)
        if (i != 2) line[i]->queue_free();
    run(1.5);
    EXPECT_TRUE(line[2]->seen_mults.empty());
    EXPECT_EQ(am->get_queued_count(), 0u);
    EXPECT_EQ(tree->get_node_count_in_group(StringName(follow_up::EFFECT_GROUP)), 0);
    // The pools still name the freed handlers; the next request drops them and makes a new one.
    ChainLightning* fresh = ChainLightning::get_handler(director);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->get_parent(), director);
    // An empty pool means that no stale entry is left and that a handler in use is not listed.
    EXPECT_TRUE(ChainLightning::pool().empty());
    BounceAttack* fresh_bounce = BounceAttack::get_handler(director);
    ASSERT_NE(fresh_bounce, nullptr);
    EXPECT_EQ(fresh_bounce->get_parent(), director);
}

TEST_F(FollowUpTest, RicochetMultipliersFallByAQuarterPerHop) {
    struct Case {
        const char* name;
        BounceSettings s;
        std::vector<double> expected; // every hit over the line, in hop order
    };
    // Each hop keeps three quarters of the last: 0.75, 0.5625, 0.421875, 0.31640625, all exact in
    // binary, so they can be compared with ==. Unlike a chain's, a bounce's minimum promises hops:
    // with a chance of -1 and a minimum of 2, two hops land and the roll for the third fails.
    const Case cases[] = {
        {"ricochet of four",
         BounceSettings::from_reals(0.75, 1, 4, 1.0, 0, 60),
         {0.75, 0.5625, 0.421875, 0.31640625}},
        {"one hop, no roll", BounceSettings::from_reals(1.0, 1, 1, -1.0, 1, 60), {1.0}},
        {"a failing roll after the minimum", BounceSettings::from_reals(1.0, 2, 4, -1.0, 0, 60), {1.0, 0.75}},
        {"with the first target at a quarter",
         BounceSettings::from_reals(1.0, 1, 1, 1.0, 0, 60, true),
         {0.25, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float base = 1000.0f * static_cast<float>(&c - cases);
        // A line: each hop has exactly one candidate.
        std::vector<ScriptedUnit*> line =
            mobs_at({base, base + 50.0f, base + 100.0f, base + 150.0f, base + 200.0f});
        BounceAttack* b = BounceAttack::get_handler(director);
        b->try_bounce(caster, line[0], stats, Dictionary{{StringName("damage"), 1}}, 0, StringName("r"), c.s);
        run(1.5);
        std::vector<double> got;
        for (ScriptedUnit* u : line)
            got.insert(got.end(), u->seen_mults.begin(), u->seen_mults.end());
        EXPECT_EQ(got, c.expected);
        for (ScriptedUnit* u : line)
            u->leave_play();
    }
}

TEST_F(FollowUpTest, ABounceCarriesACopyOfTheIncomingTagsAndDrawsNoRollBeforeItsMinimum) {
    std::vector<ScriptedUnit*> line = mobs_at({0.0f, 50.0f});
    const Dictionary incoming{{StringName("damage"), 1}, {StringName("magic"), 1}};
    director->streams.set_seed(5);
    // Stands in for the bounce's pick among one candidate, which uses up a draw even though the
    // answer can only be 0. The number drawn next is what the stream must give after the bounce.
    director->streams.randi_range(RNG::COMBAT, 0, 0);
    const double next_after_pick = director->streams.randf(RNG::COMBAT);
    director->streams.set_seed(5);
    BounceAttack* b = BounceAttack::get_handler(director);
    b->try_bounce(caster, line[0], stats, incoming, 0, StringName("r"),
                  BounceSettings::from_reals(1.0, 1, 1, 0.5, 1, 200));
    run(0.5);
    ASSERT_EQ(line[1]->seen_tags.size(), 1u);
    EXPECT_EQ(line[1]->seen_tags[0].get(StringName("bounce"), 0).as_int(), 1);
    EXPECT_TRUE(line[1]->seen_tags[0].has(StringName("magic")));
    // The mark is added to the bounce's own copy; writing it into the caller's dictionary would
    // show up here.
    EXPECT_FALSE(incoming.has(StringName("bounce")));
    // The bounce drew one pick and no chance roll.
    EXPECT_DOUBLE_EQ(director->streams.randf(RNG::COMBAT), next_after_pick);
}

TEST_F(FollowUpTest, ABounceWhoseCasterIsGoneStops) {
    std::vector<ScriptedUnit*> line = mobs_at({0.0f, 50.0f, 100.0f});
    BounceAttack* b = BounceAttack::get_handler(director);
    b->try_bounce(caster, line[0], stats, Dictionary{{StringName("damage"), 1}}, 0, StringName("r"),
                  BounceSettings::from_reals(1.0, 1, 3, 1.0, 0, 60));
    // Two frames: the first hop has landed and the second is still to come when the caster goes.
    run(0.02);
    caster->queue_free();
    // The fixture's pointer is dropped together with the unit, so nothing can reach the freed
    // caster through it.
    caster = nullptr;
    run(1.0);
    EXPECT_EQ(line[1]->seen_mults.size(), 1u);
    // With a chance of 1.0 and up to 3 hops the bounce would have gone on to line[2], 50 further;
    // only the missing caster stops it.
    EXPECT_TRUE(line[2]->seen_mults.empty());
    // The handler ends its sequence instead of waiting for the caster, so it does not stay busy.
    EXPECT_FALSE(b->is_busy());
}

} // namespace
} // namespace game
