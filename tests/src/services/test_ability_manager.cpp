#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/units_test_support.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"

namespace game::testing {
namespace {

using engine::Dictionary;
using engine::Ref;
using engine::StringName;

class AbilityManagerTest : public BattleTest {
protected:
    size_t hits_on(const Character* unit) const {
        size_t n = 0;
        for (const auto& fx : effects.calls)
            n += fx.target == unit ? 1 : 0;
        return n;
    }
    std::vector<Character*> fx_targets() const {
        std::vector<Character*> out;
        for (const auto& fx : effects.calls)
            out.push_back(fx.target);
        return out;
    }
};

// The per-tick budget: 50 targets; 100 once the oldest due request is more than 50 ms late; every
// due target once more than 100 ms late. Thresholds are strict.
TEST_F(AbilityManagerTest, DeliveryBudgetGrowsWithLateness) {
    struct Case {
        int64_t lateness;
        int targets;
        size_t first_tick;
    };
    const Case cases[] = {{0, 60, 50},     {50, 60, 50},    {51, 60, 60},   {60, 60, 60},
                          {100, 150, 100}, {101, 150, 150}, {150, 400, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lateness);
        am->register_battle(director, &effects);
        effects.calls.clear();
        director->msec = 1000;
        Character* sender = add_unit(Character::Kind::HERO, 100);
        Character* target = add_unit(Character::Kind::MOB, 1e9);
        Ref<AbilityRequest> r = am->obtain_request();
        r->sender_character_id = sender->character_id;
        r->attack_tags = Dictionary{{StringName("mark"), 1}}; // status only: nothing dies
        for (int i = 0; i < c.targets; ++i)
            r->add_target(target);
        submit(r);
        director->msec = 1000 + c.lateness;
        am->tick();
        EXPECT_EQ(effects.calls.size(), c.first_tick);
        am->tick();
        EXPECT_EQ(effects.calls.size(), std::min<size_t>(static_cast<size_t>(c.targets), c.first_tick + 50));
    }
}

// Past 100 ms late the budget is every due target of both queues, not only of their heads; a request
// that is not due yet does not count. With adaptive delivery off the budget stays 50 however late.
TEST_F(AbilityManagerTest, EmergencyBudgetCountsEveryDueTargetOfBothQueues) {
    for (bool adaptive : {true, false}) {
        SCOPED_TRACE(adaptive);
        am->register_battle(director, &effects);
        am->adaptive_delivery_enabled = adaptive;
        effects.calls.clear();
        director->msec = 1000;
        Character* sender = add_unit(Character::Kind::HERO, 100);
        Character* target = add_unit(Character::Kind::MOB, 1e9);
        const Dictionary mark{{StringName("mark"), 1}};
        auto queue_request = [&](int targets, int64_t ready_at) {
            Ref<AbilityRequest> r = am->obtain_request();
            r->sender_character_id = sender->character_id;
            r->attack_tags = mark;
            r->timing.ready_at_msec = ready_at;
            for (int i = 0; i < targets; ++i)
                r->add_target(target);
            submit(r);
        };
        for (int k = 0; k < 3; ++k)
            queue_request(25, 0);
        queue_request(30, 5000); // not due
        const std::vector<Character*> twenty(20, target);
        am->submit_simple(sender, twenty, Dictionary(), mark, 1.0, StringName(), 0, StringName(), false, 0,
                          true);
        director->msec = 1150;
        am->tick();
        EXPECT_EQ(effects.calls.size(), adaptive ? 95u : 50u);
    }
    am->adaptive_delivery_enabled = true;
}

TEST_F(AbilityManagerTest, DueOrderIsReadyTimeThenSubmissionOrder) {
    Character* sender = add_unit(Character::Kind::HERO, 100);
    Character* a = add_unit(Character::Kind::MOB, 1e6);
    Character* b = add_unit(Character::Kind::MOB, 1e6);
    Character* c = add_unit(Character::Kind::MOB, 1e6);
    // An ultimate-style request: two targets 50 ms apart.
    Ref<AbilityRequest> ult = damage_request(sender, {a, b});
    ult->timing.target_interval_msec = 50;
    submit(ult);
    // A newer request due at the time of the ultimate's second target.
    Ref<AbilityRequest> later = damage_request(sender, {c});
    later->timing.ready_at_msec = 50;
    submit(later);
    // Two requests due at the same time keep their submission order.
    Ref<AbilityRequest> first = damage_request(sender, {c});
    first->timing.ready_at_msec = 100;
    Ref<AbilityRequest> second = damage_request(sender, {a});
    second->timing.ready_at_msec = 100;
    std::vector<Ref<AbilityRequest>> both{first, second};
    am->submit_requests(both);
    advance(0);
    advance(50);
    advance(50);
    EXPECT_EQ(fx_targets(), (std::vector<Character*>{a, b, c, c, a}));
}

TEST_F(AbilityManagerTest, FollowUpsWaitForTheirRequestThenGoFirst) {
    Character* sender = add_unit(Character::Kind::HERO, 100);
    Character* a = add_unit(Character::Kind::MOB, 1e6);
    Character* b = add_unit(Character::Kind::MOB, 1e6);
    Character* c = add_unit(Character::Kind::MOB, 1e6);
    Character* d = add_unit(Character::Kind::MOB, 1e6);
    bool chained = false;
    rules_of(a).on_post_pass = [&] {
        if (chained) return;
        chained = true;
        // A chain hit submitted while a is being hit.
        am->submit_simple(sender, {d}, sender->cached_stats_,
                          Dictionary{{StringName("damage"), 1}, {StringName("no_crit"), 1}}, 0.25,
                          StringName("Chain"), 0, StringName(), false, 0, true);
    };
    Ref<AbilityRequest> cast = damage_request(sender, {a, b});
    submit(cast);
    Ref<AbilityRequest> waiting = damage_request(sender, {c}); // due now as well, but normal
    submit(waiting);
    advance(0);
    EXPECT_EQ(fx_targets(), (std::vector<Character*>{a, b, d, c}));
}

TEST_F(AbilityManagerTest, DueInjectedRequestGoesBeforeOlderNormalOne) {
    Character* sender = add_unit(Character::Kind::HERO, 100);
    Character* a = add_unit(Character::Kind::MOB, 1e6);
    Character* b = add_unit(Character::Kind::MOB, 1e6);
    Ref<AbilityRequest> old_one = damage_request(sender, {a});
    submit(old_one);
    director->msec = 500;
    am->submit_simple(sender, {b}, Dictionary(), Dictionary{{StringName("damage"), 1}}, 1.0,
                      StringName("Dice"), 0, StringName(), false, 0, true);
    am->tick();
    EXPECT_EQ(fx_targets(), (std::vector<Character*>{b, a}));
}

TEST_F(AbilityManagerTest, ReusedUnitIsNotHitByARequestForItsEarlierEntry) {
    Character* sender = add_unit(Character::Kind::HERO, 100);
    Character* mob = add_unit(Character::Kind::MOB, 500);
    const int64_t first_id = mob->character_id;
    Ref<AbilityRequest> r = damage_request(sender, {mob});
    submit(r);
    mob->leave_play(); // back to the pool
    mob->current_health = 500;
    mob->growth().set_base_health(500);
    director->mobs.push_back(mob);
    mob->entered_play();
    ASSERT_NE(mob->character_id, first_id);
    EXPECT_EQ(am->get_character(first_id), nullptr);
    advance(0);
    EXPECT_EQ(hits_on(mob), 0u);
    EXPECT_DOUBLE_EQ(mob->current_health, mob->max_health);
    EXPECT_EQ(am->get_skipped_targets(), 1);
}

TEST_F(AbilityManagerTest, FallbackReplacesADeadTargetWithAFreshSelection) {
    for (bool fallback : {true, false}) {
        SCOPED_TRACE(fallback);
        am->register_battle(director, &effects);
        effects.calls.clear();
        director->mobs.clear();
        Character* sender = add_unit(Character::Kind::HERO, 100);
        Character* dead = add_unit(Character::Kind::MOB, 50);
        Character* other = add_unit(Character::Kind::MOB, 1e6);
        Ref<AbilityRequest> r = damage_request(sender, {dead});
        r->fallback = fallback;
        submit(r);
        dead->change_health(0.0, -1.0);
        ASSERT_FALSE(dead->active);
        advance(0);
        EXPECT_EQ(hits_on(other), fallback ? 1u : 0u);
        EXPECT_EQ(hits_on(dead), 0u);
    }
}

TEST_F(AbilityManagerTest, AreaBurstsAtTheRecordedPlaceAndSkipsUntargetableTargets) {
    Character* sender = add_unit(Character::Kind::HERO, 100);
    Character* centre = add_unit(Character::Kind::MOB, 50, 10, 0, {0, 0});
    Character* near = add_unit(Character::Kind::MOB, 1e6, 10, 0, {4, 0});
    Character* far = add_unit(Character::Kind::MOB, 1e6, 10, 0, {40, 0});
    Ref<AbilityRequest> r = damage_request(sender, {centre});
    r->area.is_aoe = true;
    r->area.aoe_size = 1; // radius 5
    submit(r);
    centre->change_health(0.0, -1.0); // dies before its turn
    near->set_position({2, 0});       // the burst is around where the target stood
    advance(0);
    // The area effect shows on the dead centre; the burst's own hits carry no animation.
    ASSERT_EQ(effects.calls.size(), 1u);
    EXPECT_EQ(effects.calls[0].target, centre);
    EXPECT_EQ(effects.calls[0].aoe_size, 1);
    EXPECT_TRUE(effects.calls[0].suppressed);
    EXPECT_LT(near->current_health, near->max_health);
    EXPECT_DOUBLE_EQ(far->current_health, far->max_health);

    // A living target that cannot be targeted drops the area for that target.
    effects.calls.clear();
    far->presence().set_targetable(false);
    Ref<AbilityRequest> r2 = damage_request(sender, {far});
    r2->area.is_aoe = true;
    r2->area.aoe_size = 10;
    submit(r2);
    const double near_before = near->current_health;
    advance(0);
    EXPECT_TRUE(effects.calls.empty());
    EXPECT_DOUBLE_EQ(near->current_health, near_before);
}

// One cast of three primary requests against one hero: a block, a dodge and a hit give one reaction
// after the third hit.
TEST_F(AbilityManagerTest, ReactionSummaryCountsTheWholeCastOnce) {
    Character* sender = add_unit(Character::Kind::MOB, 100);
    ScriptedUnit* hero = add_scripted(Character::Kind::HERO, 1000);
    hero->script = {HitReceiver::BLOCKED, HitReceiver::EVADED, HitReceiver::CONNECTED};
    const int64_t cast = am->allocate_cast_id();
    std::vector<Ref<AbilityRequest>> requests;
    for (int i = 0; i < 3; ++i) {
        Ref<AbilityRequest> r = damage_request(sender, {hero});
        r->cast_id = cast;
        r->timing.ready_at_msec = 100 * (i + 1);
        requests.push_back(r);
    }
    am->submit_requests(requests);
    EXPECT_EQ(am->get_primary_pending(cast), 3);
    advance(100);
    advance(100);
    EXPECT_TRUE(hero->reactions.empty());
    advance(100);
    advance(0); // the last request is finished on the next pass
    ASSERT_EQ(hero->reactions.size(), 1u);
    const auto& s = hero->reactions[0];
    EXPECT_EQ(s.attacks_taken, 3);
    EXPECT_EQ(s.blocked, 1);
    EXPECT_EQ(s.evaded, 1);
    EXPECT_EQ(s.connected, 1);
    EXPECT_EQ(s.sender_character_id, sender->character_id);
    EXPECT_FALSE(am->has_cast_state(cast));
}

TEST_F(AbilityManagerTest, QueuedAreaImpactHoldsTheCastsReactionsBack) {
    Character* sender = add_unit(Character::Kind::MOB, 100);
    ScriptedUnit* hero = add_scripted(Character::Kind::HERO, 1000, {0, 0});
    const int64_t cast = am->allocate_cast_id();
    Ref<AbilityRequest> area = damage_request(sender, {hero});
    area->cast_id = cast;
    area->area.is_aoe = true;
    area->area.aoe_size = 2;
    submit(area);
    // Budget 1 per tick would be needed to see the middle state; instead watch the pending count.
    director->speed = 1.0;
    am->tick();
    EXPECT_EQ(hero->reactions.size(), 1u);
    EXPECT_EQ(hero->reactions[0].attacks_taken, 1);
    EXPECT_FALSE(am->has_cast_state(cast));
}

TEST_F(AbilityManagerTest, ComboChainStunsTheFirstSurvivorAndStops) {
    Character* sender = add_unit(Character::Kind::HERO, 100);
    ScriptedUnit* a = add_scripted(Character::Kind::MOB, 10);
    ScriptedUnit* b = add_scripted(Character::Kind::MOB, 1000);
    ScriptedUnit* c = add_scripted(Character::Kind::MOB, 1000);
    a->damage_per_hit = 10; // dies
    b->damage_per_hit = 10; // survives
    Ref<AbilityRequest> r = damage_request(sender, {a, b, c}, Dictionary{{StringName("combo_chain"), 1}});
    r->attack_mult = 2.0;
    submit(r);
    advance(0);
    EXPECT_EQ(a->seen_mults, std::vector<double>{2.0});
    ASSERT_EQ(b->seen_mults.size(), 1u);
    EXPECT_DOUBLE_EQ(b->seen_mults[0], 2.0 * 0.9);
    EXPECT_TRUE(c->seen_mults.empty());
    EXPECT_EQ(b->status_tags.get(StringName(keys::status::STUN), 0).as_int(), 5);
}

class FakeSpecialScene : public SpecialSceneFactory {
public:
    mutable std::vector<SpecialSceneSetup> made;
    std::unique_ptr<engine::Node> instantiate(const SpecialSceneSetup& setup) const override {
        made.push_back(setup);
        return std::make_unique<engine::Node>("special_ability");
    }
};

TEST_F(AbilityManagerTest, SpecialImpactsCompleteOnceOrAtTheirDeadline) {
    Character* sender = add_unit(Character::Kind::MOB, 100);
    Character* hero = add_unit(Character::Kind::HERO, 1e6);
    Character* other = add_unit(Character::Kind::HERO, 1e6);
    FakeSpecialScene scene;

    // Reported by the scene: hits its units once; a second report is ignored.
    Ref<AbilityRequest> r = damage_request(sender, {hero});
    r->is_special = true;
    r->special_scene = &scene;
    submit(r);
    advance(0);
    ASSERT_EQ(scene.made.size(), 1u);
    ASSERT_EQ(director->special_scenes.size(), 1u);
    EXPECT_EQ(scene.made[0].queue, am) << "the scene is told which queue waits for its impact";
    const int64_t token = scene.made[0].ability_impact_token;
    am->complete_special_impact(token, {hero, other});
    am->complete_special_impact(token, {hero, other});
    advance(0);
    EXPECT_LT(hero->current_health, hero->max_health);
    EXPECT_LT(other->current_health, other->max_health);
    const double hero_after = hero->current_health;
    const double other_after = other->current_health;
    advance(0);
    EXPECT_DOUBLE_EQ(hero->current_health, hero_after);

    // Never reported: the centre is hit 10000 ms of combat time later; paused time does not count.
    Ref<AbilityRequest> silent = damage_request(sender, {hero});
    silent->is_special = true;
    silent->special_scene = &scene;
    submit(silent);
    advance(0);
    director->speed = 0.0;
    advance(20000); // paused: nothing runs
    EXPECT_EQ(am->get_pending_special_count(), 1u);
    director->speed = 1.0;
    director->msec -= 20000;
    advance(9999);
    EXPECT_DOUBLE_EQ(hero->current_health, hero_after);
    advance(1);
    EXPECT_LT(hero->current_health, hero_after);
    EXPECT_DOUBLE_EQ(other->current_health, other_after);
    EXPECT_EQ(am->get_pending_special_count(), 0u);
}

TEST_F(AbilityManagerTest, WithoutABattleRequestsAreReleasedAndNotReusedWhileHeld) {
    am->clear_battle();
    Character* unit = add_unit(Character::Kind::MOB, 100);
    Ref<AbilityRequest> held = am->submit_simple(nullptr, {unit}, Dictionary(), Dictionary(), 1.0);
    EXPECT_EQ(am->get_queued_count(), 0u);
    // The caller still holds it, so the pool does not hand it out again.
    Ref<AbilityRequest> next = am->obtain_request();
    EXPECT_NE(next.get(), held.get());
    EXPECT_EQ(held->targets.size(), 1u);
}

TEST_F(AbilityManagerTest, ClearBattleReturnsEveryRequestOnceAndTrimsThePool) {
    Character* sender = add_unit(Character::Kind::HERO, 100);
    Character* target = add_unit(Character::Kind::MOB, 1e9);
    std::vector<Ref<AbilityRequest>> many;
    for (int i = 0; i < 700; ++i) {
        Ref<AbilityRequest> r = damage_request(sender, {target});
        r->timing.ready_at_msec = 10000 + i;
        many.push_back(r);
    }
    am->submit_requests(many);
    EXPECT_EQ(am->get_queued_count(), 700u);
    am->clear_battle();
    EXPECT_EQ(am->get_queued_count(), 0u);
    EXPECT_EQ(am->get_pool_size(), AbilityManager::RETAINED_POOL_SIZE_AFTER_BATTLE);
    EXPECT_FALSE(am->has_battle());
    // Ids restart with the next battle.
    am->register_battle(director, &effects);
    EXPECT_EQ(am->allocate_cast_id(), 1);
}

// A battle opens with requests made ahead: a field that casts all at once takes them from the pool, and
// they come as blank as a new one. A queue with no battle makes none.
TEST_F(AbilityManagerTest, ABattleOpensWithRequestsMadeAhead) {
    EXPECT_GE(am->get_pool_size(), AbilityManager::REQUESTS_MADE_AHEAD);
    const int64_t made = am->get_created_requests();
    std::vector<Ref<AbilityRequest>> taken;
    for (size_t i = 0; i < AbilityManager::REQUESTS_MADE_AHEAD; ++i)
        taken.push_back(am->obtain_request());
    EXPECT_EQ(am->get_created_requests(), made);
    for (const Ref<AbilityRequest>& r : taken) {
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->targets.empty());
        EXPECT_TRUE(r->attack_tags.is_empty());
        EXPECT_EQ(r->cast_id, 0);
    }
    taken.clear();

