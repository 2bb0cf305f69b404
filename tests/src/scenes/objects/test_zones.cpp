// Zones in a battle of units: lifetimes in the zones' game time, statuses given once per unit, random
// batches on markers, and the ground visuals with their grid, budgets and pools.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/units_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/scene/animation_player.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/objects/lingering_zone.h"
#include "scenes/objects/zone_effect.h"
#include "scenes/objects/zone_manager.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Vector2;

// Runs real zones inside a stepped battle tree and checks what they do to units and what they
// draw. The fixture adds one ZoneManager to the tree. Tests lay zones through it, advance the tree
// in sixtieths of a second and read results from units, batches and the manager's counts. Zone
// visuals pass through stages: entries are built at the end of the spawning frame, cells are
// placed on later frames under a budget, and cells go back to a pool when the zone dies. Frame
// counts in the steps therefore matter, and adding or dropping one shifts the expected numbers.
class ZoneTest : public testing::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The zones are handed the game state before they enter the tree, as the battle scene does.
        auto made = std::make_unique<ZoneManager>();
        // Set while the test still owns the manager; add_child then hands ownership to the tree
        // and gives back the pointer the tests keep.
        made->game_manager = gm;
        zones = tree->get_root()->add_child(std::move(made));
    }
    // Takes real seconds, rounded to whole frames of 1/60 s: step(0.15) runs 9 frames and
    // step(0.0) runs none. The zones turn these into game time by the current speed.
    void step(double seconds) {
        const int n = static_cast<int>(std::round(seconds * 60.0));
        for (int i = 0; i < n; ++i)
            tree->step(1.0 / 60.0);
    }
    // Takes an index into the speed table, not a factor. The field is written before the signal
    // goes out, so a listener that reads the battle state already finds the new index.
    void set_speed(int64_t index) {
        gm->battle().game_speed = index;
        gm->game_speed_changed.emit(index);
    }
    // A unit with a picking area on the sixth layer, as the battle's figures have.
    Character* unit_with_area(Character::Kind kind, Vector2 at) {
        Character* u = add_unit(kind, 100.0, 10.0, 0.0, at);
        auto* area = u->create_child<engine::Area2D>("InteractArea");
        area->create_child<engine::CollisionShape2D>("Shape", engine::Shape2D::circle(4.0f));
        // 32 is bit five, which is layer six. With an empty mask and monitoring off the area can
        // be found by others but looks for nothing itself.
        area->set_collision_layer(32);
        area->set_collision_mask(0);
        area->set_monitoring(false);
        // Starts the unit with an empty record of special stats, so that credit read later was
        // earned within the test.
        u->battle_stats = Dictionary{{StringName(keys::SPECIAL_STATS), Dictionary()}};
        return u;
    }
    // Reads as 0.0 when the stat or the whole record is absent, so a caster without credit needs
    // no special handling.
    static double special(Character* u, const char* stat) {
        return u->battle_stats.get(StringName(keys::SPECIAL_STATS), Dictionary())
            .as_dictionary()
            .get(StringName(stat), 0.0)
            .as_float();
    }
    // The cast is unchecked: pass only units made by unit_with_area, which have a child of that
    // name and type.
    engine::Area2D* area_of(Character* u) {
        return static_cast<engine::Area2D*>(u->get_node("InteractArea"));
    }
    // By default lays a "brambles" zone at the origin with no source and no settings of its own.
    // The result is null when the manager cannot make a zone, which the scene root test relies on.
    LingeringZone* zone(const Dictionary& tags, int64_t targets = 0, const char* kind = "brambles",
                        Character* from = nullptr, const Dictionary& config = Dictionary(),
                        Vector2 at = Vector2()) {
        return zones->spawn_zone_at(at, tags, targets, StringName(kind), from, config);
    }

    // Borrowed from the tree; not to be used once the manager has been freed.
    ZoneManager* zones = nullptr;
};

