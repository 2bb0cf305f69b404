// The dice world's bodies at rest: frozen boxes stay where they are and are still struck, a world in
// which nothing can move is left alone by a step, and contact starts are told once per pair; a body
// removed just before a fast die strikes it is never reported, and a removed body's contacts go with it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/dice_world.h"

namespace engine {
namespace {

constexpr Vec3 HALF{0.5f, 0.5f, 0.5f};

// A floor whose top is at y = 0.
DiceWorld::BodyId add_floor(DiceWorld& w) {
    return w.add_box(Vec3(20.0f, 1.0f, 20.0f), 0.0f, Vec3(0.0f, -1.0f, 0.0f));
}

void step_seconds(DiceWorld& w, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i)
        w.step(1.0 / 60.0);
}

TEST(DiceWorld, AFrozenBoxStaysPutAndABoxDroppedOnItComesToRestOnTop) {
    DiceWorld w;
    add_floor(w);
    const DiceWorld::BodyId below = w.add_box(HALF, 1.0f, Vec3(0.0f, 0.5f, 0.0f));
    w.set_frozen(below, true);
    EXPECT_EQ(w.moving_count(), 0u);
    const DiceWorld::BodyId above = w.add_box(HALF, 1.0f, Vec3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(w.moving_count(), 1u);
    step_seconds(w, 3.0);
    EXPECT_EQ(w.get_position(below), Vec3(0.0f, 0.5f, 0.0f));
    EXPECT_NEAR(w.get_position(above).y, 1.5f, 0.05f) << "it lies on the frozen box, not through it";
    EXPECT_GE(w.get_contact_count(above), 1);
    // Unfrozen, the lower box is a moving body again and the upper one keeps resting on it.
    w.set_frozen(below, false);
    EXPECT_EQ(w.moving_count(), 2u);
    EXPECT_FALSE(w.is_frozen(below));
    step_seconds(w, 1.0);
    EXPECT_NEAR(w.get_position(below).y, 0.5f, 0.05f);
    EXPECT_NEAR(w.get_position(above).y, 1.5f, 0.05f);
}

TEST(DiceWorld, AWorldWhereNothingMovesIsLeftAloneAndContactsStartOncePerPair) {
    DiceWorld w;
    const DiceWorld::BodyId floor = add_floor(w);
    const DiceWorld::BodyId die = w.add_box(HALF, 1.0f, Vec3(0.0f, 0.55f, 0.0f), 0.6f, 0.0f);
    int started = 0;
    for (int i = 0; i < 120; ++i) {
        w.step(1.0 / 60.0);
        for (const auto& [a, b] : w.contacts_started()) {
            EXPECT_LT(a, b);
            EXPECT_EQ(a, floor);
            EXPECT_EQ(b, die);
            ++started;
        }
    }
    EXPECT_EQ(started, 1) << "the die lands once and then rests on the floor";
    w.set_frozen(die, true);
    const Vec3 at = w.get_position(die);
    w.step(1.0 / 60.0);
    EXPECT_TRUE(w.contacts_started().empty());
    EXPECT_EQ(w.get_contact_count(die), 0) << "static bodies touch nothing";
    EXPECT_EQ(w.get_position(die), at);
    // Thawed on the floor, the touch starts again.
    w.set_frozen(die, false);
    w.step(1.0 / 60.0);
    ASSERT_EQ(w.contacts_started().size(), 1u);
    EXPECT_EQ(w.contacts_started()[0], std::make_pair(floor, die));
    // A removed body leaves its pairs, and the world knows it no more though it was the last asked of.
    EXPECT_EQ(w.get_mass(die), 1.0f);
    w.remove_body(die);
    EXPECT_FALSE(w.has_body(die));
    EXPECT_EQ(w.get_mass(die), 0.0f);
    EXPECT_EQ(w.get_contact_count(die), 0);
    EXPECT_EQ(w.moving_count(), 0u);
    w.step(1.0 / 60.0);
    EXPECT_TRUE(w.contacts_started().empty());
}

// A fast die about to strike a wall has contacts made ahead for it; the wall removed at each moment of
// the approach and after the blow, a step too short for a substep (and one of no time) tells no
// contact with it, and a die that had not struck it yet flies on through where it stood.
TEST(DiceWorld, AWallRemovedAsAFastDieStrikesItIsNeverReported) {
    constexpr double SUBSTEP = 1.0 / 240.0;
    for (int substeps = 0; substeps < 6; ++substeps) {
        SCOPED_TRACE("the wall goes after " + std::to_string(substeps) + " substeps");
        DiceWorld w;
        const DiceWorld::BodyId wall = w.add_box(Vec3(0.5f, 5.0f, 5.0f), 0.0f, Vec3(6.5f, 0.0f, 0.0f));
        const DiceWorld::BodyId die = w.add_box(HALF, 1.0f, Vec3(0.0f, 0.0f, 0.0f));
        w.set_linear_velocity(die, Vec3(600.0f, 0.0f, 0.0f));
        for (int i = 0; i < substeps; ++i)
            w.step(SUBSTEP);
        const bool struck = w.get_linear_velocity(die).x < 500.0f;
        w.remove_body(wall);
        for (const double dt : {SUBSTEP / 4.0, 0.0}) {
            w.step(dt);
            for (const auto& [a, b] : w.contacts_started())
                EXPECT_TRUE(a != wall && b != wall) << "a contact with the removed wall at dt " << dt;
            EXPECT_EQ(w.get_contact_count(die), 0) << "at dt " << dt;
        }
        EXPECT_FALSE(w.has_body(wall));
        if (struck) continue;
        w.step(4.0 * SUBSTEP);
        EXPECT_GT(w.get_position(die).x, 7.0f) << "nothing stops the die where the wall stood";
    }
}

// A die flying fast at a box gets a contact made ahead of it at every substep. When one of the two goes
// between steps and a new body takes its place in memory (as the allocator likes to do), a step too
// short for a substep must not tell that contact as a touch of the new body, far away: the dice that
// strike proxies decide who is hit, and where the allocator puts a body depends on other threads.
TEST(DiceWorld, ABodyAddedAfterARemovalInheritsNoneOfTheRemovedBodysContacts) {
    for (const bool remove_die : {false, true}) {
        // Every moment of the flight up to the strike: the removal comes while the contact is there.
        for (int steps = 1; steps <= 12; ++steps) {
            SCOPED_TRACE(std::string(remove_die ? "die" : "struck box") + " removed after " +
                         std::to_string(steps) + " steps");
            DiceWorld w;
            w.add_box(HALF, 1.0f, Vec3(0.0f, 0.0f, 8.0f)); // keeps the world stepping
            const DiceWorld::BodyId box = w.add_box(HALF, 0.0f, Vec3(0.0f, 0.0f, 0.0f));
            const DiceWorld::BodyId die = w.add_box(HALF, 1.0f, Vec3(-3.12f, 0.0f, 0.0f));
            w.set_linear_velocity(die, Vec3(200.0f, 0.0f, 0.0f));
            for (int i = 0; i < steps; ++i)
                w.step(1.0 / 300.0);
            w.remove_body(remove_die ? die : box);
            const DiceWorld::BodyId fresh =
                w.add_box(HALF, remove_die ? 1.0f : 0.0f, Vec3(0.0f, 0.0f, -8.0f));
            w.step(1e-6);
            for (const auto& [a, b] : w.contacts_started())
                EXPECT_TRUE(a != fresh && b != fresh) << "a touch of " << a << " and " << b;
            EXPECT_EQ(w.get_contact_count(fresh), 0);
        }
    }
}

// Bodies come and go with every throw: one added after removals has an id never used before, its own
// mass, pose and motion, and falls as it would in a world that never held the others.
TEST(DiceWorld, ABodyAddedAfterOthersWentIsNewInEveryWay) {
    DiceWorld fresh_world;
    add_floor(fresh_world);
    const DiceWorld::BodyId alone = fresh_world.add_box(HALF, 1.0f, Vec3(0.3f, 3.0f, -0.2f));
    fresh_world.set_angular_velocity(alone, Vec3(2.0f, 0.5f, 1.0f));

    DiceWorld w;
    add_floor(w);
    std::vector<DiceWorld::BodyId> gone;
    for (int i = 0; i < 3; ++i) {
        const DiceWorld::BodyId d = w.add_box(HALF, 1.0f, Vec3(2.0f * static_cast<float>(i), 2.0f, 0.0f));
        w.set_linear_velocity(d, Vec3(1.0f, 0.0f, 0.0f));
        if (i == 1) w.set_frozen(d, true);
        gone.push_back(d);
    }
    step_seconds(w, 0.5);
    for (const DiceWorld::BodyId d : gone)
        w.remove_body(d);
    const DiceWorld::BodyId die = w.add_box(HALF, 1.0f, Vec3(0.3f, 3.0f, -0.2f));
    const DiceWorld::BodyId wall = w.add_box(HALF, 0.0f, Vec3(9.0f, 0.5f, 9.0f));
    EXPECT_GT(die, gone.back());
    EXPECT_GT(wall, die);
    for (const DiceWorld::BodyId d : gone)
        EXPECT_FALSE(w.has_body(d)) << d;
    EXPECT_EQ(w.body_count(), 3u);
    EXPECT_EQ(w.moving_count(), 1u);
    EXPECT_FLOAT_EQ(w.get_mass(die), 1.0f);
    EXPECT_FLOAT_EQ(w.get_mass(wall), 0.0f);
    EXPECT_FALSE(w.is_frozen(die));
    EXPECT_EQ(w.get_linear_velocity(die), Vec3());
    EXPECT_EQ(w.get_contact_count(die), 0);
    w.set_angular_velocity(die, Vec3(2.0f, 0.5f, 1.0f));
    for (int i = 0; i < 120; ++i) {
        w.step(1.0 / 60.0);
        fresh_world.step(1.0 / 60.0);
        ASSERT_EQ(w.get_position(die), fresh_world.get_position(alone)) << "after " << i + 1 << " steps";
    }
    EXPECT_EQ(w.get_axes(die), fresh_world.get_axes(alone));
}

} // namespace
} // namespace engine
