// The battle director's budgets and once-only rules, checked on a real battle built through the
// composition root: health-bar redraws per frame, event deliveries per tick, the mob caps, character
// ids, the report ring and the end flow.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "resources/ability_report.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::StringName;

BattleSession::Options options(uint64_t seed = 5) {
    BattleSession::Options o;
    o.seed = seed;
    o.speed_index = 5;
    o.max_seconds = 4000;
    return o;
}

// Steps until every hero has walked in and the first wave has begun.
void play_until_started(BattleSession& s) {
    for (int i = 0; i < 60 * 30 && !s.director()->map_started; ++i)
        s.step_frame();
    ASSERT_TRUE(s.director()->map_started);
}

// A battle of the default party that has begun its first wave.
std::unique_ptr<BattleSession> started(BattleSession::Options o = options()) {
    auto s = std::make_unique<BattleSession>(std::move(o));
    std::string error;
    EXPECT_TRUE(s->start(error)) << error;
    play_until_started(*s);
    return s;
}

TEST(DirectorBudgets, AtMost48HealthBarsAreRedrawnAFrameAndTheQueueCompactsWhenHalfIsBehind) {
    TempUserDir dir;
    const auto s = started();
    CharacterManager* d = s->director();
    // Drain what the battle itself queued, then queue 300 redraws in one frame.
    for (int i = 0; i < 20 && d->hp_visuals().size() > 0; ++i)
        d->frame_work(0.0);
    ASSERT_EQ(d->hp_visuals().size(), 0u);
    std::vector<Character*> units(d->heroes().begin(), d->heroes().end());
    ASSERT_FALSE(units.empty());
    for (int i = 0; i < 300; ++i)
        d->queue_hp_visual_update(units[static_cast<size_t>(i) % units.size()]);
    for (int frame = 1; frame <= 5; ++frame) {
        d->frame_work(0.0);
        EXPECT_EQ(d->hp_visuals().updates_last_frame(), 48) << "frame " << frame;
        EXPECT_EQ(d->hp_visuals().cursor(), static_cast<size_t>(48 * frame));
        EXPECT_EQ(d->hp_visuals().size(), 300u);
    }
    // Sixth frame: the cursor reaches 288, so the 12 entries left move to the front.
    d->frame_work(0.0);
    EXPECT_EQ(d->hp_visuals().updates_last_frame(), 48);
    EXPECT_EQ(d->hp_visuals().cursor(), 0u);
    EXPECT_EQ(d->hp_visuals().size(), 12u);
    d->frame_work(0.0);
    EXPECT_EQ(d->hp_visuals().updates_last_frame(), 12);
    EXPECT_EQ(d->hp_visuals().size(), 0u);
}

TEST(DirectorBudgets, EventsAreSummedPerTickAndHandedToAtMost80CharactersATick) {
    TempUserDir dir;
    // A full party of 50 heroes, so with the mobs a batch needs more than one tick.
    BattleSession::Options o = options();
    for (int i = 0; i < BattleSession::MAX_PARTY; ++i)
        o.party.append(engine::Dictionary{{StringName(keys::HERO_CLASS), i % 2 == 0 ? "knight" : "cleric"},
                                          {StringName(keys::LEVEL), 30}});
    const auto session = started(o);
    BattleSession& s = *session;
    CharacterManager* d = s.director();
    auto active_units = [d] {
        int64_t n = 0;
        for (const Hero* h : d->heroes())
            n += h->active ? 1 : 0;
        for (const Mob* m : d->mobs())
            n += m->active ? 1 : 0;
        return n;
    };
    // Fill the field with a Swarm wave's mobs and let them walk in.
    d->waves().set_wave_type(CharacterManager::Swarm);
    while (d->spawn_mob()) {
    }
    for (int i = 0; i < 60 * 10 && active_units() <= 100; ++i)
        s.step_frame();
    ASSERT_GT(active_units(), 80);
    // Finish whatever batch is running.
    for (int i = 0; i < 10; ++i)
        d->tick_work();
    std::vector<std::pair<std::string, double>> reported;
    s.game_manager()->event_occured.connect(d, [&](const std::string& name, double amount, double) {
        if (name.rfind("test_", 0) == 0) reported.emplace_back(name, amount);
    });
    d->queue_event_report("test_damage", 10.0);
    d->queue_event_report("test_cancel", 5.0);
    d->queue_event_report("test_damage", 15.0);
    d->queue_event_report("test_cancel", -5.0);
    const int64_t n = active_units();
    d->tick_work();
    // One report of 25; +5 and -5 cancel and are not reported.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (std::pair<std::string, double>("test_damage", 25.0)));
    EXPECT_EQ(d->event_batcher().deliveries_last_tick(), 80);
    // A report made while the batch is handed out waits for the next batch.
    d->queue_event_report("test_late", 1.0);
    int64_t served = 80, ticks = 1;
    while (served < n && ticks < 10) {
        d->tick_work();
        EXPECT_LE(d->event_batcher().deliveries_last_tick(), 80);
        served += d->event_batcher().deliveries_last_tick();
        ++ticks;
        EXPECT_EQ(reported.size(), 1u) << "the late report left before the batch was served";
    }
    EXPECT_EQ(served, n);
    d->tick_work();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1].first, "test_late");
}

