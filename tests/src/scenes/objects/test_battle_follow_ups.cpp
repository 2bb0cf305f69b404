// The battle's handler of what the tag rules start around a unit: chains and bounces hop over the
// right units, zones and dice go to the grounds the director hands over, and neighbours are the unit's
// own side.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/units_test_support.h"
#include "engine/core/log_capture.h"
#include "resources/connection_faults.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "scenes/objects/battle_follow_ups.h"
#include "scenes/objects/bounce_attack.h"
#include "scenes/objects/bounce_fx.h"
#include "scenes/objects/chain_lightning.h"
#include "scenes/objects/chain_lightning_fx.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/dice_rolling.h"
#include "scenes/objects/follow_up_hits.h"
#include "scenes/objects/lingering_zone.h"
#include "scenes/objects/loot_object.h"
#include "scenes/objects/zone_manager.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Vector2;
using testing::ScriptedUnit;

// Stages one small battle and plays it frame by frame, so that each scripted unit's seen_mults
// shows whom a follow-up reached. All units stand on the line y = 100: the hero at x = 0, three
// mobs at 200, 230 and 260, and a fourth at 460, which is 200 from its nearest fellow. The tests
// start an effect, let run() play it out and only then read the lists.
class FollowUpsTest : public testing::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        director->add_to_group(StringName("character_manager"));
        follow = director->create_child<BattleFollowUps>();
        caster = add_scripted(Character::Kind::HERO, 100.0, Vector2(0.0f, 100.0f));
        for (float x : {200.0f, 230.0f, 260.0f})
            mobs.push_back(add_scripted(Character::Kind::MOB, 1000.0, Vector2(x, 100.0f)));
        far = add_scripted(Character::Kind::MOB, 1000.0, Vector2(460.0f, 100.0f));
    }
    void TearDown() override {
        // The pools are static and outlast the fixture, so they are emptied here; otherwise the
        // next test could be handed a handler or an arc of this one.
        ChainLightning::pool().clear();
        BounceAttack::pool().clear();
        ChainLightningFX::pool().clear();
        BounceFX::pool().clear();
        BattleTest::TearDown();
    }
    void run(double seconds) {
        // The extra step means that run(0.0) still plays one frame and run(2.0) plays 121. The
        // director's clock gains 17 ms per frame against the tree's 16.67, so it does not fall
        // behind the tree.
        const int n = static_cast<int>(seconds * 60.0) + 1;
        for (int i = 0; i < n; ++i) {
            director->msec += 17;
            tree->step(1.0 / 60.0);
        }
    }
    // Counts the node itself and its whole subtree, so a count from the root finds a zone under
    // whatever parent it was put.
    static int count_zones(engine::Node* node) {
        int n = dynamic_cast<LingeringZone*>(node) != nullptr ? 1 : 0;
        for (engine::Node* child : node->get_children())
            n += count_zones(child);
        return n;
    }

    // These are bare pointers that own nothing; a test that frees a unit must not read it
    // afterwards.
    BattleFollowUps* follow = nullptr;
    ScriptedUnit* caster = nullptr;
    std::vector<ScriptedUnit*> mobs;
    ScriptedUnit* far = nullptr;
    Dictionary stats{{StringName(keys::DEX), 10.0}, {StringName(keys::MAG), 10.0}};
};

