/*
 * Runs coroutine tasks that belong to scene nodes and checks when they resume, on which clock, and
 * that they stop for good once their node or tree is gone. A test passes a coroutine to
 * start_task(), which runs it up to its first suspension at once, then steps the tree or emits a
 * signal and reads what the coroutine recorded. Records kept in the node show how far a live task
 * came. The fixture's log lies outside the node, so it can still be read after the node is
 * deleted. Once a node may be gone, the tests look at weak references, the log or locals instead
 * of the raw pointer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "engine/core/log_capture.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/task.h"
#include "engine/scene/tween.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::EventLog;
using testing::SceneTest;

// A node whose member coroutines write into its own fields, so resuming into a freed node would be a
// use-after-free that ASan reports.
class Worker : public Node {
public:
    // The log is borrowed, so it has to outlive the node.
    Worker(std::string name, EventLog* log) : Node(std::move(name)), log_(log) {}

    // Leaves one step before the wait and one after it, so steps.size() == 2 means that the task
    // has resumed.
    Task wait_then_write(double seconds, Clock clock = Clock::ENGINE) {
        steps.push_back("start");
        co_await wait_seconds(seconds, clock);
        steps.push_back("after wait"); // touches this node
        // Written outside the node, so a wrong resume still shows after the node and its steps are
        // deleted.
        log_->push_back(get_name() + " resumed");
    }
    // Each pass registers a new wait, so count steps take count frames. With a count of 0 the task
    // ends without suspending.
    Task frames_then_write(int count) {
        for (int i = 0; i < count; ++i) {
            co_await next_frame();
            steps.push_back("frame");
        }
    }
    // Notes the tree running the task, then (nested) the one a task it awaits sees.
    Task note_trees() {
        seen_trees.push_back(co_await current_tree());
        co_await note_tree_nested();
        steps.push_back("noted");
    }
    Task note_tree_nested() {
        seen_trees.push_back(co_await current_tree());
        co_return;
    }
    // One long frame can hold several physics ticks, so more than one pass may complete within a
    // single frame.
    Task ticks_then_write(int count) {
        for (int i = 0; i < count; ++i) {
            co_await next_physics_frame();
            steps.push_back("tick");
        }
    }
    // The coroutine holds just a reference to the signal, which must therefore outlive the wait.
    // The arguments of the emission come back together and are unpacked here: emit(7, "seven:")
    // leaves the step "seven:7".
    Task await_signal(Signal<int, std::string>& signal) {
        auto [number, text] = co_await wait_signal(signal);
        steps.push_back(text + std::to_string(number));
    }
    // Awaiting a task starts it right away, and the outer one goes on after the inner one has
    // ended, so the four steps come in strict nesting order.
    Task nested_outer() {
        steps.push_back("outer start");
        co_await nested_inner();
        steps.push_back("outer end");
    }
    Task nested_inner() {
        steps.push_back("inner start");
        co_await wait_seconds(0.5);
        steps.push_back("inner end");
    }
    Task free_self_then_continue() {
        // Deletion is deferred, so the node's fields may still be written until the task suspends.
        queue_free();
        steps.push_back("queued");
        co_await next_frame();
        steps.push_back("never"); // the node is gone by the next frame
    }

    // Filled by the coroutines in the order in which they get there. It dies with the node.
    std::vector<std::string> steps;
    std::vector<SceneTree*> seen_trees;

private:
    EventLog* log_;
};

class TaskTest : public SceneTest {
protected:
    // The parent owns the new node. The returned pointer is valid until the node is removed and
    // dropped, or freed.
    Worker* add_worker(Node* parent, const std::string& name) {
        return parent->add_child(std::make_unique<Worker>(name, &log));
    }
};

TEST_F(TaskTest, WaitSecondsResumesAfterTheTimeOnItsClock) {
    struct Case {
        Clock clock;
        double time_scale;
        double game_speed;
        bool paused;
        int frames; // frames of 1/8 s until the 1 s wait resumes; -1: not within 40
    };
    // The wait is 1 s and a frame 1/8 s, which makes 8 frames at normal speed. Time scale 0.5 adds
    // 1/16 s per frame and needs 16, game speed 4 adds 1/2 s and needs 2. A paused ENGINE clock
    // and a GAME clock at speed 0 do not get there, while REAL ignores both the pause and the zero
    // scales.
    const Case cases[] = {
        {Clock::ENGINE, 1.0, 1.0, false, 8}, {Clock::ENGINE, 0.5, 1.0, false, 16},
        {Clock::ENGINE, 1.0, 1.0, true, -1}, {Clock::GAME, 1.0, 4.0, false, 2},
        {Clock::GAME, 1.0, 0.0, false, -1},  {Clock::REAL, 0.0, 0.0, true, 8},
    };
    for (const Case& c : cases) {
        tree->set_time_scale(c.time_scale);
        tree->set_game_speed(c.game_speed);
        tree->set_paused(c.paused);
        Worker* w = add_worker(root(), "W");
        w->start_task(w->wait_then_write(1.0, c.clock));
        EXPECT_EQ(w->steps, (std::vector<std::string>{"start"})); // ran up to its first wait at once
        int resumed_at = -1;
        for (int f = 1; f <= 40 && resumed_at < 0; ++f) {
            tree->step(0.125);
            if (w->steps.size() == 2) resumed_at = f;
        }
        EXPECT_EQ(resumed_at, c.frames) << int(c.clock) << " scale " << c.time_scale;
        // The returned owner is dropped at once, which deletes the worker. A task still waiting in
        // the -1 cases thus cannot leak into the next case.
        root()->remove_child(w);
    }
}

TEST_F(TaskTest, FrameAndTickWaits) {
    Worker* w = add_worker(root(), "W");
    w->start_task(w->frames_then_write(3));
    w->start_task(w->ticks_then_write(2));
    EXPECT_EQ(w->get_task_count(), 2);
    EXPECT_TRUE(w->steps.empty());
    tree->step(2.0 / 60.0); // two ticks in one frame
    EXPECT_EQ(std::count(w->steps.begin(), w->steps.end(), "tick"), 2);
    EXPECT_EQ(std::count(w->steps.begin(), w->steps.end(), "frame"), 1);
    // The first frame served one of the three frame waits, and these two serve the rest. Both
    // tasks have then ended and no longer count.
    frames(2);
    EXPECT_EQ(std::count(w->steps.begin(), w->steps.end(), "frame"), 3);
    EXPECT_EQ(w->get_task_count(), 0);
}

TEST_F(TaskTest, CurrentTreeGivesTheRunningTreeWithoutWaiting) {
    Worker* w = add_worker(root(), "W");
    w->start_task(w->note_trees());
    // No frame has run: asking for the tree does not suspend the task, nested or not.
    EXPECT_EQ(w->steps, std::vector<std::string>{"noted"});
    EXPECT_EQ(w->seen_trees, (std::vector<SceneTree*>{tree.get(), tree.get()}));
    EXPECT_EQ(w->get_task_count(), 0);
}

TEST_F(TaskTest, NextFrameRegisteredDuringProcessWaitsForTheNextFrame) {
    Worker* w = add_worker(root(), "W");
    w->start_task(w->frames_then_write(1));
    frames(1);
    EXPECT_EQ(w->steps.size(), 1u);
}

// Puts one task of each waiting kind on the same node, takes the node away in four ways, and then
// gives every wait a reason to fire. None may resume.
TEST_F(TaskTest, AFreedNodesTaskNeverResumes) {
    struct Case {
        const char* name;
        int how; // 0 queue_free, 1 immediate delete, 2 parent freed, 3 scene change
    };
    const Case cases[] = {
        {"queue_free", 0}, {"deleted at once", 1}, {"parent freed", 2}, {"scene change", 3}};
    for (const Case& c : cases) {
        log.clear();
        registry.register_scene("scenes/holder", [this] { return std::make_unique<Node>("Holder"); });
        ASSERT_EQ(tree->change_scene("scenes/holder"), OK);
        Node* holder = tree->get_current_scene();
        Worker* w = add_worker(holder, "W");
        Signal<int, std::string> signal;
        // Longer than the single frame run below, so this wait is still pending when the node
        // goes.
        w->start_task(w->wait_then_write(0.25));
        w->start_task(w->frames_then_write(5));
        w->start_task(w->ticks_then_write(5));
        w->start_task(w->await_signal(signal));
        w->start_task(w->nested_outer());
        // From the switch on, w may dangle. The weak reference tells whether the node still exists
        // without touching it.
        WeakRef<Node> weak(w);
        frames(1);
        switch (c.how) {
            case 0:
                w->queue_free();
                break;
            case 1:
                // Dropping the returned owner deletes the node here, with no frame in between.
                holder->remove_child(w).reset();
                break;
            case 2:
                holder->queue_free();
                break;
            case 3:
                registry.register_scene("scenes/other", [] { return std::make_unique<Node>("Other"); });
                ASSERT_EQ(tree->change_scene("scenes/other"), OK);
                // Cancelled at once: even before the old scene is deleted nothing resumes.
                signal.emit(1, "x");
                // The old scene is not deleted yet, so w may still be read at this point.
                EXPECT_TRUE(weak.is_valid());
                EXPECT_EQ(w->get_task_count(), 0);
                EXPECT_EQ(signal.connection_count(), 0u);
                break;
        }
        // Long enough for the deferred deletions and for both timed waits, 0.25 s and 0.5 s, to
        // have run out.
        frames(60);
        signal.emit(2, "y");
        EXPECT_FALSE(weak.is_valid()) << c.name;
        EXPECT_TRUE(log.empty()) << c.name;
        EXPECT_EQ(signal.connection_count(), 0u) << c.name;
        // Cancelled waits must also leave the scheduler, not merely be skipped when they come due.
        EXPECT_EQ(tree->get_task_scheduler().pending_count(), 0u) << c.name;
    }
}

TEST_F(TaskTest, ATaskThatFreesItsOwnNodeStopsAtItsNextWait) {
    Worker* w = add_worker(root(), "W");
    WeakRef<Node> weak(w);
    w->start_task(w->free_self_then_continue());
    EXPECT_EQ(w->steps, (std::vector<std::string>{"queued"}));
    // The worker is deleted during these frames, so its steps are read before them and just the
    // weak reference after.
    frames(3);
    EXPECT_FALSE(weak.is_valid());
}

// A task that deletes its owner while it runs (the owner's parent drops it): the frame must not be
// destroyed under the running coroutine, and the coroutine must not resume afterwards.
class SelfDeleting : public Node {
public:
    explicit SelfDeleting(bool* reached) : Node("SelfDeleting"), reached_(reached) {}
    Task run() {
        Node* parent = get_parent();
        // Copied into a local, which lives in the coroutine frame, because reached_ is gone once
        // the node is deleted.
        bool* reached = reached_;
        parent->remove_child(this).reset(); // `this` is gone from here on
        *reached = true;
        co_await next_frame();
        *reached = false; // must never run
    }

private:
    bool* reached_;
};

TEST_F(TaskTest, OwnerDeletedWhileItsTaskRuns) {
    bool reached = false;
    auto* n = root()->add_child(std::make_unique<SelfDeleting>(&reached));
    n->start_task(n->run());
    // n already dangles here, so the outcome is read from the test's own variable. Staying true
    // after two more frames shows that the code behind the wait did not run.
    EXPECT_TRUE(reached);
    frames(2);
    EXPECT_TRUE(reached);
}

TEST_F(TaskTest, SignalAwaitReturnsTheArguments) {
    Worker* w = add_worker(root(), "W");
    Signal<int, std::string> signal;
    w->start_task(w->await_signal(signal));
    EXPECT_EQ(signal.connection_count(), 1u);
    signal.emit(7, "seven:");
    EXPECT_EQ(w->steps, (std::vector<std::string>{"seven:7"})); // resumed inside emit
    signal.emit(8, "again:");
    EXPECT_EQ(w->steps.size(), 1u); // one emission per wait
    // The wait connects when it begins and disconnects when it is served, so the second emission
    // found no listener.
    EXPECT_EQ(signal.connection_count(), 0u);
}

// A task need not be a member of its node: a free coroutine belongs to the node whose start_task()
// takes it. A signal with one argument gives the plain value, with nothing to unpack.
Task single_value(Signal<double>& s, double* out) {
    *out = co_await wait_signal(s);
}
Task no_value(Signal<>& s, int* out) {
    co_await wait_signal(s);
    ++*out;
}

TEST_F(TaskTest, SignalAwaitOfOneAndNoArguments) {
    Node* n = root()->create_child<Node>("N");
    Signal<double> one;
    Signal<> none;
    double got = 0;
    int count = 0;
    n->start_task(single_value(one, &got));
    n->start_task(no_value(none, &count));
    one.emit(2.5);
    none.emit();
    EXPECT_EQ(got, 2.5);
    EXPECT_EQ(count, 1);
}

TEST_F(TaskTest, NestedTasksRunToTheirEnd) {
    Worker* w = add_worker(root(), "W");
    w->start_task(w->nested_outer());
    EXPECT_EQ(w->steps, (std::vector<std::string>{"outer start", "inner start"}));
    // Enough frames to pass the inner wait of 0.5 s. The outer task then ends in the same go.
    frames(31);
    EXPECT_EQ(w->steps, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
    EXPECT_EQ(w->get_task_count(), 0);
}

Task until_animation(AnimationPlayer* player, int* done) {
    co_await wait_animation(player);
    ++*done;
}
// The tween is taken by value, so the coroutine frame holds a reference of its own for as long as
// it waits.
Task until_tween(Ref<Tween> tween, int* done) {
    co_await wait_tween(tween);
    ++*done;
}

TEST_F(TaskTest, AnimationAndTweenAwaits) {
    auto* player = root()->create_child<AnimationPlayer>("Anim");
    player->add_animation("swing", make_ref<Animation>(0.5));
    Node* n = root()->create_child<Node>("N");
    int anim_done = 0;
    n->start_task(until_animation(player, &anim_done)); // not playing: does not wait
    EXPECT_EQ(anim_done, 1);
    player->play("swing");
    n->start_task(until_animation(player, &anim_done));
    // The 0.5 s animation is still playing after 20 frames and over after 11 more.
    frames(20);
    EXPECT_EQ(anim_done, 1);
    frames(11);
    EXPECT_EQ(anim_done, 2);

    int tween_done = 0;
    Ref<Tween> tween = tree->create_tween();
    tween->tween_interval(0.25);
    n->start_task(until_tween(tween, &tween_done));
    frames(14);
    EXPECT_EQ(tween_done, 0);
    frames(2);
    EXPECT_EQ(tween_done, 1);

    Ref<Tween> killed = tree->create_tween();
    killed->tween_interval(10.0);
    n->start_task(until_tween(killed, &tween_done));
    // The waiting task resumes inside kill(), since no frame runs before the check.
    killed->kill();
    EXPECT_EQ(tween_done, 2); // killed counts as over
}

TEST_F(TaskTest, StartTaskOutsideTheTreeIsRefused) {
    LogCapture capture;
    Worker w("Loose", &log);
    // Calling the coroutine runs none of its body. start_task() would do that, but it refuses, so
    // not even "start" is recorded.
    w.start_task(w.wait_then_write(0.1));
    EXPECT_TRUE(w.steps.empty());
    EXPECT_TRUE(capture.has_error("not inside the scene tree"));
}

TEST_F(TaskTest, TreeDestroyedWhileAnOrphansTaskWaits) {
    Worker* w = add_worker(root(), "W");
    Signal<int, std::string> signal;
    w->start_task(w->await_signal(signal));
    w->start_task(w->wait_then_write(1.0));
    // The test now owns the worker, with both of its tasks still waiting.
    std::unique_ptr<Node> orphan = root()->remove_child(w);
    // The tree goes before the node, so neither the late emission nor the worker's destructor may
    // reach back into it.
    tree.reset();
    signal.emit(1, "late");
    EXPECT_EQ(static_cast<Worker*>(orphan.get())->steps, (std::vector<std::string>{"start"}));
    EXPECT_EQ(orphan->get_task_count(), 0);
    orphan.reset();
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace engine