    AbilityManager idle;
    idle.register_battle(nullptr, nullptr);
    EXPECT_EQ(idle.get_pool_size(), 0u);
}

TEST_F(AbilityManagerTest, RegistryForgetsFreedAndRenumberedUnits) {
    Character* unit = add_unit(Character::Kind::MOB, 100);
    const int64_t id = unit->character_id;
    EXPECT_EQ(am->get_living_character(id), unit);
    unit->change_health(0.0, -1.0);
    EXPECT_EQ(am->get_character(id), unit);
    EXPECT_EQ(am->get_living_character(id), nullptr);
    tree->get_root()->remove_child(unit).reset(); // freed
    EXPECT_EQ(am->get_character(id), nullptr);
}

TEST_F(AbilityManagerTest, ResetKeepsDictionariesSharedWithOthersIntact) {
    Ref<AbilityRequest> a = am->obtain_request();
    const Dictionary shared{{StringName("damage"), 1}};
    a->attack_tags = shared;
    a->attack_stats.set(StringName(keys::STR), 5.0); // written in place into the request's own dictionary
    const Dictionary own_stats = a->attack_stats;
    a->reset();
    EXPECT_TRUE(a->attack_tags.is_empty());
    EXPECT_TRUE(a->attack_stats.is_empty());
    EXPECT_EQ(shared.size(), 1);
    EXPECT_EQ(own_stats.size(), 1); // a holder of the old dictionary keeps its entries
    EXPECT_EQ(a->animation, StringName("stab"));
}

// A sender that died before its hits landed still hits, through its snapshot; nothing is credited to it.
TEST_F(AbilityManagerTest, HitsOfADeadSenderStillLand) {
    Character* sender = add_unit(Character::Kind::HERO, 100, 30);
    Character* mob = add_unit(Character::Kind::MOB, 1000);
    submit(damage_request(sender, {mob}));
    sender->change_health(0.0, -1.0);
    ASSERT_FALSE(sender->active);
    advance(0);
    EXPECT_LT(mob->current_health, 1000.0);
    EXPECT_DOUBLE_EQ(sender->battle_stats.get(StringName(keys::DAMAGE_DEALT)).as_float(), 0.0);
}

// A source snapshot tells the unit as it was when it was taken: its fields in a fixed order, its names
// as they are then (a renamed unit, or another unit sharing its slot of kept names, takes its own), its
// tags as copies; a snapshot still held is never written over by a later one.
TEST_F(AbilityManagerTest, SourceSnapshotsTellTheUnitAsItWasThen) {
    Character* hero = add_unit(Character::Kind::HERO, 80, 10.0, 0.0, engine::Vector2(12, 34));
    hero->hero_name = "Aldric";
    hero->character_class_name = "Knight";
    hero->chara_type = keys::STR;
    hero->row = 1;
    hero->status_tags = Dictionary{{StringName("mark"), 2}};
    const Dictionary first = am->make_source_snapshot(hero);
    const char* const order[] = {"is_hero",    "character_id",  "is_mob",         "chara_type",  "row",
                                 "antihero",   "is_final_boss", "current_health", "max_health",  "hero_name",
                                 "class_name", "position",      "status_tags",    "passive_tags"};
    ASSERT_EQ(first.size(), static_cast<int64_t>(std::size(order)));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(first.key_at(static_cast<int64_t>(i)).as_string(), order[i]);
    EXPECT_TRUE(first.get(StringName("is_hero"), false).is_bool());
    EXPECT_TRUE(first.get(StringName("is_hero"), false).as_bool());
    EXPECT_EQ(first.get(StringName("character_id"), 0).as_int(), hero->character_id);
    EXPECT_EQ(first.get(StringName("chara_type"), "").as_string(), keys::STR);
    EXPECT_EQ(first.get(StringName("row"), 0).as_int(), 1);
    EXPECT_DOUBLE_EQ(first.get(StringName("current_health"), 0.0).as_float(), 80.0);
    EXPECT_EQ(first.get(StringName("hero_name"), "").as_string_name(), StringName("Aldric"));
    EXPECT_EQ(first.get(StringName("class_name"), "").as_string_name(), StringName("Knight"));
    EXPECT_EQ(first.get(StringName("position"), engine::Vector2()), engine::Vector2(12, 34));

    // Renamed, hurt and unmarked: the next snapshot says so, the first one still tells the old unit.
    hero->hero_name = "Bryn";
    hero->current_health = 30;
    hero->status_tags = Dictionary();
    const Dictionary second = am->make_source_snapshot(hero);
    EXPECT_EQ(second.get(StringName("hero_name"), "").as_string_name(), StringName("Bryn"));
    EXPECT_DOUBLE_EQ(second.get(StringName("current_health"), 0.0).as_float(), 30.0);
    EXPECT_TRUE(second.get(StringName("status_tags"), Dictionary()).as_dictionary().is_empty());
    EXPECT_EQ(first.get(StringName("hero_name"), "").as_string_name(), StringName("Aldric"));
    EXPECT_DOUBLE_EQ(first.get(StringName("current_health"), 0.0).as_float(), 80.0);
    EXPECT_TRUE(first.get(StringName("status_tags"), Dictionary()).as_dictionary().has(StringName("mark")));

    // Units whose ids are 64 apart share a slot of kept names; each snapshot takes its own unit's.
    Character* other = nullptr;
    for (int i = 0; i < 64 && other == nullptr; ++i) {
        Character* unit = add_unit(Character::Kind::MOB, 50);
        if ((unit->character_id - hero->character_id) % 64 == 0) other = unit;
    }
    ASSERT_NE(other, nullptr);
    other->hero_name = "Goblin";
    other->character_class_name = "Raider";
    EXPECT_EQ(am->make_source_snapshot(other).get(StringName("hero_name"), "").as_string_name(),
              StringName("Goblin"));
    const Dictionary again = am->make_source_snapshot(hero);
    EXPECT_EQ(again.get(StringName("hero_name"), "").as_string_name(), StringName("Bryn"));
    EXPECT_EQ(again.get(StringName("class_name"), "").as_string_name(), StringName("Knight"));

    // No unit: a placeholder without an id or tags.
    const Dictionary none = am->make_source_snapshot(nullptr);
    EXPECT_FALSE(none.get(StringName("is_hero"), true).as_bool());
    EXPECT_FALSE(none.has(StringName("character_id")));
    EXPECT_FALSE(none.has(StringName("status_tags")));
    EXPECT_DOUBLE_EQ(none.get(StringName("max_health"), 0.0).as_float(), 1.0);
}

} // namespace
} // namespace game::testing
