/*
 * Counts the timeouts of timer nodes while the tree runs in frames of a chosen length. add_timer()
 * hooks each timer to one counter shared by the whole fixture, so the tests zero it between parts
 * and make sure that earlier timers have stopped or are deleted. Most waits and frames are binary
 * fractions such as 1/8 s, whose sums are exact and can be compared with EXPECT_EQ. The speed
 * scale test uses frames of 1/60 s and so checks how rounding is handled.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log_capture.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/timer.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::SceneTest;

class TimerTest : public SceneTest {
protected:
    // The timer is configured but not started, so a test can still change its clock, mode or speed
    // before start().
    Timer* add_timer(double wait, bool one_shot) {
        auto* t = root()->create_child<Timer>("T");
        t->set_wait_time(wait);
        t->set_one_shot(one_shot);
        t->timeout.connect([this] { ++timeouts; });
        return t;
    }
    int timeouts = 0;
};

TEST_F(TimerTest, OneShotAndRepeating) {
    Timer* once = add_timer(0.5, true);
    once->start();
    EXPECT_FALSE(once->is_stopped());
    EXPECT_EQ(once->get_time_left(), 0.5);
    frames(3, 0.125);
    // 0.5 s less three frames of 0.125 s.
    EXPECT_EQ(once->get_time_left(), 0.125);
    frames(1, 0.125);
    EXPECT_EQ(timeouts, 1);
    EXPECT_TRUE(once->is_stopped());
    EXPECT_EQ(once->get_time_left(), 0.0);
    frames(10, 0.125);
    EXPECT_EQ(timeouts, 1);

    timeouts = 0;
    // The first timer is still in the tree but stopped, so it adds nothing to the counts below.
    Timer* repeat = add_timer(0.25, false);
    repeat->start();
    frames(8, 0.125); // 1 s
    EXPECT_EQ(timeouts, 4);
    EXPECT_FALSE(repeat->is_stopped());
    // A frame over 1.5 periods fires once and keeps the overshoot.
    timeouts = 0;
    frames(1, 0.375);
    EXPECT_EQ(timeouts, 1);
    // 0.375 s covers one period of 0.25 s and 0.125 s of the next, which leaves 0.125 s.
    EXPECT_EQ(repeat->get_time_left(), 0.125);
    repeat->stop();
    frames(4, 0.125);
    EXPECT_EQ(timeouts, 1);
}

TEST_F(TimerTest, LongFramesFireOncePerPeriodUpToTheCap) {
    Timer* t = add_timer(0.125, false);
    t->start();
    frames(1, 0.5); // 4 periods
    EXPECT_EQ(timeouts, 4);
    timeouts = 0;
    // Holds 100 whole periods and half of another, more than one frame may fire.
    frames(1, 100 * 0.125 + 0.0625);
    EXPECT_EQ(timeouts, Timer::MAX_TIMEOUTS_PER_FRAME);
    EXPECT_GT(t->get_time_left(), 0.0);
    // The periods beyond the cap do not pile up as a debt: the time left is within one period
    // again.
    EXPECT_LE(t->get_time_left(), 0.125);
}

TEST_F(TimerTest, PauseTimeScaleAndClocks) {
    struct Case {
        const char* name;
        Clock clock;
        Node::ProcessMode mode;
        bool tree_paused;
        bool timer_paused;
        double time_scale;
        double game_speed;
        int fires_in_8_frames; // frames of 1/8 s, wait_time 0.5
    };
    using N = Node;
    // Eight frames are 1 s of real time, or two waits of 0.5 s. Time scale 0.5 gives 0.5 s and one
    // timeout, game speed 2 gives 2 s and four. REAL runs through the pause and the zero scales,
    // but a disabled node does not count even on that clock.
    const Case cases[] = {
        {"engine", Clock::ENGINE, N::PROCESS_MODE_INHERIT, false, false, 1.0, 1.0, 2},
        {"engine slow", Clock::ENGINE, N::PROCESS_MODE_INHERIT, false, false, 0.5, 1.0, 1},
        {"engine paused tree", Clock::ENGINE, N::PROCESS_MODE_INHERIT, true, false, 1.0, 1.0, 0},
        {"engine always", Clock::ENGINE, N::PROCESS_MODE_ALWAYS, true, false, 1.0, 1.0, 2},
        {"paused timer", Clock::ENGINE, N::PROCESS_MODE_INHERIT, false, true, 1.0, 1.0, 0},
        {"game fast", Clock::GAME, N::PROCESS_MODE_INHERIT, false, false, 1.0, 2.0, 4},
        {"game stopped", Clock::GAME, N::PROCESS_MODE_INHERIT, false, false, 1.0, 0.0, 0},
        {"real ignores pause and scale", Clock::REAL, N::PROCESS_MODE_INHERIT, true, false, 0.0, 0.0, 2},
        {"disabled", Clock::REAL, N::PROCESS_MODE_DISABLED, false, false, 1.0, 1.0, 0},
    };
    for (const Case& c : cases) {
        timeouts = 0;
        tree->set_paused(c.tree_paused);
        tree->set_time_scale(c.time_scale);
        tree->set_game_speed(c.game_speed);
        Timer* t = add_timer(0.5, false);
        t->set_clock(c.clock);
        t->set_process_mode(c.mode);
        t->start();
        // Set after start(), so the case holds a timer that is already running.
        t->set_paused(c.timer_paused);
        frames(8, 0.125);
        EXPECT_EQ(timeouts, c.fires_in_8_frames) << c.name;
        // Deletes the timer, which would otherwise go on counting into the next case.
        root()->remove_child(t);
    }
}

// A timer's speed scale makes it count that many seconds per second of its clock: a change mid-wait
// carries the time counted so far, 0 holds it, and a wait that is a whole number of frames of another
// length ends in that frame despite the rounding of the sums.
TEST_F(TimerTest, SpeedScaleCountsTheGamesOwnSecondsAndCarriesThemOverAChange) {
    Timer* t = add_timer(1.0, true);
    t->set_speed_scale(2.0);
    t->start();
    frames(15, 1.0 / 60.0); // half of the second at twice the speed
    EXPECT_NEAR(t->get_time_left(), 0.5, 1e-12);
    t->set_speed_scale(0.0);
    frames(30, 1.0 / 60.0);
    EXPECT_NEAR(t->get_time_left(), 0.5, 1e-12);
    // The 0.5 s left take 0.1 s at five times the speed, which is six frames: five are too few,
    // the sixth must fire.
    t->set_speed_scale(5.0);
    frames(5, 1.0 / 60.0);
    EXPECT_EQ(timeouts, 0);
    frames(1, 1.0 / 60.0);
    EXPECT_EQ(timeouts, 1);
    // A negative or NaN scale is stored as 0, which holds the timer.
    for (double bad : {-1.0, double(NAN)}) {
        t->set_speed_scale(bad);
        EXPECT_EQ(t->get_speed_scale(), 0.0) << bad;
    }

    // One second of game time in frames of 1/(60 s) at each speed: 60 frames whatever the speed.
    for (double speed : {1.0, 1.5, 2.0, 3.5, 5.0}) {
        SCOPED_TRACE(speed);
        timeouts = 0;
        // Both timers must end in frame 60. At speed 2 a frame is 1/120 s: the plain one waits 0.5
        // s, the scaled one counts 1/60 s per frame towards 1 s. One-shot timers are stopped by
        // then and do not disturb the next speed.
        Timer* plain = add_timer(1.0 / speed, true);
        Timer* scaled = add_timer(1.0, true);
        scaled->set_speed_scale(speed);
        plain->start();
        scaled->start();
        frames(59, 1.0 / 60.0 / speed);
        EXPECT_EQ(timeouts, 0);
        frames(1, 1.0 / 60.0 / speed);
        EXPECT_EQ(timeouts, 2);
    }
}

TEST_F(TimerTest, AutostartStartAndBadWaitTimes) {
    LogCapture capture;
    auto timer = std::make_unique<Timer>("Auto");
    timer->set_wait_time(0.25);
    timer->set_autostart(true);
    // Autostart takes effect when the timer enters the tree, with no call to start().
    Timer* t = root()->add_child(std::move(timer));
    EXPECT_FALSE(t->is_stopped());

    // Zero and negative times are refused with one error each, and the old wait time stays.
    t->set_wait_time(0.0);
    t->set_wait_time(-1.0);
    EXPECT_EQ(capture.error_count(), 2u);
    EXPECT_EQ(t->get_wait_time(), 0.25);
    // A time passed to start() also replaces the stored wait time.
    t->start(2.0);
    EXPECT_EQ(t->get_wait_time(), 2.0);
    EXPECT_EQ(t->get_time_left(), 2.0);
}

TEST_F(TimerTest, TimeoutHandlerMayStopRestartOrFreeTheTimer) {
    Timer* t = add_timer(0.125, false);
    t->timeout.connect([t] { t->start(1.0); });
    t->start();
    frames(1, 0.5);
    EXPECT_EQ(timeouts, 1); // restarted with 1 s, so no further timeouts this frame
    // The rest of the long frame is not charged to the new wait, which still has its full second.
    EXPECT_EQ(t->get_time_left(), 1.0);

    Timer* doomed = add_timer(0.125, false);
    WeakRef<Node> weak(doomed);
    // Deletes the timer from inside its own signal, in a frame with three more periods to go. The
    // timer must not touch its fields after the emission.
    doomed->timeout.connect([this, doomed] { root()->remove_child(doomed).reset(); });
    doomed->start();
    timeouts = 0;
    frames(1, 0.5);
    EXPECT_FALSE(weak.is_valid());
}

} // namespace
} // namespace engine