TEST(DirectorBudgets, ASmallerDeliveryBudgetSpreadsOneBatchOverSeveralTicks) {
    TempUserDir dir;
    const auto s = started();
    CharacterManager* d = s->director();
    for (int i = 0; i < 10; ++i)
        d->tick_work();
    int64_t heroes = 0;
    for (const Hero* h : d->heroes())
        heroes += h->active ? 1 : 0;
    int64_t mobs = 0;
    for (const Mob* m : d->mobs())
        mobs += m->active ? 1 : 0;
    d->event_batcher().set_deliveries_per_tick(3);
    d->queue_event_report("test_event", 2.0);
    const int64_t n = heroes + mobs;
    std::vector<int64_t> per_tick;
    for (int64_t left = n; left > 0;) {
        d->tick_work();
        per_tick.push_back(d->event_batcher().deliveries_last_tick());
        left -= d->event_batcher().deliveries_last_tick();
        ASSERT_LE(per_tick.size(), 100u);
    }
    for (size_t i = 0; i + 1 < per_tick.size(); ++i)
        EXPECT_EQ(per_tick[i], 3);
    EXPECT_EQ(per_tick.back(), n % 3 == 0 ? 3 : n % 3);
}

TEST(DirectorBudgets, ANormalWaveStopsAt50MobsAndASwarmGoesOnTo75) {
    TempUserDir dir;
    BattleSession s(options());
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    s.step_frame();
    CharacterManager* d = s.director();
    ASSERT_TRUE(d->mobs().empty());
    d->waves().set_wave_type(CharacterManager::Normal);
    int placed = 0;
    for (int i = 0; i < 120; ++i)
        placed += d->spawn_mob() ? 1 : 0;
    EXPECT_EQ(placed, 50);
    EXPECT_EQ(d->mobs().size(), 50u);
    // More than 40 points in use: the extra points have joined for good.
    EXPECT_TRUE(d->spawn_points().added_extra_points());
    d->waves().set_wave_type(CharacterManager::Swarm);
    for (int i = 0; i < 120; ++i)
        placed += d->spawn_mob() ? 1 : 0;
    EXPECT_EQ(placed, 75);
    EXPECT_EQ(d->mobs().size(), 75u);
    // No two living mobs share a point.
    std::set<int64_t> points(d->spawn_points().used_mob_points().begin(),
                             d->spawn_points().used_mob_points().end());
    EXPECT_EQ(points.size(), d->spawn_points().used_mob_points().size());
}

TEST(DirectorBudgets, CharacterIdsAreNeverReusedWithinABattleEvenByPooledMobs) {
    TempUserDir dir;
    BattleSession::Options o = options(7);
    o.mode = GameManager::ENDLESS;
    o.stop_at_wave = 12;
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    std::map<int64_t, const Character*> owner;   // id -> the unit that held it
    std::map<const Character*, int64_t> last_id; // unit -> its latest id
    int64_t reentries = 0;
    bool clash = false;
    s.on_frame = [&](BattleSession& b) {
        auto see = [&](const Character* c) {
            if (c->character_id <= 0) return;
            auto [it, fresh] = owner.emplace(c->character_id, c);
            if (!fresh && it->second != c) clash = true;
            auto& latest = last_id[c];
            if (latest != 0 && latest != c->character_id) {
                ++reentries;
                if (c->character_id < latest) clash = true;
            }
            latest = c->character_id;
        };
        for (const Hero* h : b.director()->heroes())
            see(h);
        for (const Mob* m : b.director()->mobs())
            see(m);
    };
    s.run();
    ASSERT_EQ(s.end_reason(), "wave_limit");
    EXPECT_FALSE(clash);
    // Pooled mobs came back many times, each time under a new id.
    EXPECT_GT(reentries, 10);
    EXPECT_GT(s.director()->next_character_id(), static_cast<int64_t>(owner.size()));
}

engine::Ref<AbilityReport> report_of(int64_t cast_id) {
    engine::Ref<AbilityReport> r = engine::make_ref<AbilityReport>();
    r->cast_id = cast_id;
    r->reason = "Ability";
    return r;
}

// A started battle whose report ring was emptied.
struct EmptiedRing {
    TempUserDir dir;
    BattleSession s{options()};
    std::string error;
    bool started = s.start(error);
    CharacterManager* d = nullptr;
    EmptiedRing() {
        if (!started) return;
        s.step_frame();
        d = s.director();
        d->report_ring().clear("test");
    }
};

