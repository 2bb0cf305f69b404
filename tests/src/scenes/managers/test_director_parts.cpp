// The battle director's parts on their own: the party's rows and class groups, the targeting over
// them, and the report ring, each without a battle around it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/fake_director.h"
#include "engine/core/dictionary.h"
#include "resources/ability_report.h"
#include "resources/target_hit_report.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/ability_report_ring.h"
#include "scenes/managers/battle_rows.h"
#include "scenes/managers/target_selector.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;

// Builds the hero and summon lists that the rows and the selector take as raw pointers. The units
// themselves live in `made`, so a Party must outlive whatever was given its lists. No test here
// fills `mobs`; it exists because the selector's constructor asks for it.
struct Party {
    // A summon goes into `summons` and never into `heroes`, so a test that passes only `heroes`
    // leaves summons out.
    Hero* add(const std::string& cls, int64_t row, bool active = true, bool summon = false) {
        auto h = std::make_unique<Hero>();
        h->character_class_name = cls;
        h->row = row;
        h->active = active;
        h->presence().set_targetable(true);
        h->is_summon = summon;
        (summon ? summons : heroes).push_back(h.get());
        // The lists took their raw pointer before this move. Moving a unique_ptr leaves the Hero
        // where it is, so those pointers stay good even when `made` grows.
        made.push_back(std::move(h));
        return made.back().get();
    }
    std::vector<Hero*> heroes, summons;
    std::vector<Mob*> mobs;
    std::vector<std::unique_ptr<Hero>> made;
};

TEST(BattleRows, HeroesAndSummonsStandInTheirRowsAndOnlyActiveHeroesCount) {
    Party p;
    p.add("KNIGHT", 0);
    p.add("KNIGHT", 1);
    p.add("KNIGHT", 1, false);
    BattleRows rows;
    rows.define(p.heroes, p.summons);
    EXPECT_EQ(rows.back_heroes().size(), 1u);
    // The row's list keeps the inactive hero, while the count below skips it: two listed, one
    // counted.
    EXPECT_EQ(rows.front_heroes().size(), 2u);
    EXPECT_EQ(rows.row_hero_count(0), 1);
    EXPECT_EQ(rows.row_hero_count(1), 1) << "the fallen hero of the front row does not count";
    EXPECT_FALSE(rows.back_row_empty());
    // A summon alone keeps its row from being empty.
    Party only_summon;
    only_summon.add("WOLF", 1, true, true);
    // The same rows object is defined a second time. The empty back row below shows that the first
    // party's row 0 knight is forgotten, not merged with the new lists.
    rows.define(only_summon.heroes, only_summon.summons);
    EXPECT_FALSE(rows.front_row_empty());
    EXPECT_TRUE(rows.back_row_empty());
}