// A collection takes every listed coin still lying on the field, once: not a coin that was never
// handed over, one taken off the list, one picked up already, or one that was freed.
TEST_F(FollowUpsTest, CollectingCoinsTakesTheListedCoinsOnTheFieldOnce) {
    auto coin = [this](int64_t value) {
        auto* made = tree->get_root()->create_child<LootObject>();
        made->current_item = LootObject::COIN;
        made->value = value;
        return made;
    };
    LootObject* a = coin(30);
    LootObject* b = coin(12);
    LootObject* unlisted = coin(500);
    LootObject* gone = coin(1000);
    LootObject* freed = coin(2000);
    for (LootObject* c : {a, gone, b, freed})
        follow->add_coin(c);
    follow->add_coin(a); // listed once
    follow->remove_coin(gone);
    freed->queue_free();
    // One frame is played so that the queued free is carried out before the list is read.
    run(0.0);
    std::vector<LootObject*> listed;
    follow->list_coins(listed);
    // The comparison is ordered: b comes out ahead of a, although a was added first.
    EXPECT_EQ(listed, (std::vector<LootObject*>{b, a}));
    // 30 + 12 = 42; had the second add_coin(a) made another entry, the sum would be 72.
    EXPECT_DOUBLE_EQ(follow->collect_coins(caster), 42.0);
    EXPECT_TRUE(a->picked_up);
    EXPECT_TRUE(b->picked_up);
    EXPECT_FALSE(unlisted->picked_up);
    EXPECT_FALSE(gone->picked_up);
    EXPECT_DOUBLE_EQ(follow->collect_coins(caster), 0.0);
}

TEST_F(FollowUpsTest, AChainFromTheTagHopsOverTheFirstUnitsSideWithinRange) {
    // The mob at 230 is 30 from the first unit. The one at 460 is 200 from the mob at 260, so it
    // stays out of reach even if the chain gets that far.
    follow->spawn_chain_lightning(caster, mobs[0], stats, 0, "Chain Lightning", 3.0);
    run(2.0);
    EXPECT_TRUE(mobs[0]->seen_mults.empty()) << "the first unit is not part of its own chain";
    EXPECT_FALSE(mobs[1]->seen_mults.empty());
    EXPECT_TRUE(far->seen_mults.empty()) << "200 pixels is beyond the chain's range";
    EXPECT_TRUE(caster->seen_mults.empty());
}

TEST_F(FollowUpsTest, ABounceGoesOnToOneNeighbourAtATime) {
    // The minimum and maximum are both 1, so the 0.65 chance does not matter. Both neighbours, 30
    // and 60 away, lie within the range of 120 and either may be picked, which is why the hits are
    // summed over the mobs.
    follow->spawn_bounce(caster, mobs[0], stats, Dictionary{{StringName("damage"), int64_t(1)}}, 0,
                         "Ricochet", 0.75, 1, 1, 0.65, 0, 120);
    run(2.0);
    size_t hit = 0;
    for (ScriptedUnit* m : mobs)
        hit += m->seen_mults.size();
    EXPECT_EQ(hit, 1u);
    EXPECT_TRUE(far->seen_mults.empty());
}

TEST_F(FollowUpsTest, ABouncesArcIsDrawnUnderTheNodeItsHandlerWasMadeUnder) {
    // Not the director and in no group: the handler draws where its maker put it, nothing is looked up.
    auto* layer = tree->get_root()->create_child<engine::Node2D>("Arcs");
    // One certain hop means exactly one arc to count.
    BounceSettings once;
    once.min_bounces = 1;
    once.max_bounces = 1;
    once.chance = 1.0;
    once.range = 120;
    BounceAttack::get_handler(layer)->try_bounce(caster, mobs[0], stats,
                                                 Dictionary{{StringName("damage"), int64_t(1)}}, 0,
                                                 StringName("Ricochet"), once);
    run(0.1);
    int arcs = 0;
    // A bounce's arc is a child of the handler's parent, beside the handler, unlike a chain's
    // lines, which are children of their handler.
    for (engine::Node* child : layer->get_children())
        arcs += dynamic_cast<BounceFX*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(arcs, 1);
}

