#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/physics_space2d.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::SceneTest;

class Area2DTest : public SceneTest {
protected:
    Area2D* area(const std::string& name, Vector2 position, const Shape2D& shape, uint32_t layer = 1,
                 uint32_t mask = 1) {
        auto* a = root()->create_child<Area2D>(name);
        a->set_position(position);
        a->add_child(std::make_unique<CollisionShape2D>("Shape", shape));
        a->set_collision_layer(layer);
        a->set_collision_mask(mask);
        a->area_entered.connect(
            [this, a](Area2D* other) { events.push_back(a->get_name() + "+" + other->get_name()); });
        a->area_exited.connect(
            [this, a](Area2D* other) { events.push_back(a->get_name() + "-" + other->get_name()); });
        return a;
    }
    // Ticks: one frame is one fixed tick at 60 fps.
    void ticks(int n) { frames(n); }
    // Every area of the crowd sees exactly what a one-by-one check of its shapes against every other
    // area finds, in the order the areas entered the tree.
    void expect_one_by_one(const std::vector<Area2D*>& crowd) {
        for (Area2D* a : crowd)
            ASSERT_EQ(a->get_overlapping_areas(), one_by_one(a)) << a->get_name();
    }
    // What a one-by-one check of a's shapes against every other area finds, in the order the areas
    // entered the tree.
    std::vector<Area2D*> one_by_one(Area2D* a) {
        PhysicsSpace2D& space = PhysicsSpace2D::for_tree(*tree);
        std::vector<Area2D*> expected;
        if (!a->is_monitoring()) return expected;
        for (Area2D* b : space.get_areas()) {
            if (b == a || !b->is_monitorable() || !(a->get_collision_mask() & b->get_collision_layer()))
                continue;
            bool hit = false;
            for (CollisionShape2D* s : a->get_active_shapes())
                for (Area2D* h : space.intersect_shape(s->get_shape(), s->get_global_transform(),
                                                       b->get_collision_layer(), 1000))
                    hit = hit || h == b;
            if (hit) expected.push_back(b);
        }
        return expected;
    }
    // The signals a from-scratch check tells at the next tick: each area its exits (in the order it
    // saw them) and then its entries (in the order of the areas), area by area in the order the areas
    // entered the tree.
    std::vector<std::string> from_scratch_events() {
        PhysicsSpace2D& space = PhysicsSpace2D::for_tree(*tree);
        std::vector<std::string> expected;
        for (Area2D* a : space.get_areas()) {
            const std::vector<Area2D*> before = a->get_overlapping_areas();
            const std::vector<Area2D*> after = one_by_one(a);
            for (Area2D* b : before)
                if (std::find(after.begin(), after.end(), b) == after.end())
                    expected.push_back(a->get_name() + "-" + b->get_name());
            for (Area2D* b : after)
                if (std::find(before.begin(), before.end(), b) == before.end())
                    expected.push_back(a->get_name() + "+" + b->get_name());
        }
        return expected;
    }
    std::vector<std::string> events;
};