TEST(BattleRows, TheLargestClassGroupHasThreeHeroesAndNoRival) {
    struct Case {
        const char* what;
        std::vector<std::string> classes;
        std::string largest;
    };
    // A group needs at least three heroes and strictly more than the next group. Three knights
    // against three mages gives the empty name, while four mages against three knights gives MAGE,
    // whatever order they joined in.
    const Case cases[] = {
        {"three of a class", {"KNIGHT", "KNIGHT", "KNIGHT", "MAGE"}, "KNIGHT"},
        {"two are not a group", {"KNIGHT", "KNIGHT", "MAGE"}, ""},
        {"a tie has no largest", {"KNIGHT", "KNIGHT", "KNIGHT", "MAGE", "MAGE", "MAGE"}, ""},
        {"the bigger of two groups", {"MAGE", "KNIGHT", "MAGE", "KNIGHT", "MAGE", "KNIGHT", "MAGE"}, "MAGE"},
        {"no heroes", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Party p;
        for (const std::string& cls : c.classes)
            p.add(cls, 1);
        BattleRows rows;
        // Both recalculations work straight from the list they are given, so define is not needed
        // first.
        rows.recalc_largest_class_group(p.heroes);
        rows.recalc_unique_classes(p.heroes);
        EXPECT_EQ(rows.largest_class_group(), c.largest);
        // No case names more than two classes, so a third entry would mean a class was listed
        // twice.
        EXPECT_LE(rows.unique_classes().size(), 2u);
    }
}

TEST(TargetSelector, RowTagsReachTheLegalUnitsOfTheirRowOnly) {
    Party p;
    Hero* back = p.add("KNIGHT", 0);
    Hero* front = p.add("KNIGHT", 1);
    Hero* hidden = p.add("KNIGHT", 1);
    // This hero stays active and the fallen one below stays targetable, so each fails just one
    // condition and the two checks are tested apart.
    hidden->presence().set_targetable(false);
    Hero* fallen = p.add("KNIGHT", 1, false);
    Hero* wolf = p.add("WOLF", 1, true, true);
    BattleRows rows;
    rows.define(p.heroes, p.summons);
    game::testing::FakeDirector director;
    TargetSelector targets(p.heroes, p.summons, p.mobs, rows, director);
    std::vector<Character*> out;
    // `out` is reused by the three calls without being cleared. The exact comparisons hold only if
    // each call replaces what the one before left there.
    targets.candidate_targets(back, Dictionary{{StringName("front_heroes"), int64_t{1}}}, false, out);
    EXPECT_EQ(out, (std::vector<Character*>{front, wolf})) << "neither the hidden nor the fallen hero";
    targets.candidate_targets(front, Dictionary{{StringName("back_heroes"), int64_t{1}}}, false, out);
    EXPECT_EQ(out, (std::vector<Character*>{back}));
    targets.candidate_targets(front, Dictionary{{StringName("all_allies"), int64_t{1}}}, false, out);
    // The asking unit is among its own allies, and the summon follows the heroes.
    EXPECT_EQ(out, (std::vector<Character*>{back, front, wolf}));
    (void)fallen;
}

TEST(TargetSelector, AWeightedPickNeverTakesAUnitWithoutAChanceWhileOthersHaveOne) {
    Party p;
    Hero* a = p.add("KNIGHT", 1);
    Hero* b = p.add("KNIGHT", 1);
    // With chances of 0 and 1 the whole weight lies on b, so the random pick has a certain
    // outcome.
    a->growth().set_target_chance(0.0);
    b->growth().set_target_chance(1.0);
    // These rows are never defined: the weighted picks work only from the units handed to them.
    BattleRows rows;
    game::testing::FakeDirector director;
    TargetSelector targets(p.heroes, p.summons, p.mobs, rows, director);
    const std::vector<Character*> both{a, b};
    // An even choice between the two would pass twenty draws about once in a million runs, so
    // ignoring the chances shows up here.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(targets.weighted_pick_random(both), b);
    std::vector<Character*> out, rest;
    // Five are asked for from two units, so the request has to be capped by the number of units.
    targets.weighted_pick_multiple(both, 5, out, rest);
    EXPECT_EQ(out.size(), 2u) << "no more picks than units";
    // An empty list yields null, which a caller must be ready for.
    EXPECT_EQ(targets.weighted_pick_random({}), nullptr);
}

engine::Ref<AbilityReport> report_of(int64_t cast_id) {
    engine::Ref<AbilityReport> r = engine::make_ref<AbilityReport>();
    r->cast_id = cast_id;
    return r;
}

TEST(AbilityReportRing, AFullRingEvictsItsOldestReportAndAWrongCountEmptiesIt) {
    AbilityReportRing ring;
    // Fills the ring exactly to its capacity with ids 1 to MAX, so nothing has to be evicted yet.
    for (int64_t id = 1; id <= AbilityReportRing::MAX_ABILITY_REPORTS; ++id)
        ring.store(id, report_of(id));
    EXPECT_EQ(ring.count(), AbilityReportRing::MAX_ABILITY_REPORTS);
    // One store past capacity takes the place of id 1, the oldest, and leaves id 2 as the next to
    // go.
    ring.store(AbilityReportRing::MAX_ABILITY_REPORTS + 1, report_of(0));
    EXPECT_EQ(ring.reports().count(1), 0u);
    EXPECT_EQ(ring.reports().count(2), 1u);
    // After MAX + 1 stores the index has wrapped once and moved one on, hence 1.
    EXPECT_EQ(ring.write_index(), 1);
    // A hit of an unknown cast gets a placeholder report at the time given.
    ring.add_target_hit(777777, engine::make_ref<TargetHitReport>(), 1234);
    // An assertion that stops the test, because the `at` below would throw on a missing id.
    ASSERT_EQ(ring.reports().count(777777), 1u);
    EXPECT_EQ(ring.reports().at(777777)->t_msec, 1234);
    EXPECT_EQ(ring.reports().count(2), 0u) << "the placeholder evicted the next oldest";
    const int64_t clears = ring.clears();
    // Makes the count disagree with the reports really held. The next store notices, empties the
    // ring and then keeps its own report, which leaves exactly one.
    ring.debug_set_count(3);
    ring.store(9, report_of(9));
    EXPECT_EQ(ring.clears(), clears + 1);
    EXPECT_EQ(ring.count(), 1);
    EXPECT_EQ(ring.reports().size(), 1u);
}

TEST(AbilityReportRing, AStepOfTheFightMakesOnlyItsSmallBatchAndStopsAtTheReserve) {
    std::vector<engine::Ref<TargetHitReport>> taken;
    // The pool is shared by the whole process. Holding the references in `taken` keeps these
    // reports out of it, so the counts below start from zero.
    while (TargetHitReport::pooled_count() > 0)
        taken.push_back(TargetHitReport::obtain());
    AbilityReportRing ring;
    const size_t small = AbilityReportRing::TARGET_REPORTS_PER_FIGHTING_STEP;
    // If the two sizes were equal, the count below could not tell the small batch from the default
    // one.
    ASSERT_LT(small, AbilityReportRing::TARGET_REPORTS_PER_FRAME);
    ring.prepare_ahead(small);
    EXPECT_EQ(TargetHitReport::pooled_count(), AbilityReportRing::FIRST_TARGET_REPORTS + small);
    // The extra step makes up for the integer division, so these calls ask for more than the whole
    // reserve. Ending exactly on the reserve shows the last batch is cut short.
    for (size_t step = 0; step < AbilityReportRing::RESERVED_TARGET_REPORTS / small + 1; ++step)
        ring.prepare_ahead(small);
    EXPECT_EQ(TargetHitReport::pooled_count(), AbilityReportRing::RESERVED_TARGET_REPORTS);
    for (engine::Ref<TargetHitReport>& report : taken)
        TargetHitReport::recycle(report);
}

TEST(AbilityReportRing, ANewRingMakesAFewHitReportsAtOnceAndTheRestABatchAFrameUpToItsReserve) {
    // Empty the process's pool first, so the counts below are the ring's alone.
    std::vector<engine::Ref<TargetHitReport>> taken;
    while (TargetHitReport::pooled_count() > 0)
        taken.push_back(TargetHitReport::obtain());
    // Constructing the ring is enough to put the first reports into the pool.
    AbilityReportRing ring;
    EXPECT_EQ(TargetHitReport::pooled_count(), AbilityReportRing::FIRST_TARGET_REPORTS);
    ring.prepare_ahead();
    EXPECT_EQ(TargetHitReport::pooled_count(),
              AbilityReportRing::FIRST_TARGET_REPORTS + AbilityReportRing::TARGET_REPORTS_PER_FRAME);
    // Reports handed out meanwhile are made good by the next batch.
    engine::Ref<TargetHitReport> in_use = TargetHitReport::obtain();
    // One report is out, so the pool stands one below its mark. The count below is still the first
    // reports plus two full batches, so this batch made one more than its usual size.
    ring.prepare_ahead();
    EXPECT_EQ(TargetHitReport::pooled_count(),
              AbilityReportRing::FIRST_TARGET_REPORTS + 2 * AbilityReportRing::TARGET_REPORTS_PER_FRAME);
    // Rounding down does no harm: two batches and the first reports are already there, so this
    // many more frames pass the reserve.
    const size_t frames =
        AbilityReportRing::RESERVED_TARGET_REPORTS / AbilityReportRing::TARGET_REPORTS_PER_FRAME;
    for (size_t frame = 0; frame < frames; ++frame)
        ring.prepare_ahead();
    EXPECT_EQ(TargetHitReport::pooled_count(), AbilityReportRing::RESERVED_TARGET_REPORTS);
    // Once the reserve is made, a frame makes none, even after reports were handed out.
    engine::Ref<TargetHitReport> another = TargetHitReport::obtain();
    ring.prepare_ahead();
    // The missing report is not replaced, unlike before the reserve was complete. It only comes
    // back when its holder recycles it.
    EXPECT_EQ(TargetHitReport::pooled_count(), AbilityReportRing::RESERVED_TARGET_REPORTS - 1);
    TargetHitReport::recycle(another);
    TargetHitReport::recycle(in_use);
    for (engine::Ref<TargetHitReport>& report : taken)
        TargetHitReport::recycle(report);
}

} // namespace
} // namespace game