TEST_F(FollowUpsTest, TheEffectCapFollowsTheGameStatesSettingAndAHopNeedsAParentForItsArcs) {
    const struct { int64_t setting, cap; } cases[] = {{0, 50}, {1, 100}, {2, 150}};
    for (const auto& c : cases) {
        gm->settings().set(StringName(keys::setting::VFX_LIMIT), c.setting);
        EXPECT_EQ(follow_up::effect_cap(gm), c.cap) << "setting " << c.setting;
    }
    EXPECT_EQ(follow_up::effect_cap(nullptr), 150) << "without a game state the default setting holds";
    EXPECT_FALSE(follow_up::may_draw_hop(*follow, nullptr, gm)) << "no parent for the arcs";
    gm->settings().set(StringName(keys::setting::VFX_LIMIT), int64_t{0});
    EXPECT_TRUE(follow_up::may_draw_hop(*follow, director, gm));
    // Plain nodes are enough, since membership of the group is what counts. Setting 0 caps the
    // effects at 50, so 51 is one too many.
    for (int i = 0; i < 51; ++i)
        tree->get_root()->create_child<engine::Node>()->add_to_group(StringName(follow_up::EFFECT_GROUP));
    EXPECT_FALSE(follow_up::may_draw_hop(*follow, director, gm)) << "more live effects than the cap";
}

TEST_F(FollowUpsTest, ZonesAndDiceGoToTheGroundsTheDirectorHandsOverAndAMissingOneIsReported) {
    // A zone manager in the tree is not enough: the follow-ups use what they were handed.
    auto made = std::make_unique<ZoneManager>();
    made->game_manager = gm;
    made->rng = &director->streams;
    auto* zones = tree->get_root()->add_child(std::move(made));
    {
        // The capture and the fault count cover just the calls made before the grounds are handed
        // over.
        engine::LogCapture log;
        ConnectionFaults::clear();
        EXPECT_FALSE(follow->has_zones());
        follow->spawn_zone_at(mobs[0], Dictionary{{StringName(keys::status::BURN), int64_t(3)}},
                              keys::status::BURN, caster, 0.6, 5.0);
        follow->spawn_dice(stats, caster);
        EXPECT_EQ(count_zones(tree->get_root()), 0);
        // A lower bound: the calls above must leave at least three faults between them, however
        // they are shared out.
        EXPECT_GE(ConnectionFaults::count(), 3);
        EXPECT_TRUE(log.has_error("the tag rules' follow-ups found no zone manager"));
        EXPECT_TRUE(log.has_error("the tag rules' gamble found no dice table"));
        // Without this the check for zero faults at the end would count the ones provoked here.
        ConnectionFaults::clear();
    }
    auto* dice = tree->get_root()->create_child<DiceHolder>();
    dice->set_game_state(gm);
    dice->set_random(&director->streams);
    follow->set_grounds(zones, dice);
    EXPECT_TRUE(follow->has_zones());
    // The same call as before; only set_grounds lies between the two, so the zone that now appears
    // is owed to it.
    follow->spawn_zone_at(mobs[0], Dictionary{{StringName(keys::status::BURN), int64_t(3)}},
                          keys::status::BURN, caster, 0.6, 5.0);
    EXPECT_EQ(count_zones(tree->get_root()), 1);
    follow->spawn_dice(stats, caster);
    EXPECT_EQ(dice->get_table()->get_child_count(), 2) << "a pair of dice thrown on the handed table";
    EXPECT_EQ(ConnectionFaults::count(), 0);
}

TEST_F(FollowUpsTest, NeighboursAreTheUnitsOwnSideWithinTheDistance) {
    std::vector<Character*> out;
    follow->nearby_characters(mobs[0], 60.0, out);
    // The mob at 260 is exactly 60 away, so the distance is inclusive. The unit asked about is not
    // its own neighbour.
    EXPECT_EQ(out, (std::vector<Character*>{mobs[1], mobs[2]}));
    out.clear();
    // An inactive unit is passed over although it still stands in range.
    mobs[1]->active = false;
    follow->nearby_characters(mobs[0], 60.0, out);
    EXPECT_EQ(out, std::vector<Character*>{mobs[2]});
}

} // namespace
} // namespace game
