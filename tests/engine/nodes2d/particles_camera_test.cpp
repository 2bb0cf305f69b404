/*
 * Checks particle emitters and cameras by moving time forward in known amounts and comparing
 * counts, positions and signals with values worked out by hand. Time comes in two ways: advance()
 * steps one node directly by a given number of seconds, while frames() runs the whole tree at 60
 * frames a second, which also brings in processing order and deferred deletion. The emitter tests
 * follow particles from release to death, including stopping, idling and waking. The camera tests
 * cover limits, smoothing, shake and the choice of the current camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nodes2d/camera2d.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/random/global_rng.h"
#include "engine/scene/timer.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::SceneTest;

class ParticlesTest : public SceneTest {
protected:
    // The fixture is built anew for each test, so each one starts from the same seed and its
    // random draws do not depend on which tests ran before.
    ScopedGlobalRng rng{7};
};

TEST_F(ParticlesTest, OneShotBurstCountsLifetimeAndFinished) {
    auto* p = root()->create_child<CPUParticles2D>("P");
    // A new emitter starts out emitting, so it is switched off until its settings and the signal
    // handler are in place.
    p->set_emitting(false);
    p->set_amount(18);
    p->set_lifetime(0.5);
    p->set_one_shot(true);
    p->set_explosiveness(1.0f);
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    p->set_emitting(true);
    p->advance(0.01);
    EXPECT_EQ(p->get_active_count(), 18); // all at once
    EXPECT_FALSE(p->is_emitting());       // one cycle only
    p->advance(0.3);
    EXPECT_EQ(p->get_active_count(), 18);
    EXPECT_EQ(finished, 0);
    p->advance(0.2); // 0.51 s: every particle has died
    EXPECT_EQ(p->get_active_count(), 0);
    EXPECT_EQ(finished, 1);
    // Further time after the end must not send the signal again; only a new cycle may.
    p->advance(1.0);
    EXPECT_EQ(finished, 1);
    p->restart();
    p->advance(0.01);
    EXPECT_EQ(p->get_active_count(), 18);
}

TEST_F(ParticlesTest, ContinuousEmissionSpreadsOverTheLifetime) {
    auto* p = root()->create_child<CPUParticles2D>("P");
    p->set_amount(10);
    p->set_lifetime(1.0);
    for (int i = 0; i < 50; ++i)
        p->advance(0.01); // half a lifetime
    // Ten particles over one second is one release every 0.1 s, so about five exist after 0.5 s.
    // The margin of one allows for a release falling just on either side of the step.
    EXPECT_NEAR(p->get_active_count(), 5, 1);
    for (int i = 0; i < 150; ++i)
        p->advance(0.01);
    EXPECT_NEAR(p->get_active_count(), 10, 1); // steady state: amount alive
    p->set_emitting(false);
    // 101 steps make 1.01 s, just longer than one lifetime, so even a particle released right
    // before the stop has died.
    for (int i = 0; i < 101; ++i)
        p->advance(0.01);
    EXPECT_EQ(p->get_active_count(), 0);
}

TEST_F(ParticlesTest, TreeClockAndSpeedScale) {
    auto* p = root()->create_child<CPUParticles2D>("P");
    p->set_amount(4);
    p->set_lifetime(0.1);
    p->set_one_shot(true);
    p->set_explosiveness(1.0f);
    p->set_speed_scale(0.5); // lives 0.2 s of engine time
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    // Six frames are 0.1 s of tree time but only 0.05 s for the emitter at half speed. After eight
    // more it has lived 14 / 60 * 0.5 = 0.117 s, past its lifetime of 0.1 s.
    frames(6); // 0.1 s
    EXPECT_EQ(p->get_active_count(), 4);
    frames(8);
    EXPECT_EQ(p->get_active_count(), 0);
    EXPECT_EQ(finished, 1);
}

// Emitters in the tree that stop, wait idle and start again, as a battle's emitters do.
TEST_F(ParticlesTest, AnEmitterThatStopsKeepsItsParticlesToTheirEndAndStartsAgainWhenAsked) {
    struct Case {
        const char* name;
        bool one_shot;
        bool wake_by_restart;
    };
    for (const Case& c :
         {Case{"continuous, set_emitting", false, false}, Case{"continuous, restart", false, true},
          Case{"one-shot, set_emitting", true, false}, Case{"one-shot, restart", true, true}}) {
        SCOPED_TRACE(c.name);
        auto* p = root()->create_child<CPUParticles2D>("P");
        p->set_amount(6);
        p->set_lifetime(0.5);
        p->set_explosiveness(1.0f);
        p->set_one_shot(c.one_shot);
        int finished = 0;
        p->finished.connect([&] { ++finished; });
        frames(3);
        EXPECT_EQ(p->get_active_count(), 6);
        // For the one-shot rows emission has already ended by itself, so this changes nothing for
        // them; for the continuous rows it is the real stop.
        p->set_emitting(false);
        frames(15); // 0.25 s: the particles live on
        EXPECT_EQ(p->get_active_count(), 6);
        frames(20); // past their lifetime
        EXPECT_EQ(p->get_active_count(), 0);
        // Only a one-shot emitter reports finished. A continuous one that is switched off just
        // runs empty.
        EXPECT_EQ(finished, c.one_shot ? 1 : 0);
        frames(60); // idle
        EXPECT_EQ(p->get_active_count(), 0);
        EXPECT_EQ(finished, c.one_shot ? 1 : 0);
        if (c.wake_by_restart) {
            p->restart();
        } else {
            p->set_emitting(true);
        }
        frames(1);
        EXPECT_EQ(p->get_active_count(), 6);
        // A one-shot emitter has already switched itself off within the frame that released its
        // burst.
        EXPECT_EQ(p->is_emitting(), !c.one_shot);
        frames(40);
        EXPECT_EQ(finished, c.one_shot ? 2 : 0);
        // The handler refers to this iteration's counter, so the emitter must be gone before the
        // counter is. queue_free only marks the node, and the frame after it carries out the
        // deletion.
        p->queue_free();
        frames(1);
    }
}

// An idle emitter started by a node of the same frame's internal pass (a timer running out) emits in
// that frame when the pass has still to reach it, and from the next frame when it has gone by.
TEST_F(ParticlesTest, AnIdleEmitterStartedWithinAFrameEmitsWhenThePassReachesIt) {
    for (const bool timer_first : {true, false}) {
        SCOPED_TRACE(timer_first ? "the timer before the emitter" : "the timer after the emitter");
        auto* holder = root()->create_child<Node>("Holder");
        // Children are processed in the order they were added, so creating the timer before or
        // after the emitter decides which of them the pass reaches first.
        Timer* timer = timer_first ? holder->create_child<Timer>("Timer") : nullptr;
        auto* p = holder->create_child<CPUParticles2D>("P");
        if (!timer_first) timer = holder->create_child<Timer>("Timer");
        p->set_amount(4);
        p->set_lifetime(0.5);
        p->set_explosiveness(1.0f);
        p->set_emitting(false);
        timer->set_one_shot(true);
        timer->timeout.connect([p] { p->set_emitting(true); });
        frames(2);
        EXPECT_EQ(p->get_active_count(), 0);
        // One and a half frames lies well between two frame ends, so rounding cannot shift the
        // timeout into a neighbouring frame.
        timer->start(1.5 / 60.0); // runs out in the second frame from now
        frames(1);
        EXPECT_EQ(p->get_active_count(), 0);
        frames(1);
        EXPECT_EQ(p->get_active_count(), timer_first ? 4 : 0);
        frames(1);
        EXPECT_EQ(p->get_active_count(), 4);
        holder->queue_free();
        frames(1);
    }
}

class CameraTest : public SceneTest {};

TEST_F(CameraTest, LimitsKeepTheViewInside) {
    auto* cam = root()->create_child<Camera2D>("Cam");
    cam->set_limit_left(0);
    cam->set_limit_top(0);
    cam->set_limit_right(1000);
    cam->set_limit_bottom(400);
    struct Case {
        Vector2 position;
        Vector2 zoom;
        Vector2 center;
    };
    // At zoom 1 the view is 480 x 270, so its centre must stay 240 and 135 away from the limits.
    // For the third row that gives 1000 - 240 = 760 and 400 - 135 = 265. At zoom 0.25 the view is
    // 1920 x 1080, too big for the 1000 x 400 area, so it is centred.
    const Case cases[] = {
        {{500, 200}, {1, 1}, {500, 200}},     // inside
        {{0, 0}, {1, 1}, {240, 135}},         // pushed in from the top-left
        {{2000, 900}, {1, 1}, {760, 265}},    // and from the bottom-right
        {{0, 0}, {2, 2}, {120, 67.5f}},       // zoomed in: a smaller view
        {{0, 0}, {0.25f, 0.25f}, {500, 200}}, // view larger than the limits: centred on them
    };
    for (const Case& c : cases) {
        cam->set_position(c.position);
        cam->set_zoom(c.zoom);
        EXPECT_TRUE(cam->get_screen_center_position().is_equal_approx(c.center))
            << c.position.x << "," << c.position.y << " zoom " << c.zoom.x;
    }
    cam->set_zoom({1, 1});
    cam->set_position({500, 200});
    cam->set_offset({10, 0}); // the offset applies after the limits
    EXPECT_TRUE(cam->get_screen_center_position().is_equal_approx(Vector2(510, 200)));
    // The view maps the centre to the screen centre.
    EXPECT_TRUE(cam->get_view_transform().xform(Vector2(510, 200)).is_equal_approx(Vector2(240, 135)));
}

TEST_F(CameraTest, SmoothingClosesTheDistanceFrameRateIndependently) {
    auto* cam = root()->create_child<Camera2D>("Cam");
    cam->set_position_smoothing_enabled(true);
    cam->set_position_smoothing_speed(5.0f);
    cam->advance(0.016); // first frame snaps
    cam->set_position({100, 0});
    for (int i = 0; i < 10; ++i)
        cam->advance(0.1); // one second in 10 steps
    // The remaining distance shrinks by exp(-speed * dt) per step, so one second leaves exp(-5) of
    // it however it is divided, and the camera ends near 99.33. Moving by speed * dt of the
    // distance instead would end near 99.90 in 10 steps and 99.41 in 100, outside the tolerance.
    const float expected = 100.0f * (1.0f - std::exp(-5.0f));
    EXPECT_NEAR(cam->get_screen_center_position().x, expected, 0.01);
    // No speed is set on this camera, so the shared expected value also holds the default speed to
    // 5.
    auto* other = root()->create_child<Camera2D>("Other");
    other->set_position_smoothing_enabled(true);
    other->advance(0.016);
    other->set_position({100, 0});
    for (int i = 0; i < 100; ++i)
        other->advance(0.01);
    EXPECT_NEAR(other->get_screen_center_position().x, expected, 0.01);
    cam->reset_smoothing();
    EXPECT_FLOAT_EQ(cam->get_screen_center_position().x, 100.0f);
}

TEST_F(CameraTest, ShakeIsBoundedByTraumaAndDecays) {
    auto* cam = root()->create_child<Camera2D>("Cam");
    cam->set_max_shake_offset({10, 6});
    cam->set_max_shake_roll(0.1f);
    cam->set_trauma_decay(1.0f);
    cam->add_trauma(0.4f);
    cam->add_trauma(0.4f);
    EXPECT_FLOAT_EQ(cam->get_trauma(), 0.8f);
    cam->add_trauma(5.0f);
    EXPECT_FLOAT_EQ(cam->get_trauma(), 1.0f);
    float biggest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        // Read before the step because advance() lowers the trauma; the earlier, larger value is a
        // valid upper bound whichever of the two the shake was computed from.
        const float t = cam->get_trauma();
        cam->advance(1.0 / 60.0);
        // Shake grows with the square of trauma: at 0.5 the x offset may reach 10 * 0.25 = 2.5,
        // not 5.
        const float bound = t * t;
        EXPECT_LE(std::abs(cam->get_shake_offset().x), 10.0f * bound + 1e-4f);
        EXPECT_LE(std::abs(cam->get_shake_offset().y), 6.0f * bound + 1e-4f);
        EXPECT_LE(std::abs(cam->get_shake_rotation()), 0.1f * bound + 1e-6f);
        biggest = std::max(biggest, std::abs(cam->get_shake_offset().x));
    }
    EXPECT_GT(biggest, 1.0f); // it did shake
    // At a decay of 1 per second the trauma is used up after about 60 of the 120 frames. The exact
    // zero shows that it stops there and does not go negative.
    EXPECT_EQ(cam->get_trauma(), 0.0f);
    cam->advance(1.0 / 60.0);
    EXPECT_EQ(cam->get_shake_offset(), Vector2());
}

TEST_F(CameraTest, CurrentCameraIsTheFirstEnabledOrTheOneMadeCurrent) {
    EXPECT_EQ(Camera2D::get_current(tree.get()), nullptr);
    auto* a = root()->create_child<Camera2D>("A");
    auto* b = root()->create_child<Camera2D>("B");
    EXPECT_TRUE(a->is_current());
    b->make_current();
    EXPECT_TRUE(b->is_current());
    // Dropping the returned owner frees b, so the choice must fall back to a without touching the
    // removed camera.
    root()->remove_child(b);
    EXPECT_TRUE(a->is_current());
    a->set_enabled(false);
    EXPECT_EQ(Camera2D::get_current(tree.get()), nullptr);
}

} // namespace
} // namespace engine