TEST_F(Area2DTest, LayersMasksAndShapes) {
    struct Case {
        const char* name;
        Vector2 b_position;
        Shape2D a_shape, b_shape;
        uint32_t a_mask, b_layer;
        bool a_sees_b;
    };
    const Shape2D circle10 = Shape2D::circle(10), rect20 = Shape2D::rectangle({20, 20});
    const Case cases[] = {
        {"circles overlap", {15, 0}, circle10, circle10, 1, 1, true},
        {"circles only touch", {20, 0}, circle10, circle10, 1, 1, false},
        {"mask does not match layer", {5, 0}, circle10, circle10, 2, 1, false},
        {"mask bit 6 sees layer 32", {5, 0}, circle10, circle10, 32, 32 | 1, true},
        {"rectangles overlap", {19, 19}, rect20, rect20, 1, 1, true},
        {"rectangles apart", {21, 0}, rect20, rect20, 1, 1, false},
        {"circle short of a box corner", {18, 18}, circle10, rect20, 1, 1, false}, // corner 11.3 away
        {"circle reaching a box edge", {19, 0}, circle10, rect20, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Area2D* a = area("A", {0, 0}, c.a_shape, 1, c.a_mask);
        Area2D* b = area("B", c.b_position, c.b_shape, c.b_layer, 0);
        ticks(1);
        EXPECT_EQ(a->overlaps_area(b), c.a_sees_b);
        EXPECT_FALSE(b->overlaps_area(a)); // b's mask is empty
        root()->remove_child(a);
        root()->remove_child(b);
        events.clear();
    }
}

TEST_F(Area2DTest, EnterAndExitOneTickAfterAMove) {
    Area2D* a = area("A", {0, 0}, Shape2D::circle(10));
    Area2D* b = area("B", {100, 0}, Shape2D::rectangle({10, 10}));
    ticks(1);
    EXPECT_TRUE(events.empty());
    b->set_position({12, 0});
    EXPECT_TRUE(a->get_overlapping_areas().empty()); // not before the next tick
    ticks(1);
    EXPECT_EQ(events, (std::vector<std::string>{"A+B", "B+A"}));
    EXPECT_EQ(a->get_overlapping_areas(), std::vector<Area2D*>{b});
    ticks(3);
    EXPECT_EQ(events.size(), 2u); // no repeats while they stay
    b->set_position({100, 0});
    ticks(1);
    EXPECT_EQ(events, (std::vector<std::string>{"A+B", "B+A", "A-B", "B-A"}));
    EXPECT_FALSE(a->has_overlapping_areas());
}

TEST_F(Area2DTest, MonitoringAndMonitorableToggles) {
    Area2D* a = area("A", {0, 0}, Shape2D::circle(10));
    Area2D* b = area("B", {5, 0}, Shape2D::circle(10));
    ticks(1);
    events.clear();
    b->set_monitorable(false); // a stops seeing b; b still sees a
    ticks(1);
    EXPECT_EQ(events, (std::vector<std::string>{"A-B"}));
    EXPECT_TRUE(b->overlaps_area(a));
    b->set_monitorable(true);
    a->set_monitoring(false); // a sees nothing
    ticks(1);
    EXPECT_EQ(events, (std::vector<std::string>{"A-B"}));
    EXPECT_FALSE(a->has_overlapping_areas());
    a->set_monitoring(true);
    ticks(1);
    EXPECT_EQ(events, (std::vector<std::string>{"A-B", "A+B"}));
    // A disabled shape takes no part.
    b->get_active_shapes().front()->set_disabled(true);
    events.clear();
    ticks(1);
    EXPECT_EQ(events, (std::vector<std::string>{"A-B", "B-A"}));
}

TEST_F(Area2DTest, LeavingTheTreeEndsOverlapsAtOnce) {
    Area2D* a = area("A", {0, 0}, Shape2D::circle(10));
    Area2D* b = area("B", {5, 0}, Shape2D::circle(10));
    ticks(1);
    events.clear();
    b->queue_free();
    ticks(1); // freed at the end of this frame
    EXPECT_EQ(events, (std::vector<std::string>{"A-B"}));
    EXPECT_FALSE(a->has_overlapping_areas());
    ticks(2);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(Area2DTest, HandlersMayFreeOrMoveAreas) {
    Area2D* a = area("A", {0, 0}, Shape2D::circle(10));
    Area2D* b = area("B", {5, 0}, Shape2D::circle(10));
    Area2D* c = area("C", {-5, 0}, Shape2D::circle(10));
    a->area_entered.connect([&](Area2D* other) {
        other->queue_free();
        c->set_position({500, 0});
    });
    ticks(3);
    EXPECT_FALSE(a->has_overlapping_areas());
    (void)b;
}

TEST_F(Area2DTest, PointAndShapeQueriesWithMaskAndLimit) {
    for (int i = 0; i < 5; ++i)
        area("L1_" + std::to_string(i), {float(i), 0}, Shape2D::circle(10), 1, 0);
    area("L2", {0, 0}, Shape2D::rectangle({30, 30}), 2, 0);
    area("Far", {200, 0}, Shape2D::circle(10), 1, 0);
    PhysicsSpace2D& space = PhysicsSpace2D::for_tree(*tree);
    auto names = [](const std::vector<Area2D*>& hits) {
        std::vector<std::string> out;
        for (Area2D* a : hits)
            out.push_back(a->get_name());
        return out;
    };
    EXPECT_EQ(space.intersect_point({2, 0}).size(), 6u);
    EXPECT_EQ(names(space.intersect_point({2, 0}, 2)), std::vector<std::string>{"L2"});
    EXPECT_EQ(names(space.intersect_point({2, 0}, 1, 2)), (std::vector<std::string>{"L1_0", "L1_1"}));
    EXPECT_TRUE(space.intersect_point({2, 0}, 1, 0).empty());
    EXPECT_TRUE(space.intersect_point({100, 100}).empty());
    EXPECT_EQ(names(space.intersect_point({210, 0})), std::vector<std::string>{"Far"}); // on the edge
    // Queries see the areas as they are now, without waiting for a tick.
    root()->get_node_as<Area2D>("Far")->set_position({300, 0});
    EXPECT_TRUE(space.intersect_point({200, 0}).empty());
    // A radius-1 circle, areas of layer 1 only, at most 64.
    EXPECT_EQ(space.intersect_shape(Shape2D::circle(1), Transform2D::from_translation({9, 0}), 1, 64).size(),
              5u);
    EXPECT_EQ(
        names(space.intersect_shape(Shape2D::rectangle({4, 4}), Transform2D::from_translation({-15, 14}))),
        std::vector<std::string>{"L2"});
}

// A crowd of areas of every kind, moved about between ticks: after each tick every area sees exactly
// what a one-by-one check of its shapes against every other area finds, in the order the areas
// entered the tree. Some stand at the same left edge, some far off, one at a point that is not a
// number, so the search that skips far pairs has its edge cases in play.
TEST_F(Area2DTest, ACrowdSeesWhatAOneByOneCheckSees) {
    std::mt19937 rng(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Area2D*> crowd;
    for (int i = 0; i < 120; ++i) {
        const Shape2D shape = i % 3 == 0 ? Shape2D::circle(uniform(1, 25))
                                         : Shape2D::rectangle({uniform(1, 40), uniform(1, 40)});
        Area2D* a =
            area("A" + std::to_string(i), {0, 0}, shape, 1u << (i % 3), i % 4 == 0 ? 0u : 1u << (i % 5 % 3));
        if (i % 4 == 1) a->add_child(std::make_unique<CollisionShape2D>("Second", Shape2D::circle(6)));
        a->set_rotation(uniform(0, 3));
        a->set_scale({uniform(0.5f, 2), uniform(0.5f, 2)});
        a->set_monitorable(i % 7 != 0);
        crowd.push_back(a);
    }
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (size_t i = 0; i < crowd.size(); ++i) {
            Vector2 p(uniform(-50, 550), uniform(-50, 320));
            if (i % 10 == 3) p.x = 100; // a column of equal left edges, near enough
            if (i == 5) p = {1e30f, 0};
            if (i == 9 && round % 2 == 1) p = {std::nanf(""), 0};
            crowd[i]->set_position(p);
            crowd[i]->set_monitoring(round % 3 != 2 || i % 2 == 0);
        }
        ticks(1);
        expect_one_by_one(crowd);
    }
}

// Most of a crowd stands still from tick to tick while a few move, change their flags or shapes, are
// carried by a moving parent, leave or come in: the pairs of those standing still are kept from the
// last tick, and every area still sees what a one-by-one check finds.
TEST_F(Area2DTest, ACrowdStandingStillWhileAFewChange) {
    std::mt19937 rng(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto* group = root()->create_child<Node2D>("Group");
    std::vector<Area2D*> crowd;
    auto place = [&](Area2D* a) {
        a->set_position({uniform(0, 300), uniform(0, 200)});
        crowd.push_back(a);
    };
    for (int i = 0; i < 60; ++i) {
        const Shape2D shape = i % 2 == 0 ? Shape2D::circle(uniform(5, 30)) : Shape2D::rectangle({20, 30});
        place(area("A" + std::to_string(i), {0, 0}, shape, 1u << (i % 2), i % 3 == 0 ? 3u : 0u));
    }
    // Areas under a parent that moves: their own positions never change.
    for (int i = 0; i < 6; ++i) {
        Area2D* a = area("G" + std::to_string(i), {0, 0}, Shape2D::circle(15), 1, 1);
        a->reparent(group);
        place(a);
    }
    int made = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const size_t k = size_t(round) % crowd.size();
        switch (round % 6) {
            case 0:
                crowd[k]->set_position({uniform(0, 300), uniform(0, 200)});
                break;
            case 1:
                crowd[k]->set_monitoring(!crowd[k]->is_monitoring());
                break;
            case 2:
                crowd[k]->set_collision_layer(crowd[k]->get_collision_layer() ^ 2u);
                break;
            case 3:
                group->set_position({uniform(0, 300), uniform(0, 200)});
                break;
            case 4:
                crowd[k]->get_active_shapes().front()->set_shape(Shape2D::circle(uniform(5, 60)));
                break;
            default: {
                Area2D* gone = crowd[k];
                crowd.erase(crowd.begin() + std::ptrdiff_t(k));
                gone->get_parent()->remove_child(gone);
                place(area("N" + std::to_string(made++), {0, 0}, Shape2D::circle(25), 1, 1));
            }
        }
        ticks(1);
        expect_one_by_one(crowd);
        if (HasFatalFailure()) return;
        ticks(1); // and a tick where nothing changed at all
        expect_one_by_one(crowd);
        if (HasFatalFailure()) return;
    }
}

// One area moving into and out of a still crowd is told of each in the crowd's order, and each of the
// still areas sees it come and go; the still areas' own pairs are told nothing again.
TEST_F(Area2DTest, AMoverTellsItsPairsInOrderWhileTheOthersStandStill) {
    area("S0", {0, 0}, Shape2D::circle(10));
    area("S1", {15, 0}, Shape2D::circle(10));
    area("S2", {400, 0}, Shape2D::circle(10));
    Area2D* m = area("M", {200, 200}, Shape2D::circle(10));
    ticks(1);
    EXPECT_EQ(events, (std::vector<std::string>{"S0+S1", "S1+S0"}));
    events.clear();
    m->set_position({8, 0});
    ticks(1);
    EXPECT_EQ(events, (std::vector<std::string>{"S0+M", "S1+M", "M+S0", "M+S1"}));
    events.clear();
    ticks(2);
    EXPECT_TRUE(events.empty());
    m->set_position({395, 0});
    ticks(1);
    EXPECT_EQ(events, (std::vector<std::string>{"S0-M", "S1-M", "S2+M", "M-S0", "M-S1", "M+S2"}));
}

// A field where many areas walk a little every tick (and a few jump, toggle, change shape, are
// carried by a parent, leave or come in) is told tick by tick exactly what a from-scratch check
// tells: each area its exits (in the order it saw them) and then its entries (in the order of the
// areas), area by area in the order the areas entered the tree.
TEST_F(Area2DTest, AFieldOfWalkersIsToldWhatAFromScratchCheckTells) {
    std::mt19937 rng(23);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
    auto* group = root()->create_child<Node2D>("Group");
    std::vector<Area2D*> field;
    int made = 0;
    auto make = [&] {
        const int i = made++;
        const Shape2D shape = i % 3 == 0 ? Shape2D::circle(uniform(4, 20))
                                         : Shape2D::rectangle({uniform(4, 30), uniform(4, 30)});
        Area2D* a = area("W" + std::to_string(i), {uniform(0, 400), uniform(0, 240)}, shape, 1u << (i % 3),
                         i % 5 == 0 ? 0u : (1u << (i % 4 % 3)) | (i % 7 == 0 ? 2u : 0u));
        if (i % 6 == 1) a->add_child(std::make_unique<CollisionShape2D>("Second", Shape2D::circle(5)));
        if (i % 4 == 2) a->set_rotation(uniform(0, 3));
        if (i % 9 == 4) a->reparent(group);
        field.push_back(a);
    };
    for (int i = 0; i < 90; ++i)
        make();
    for (int tick = 0; tick < 300; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        // Most ticks a few walk, some ticks many do.
        const int walking = tick % 4 == 0 ? 40 : 3;
        for (Area2D* a : field)
            if (chance(walking)) a->set_position(a->get_position() + Vector2(uniform(-3, 3), uniform(-3, 3)));
        Area2D* some = field[size_t(tick * 7) % field.size()];
        if (tick % 11 == 0) some->set_position({uniform(0, 400), uniform(0, 240)});
        if (tick % 13 == 5) some->set_monitoring(!some->is_monitoring());
        if (tick % 17 == 3) some->set_monitorable(!some->is_monitorable());
        if (tick % 19 == 7) group->set_position({uniform(-50, 50), uniform(-50, 50)});
        const std::vector<CollisionShape2D*> shapes = some->get_active_shapes();
        if (tick % 23 == 9 && !shapes.empty()) shapes.front()->set_shape(Shape2D::circle(uniform(2, 40)));
        if (tick % 29 == 11 && !shapes.empty()) shapes.front()->set_disabled(true);
        if (tick % 7 == 6) {
            field.erase(std::find(field.begin(), field.end(), some));
            some->get_parent()->remove_child(some);
            make();
        }
        events.clear(); // a removal tells its watchers at once; the tick's own signals come next
        const std::vector<std::string> expected = from_scratch_events();
        ticks(1);
        ASSERT_EQ(events, expected);
        expect_one_by_one(field);
        if (HasFatalFailure()) return;
    }
}

// An area that stands still while its children change is read again: a shape added, taken away,
// disabled and enabled, given a new shape, put in another's place or moved among the children, its
// world shape made again by a query between ticks, and other children coming and going. Every tick
// tells what a from-scratch check tells.
TEST_F(Area2DTest, AStillAreaWhoseShapesChangeIsReadAgain) {
    struct Case {
        const char* what;
        std::function<void(Area2D&)> change;
    };
    const auto first_shape = [](Area2D& a) { return a.get_active_shapes().front(); };
    const std::vector<Case> cases = {
        {"a shape added",
         [](Area2D& a) {
             a.add_child(std::make_unique<CollisionShape2D>("Far", Shape2D::circle(10)))
                 ->set_position({60, 0});
         }},
        {"a shape taken away", [first_shape](Area2D& a) { a.remove_child(first_shape(a)); }},
        {"a shape disabled", [first_shape](Area2D& a) { first_shape(a)->set_disabled(true); }},
        {"a shape enabled again",
         [](Area2D& a) {
             for (int i = 0; i < a.get_child_count(); ++i)
                 if (auto* s = dynamic_cast<CollisionShape2D*>(a.get_child(i))) s->set_disabled(false);
         }},
        {"a shape made bigger", [first_shape](Area2D& a) { first_shape(a)->set_shape(Shape2D::circle(70)); }},
        {"a shape in another's place",
         [first_shape](Area2D& a) {
             a.remove_child(first_shape(a));
             a.add_child(std::make_unique<CollisionShape2D>("New", Shape2D::circle(4)))
                 ->set_position({-60, 0});
         }},
        {"a shape moved first", [](Area2D& a) { a.move_child(a.get_child(-1), 0); }},
        {"a shape moved, then read by a query",
         [this, first_shape](Area2D& a) {
             CollisionShape2D* s = first_shape(a);
             s->set_position(s->get_position() + Vector2(55, 0));
             PhysicsSpace2D::for_tree(*tree).intersect_point({0, 0});
         }},
        {"another child added", [](Area2D& a) { a.create_child<Node2D>("Marker"); }},
        {"another child taken away", [](Area2D& a) { a.remove_child(a.get_node("Marker")); }},
    };
    Area2D* still = area("Still", {0, 0}, Shape2D::circle(10));
    area("West", {-65, 0}, Shape2D::circle(10));
    area("Near", {12, 0}, Shape2D::circle(5));
    area("East", {65, 0}, Shape2D::circle(10));
    area("Far", {200, 0}, Shape2D::circle(10));
    ticks(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*still);
        events.clear();
        const std::vector<std::string> expected = from_scratch_events();
        ticks(1);
        EXPECT_EQ(events, expected);
        events.clear();
        ticks(1); // nothing changed since
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(Area2DTest, CollisionLayerValues) {
    Area2D* a = area("A", {0, 0}, Shape2D::circle(1), 0, 0);
    a->set_collision_layer_value(6, true);
    EXPECT_EQ(a->get_collision_layer(), 32u);
    a->set_collision_mask_value(32, true);
    EXPECT_EQ(a->get_collision_mask(), 0x80000000u);
    EXPECT_TRUE(a->get_collision_mask_value(32));
}

} // namespace
} // namespace engine
