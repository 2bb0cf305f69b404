/*
 * Checks the easing curves on their own and then the tweens built on them: order of steps, loops,
 * replay, pausing, killing and ownership. Most tween tests create a tween from the tree, give it
 * getters and setters on local variables, run frames of 1/8 s and compare the locals. Nothing
 * moves before the first frame, so whatever is set up before run() counts from the start. The
 * lambdas refer to locals of the test, so no frame may run a tween whose variables are out of
 * scope.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log_capture.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/tween.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::SceneTest;

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    const TransitionType trans[] = {TransitionType::LINEAR, TransitionType::SINE,   TransitionType::QUAD,
                                    TransitionType::CUBIC,  TransitionType::QUINT,  TransitionType::EXPO,
                                    TransitionType::BACK,   TransitionType::ELASTIC};
    const EaseType eases[] = {EaseType::IN, EaseType::OUT, EaseType::IN_OUT};
    // Each transition is tried with each ease, so a new curve added to the list gets all the
    // checks below.
    for (TransitionType t : trans) {
        for (EaseType e : eases) {
            EXPECT_EQ(ease_value(t, e, 0.0), 0.0) << int(t) << " " << int(e);
            EXPECT_EQ(ease_value(t, e, 1.0), 1.0) << int(t) << " " << int(e);
            // Input outside 0 to 1 is clamped and NaN counts as 0, so a bad ratio cannot push a
            // property past its ends or turn it into NaN.
            EXPECT_EQ(ease_value(t, e, -0.5), 0.0);
            EXPECT_EQ(ease_value(t, e, 1.5), 1.0);
            EXPECT_EQ(ease_value(t, e, NAN), 0.0);
            // Close to the ends the value is close to the end value (no jump).
            EXPECT_NEAR(ease_value(t, e, 1e-6), 0.0, 2e-3) << int(t) << " " << int(e);
            EXPECT_NEAR(ease_value(t, e, 1 - 1e-6), 1.0, 2e-3) << int(t) << " " << int(e);
            // OUT mirrors IN.
            for (double x : {0.1, 0.3, 0.7}) {
                // For example, QUAD OUT at 0.3 is 1 - 0.7 * 0.7 = 0.51.
                EXPECT_NEAR(ease_value(t, EaseType::OUT, x), 1.0 - ease_value(t, EaseType::IN, 1.0 - x),
                            1e-12);
            }
        }
    }
}

TEST(EasingTest, KnownValues) {
    struct Case {
        TransitionType t;
        EaseType e;
        double x;
        double y;
    };
    // The values can be worked out by hand. QUINT IN at 0.5 is 0.5^5 = 0.03125, and CUBIC OUT is 1
    // - 0.5^3 = 0.875. IN_OUT runs the IN curve at double speed and half height in its first half,
    // so CUBIC at 0.25 gives 0.5^3 / 2 = 0.0625.
    const Case cases[] = {
        {TransitionType::LINEAR, EaseType::IN_OUT, 0.3, 0.3},
        {TransitionType::QUAD, EaseType::IN, 0.5, 0.25},
        {TransitionType::QUAD, EaseType::OUT, 0.5, 0.75},
        {TransitionType::CUBIC, EaseType::IN, 0.5, 0.125},
        {TransitionType::CUBIC, EaseType::OUT, 0.5, 0.875},
        {TransitionType::QUINT, EaseType::IN, 0.5, 0.03125},
        {TransitionType::SINE, EaseType::IN_OUT, 0.5, 0.5},
        {TransitionType::EXPO, EaseType::IN, 0.5, 0.03125},
        {TransitionType::CUBIC, EaseType::IN_OUT, 0.25, 0.0625},
        {TransitionType::SINE, EaseType::OUT, 0.5, std::sin(3.14159265358979323846 / 4)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ease_value(c.t, c.e, c.x), c.y, 1e-9) << int(c.t) << " " << int(c.e);
    // BACK dips below 0 going in and overshoots 1 going out; ELASTIC oscillates past both ends.
    EXPECT_LT(ease_value(TransitionType::BACK, EaseType::IN, 0.3), 0.0);
    EXPECT_GT(ease_value(TransitionType::BACK, EaseType::OUT, 0.7), 1.0);
    EXPECT_GT(ease_value(TransitionType::ELASTIC, EaseType::OUT, 0.1), 1.0);
}

class TweenTest : public SceneTest {
protected:
    // Frames of 1/8 s keep the sums exact.
    static constexpr double STEP = 0.125;
    void run(int count) { frames(count, STEP); }
    // Wraps a plain double as a tweenable property. Setter and getter keep the pointer, so the
    // variable must outlive the last frame that runs the tween.
    TweenProperty<double> prop(double* v) {
        return TweenProperty<double>{[v](const double& x) { *v = x; }, [v] { return *v; }, nullptr};
    }
};

TEST_F(TweenTest, PropertyTweenStartsFromTheValueWhenItBegins) {
    double value = 10.0;
    Ref<Tween> tween = tree->create_tween();
    tween->tween_property(prop(&value), 20.0, 1.0);
    value = 12.0; // the start is read when the tweener begins, not when it is made
    // Half of the 1 s duration: half way from 12 to 20 is 16. Had the start been read at creation,
    // it would be 15.
    run(4);
    EXPECT_DOUBLE_EQ(value, 12.0 + (20.0 - 12.0) * ease_value(TransitionType::LINEAR, EaseType::IN_OUT, 0.5));
    run(4);
    EXPECT_DOUBLE_EQ(value, 20.0);
    // A tween that has run out turns invalid, and the tree drops it from its list.
    EXPECT_FALSE(tween->is_valid());
    EXPECT_TRUE(tree->get_processed_tweens().empty());
}

TEST_F(TweenTest, FromRelativeTypesAndTransitions) {
    double d = 1.0;
    float f = 0.0f;
    Vector2 v(0, 0);
    Color c(0, 0, 0, 1);
    Ref<Tween> tween = tree->create_tween();
    // All tweeners added below share one step. They take this transition and ease unless they set
    // their own, as the Vector2 one does with LINEAR.
    tween->set_parallel(true)->set_trans(Tween::TRANS_QUAD)->set_ease(Tween::EASE_IN);
    tween->tween_property(prop(&d), 2.0, 1.0)->as_relative(); // 1 -> 3
    tween
        ->tween_property<float>(
            nullptr, [&](const float& x) { f = x; }, [&] { return f; }, 8.0f, 1.0)
        ->from(4.0f);
    tween
        ->tween_property<Vector2>(
            nullptr, [&](const Vector2& x) { v = x; }, [&] { return v; }, Vector2(10, 20), 1.0)
        ->set_trans(Tween::TRANS_LINEAR);
    // Takes both ends as arguments, so there is no getter to read a start from.
    tween->tween_method<Color>([&](const Color& x) { c = x; }, Color(0, 0, 0, 0), Color(1, 1, 1, 1), 1.0);
    run(4);
    EXPECT_DOUBLE_EQ(d, 1.0 + 2.0 * 0.25); // QUAD IN at 0.5
    // from(4) replaces the current value 0 as the start: 4 + 4 * 0.25 = 5.
    EXPECT_FLOAT_EQ(f, 4.0f + 4.0f * 0.25f);
    EXPECT_EQ(v, Vector2(5, 10));
    EXPECT_FLOAT_EQ(c.a, 0.25f);
    run(4);
    EXPECT_DOUBLE_EQ(d, 3.0);
    EXPECT_FLOAT_EQ(f, 8.0f);
    EXPECT_EQ(c, Color(1, 1, 1, 1));
}

TEST_F(TweenTest, ParallelAndChainedTimingCarriesLeftoverTime) {
    double a = 0, b = 0, c = 0;
    std::vector<std::string> events;
    Ref<Tween> tween = tree->create_tween();
    tween->tween_property(prop(&a), 1.0, 0.25);
    // parallel() puts the next tweener into the step of the one before. Step 0 thus holds a and b
    // and lasts as long as the longer one, 0.5 s. The callbacks and c each get a step of their own
    // after it.
    tween->parallel()->tween_property(prop(&b), 1.0, 0.5);
    tween->tween_callback([&] { events.push_back("cb1"); });
    tween->tween_property(prop(&c), 1.0, 0.25)->set_delay(0.125);
    tween->tween_callback([&] { events.push_back("cb2"); });
    tween->step_finished.connect([&](int i) { events.push_back("step" + std::to_string(i)); });
    tween->finished.connect([&] { events.push_back("finished"); });

    run(2); // 0.25: a done, b half way, one step still running
    EXPECT_EQ(a, 1.0);
    EXPECT_LT(b, 1.0);
    EXPECT_TRUE(events.empty());
    run(2); // 0.5: b done; the callback step follows in the same frame
    EXPECT_EQ(b, 1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"step0", "cb1", "step1"}));
    run(1); // 0.625: c still in its delay
    EXPECT_EQ(c, 0.0);
    // c's step began at 0.5 s. The delay runs to 0.625 s and the tweener itself to 0.875 s.
    run(2); // 0.875: c done at exactly the frame end, then cb2 and the end
    EXPECT_EQ(c, 1.0);
    EXPECT_EQ(events.back(), "finished");
    EXPECT_EQ(std::count(events.begin(), events.end(), "cb2"), 1);

    // One long frame runs the whole sequence at once, in order.
    a = b = c = 0;
    events.clear();
    Ref<Tween> fast = tree->create_tween();
    fast->tween_property(prop(&a), 1.0, 0.25);
    // The callback looks at the value itself, so it proves that the property had reached its end
    // before the next step ran.
    fast->tween_callback([&] { events.push_back(a == 1.0 ? "a done" : "a not done"); });
    fast->tween_property(prop(&b), 1.0, 0.25);
    fast->tween_callback([&] { events.push_back(b == 1.0 ? "b done" : "b not done"); });
    // The steps need 0.5 s in all. Time left over from one step goes to the next, so a single
    // frame of 2 s gets through all four.
    frames(1, 2.0);
    EXPECT_EQ(events, (std::vector<std::string>{"a done", "b done"}));
    EXPECT_FALSE(fast->is_valid());
}

TEST_F(TweenTest, SetParallelAndChain) {
    double a = 0, b = 0, c = 0;
    Ref<Tween> tween = tree->create_tween();
    tween->set_parallel(true);
    tween->tween_property(prop(&a), 1.0, 0.25);
    tween->tween_property(prop(&b), 1.0, 0.25);
    // With parallel as the default, chain() is what makes the next tweener open a new step.
    tween->chain()->tween_property(prop(&c), 1.0, 0.25);
    run(2);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 1.0);
    // a and b used up exactly 0.25 s, so no time was left for c to move.
    EXPECT_EQ(c, 0.0);
    run(2);
    EXPECT_EQ(c, 1.0);
}

TEST_F(TweenTest, LoopsWithPerLoopDurations) {
    double v = 0;
    int loops_seen = 0;
    std::vector<int> started;
    Ref<Tween> tween = tree->create_tween();
    // The fixed start lets each loop rise from 0 again. Without it the later loops would start
    // from the 1.0 that the loop before left behind.
    PropertyTweener<double>* up = tween->tween_property(prop(&v), 1.0, 0.25)->from(0.0);
    // Runs at the start of each loop with its index from 0, before the steps begin, so a new
    // duration already counts for that loop. The three loops last 0.25, 0.5 and 0.25 s, or 2, 4
    // and 2 frames.
    tween->set_loops(3, [&](Tween&, int loop) {
        started.push_back(loop);
        up->set_duration(loop == 1 ? 0.5 : 0.25); // the second loop is slower
    });
    tween->loop_finished.connect([&](int) { ++loops_seen; });
    bool finished = false;
    tween->finished.connect([&] { finished = true; });
    run(2);
    EXPECT_EQ(loops_seen, 1);
    run(3);
    EXPECT_EQ(loops_seen, 1); // 0.375 into a 0.5 s loop
    run(1);
    EXPECT_EQ(loops_seen, 2);
    EXPECT_FALSE(finished);
    run(2);
    EXPECT_TRUE(finished);
    EXPECT_EQ(loops_seen, 2); // the last loop ends with `finished` instead
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(tween->get_loops_left(), 0);
}

TEST_F(TweenTest, EndlessLoopRunsUntilKilledAndAZeroTimeLoopIsStopped) {
    int calls = 0;
    Ref<Tween> tween = tree->create_tween();
    // Without an argument the tween loops endlessly, which get_loops_left() reports as -1. One
    // loop lasts 0.125 s, so each frame makes one call.
    tween->set_loops();
    tween->tween_interval(0.125);
    tween->tween_callback([&] { ++calls; });
    run(10);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(tween->get_loops_left(), -1);
    tween->kill();
    run(3);
    EXPECT_EQ(calls, 10);

    LogCapture capture;
    int spins = 0;
    Ref<Tween> spin = tree->create_tween();
    // 0 also means endless. This loop holds nothing but a callback and uses up no time, so it
    // could repeat forever inside one frame. The tween has to notice that, log an error and end
    // itself.
    spin->set_loops(0);
    spin->tween_callback([&] { ++spins; });
    run(1);
    EXPECT_FALSE(spin->is_valid());
    EXPECT_LE(spins, 3);
    EXPECT_TRUE(capture.has_error("endless loop"));
}

TEST_F(TweenTest, AnEndedTweenReplaysLikeANewOne) {
    // A replayed tween runs its steps again from the value at its new start, to its final value
    // (changed between runs), calls its callback once per run, and times exactly like a fresh one.
    double v = 0.0;
    int calls = 0, finishes = 0;
    Ref<Tween> tween = tree->create_tween();
    // The tweener is kept so that its final value can be changed between runs.
    PropertyTweener<double>* to = tween->tween_property(prop(&v), 8.0, 0.5);
    tween->tween_callback([&] { ++calls; });
    tween->finished.connect([&] { ++finishes; });
    EXPECT_FALSE(tree->replay_tween(tween)) << "a running tween is left alone";
    run(4);
    EXPECT_DOUBLE_EQ(v, 8.0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(tween->is_valid());
    EXPECT_TRUE(tree->get_processed_tweens().empty());

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        v = 2.0;
        to->to(-6.0 * (round + 1));
        // A new tween with the same start, end and duration is stepped next to the replayed one,
        // and the two must agree after each frame.
        Ref<Tween> fresh = tree->create_tween();
        // Lives for one round, which is enough because the new tween ends within the four frames
        // below.
        double w = 2.0;
        fresh->tween_property(prop(&w), -6.0 * (round + 1), 0.5);
        ASSERT_TRUE(tree->replay_tween(tween));
        EXPECT_TRUE(tween->is_valid());
        for (int f = 0; f < 4; ++f) {
            run(1);
            EXPECT_DOUBLE_EQ(v, w) << "frame " << f;
        }
        // One call from the first run and one for each round so far.
        EXPECT_EQ(calls, round + 2);
        EXPECT_EQ(finishes, round + 2);
        EXPECT_FALSE(tween->is_valid());
    }
    // A killed tween can be replayed too.
    ASSERT_TRUE(tree->replay_tween(tween));
    run(1);
    // Killed after 0.125 of 0.5 s, before the callback step. This run adds no call, which makes
    // the total 1 + 3 + 1 = 5.
    tween->kill();
    ASSERT_TRUE(tree->replay_tween(tween));
    run(4);
    EXPECT_EQ(calls, 5);
    EXPECT_TRUE(tree->get_processed_tweens().empty());
}

TEST_F(TweenTest, KillStopsWithoutFinished) {
    double v = 0;
    bool finished = false;
    bool ended = false;
    Ref<Tween> tween = tree->create_tween();
    tween->tween_property(prop(&v), 1.0, 1.0);
    tween->finished.connect([&] { finished = true; });
    tween->ended.connect([&] { ended = true; });
    run(2);
    EXPECT_TRUE(tween->is_running());
    const double at_kill = v;
    // The value stays where it was, neither reset nor moved to the end. `finished` is kept for
    // tweens that run out, while `ended` is also emitted for a killed one.
    tween->kill();
    EXPECT_FALSE(tween->is_running());
    EXPECT_FALSE(tween->is_valid());
    run(10);
    EXPECT_EQ(v, at_kill);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(ended);
}

TEST_F(TweenTest, BoundNodeFreedKillsTheTweenAndFreedTargetsAreNotTouched) {
    auto* owner = root()->create_child<Node>("Owner");
    auto* target = root()->create_child<Node>("Target");
    double v = 0;
    int calls = 0;
    // A tween created through a node is bound to it and dies with it, unlike one created through
    // the tree.
    Ref<Tween> bound = owner->create_tween();
    bound->tween_property(prop(&v), 1.0, 1.0);
    run(1);
    owner->queue_free();
    run(2);
    EXPECT_FALSE(bound->is_valid());
    // One frame brought v to 0.125. It stays far below 1 because the tween ended with its owner.
    EXPECT_LT(v, 0.5);

    // The target guard: once the target is freed its setter and callback are skipped.
    Ref<Tween> free_tween = tree->create_tween();
    // Passing the node as target guards the setter, which reads from the node and would touch
    // freed memory if it were called after the deletion.
    free_tween->tween_property<double>(
        target, [&](const double& x) { v = x + target->get_child_count(); }, [&] { return v; }, 5.0, 0.5);
    // The added 1 makes a wrong call show up even for a node without children.
    free_tween->tween_callback([&] { calls += target->get_child_count() + 1; }, target);
    run(1);
    target->queue_free();
    // 1 s, longer than the tween. It still runs to its end, skipping the calls whose target is
    // gone.
    run(8);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(free_tween->is_valid());
}

TEST_F(TweenTest, PauseModesClockAndSpeedScale) {
    auto* node = root()->create_child<Node>("N");
    double bound = 0, stop = 0, always = 0, real = 0, fast = 0;
    // Each tween goes from 0 to 1 in 1 s on a straight line, so the value equals the seconds that
    // this tween has counted.
    node->create_tween()->tween_property(prop(&bound), 1.0, 1.0);
    tree->create_tween()->set_pause_mode(Tween::TWEEN_PAUSE_STOP)->tween_property(prop(&stop), 1.0, 1.0);
    tree->create_tween()->set_pause_mode(Tween::TWEEN_PAUSE_PROCESS)->tween_property(prop(&always), 1.0, 1.0);
    tree->create_tween()->set_clock(Clock::REAL)->tween_property(prop(&real), 1.0, 1.0);
    tree->create_tween()->set_speed_scale(2.0)->tween_property(prop(&fast), 1.0, 1.0);
    tree->set_time_scale(0.5);
    run(2); // 0.25 real, 0.125 engine
    EXPECT_DOUBLE_EQ(real, ease_value(TransitionType::LINEAR, EaseType::IN_OUT, 0.25));
    EXPECT_DOUBLE_EQ(bound, 0.125);
    // Twice the 0.125 s that the engine clock advanced.
    EXPECT_DOUBLE_EQ(fast, 0.25);
    tree->set_paused(true);
    // Another 0.25 s real and 0.125 s engine time. The bound tween and the STOP one hold, the
    // PROCESS one goes from 0.125 to 0.25, and REAL ignores the pause and goes from 0.25 to 0.5.
    run(2);
    EXPECT_DOUBLE_EQ(bound, 0.125);
    EXPECT_DOUBLE_EQ(stop, 0.125);
    EXPECT_DOUBLE_EQ(always, 0.25);
    EXPECT_DOUBLE_EQ(real, 0.5);
    // The bound tween follows the process mode of its node, so it moves again although the tree is
    // still paused.
    node->set_process_mode(Node::PROCESS_MODE_ALWAYS);
    run(2);
    EXPECT_DOUBLE_EQ(bound, 0.25);
}

TEST_F(TweenTest, CallbacksMayKillOrExtendTheirTween) {
    int after = 0;
    Ref<Tween> tween = tree->create_tween();
    // The next step would follow in the same frame, so the tween must check after each callback
    // whether it was killed.
    tween->tween_callback([&] { tween->kill(); });
    tween->tween_callback([&] { ++after; });
    run(1);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(tween->is_valid());

    // A loose tween (not in the tree) driven by hand; dropping the last reference inside a handler.
    auto loose = make_ref<Tween>();
    double v = 0;
    loose->tween_property(prop(&v), 1.0, 0.5);
    // Drops the last handle while step() is still running, so the tween has to keep itself alive
    // until step() returns.
    loose->finished.connect([&] { loose.reset(); });
    Tween* raw = loose.get();
    EXPECT_TRUE(raw->step(0.25));
    // step() returns true while there is more to do and false once the tween has ended. raw
    // dangles after this call, so just the locals are checked.
    EXPECT_FALSE(raw->step(0.5));
    EXPECT_EQ(v, 1.0);
    EXPECT_FALSE(loose);
}

TEST_F(TweenTest, ATreeTweenRunsOnAfterItsHandlersDropEveryOtherHandle) {
    double v = 0;
    int finished = 0;
    Ref<Tween> tween = tree->create_tween();
    // From here on the tree's own reference is the one that keeps the tween alive.
    tween->tween_callback([&] { tween.reset(); });
    tween->tween_property(prop(&v), 1.0, 0.25);
    tween->tween_callback([&] { v += 1.0; });
    tween->finished.connect([&] { ++finished; });
    run(1);
    EXPECT_FALSE(tween);
    // The callback took no time, so the whole frame of 0.125 s went to the property, half of its
    // 0.25 s.
    EXPECT_DOUBLE_EQ(v, 0.5);
    run(2);
    // The property reaches 1.0 and the callback behind it adds 1.0.
    EXPECT_DOUBLE_EQ(v, 2.0);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(tree->get_processed_tweens().empty());
}

TEST_F(TweenTest, EmptyTweenAndTweenOutsideAnyTree) {
    Ref<Tween> empty = tree->create_tween();
    // With no steps to run, the tween ends in its first frame.
    run(1);
    EXPECT_FALSE(empty->is_valid());

    tree.reset();
    LogCapture capture;
    Node loose("Loose");
    // Outside a tree the call logs an error and returns a tween that is not null but already
    // invalid, so callers need no null check before adding steps.
    Ref<Tween> inert = loose.create_tween();
    ASSERT_TRUE(inert);
    EXPECT_FALSE(inert->is_valid());
    double v = 0;
    inert->tween_property(prop(&v), 1.0, 0.1); // safe to chain on
    EXPECT_TRUE(capture.has_error("create_tween"));
}

} // namespace
} // namespace engine