TEST(DirectorBudgets, TheReportRingEvictsTheOldestAndResetsItselfWhenItsBookkeepingIsWrong) {
    EmptiedRing ring;
    ASSERT_TRUE(ring.started) << ring.error;
    CharacterManager* d = ring.d;
    for (int64_t id = 1; id <= CharacterManager::MAX_ABILITY_REPORTS; ++id)
        d->report_ring().store(id, report_of(id));
    EXPECT_EQ(d->report_ring().count(), 5000);
    EXPECT_EQ(d->report_ring().write_index(), 0);
    // Replacing a report keeps its place in the eviction order.
    d->report_ring().store(2, report_of(2));
    d->report_ring().store(5001, report_of(5001));
    EXPECT_EQ(d->report_ring().count(), 5000);
    EXPECT_EQ(d->report_ring().write_index(), 1);
    EXPECT_EQ(d->ability_reports().count(1), 0u);
    EXPECT_EQ(d->ability_reports().count(5001), 1u);
    d->report_ring().store(5002, report_of(5002));
    EXPECT_EQ(d->ability_reports().count(2), 0u);
    // A target hit on a cast without a report gets a placeholder report.
    d->add_target_hit_report(9000, engine::make_ref<TargetHitReport>());
    ASSERT_EQ(d->ability_reports().count(9000), 1u);
    EXPECT_EQ(d->ability_reports().at(9000)->ability_key, "");
    EXPECT_EQ(d->ability_reports().at(9000)->targets.size(), 1u);
    EXPECT_EQ(d->ability_reports().count(3), 0u);
    // A count that does not match the dictionary empties the ring; storing goes on from empty.
    const int64_t clears = d->report_ring().clears();
    d->report_ring().debug_set_count(17);
    d->report_ring().store(9001, report_of(9001));
    EXPECT_EQ(d->report_ring().clears(), clears + 1);
    EXPECT_EQ(d->report_ring().count(), 1);
    EXPECT_EQ(d->ability_reports().size(), 1u);
    EXPECT_EQ(d->report_ring().write_index(), 1);
    // Cast id 0 and a caster being freed store nothing; negative hits count as none.
    Hero* caster = d->heroes().front();
    d->begin_ability_report(0, StringName("slash"), caster, false, 1);
    d->begin_ability_report(9002, StringName("slash"), caster, false, -3);
    EXPECT_EQ(d->report_ring().count(), 2);
    EXPECT_EQ(d->ability_reports().at(9002)->hit_count, 0);
}

TEST(DirectorBudgets, AnEvictedReportIsReusedOnlyWhenNobodyHoldsItAndStartsClean) {
    EmptiedRing ring;
    ASSERT_TRUE(ring.started) << ring.error;
    CharacterManager* d = ring.d;
    auto with_hit = [](int64_t id) {
        engine::Ref<AbilityReport> r = report_of(id);
        engine::Ref<TargetHitReport> hit = engine::make_ref<TargetHitReport>();
        hit->target_name = "Target " + std::to_string(id);
        r->add_target_report(hit);
        return r;
    };
    const engine::Ref<AbilityReport> viewed = with_hit(1); // a log viewer holds the oldest report
    d->report_ring().store(1, viewed);
    for (int64_t id = 2; id <= CharacterManager::MAX_ABILITY_REPORTS; ++id)
        d->report_ring().store(id, with_hit(id));
    const size_t reports_before = AbilityReport::pooled_count();
    const size_t hits_before = TargetHitReport::pooled_count();
    d->report_ring().store(5001, report_of(5001)); // evicts the viewed report: left alone
    EXPECT_EQ(AbilityReport::pooled_count(), reports_before);
    EXPECT_EQ(viewed->cast_id, 1);
    ASSERT_EQ(viewed->targets.size(), 1u);
    EXPECT_EQ(viewed->targets[0]->target_name, "Target 1");
    const AbilityReport* second = d->ability_reports().at(2).get();
    d->report_ring().store(5002, report_of(5002)); // evicts report 2, which nobody holds
    EXPECT_EQ(AbilityReport::pooled_count(), reports_before + 1);
    EXPECT_EQ(TargetHitReport::pooled_count(), hits_before + 1);
    EXPECT_EQ(d->ability_reports().count(2), 0u);
    // The next cast's report is that one again, with nothing of its old content (and storing it
    // evicts report 3 into the pool).
    d->begin_ability_report(9100, StringName("slash"), d->heroes().front(), true, 2);
    EXPECT_EQ(AbilityReport::pooled_count(), reports_before + 1);
    const engine::Ref<AbilityReport>& next = d->ability_reports().at(9100);
    EXPECT_EQ(next.get(), second);
    EXPECT_EQ(next->cast_id, 9100);
    EXPECT_EQ(next->ability_key, "slash");
    EXPECT_TRUE(next->targets.empty());
    EXPECT_TRUE(next->is_aoe);
    EXPECT_EQ(next->hit_count, 2);
    EXPECT_EQ(d->report_ring().count(), CharacterManager::MAX_ABILITY_REPORTS);
    EXPECT_EQ(d->ability_reports().size(), static_cast<size_t>(CharacterManager::MAX_ABILITY_REPORTS));
}

} // namespace
} // namespace game