// The fast entries times 1.25 give round steps: 1.6 is 2, 2.8 is 3.5 and 4.0 is 5. The entries 0,
// 1 and 1.5 stand as they are.
TEST_F(ZoneTest, TheZonesSpeedTableDividesTheFastStepsBy1_25) {
    const double expected[] = {0.0, 1.0, 1.5, 1.6, 2.8, 4.0};
    for (int64_t i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(ZoneManager::zone_speed_factor(i), expected[i]) << i;
    // An index on either side of the table gives normal speed, not a pause.
    EXPECT_DOUBLE_EQ(ZoneManager::zone_speed_factor(-1), 1.0);
    EXPECT_DOUBLE_EQ(ZoneManager::zone_speed_factor(6), 1.0);
}

TEST_F(ZoneTest, ALifetimeRunsInGameTimeAndStandsStillWhilePaused) {
    struct Case {
        int64_t speed;
        double alive_at, gone_by; // real seconds
    };
    // Ten game seconds last 10 / factor real seconds: 10 at index 1, about 3.57 at index 4 (factor
    // 2.8) and 2.5 at index 5 (factor 4). Each case looks 0.1 s before and after that moment.
    const Case cases[] = {{1, 9.9, 10.1}, {4, 10.0 / 2.8 - 0.1, 10.0 / 2.8 + 0.1}, {5, 2.4, 2.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        set_speed(c.speed);
        // The zone frees itself during the steps, so it is held weakly; a plain pointer could not
        // be tested for null afterwards.
        const engine::WeakRef<LingeringZone> z(
            zone({}, 0, "burn", nullptr, Dictionary{{StringName("lifetime"), 10.0}}));
        step(c.alive_at);
        ASSERT_NE(z.get(), nullptr);
        EXPECT_FALSE(z->is_dying);
        step(c.gone_by - c.alive_at);
        // Either state counts as expired, so the check does not hang on how far the fade has come.
        EXPECT_TRUE(z.get() == nullptr || z->is_dying);
        step(0.5); // the 0.2 s fade, then freed
        EXPECT_EQ(z.get(), nullptr);
    }
    set_speed(0);
    // No lifetime is given here, so this zone runs on the default of 5 seconds, four times
    // outlasted by the 20 real seconds of pause.
    const engine::WeakRef<LingeringZone> paused(zone({}, 0, "burn"));
    step(20.0);
    ASSERT_NE(paused.get(), nullptr);
    EXPECT_DOUBLE_EQ(paused->remaining_lifetime, 5.0);
    // The pause used up nothing, so the full 5 seconds still have to run at normal speed.
    set_speed(1);
    step(5.1);
    EXPECT_TRUE(paused.get() == nullptr || paused->is_dying);
}

// Entries are reported by calling the handler directly, with no frame stepped, which fixes the
// order a, a, b, c and keeps the zone at its full 5 seconds.
TEST_F(ZoneTest, AUnitIsAffectedOnceAndTheCapCountsDistinctUnits) {
    Character* caster = unit_with_area(Character::Kind::MOB, Vector2(300.0f, 0.0f));
    // The cap of 2 counts units, not statuses: both tags go to each unit that is let in.
    LingeringZone* z =
        zone(Dictionary{{StringName(keys::status::ROOTED), 5}, {StringName(keys::status::SLOW), 5}}, 2,
             "brambles", caster);
    Character* a = unit_with_area(Character::Kind::HERO, Vector2());
    Character* b = unit_with_area(Character::Kind::HERO, Vector2());
    Character* c = unit_with_area(Character::Kind::HERO, Vector2());
    z->_on_area_entered(area_of(a));
    // Clearing the tags makes a second giving visible: if the returning unit were affected again,
    // its tags would no longer be empty.
    a->status_tags.clear();
    z->_on_area_entered(area_of(a)); // left and came back
    z->_on_area_entered(area_of(b));
    z->_on_area_entered(area_of(c));
    EXPECT_TRUE(a->status_tags.is_empty());
    // 5 seconds left plus 3. That b gets in at all shows that a's return took no second place
    // under the cap; c then finds both places gone.
    EXPECT_EQ(b->status_tags.get(StringName(keys::status::ROOTED), 0).as_int(), 8);
    EXPECT_TRUE(c->status_tags.is_empty());
    EXPECT_EQ(z->affected_count(), 2u);
    // Credit goes up once per unit and status, so two units with two statuses give 2 in each stat,
    // not 4 in one.
    EXPECT_DOUBLE_EQ(special(caster, "targets_rooted"), 2.0);
    EXPECT_DOUBLE_EQ(special(caster, "targets_slowed"), 2.0);
    // The unit also remembers who slowed it, under the status key.
    EXPECT_EQ(b->get_special_character(keys::status::SLOW), caster);
}

TEST_F(ZoneTest, StatusLengthIsTheTimeLeftPlusThreeAndARefusalEarnsNoCredit) {
    struct Case {
        const char* name;
        double lifetime, elapsed;
        bool resists, holds_longer;
        int64_t expected; // 0: refused
    };
    // The tag's own amount is 1 in every case, yet the first two expect 7 (10 - 6 + 3) and 8 (5 -
    // 0 + 3): the length comes from the zone's remaining time, not from the amount.
    const Case cases[] = {
        {"4 of 10 seconds left", 10.0, 6.0, false, false, 7},
        {"a fresh zone of 5", 5.0, 0.0, false, false, 8},
        {"resisted", 10.0, 0.0, true, false, 0},
        {"already held longer", 10.0, 0.0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character* caster = unit_with_area(Character::Kind::MOB, Vector2(300.0f, 0.0f));
        LingeringZone* z = zone(Dictionary{{StringName(keys::status::SLOW), 1}}, 0, "slow", caster,
                                Dictionary{{StringName("lifetime"), c.lifetime}});
        // Only the first case steps the tree, and no hero stands at the origin yet. The other
        // cases run no frames, so the heroes left there by earlier cases are not detected and
        // cannot add to the new caster's credit. Keep this in mind when adding a case with elapsed
        // time.
        step(c.elapsed);
        Character* u = unit_with_area(Character::Kind::HERO, Vector2());
        if (c.resists) u->resistances.set(StringName(keys::status::SLOW), true);
        // 50 is far above the 13 this zone would give, so the shorter status must be refused.
        if (c.holds_longer) u->status_tags.set(StringName(keys::status::SLOW), int64_t{50});
        z->_on_area_entered(area_of(u));
        if (c.expected > 0) {
            EXPECT_EQ(u->status_tags.get(StringName(keys::status::SLOW), 0).as_int(), c.expected);
            EXPECT_DOUBLE_EQ(special(caster, "targets_slowed"), 1.0);
        } else {
            EXPECT_DOUBLE_EQ(special(caster, "targets_slowed"), 0.0);
        }
        z->fade_out();
    }
}

// Here the handler is not called by hand: the hero is moved and the physics of the stepped frames
// must report the overlap. The first check, at 200 units away, shows that the status comes from
// the move.
TEST_F(ZoneTest, AUnitWalkingInIsFoundByTheZonesOwnDetection) {
    Character* h = unit_with_area(Character::Kind::HERO, Vector2(200.0f, 0.0f));
    zone(Dictionary{{StringName(keys::status::CONFUSION), 5}}, 0, "delirium", nullptr, Dictionary(),
         Vector2());
    step(0.1);
    EXPECT_FALSE(h->status_tags.has(StringName(keys::status::CONFUSION)));
    h->set_position(Vector2(10.0f, 0.0f));
    step(0.1);
    EXPECT_TRUE(h->status_tags.has(StringName(keys::status::CONFUSION)));
}

TEST_F(ZoneTest, ScaleShadowAndTheWrongSceneRoot) {
    LingeringZone* small = zone({}, 0, "burn", nullptr, Dictionary{{StringName("size"), 0.8}});
    // The drawn scale varies by a tenth around the size asked for: 0.8 x 0.9 = 0.72 and 0.8 x 1.1
    // = 0.88.
    EXPECT_GE(small->drawn_scale, 0.72);
    EXPECT_LE(small->drawn_scale, 0.88);
    EXPECT_TRUE(small->get_shadow()->is_visible());
    EXPECT_EQ(small->get_shadow()->get_self_modulate(), engine::Color(1.0f, 0.271f, 0.0f, 1.0f));
    // Half a second leaves time for the shadow to reach full opacity; its alpha is read from
    // modulate, while the tint sits in self_modulate.
    step(0.5);
    EXPECT_FLOAT_EQ(small->get_shadow()->get_modulate().a, 1.0f);
    EXPECT_FALSE(zone({}, 0, "delirium")->get_shadow()->is_visible());

    // A factory whose root is another node type gives no zone and logs an error; an unset factory
    // gives no zone either. Callers must be ready for null in both cases.
    zones->lingering_zone_scene = [] { return std::make_unique<engine::Node2D>("NotAZone"); };
    engine::LogCapture log;
    EXPECT_EQ(zone({}), nullptr);
    EXPECT_TRUE(log.has_error("Lingering zone scene root must be LingeringZone."));
    zones->lingering_zone_scene = nullptr;
    EXPECT_EQ(zone({}), nullptr);
}

// The batch is a shared list that goes on growing after the call returns, so its size is read
// again after each step.
TEST_F(ZoneTest, ARandomBatchUsesEachMarkerOnceAndStopsWithItsSource) {
    for (int i = 0; i < 3; ++i)
        zones->add_marker(tree->get_root()->create_child<engine::Node2D>("Marker"));
    Character* caster = unit_with_area(Character::Kind::MOB, Vector2(300.0f, 0.0f));
    // Five zones are asked for but there are three markers, so the batch ends at three.
    auto batch = zones->spawn_zones_random(5, Dictionary{{StringName(keys::status::SLOW), 5}}, 0,
                                           StringName("slow"), caster);
    EXPECT_EQ(batch->size(), 1u); // the first comes at once, the rest 0.15 game seconds apart
    set_speed(0);
    // Two real seconds would be enough for all the waits, but at factor 0 no game time passes and
    // nothing is added.
    step(2.0);
    EXPECT_EQ(batch->size(), 1u);
    set_speed(1);
    // The remaining two fall due at 0.15 and 0.30 s, within this half second; the further second
    // shows that no marker is used again.
    step(0.5);
    EXPECT_EQ(batch->size(), 3u);
    step(1.0);
    EXPECT_EQ(batch->size(), 3u);

    // A new batch may use the markers that the last one used, as its first zone shows.
    auto stopped = zones->spawn_zones_random(3, Dictionary(), 0, StringName("slow"), caster);
    EXPECT_EQ(stopped->size(), 1u);
    // The two zones still waiting are dropped once their source is gone; the second that follows
    // is well past their 0.30 s.
    caster->queue_free();
    step(1.0);
    EXPECT_EQ(stopped->size(), 1u);
    // A count of zero still gives a list, an empty one, not null.
    EXPECT_TRUE(zones->spawn_zones_random(0, Dictionary(), 0, StringName("slow"), nullptr)->empty());
}

TEST_F(ZoneTest, ACircleOfThirtyFillsOnlyTheCellsWhoseCentreLiesInside) {
    struct Case {
        const char* name;
        Dictionary config;
        size_t expected_cells;
    };
    // Cells of 12 from -36 to 36 on each axis: 6 x 6, of which those with centres within 30 of the
    // origin count; a 120 radius would span far more than 72.
    int inside = 0;
    for (int y = -3; y <= 2; ++y)
        for (int x = -3; x <= 2; ++x) {
            // Centres lie at 6, 18 and 30 from each axis. (18, 18) gives 648 and is inside 900,
            // while (30, 6) gives 936 and is outside, which leaves the middle 4 x 4.
            const double cx = (x + 0.5) * 12.0, cy = (y + 0.5) * 12.0;
            inside += (cx * cx + cy * cy <= 900.0) ? 1 : 0;
        }
    // Fixing the scale at 1, filling every cell and removing jitter takes chance out of the count.
    const Dictionary exact{{StringName("scale_min"), 1.0},
                           {StringName("scale_max"), 1.0},
                           {StringName("density"), 1.0},
                           {StringName("jitter"), 0.0}};
    // Scale 4 turns the radius of 30 into 120, enough for several hundred cells, so the limit of
    // 72 decides.
    Dictionary big = exact.duplicate();
    big.set(StringName("scale_min"), 4.0);
    big.set(StringName("scale_max"), 4.0);
    Dictionary checks = exact.duplicate();
    checks.set(StringName("max_grid_checks"), 10);
    const Case cases[] = {
        {"every inside cell at density 1", exact, static_cast<size_t>(inside)},
        {"never more than 72 cells", big, 72},
        {"the grid-check cap stops the walk after ten cells", checks, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LingeringZone* z = zone({}, 0, "brambles", nullptr, c.config);
        step(1.0 / 60.0);
        // The manager keys its visuals by the zone's instance id, so the id also serves when the
        // zone itself is gone.
        const int64_t id = static_cast<int64_t>(z->get_instance_id().value);
        EXPECT_EQ(zones->visual_entry_count(id), c.expected_cells);
        z->fade_out();
        step(1.0);
    }
    // Pins the helper count itself, so that a slip in the loop above cannot agree with an equally
    // wrong grid.
    EXPECT_EQ(inside, 16);
}

TEST_F(ZoneTest, CellsArePlacedTwentyFourAFrameAndGoBackToTheirPoolWhenTheZoneDies) {
    const Dictionary dense{
        {StringName("scale_min"), 4.0}, {StringName("scale_max"), 4.0}, {StringName("density"), 1.0}};
    LingeringZone* z = zone({}, 0, "burn", nullptr, dense);
    const int64_t id = static_cast<int64_t>(z->get_instance_id().value);
    step(1.0 / 60.0); // the visuals are built at the end of the spawning frame
    ASSERT_EQ(zones->visual_entry_count(id), 72u);
    EXPECT_EQ(zones->placed_cell_count(id), 0u);
    step(1.0 / 60.0);
    EXPECT_EQ(zones->placed_cell_count(id), 24u);
    // Two more frames at 24 each bring 24 to 72 and empty the queue.
    step(2.0 / 60.0);
    EXPECT_EQ(zones->placed_cell_count(id), 72u);
    EXPECT_EQ(zones->queued_cell_count(), 0u);
    auto* cell = dynamic_cast<ZoneEffect*>(zones->get_visual_root()->get_child(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->fx_type, StringName("burn"));
    EXPECT_TRUE(cell->get_sprite()->is_visible());

    int removed = 0;
    zones->zone_removed.connect([&removed](int64_t) { ++removed; });
    z->fade_out();
    // The signal and the drop in zone_count come within fade_out itself, before any frame runs;
    // the cells return to the pool later, during the steps.
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(zones->zone_count(), 0u);
    step(1.0);
    EXPECT_EQ(zones->pooled_cell_count(LingeringZone::DEFAULT_CELL_SCENE), 72u);
    // Pooled cells wait in the visual root, hidden, and neither run nor draw there.
    ASSERT_EQ(zones->get_visual_root()->get_child_count(), 72);
    for (int i = 0; i < zones->get_visual_root()->get_child_count(); ++i) {
        auto* waiting = dynamic_cast<ZoneEffect*>(zones->get_visual_root()->get_child(i));
        ASSERT_NE(waiting, nullptr);
        EXPECT_TRUE(waiting->is_resting());
        EXPECT_FALSE(waiting->is_visible());
        EXPECT_FALSE(waiting->get_animation_player()->is_playing());
        for (int e = 0; e < 4; ++e)
            EXPECT_TRUE(waiting->get_emitter(e)->is_frozen());
    }
    // The next zone takes its cells from the pool.
    zone({}, 0, "slow", nullptr, dense);
    // One frame to build the entries and three to place 72, all of them from the pool.
    step(4.0 / 60.0);
    EXPECT_EQ(zones->pooled_cell_count(LingeringZone::DEFAULT_CELL_SCENE), 0u);
    auto* reused = dynamic_cast<ZoneEffect*>(zones->get_visual_root()->get_child(0));
    ASSERT_NE(reused, nullptr);
    // The reused cell must have shed its old look: "burn" shows the sprite, while "slow" hides it
    // and runs emitter 3.
    EXPECT_FALSE(reused->get_sprite()->is_visible());
    EXPECT_TRUE(reused->get_emitter(3)->is_emitting());
}

// A pooled cell waits in the tree, but taken again it stands after every cell placed before it, as one
// that joins the tree would: the newest zone's cells draw and run last.
TEST_F(ZoneTest, ACellTakenFromThePoolStandsAfterTheCellsPlacedBeforeIt) {
    LingeringZone* first = zone({}, 0, "burn", nullptr, Dictionary{{StringName("density"), 1.0}});
    step(1.0 / 60.0);
    // One frame builds and two place, at most 48 cells. The exact number depends on the zone's
    // random scale, so counts are recorded here and compared later.
    step(2.0 / 60.0);
    const int64_t first_cells = zones->get_visual_root()->get_child_count();
    ASSERT_GT(first_cells, 0);
    LingeringZone* second =
        zone({}, 0, "slow", nullptr, Dictionary{{StringName("density"), 1.0}}, Vector2(300.0f, 0.0f));
    step(1.0 / 60.0);
    step(2.0 / 60.0);
    const int64_t second_id = static_cast<int64_t>(second->get_instance_id().value);
    const size_t second_cells = zones->placed_cell_count(second_id);
    ASSERT_GT(second_cells, 0u);
    // Only the older zone dies, so its pooled cells sit before the second zone's in the child
    // order. Reused without being moved, they would come ahead of the "slow" cells in the walk
    // below.
    first->fade_out();
    step(1.0);
    ASSERT_EQ(zones->pooled_cell_count(LingeringZone::DEFAULT_CELL_SCENE), static_cast<size_t>(first_cells));
    LingeringZone* third =
        zone({}, 0, "storm", nullptr, Dictionary{{StringName("density"), 1.0}}, Vector2(600.0f, 0.0f));
    step(1.0 / 60.0);
    step(2.0 / 60.0);
    const int64_t third_id = static_cast<int64_t>(third->get_instance_id().value);
    ASSERT_GT(zones->placed_cell_count(third_id), 0u);
    // Walking the visible cells: all of the second zone's, then all of the third's.
    std::vector<StringName> kinds;
    for (int i = 0; i < zones->get_visual_root()->get_child_count(); ++i) {
        auto* cell = dynamic_cast<ZoneEffect*>(zones->get_visual_root()->get_child(i));
        ASSERT_NE(cell, nullptr);
        if (!cell->is_visible()) {
            EXPECT_TRUE(cell->is_resting()) << "only a pooled cell is hidden";
            continue;
        }
        EXPECT_FALSE(cell->is_resting());
        kinds.push_back(cell->fx_type);
    }
    // Checked before the loop so that missing or extra visible cells stop the test, and
    // second_cells marks the true boundary between the kinds.
    ASSERT_EQ(kinds.size(), second_cells + zones->placed_cell_count(third_id));
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(kinds[i], StringName(i < second_cells ? "slow" : "storm")) << i;
    // A woken cell's emitter runs again.
    auto* last = dynamic_cast<ZoneEffect*>(
        zones->get_visual_root()->get_child(zones->get_visual_root()->get_child_count() - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->get_emitter(2)->is_frozen());
    EXPECT_TRUE(last->get_emitter(2)->is_emitting());
}

// A woken cell ticks only the emitter its kind starts: the idle ones wait frozen, and start (and
// tick) when the cell is set to their kind.
TEST_F(ZoneTest, AWokenCellTicksOnlyTheEmitterItsKindStarts) {
    const Dictionary dense{{StringName("density"), 1.0}};
    LingeringZone* first = zone({}, 0, "burn", nullptr, dense);
    step(3.0 / 60.0);
    first->fade_out();
    step(1.0);
    ASSERT_GT(zones->pooled_cell_count(LingeringZone::DEFAULT_CELL_SCENE), 0u);
    zone({}, 0, "slow", nullptr, dense, Vector2(300.0f, 0.0f));
    step(3.0 / 60.0);
    auto* cell = dynamic_cast<ZoneEffect*>(
        zones->get_visual_root()->get_child(zones->get_visual_root()->get_child_count() - 1));
    ASSERT_NE(cell, nullptr);
    ASSERT_FALSE(cell->is_resting());
    ASSERT_EQ(cell->fx_type, StringName("slow"));
    // Emitter 3 belongs to "slow"; the other three must still be frozen after the cell was woken.
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(cell->get_emitter(e)->is_frozen(), e != 3) << e;
    EXPECT_GT(cell->get_emitter(3)->get_active_count(), 0);

    // Changes the kind of a cell already in use, without a trip through the pool. The old emitter
    // is only required to stop emitting here, not to be frozen at once.
    cell->setup_from_zone_candidate(Dictionary{{StringName("effect_type"), StringName("delirium")}});
    EXPECT_FALSE(cell->get_emitter(0)->is_frozen());
    EXPECT_FALSE(cell->get_emitter(3)->is_emitting());
    step(10.0 / 60.0);
    EXPECT_GT(cell->get_emitter(0)->get_active_count(), 0) << "the delirium motes run";
}

// Spare cells are made one a frame while nothing is placed, and only up to the count kept; a dense
// zone then places its first cells from them, looking as made ones do, and the spares are made again.
TEST_F(ZoneTest, SpareCellsAreMadeOneAQuietFrameAndZonesTakeThemFirst) {
    const std::string stock = LingeringZone::DEFAULT_CELL_SCENE;
    zones->keep_spare_cells(3);
    // The fourth frame repeats 3 because the stock is already full.
    for (size_t expected : {1u, 2u, 3u, 3u}) {
        step(1.0 / 60.0);
        EXPECT_EQ(zones->pooled_cell_count(stock), expected);
    }
    // The spares wait hidden in the visual root, so placing them puts nothing into the tree.
    ASSERT_EQ(zones->get_visual_root()->get_child_count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* spare = dynamic_cast<ZoneEffect*>(zones->get_visual_root()->get_child(i));
        ASSERT_NE(spare, nullptr);
        EXPECT_TRUE(spare->is_resting());
        EXPECT_FALSE(spare->is_visible());
    }
    const Dictionary dense{
        {StringName("scale_min"), 4.0}, {StringName("scale_max"), 4.0}, {StringName("density"), 1.0}};
    LingeringZone* z = zone({}, 0, "burn", nullptr, dense);
    const int64_t id = static_cast<int64_t>(z->get_instance_id().value);
    step(1.0 / 60.0);
    // The first frame built the entries; this one places 24 cells, 3 of them spares and 21 newly
    // made.
    step(1.0 / 60.0);
    EXPECT_EQ(zones->placed_cell_count(id), 24u);
    EXPECT_EQ(zones->pooled_cell_count(stock), 0u) << "the spares went first";
    for (int i = 0; i < zones->get_visual_root()->get_child_count(); ++i) {
        auto* cell = dynamic_cast<ZoneEffect*>(zones->get_visual_root()->get_child(i));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->fx_type, StringName("burn"));
        EXPECT_TRUE(cell->is_visible());
    }
    step(2.0 / 60.0);
    EXPECT_EQ(zones->placed_cell_count(id), 72u);
    EXPECT_EQ(zones->pooled_cell_count(stock), 0u) << "no spare is made while cells are placed";
    // With the queue empty the frames are quiet again, and three of them restore the three spares.
    step(3.0 / 60.0);
    EXPECT_EQ(zones->pooled_cell_count(stock), 3u);
}

TEST_F(ZoneTest, TheIdlePoolOfASceneKeeps256AndFreesTheRest) {
    engine::TextureCache* textures = &tree->textures();
    zones->register_cell_scene("cells/test", [textures] { return std::make_unique<ZoneEffect>(textures); });
    // Weak references tell a freed cell from a pooled one without keeping either alive.
    std::vector<engine::WeakRef<engine::Node2D>> made;
    for (int i = 0; i < 257; ++i) {
        auto* n = zones->get_visual_root()->create_child<ZoneEffect>(textures);
        made.emplace_back(n);
        zones->return_cell_to_pool(n, "cells/test");
    }
    EXPECT_EQ(zones->pooled_cell_count("cells/test"), 256u);
    // No frame is stepped, so the 257th cell must be freed within the call that returns it; the
    // first one stays in the pool.
    EXPECT_EQ(made.back().get(), nullptr);
    EXPECT_NE(made.front().get(), nullptr);
}

// Only the markers handed over that are still in the scene tree take zones: a freed marker and one
// taken out of the tree are passed over, and without any a random batch lays nothing.
TEST_F(ZoneTest, ARandomBatchFallsOnlyOnHandedMarkersStillOnTheField) {
    EXPECT_TRUE(zones->spawn_zones_random(2, Dictionary(), 0, StringName("slow"), nullptr)->empty());
    auto* kept = tree->get_root()->create_child<engine::Node2D>("Kept");
    kept->set_position(Vector2(40.0f, 40.0f));
    auto* freed = tree->get_root()->create_child<engine::Node2D>("Freed");
    auto* taken = tree->get_root()->create_child<engine::Node2D>("Taken");
    for (engine::Node2D* m : {freed, kept, taken})
        zones->add_marker(m);
    tree->get_root()->create_child<engine::Node2D>("NotHanded");
    freed->queue_free();
    // Holding the removed node keeps this marker alive outside the tree, a different case from the
    // freed one, whose pointer is dead after the next frame.
    std::unique_ptr<engine::Node> away = tree->get_root()->remove_child(taken);
    step(1.0 / 60.0);
    auto batch = zones->spawn_zones_random(3, Dictionary(), 0, StringName("slow"), nullptr);
    // Long enough for the two further zones at 0.15 s apart, had there been markers for them.
    step(1.0);
    ASSERT_EQ(batch->size(), 1u);
    ASSERT_NE(batch->front().get(), nullptr);
    EXPECT_EQ(batch->front()->get_global_position(), kept->get_global_position());
}

TEST_F(ZoneTest, TheManagerLeavingTheBattleLeavesNoCellsOrWaits) {
    for (int i = 0; i < 3; ++i)
        zones->add_marker(tree->get_root()->create_child<engine::Node2D>("Marker"));
    zone({}, 0, "burn", nullptr, Dictionary{{StringName("density"), 1.0}});
    zones->spawn_zones_random(3, Dictionary(), 0, StringName("burn"), nullptr);
    // After two frames the first zone has cells placed and the batch still has two zones waiting,
    // since their first wait takes nine frames.
    step(2.0 / 60.0);
    zones->queue_free();
    // Runs past both waits, so a zone laid after the manager left would show up in the group.
    step(1.0);
    EXPECT_EQ(tree->get_node_count_in_group(StringName(LingeringZone::GROUP)), 0);
}

} // namespace
} // namespace game
