#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/core/weak_ref.h"
#include "engine/i18n/translation_server.h"
#include "engine/input/input_events.h"
#include "engine/render/render_server.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene_tree_timer.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::EventLog;
using testing::ProbeNode;
using testing::SceneTest;

class SceneTreeTest : public SceneTest {
protected:
    // Plays a frame and checks that every processing probe ran once in it, in tree order.
    void expect_one_frame_in_tree_order() {
        EventLog expected;
        std::function<void(Node*)> walk = [&](Node* n) {
            if (dynamic_cast<ProbeNode*>(n) != nullptr && n->is_processing())
                expected.push_back(n->get_name() + ":process");
            for (int c = 0; c < n->get_child_count(); ++c)
                walk(n->get_child(c));
        };
        walk(root());
        log.clear();
        frames(1);
        EventLog ran;
        for (const std::string& e : log)
            if (e.ends_with(":process")) ran.push_back(e);
        ASSERT_EQ(ran, expected);
    }
};

TEST_F(SceneTreeTest, ProcessRunsInTreeOrderOnlyWhenEnabled) {
    auto* a = add_probe(root(), "A");
    auto* b = add_probe(a, "B");
    auto* c = add_probe(root(), "C");
    auto* idle = add_probe(root(), "Idle");
    for (ProbeNode* n : {c, b, a})
        n->set_process(true);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (EventLog{"A:process", "B:process", "C:process"}));
    b->set_process(false);
    root()->move_child(c, 0);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (EventLog{"C:process", "A:process"}));

    // An idle node moved among processing ones keeps the lists as they are; switched on, it runs at
    // its new place.
    root()->move_child(idle, 1);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (EventLog{"C:process", "A:process"}));
    idle->set_process(true);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (EventLog{"C:process", "Idle:process", "A:process"}));
}

// The per-frame lists follow whole subtrees as they are built outside the tree, moved, taken out and
// put back, and as flags change deep inside them: every listed node runs once a frame, in tree order.
TEST_F(SceneTreeTest, ProcessFollowsSubtreesMovedTakenOutAndPutBack) {
    auto* left = add_probe(root(), "Left");
    auto* right = add_probe(root(), "Right");
    // A subtree built outside the tree, with one processing node two levels down.
    auto branch = std::make_unique<ProbeNode>("Branch", &log);
    auto* mid = branch->add_child(std::make_unique<ProbeNode>("Mid", &log));
    auto* leaf = mid->add_child(std::make_unique<ProbeNode>("Leaf", &log));
    leaf->set_process(true);
    left->add_child(std::move(branch));
    right->set_process(true);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (EventLog{"Leaf:process", "Right:process"}));

    // Moved under Right: it now runs after it.
    Node* b = left->get_child(0);
    b->reparent(right);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (EventLog{"Right:process", "Leaf:process"}));

    // Taken out of the tree: it stops; a flag changed meanwhile counts when it is put back.
    std::unique_ptr<Node> out = right->remove_child(b);
    mid->set_process(true);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (EventLog{"Right:process"}));
    left->add_child(std::move(out));
    log.clear();
    frames(1);
    EXPECT_EQ(log, (EventLog{"Mid:process", "Leaf:process", "Right:process"}));

    // Switched off one by one, then on again, inside the tree.
    leaf->set_process(false);
    mid->set_process(false);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (EventLog{"Right:process"}));
    leaf->set_physics_process(true);
    leaf->set_process(true);
    const int ticks = leaf->physics_count;
    log.clear();
    frames(2);
    EXPECT_EQ(log, (EventLog{"Leaf:process", "Right:process", "Leaf:process", "Right:process"}));
    EXPECT_GT(leaf->physics_count, ticks);
}

// A node that runs a hook in its own process step.
class HookNode : public Node {
public:
    explicit HookNode(std::function<void()> hook) : Node("Hook"), hook_(std::move(hook)) {
        set_process(true);
    }

protected:
    void _process(double) override {
        if (hook_) hook_();
    }

private:
    std::function<void()> hook_;
};

// Hundreds of nodes join and leave, between frames and in the middle of a pass (new subtrees, frees,
// moves to other parents and among siblings, flags switched): on the next quiet frame every processing
// node runs exactly once, in tree order.
TEST_F(SceneTreeTest, ProcessKeepsTreeOrderThroughJoinsAndLeavesAtAnyTime) {
    std::mt19937 rng(3);
    std::vector<WeakRef<Node>> nodes;
    int next = 0;
    auto pick = [&]() -> Node* {
        std::erase_if(nodes, [](const WeakRef<Node>& w) { return !w || w->is_queued_for_deletion(); });
        return nodes.empty() ? root() : nodes[rng() % nodes.size()].get();
    };
    auto probe = [&](std::string name) {
        auto p = std::make_unique<ProbeNode>(std::move(name), &log);
        p->set_process(rng() % 3 != 0);
        p->set_physics_process(rng() % 2 == 0);
        nodes.emplace_back(p.get());
        return p;
    };
    auto mutate = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Node* n = pick();
            switch (rng() % 8) {
                case 0:
                case 1:
                    n->add_child(probe("N" + std::to_string(next++)));
                    break;
                case 2: { // a small subtree made outside the tree
                    auto top = probe("N" + std::to_string(next++));
                    auto* mid = top->add_child(probe("N" + std::to_string(next++)));
                    mid->add_child(probe("N" + std::to_string(next++)));
                    top->add_child(probe("N" + std::to_string(next++)));
                    n->add_child(std::move(top));
                    break;
                }
                case 3:
                    if (n != root()) n->queue_free();
                    break;
                case 4:
                    if (n != root()) n->get_parent()->remove_child(n).reset();
                    break;
                case 5: {
                    Node* to = pick();
                    bool inside = false; // not under itself
                    for (Node* a = to; a != nullptr; a = a->get_parent())
                        inside = inside || a == n;
                    if (n != root() && !inside) n->reparent(to);
                    break;
                }
                case 6:
                    n->set_process(!n->is_processing());
                    break;
                case 7:
                    if (n != root() && rng() % 4 == 0) n->get_parent()->move_child(n, 0);
                    break;
            }
        }
    };
    for (int i = 0; i < 80; ++i)
        pick()->add_child(probe("N" + std::to_string(next++)));
    bool busy = false;
    root()->add_child(std::make_unique<HookNode>([&] {
        if (busy) mutate(12);
    }));
    for (int frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        busy = frame % 2 == 0;
        if (busy) {
            mutate(12);
            frames(1);
            continue;
        }
        expect_one_frame_in_tree_order();
        if (HasFatalFailure()) return;
    }
}

// A wide and deep field of processing nodes (more than any short walk of the tree before a node
// covers) switched off in scattered runs and back on in a shuffled order, a few at a time between
// frames: each frame every processing node runs once, in tree order.
TEST_F(SceneTreeTest, ProcessKeepsTreeOrderAsManyNodesSwitchOffAndBackOn) {
    std::mt19937 rng(11);
    std::vector<ProbeNode*> all;
    for (int b = 0; b < 30; ++b) {
        auto* branch = add_probe(root(), "B" + std::to_string(b));
        all.push_back(branch);
        for (int l = 0; l < 12; ++l) {
            auto* leaf = add_probe(branch, "B" + std::to_string(b) + "L" + std::to_string(l));
            all.push_back(leaf);
            if (l % 4 == 0) all.push_back(add_probe(leaf, leaf->get_name() + "D"));
        }
    }
    for (ProbeNode* n : all)
        n->set_process(true);
    const auto check = [&] { expect_one_frame_in_tree_order(); };
    check();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<ProbeNode*> off;
        for (size_t i = rng() % 5; i < all.size(); i += 1 + rng() % 9)
            off.push_back(all[i]);
        for (ProbeNode* n : off)
            n->set_process(false);
        check();
        std::shuffle(off.begin(), off.end(), rng);
        for (size_t i = 0; i < off.size(); ++i) {
            off[i]->set_process(true);
            if (i % 7 == 6) check();
        }
        check();
    }
}

// Nodes that stop and start again, as timers and pooled effects do, go back to the hole they left
// only while it is still their place. Between a stop and the start the tree changes around them:
// siblings join right before or after them, the entries beside the hole stop or leave, the node
// itself moves under another parent or leaves the tree and comes back at the end of its siblings.
// Every frame each processing node runs once, in tree order.
TEST_F(SceneTreeTest, ProcessKeepsTreeOrderAsStoppedNodesComeBackAfterTheTreeChanged) {
    std::mt19937 rng(29);
    std::vector<ProbeNode*> all;
    std::vector<Node*> branches;
    int next = 0;
    const auto name = [&] { return "P" + std::to_string(next++); };
    for (int b = 0; b < 12; ++b) {
        auto* branch = add_probe(root(), name());
        branches.push_back(branch);
        all.push_back(branch);
        for (int l = 0; l < 8; ++l)
            all.push_back(add_probe(l % 3 == 2 ? static_cast<Node*>(all.back()) : branch, name()));
    }
    for (ProbeNode* n : all)
        n->set_process(true);
    const auto pick = [&] { return all[rng() % all.size()]; };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<ProbeNode*> stopped;
        for (int i = 0; i < 6; ++i) {
            ProbeNode* n = pick();
            if (!n->is_processing()) continue;
            n->set_process(false);
            stopped.push_back(n);
        }
        expect_one_frame_in_tree_order();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 4; ++i) {
            ProbeNode* n = stopped.empty() ? pick() : stopped[rng() % stopped.size()];
            Node* parent = n->get_parent();
            switch (rng() % 5) {
                case 0: { // a processing sibling joins at the end of the node's parent
                    auto* added = add_probe(parent, name());
                    added->set_process(true);
                    all.push_back(added);
                    break;
                }
                case 1: { // a processing child joins under the node
                    auto* added = add_probe(n, name());
                    added->set_process(true);
                    all.push_back(added);
                    break;
                }
                case 2: { // the node moves under another branch
                    Node* to = branches[rng() % branches.size()];
                    if (to != n && !n->is_ancestor_of(to) && to != parent) n->reparent(to);
                    break;
                }
                case 3: { // the node leaves the tree and comes back, last among its siblings
                    if (parent == root()) break;
                    std::unique_ptr<Node> out = parent->remove_child(n);
                    parent->add_child(std::move(out));
                    break;
                }
                case 4: { // a neighbour stops or starts
                    ProbeNode* other = pick();
                    other->set_process(!other->is_processing());
                    break;
                }
            }
        }
        std::shuffle(stopped.begin(), stopped.end(), rng);
        for (size_t i = 0; i < stopped.size(); ++i) {
            stopped[i]->set_process(true);
            if (i % 2 == 1) {
                expect_one_frame_in_tree_order();
                if (HasFatalFailure()) return;
            }
        }
        expect_one_frame_in_tree_order();
        if (HasFatalFailure()) return;
    }
}

// A pooled node taken out of the tree and put back under the same parent, with nothing changed
// around it, runs again in its old place; put back under another parent, it runs at its new one.
TEST_F(SceneTreeTest, APooledNodePutBackRunsAtItsPlace) {
    auto* a = add_probe(root(), "A");
    auto* pool = add_probe(a, "Pool");
    auto* b = add_probe(root(), "B");
    auto* c = add_probe(root(), "C");
    for (ProbeNode* n : {a, b, c})
        n->set_process(true);
    auto* effect = add_probe(pool, "Effect");
    effect->set_process(true);
    const auto processed = [&] {
        log.clear();
        frames(1);
        EventLog ran;
        for (const std::string& e : log)
            if (e.ends_with(":process")) ran.push_back(e);
        return ran;
    };
    EXPECT_EQ(processed(), (EventLog{"A:process", "Effect:process", "B:process", "C:process"}));
    for (int use = 0; use < 3; ++use) {
        std::unique_ptr<Node> out = pool->remove_child(effect);
        EXPECT_EQ(processed(), (EventLog{"A:process", "B:process", "C:process"}));
        pool->add_child(std::move(out));
        EXPECT_EQ(processed(), (EventLog{"A:process", "Effect:process", "B:process", "C:process"}));
    }
    std::unique_ptr<Node> out = pool->remove_child(effect);
    EXPECT_EQ(processed(), (EventLog{"A:process", "B:process", "C:process"}));
    b->add_child(std::move(out));
    EXPECT_EQ(processed(), (EventLog{"A:process", "B:process", "Effect:process", "C:process"}));
}

// A node of the internal pass that sleeps and wakes as told, and may wake or lull others from its
// own step.
class SleeperNode : public Node {
public:
    SleeperNode(std::string name, EventLog* log) : Node(std::move(name)), log_(log) {
        set_process_internal(true);
    }
    using Node::is_internal_asleep;
    using Node::set_internal_asleep;
    using Node::set_process_internal;
    std::function<void()> hook;

protected:
    void _process_internal(const FrameTime&) override {
        log_->push_back(get_name());
        if (hook) hook();
    }

private:
    EventLog* log_;
};

// An asleep node keeps its place in the internal pass and is stepped over; woken in the middle of a
// pass that has not reached it, it runs in that pass, exactly as a node that never slept and found
// nothing to do until then. Asleep it stays through leaving and entering the tree, being switched
// off and on, a move among its siblings (the pass collected again) and holes closed up around it.
TEST_F(SceneTreeTest, AsleepNodesKeepTheirPlaceInTheInternalPassAndWakeWithinIt) {
    auto add = [&](Node* parent, const std::string& name) {
        return parent->add_child(std::make_unique<SleeperNode>(name, &log));
    };
    auto* a = add(root(), "A");
    auto* b = add(root(), "B");
    auto* c = add(a, "C");
    auto* d = add(root(), "D");
    const auto pass = [&] {
        log.clear();
        frames(1);
        return log;
    };
    EXPECT_EQ(pass(), (EventLog{"A", "C", "B", "D"}));
    c->set_internal_asleep(true);
    d->set_internal_asleep(true);
    EXPECT_EQ(pass(), (EventLog{"A", "B"}));
    // B wakes D, which comes after it, and C, which the pass has already gone by.
    b->hook = [&] {
        d->set_internal_asleep(false);
        c->set_internal_asleep(false);
    };
    EXPECT_EQ(pass(), (EventLog{"A", "B", "D"}));
    b->hook = nullptr;
    EXPECT_EQ(pass(), (EventLog{"A", "C", "B", "D"}));
    // A lulls D before the pass gets there.
    a->hook = [&] { d->set_internal_asleep(true); };
    EXPECT_EQ(pass(), (EventLog{"A", "C", "B"}));
    a->hook = nullptr;
    EXPECT_TRUE(d->is_internal_asleep());

    // Out of the tree and back, switched off and on, asleep all along.
    std::unique_ptr<Node> out = root()->remove_child(d);
    root()->add_child(std::move(out));
    d->set_process_internal(false);
    d->set_process_internal(true);
    EXPECT_EQ(pass(), (EventLog{"A", "C", "B"}));
    d->set_internal_asleep(false);
    EXPECT_EQ(pass(), (EventLog{"A", "C", "B", "D"}));
    // A move among siblings collects the pass again from the tree.
    b->set_internal_asleep(true);
    root()->move_child(d, 0);
    EXPECT_EQ(pass(), (EventLog{"D", "A", "C"}));
    // Many nodes leave, so the pass closes up its holes, with the asleep one among those that stay.
    std::vector<SleeperNode*> many;
    for (int i = 0; i < 80; ++i)
        many.push_back(add(root(), "M" + std::to_string(i)));
    for (SleeperNode* m : many)
        m->queue_free();
    frames(1);
    EXPECT_EQ(pass(), (EventLog{"D", "A", "C"}));
    b->set_internal_asleep(false);
    EXPECT_EQ(pass(), (EventLog{"D", "A", "C", "B"}));
    // Woken while it waits to join (it joined during a pass), it joins awake.
    SleeperNode* late = nullptr;
    a->hook = [&] {
        if (late != nullptr) return;
        late = add(root(), "Late");
        late->set_internal_asleep(true);
        late->set_internal_asleep(false);
    };
    EXPECT_EQ(pass(), (EventLog{"D", "A", "C", "B"}));
    EXPECT_EQ(pass(), (EventLog{"D", "A", "C", "B", "Late"}));
}

TEST_F(SceneTreeTest, ProcessModesUnderPause) {
    struct Case {
        Node::ProcessMode parent_mode;
        Node::ProcessMode mode;
        bool paused;
        bool runs;
    };
    using N = Node;
    const Case cases[] = {
        {N::PROCESS_MODE_INHERIT, N::PROCESS_MODE_INHERIT, false, true},
        {N::PROCESS_MODE_INHERIT, N::PROCESS_MODE_INHERIT, true, false},
        {N::PROCESS_MODE_INHERIT, N::PROCESS_MODE_PAUSABLE, true, false},
        {N::PROCESS_MODE_INHERIT, N::PROCESS_MODE_ALWAYS, true, true},
        {N::PROCESS_MODE_INHERIT, N::PROCESS_MODE_ALWAYS, false, true},
        {N::PROCESS_MODE_INHERIT, N::PROCESS_MODE_WHEN_PAUSED, true, true},
        {N::PROCESS_MODE_INHERIT, N::PROCESS_MODE_WHEN_PAUSED, false, false},
        {N::PROCESS_MODE_INHERIT, N::PROCESS_MODE_DISABLED, false, false},
        {N::PROCESS_MODE_ALWAYS, N::PROCESS_MODE_INHERIT, true, true},
        {N::PROCESS_MODE_ALWAYS, N::PROCESS_MODE_PAUSABLE, true, false},
        {N::PROCESS_MODE_DISABLED, N::PROCESS_MODE_INHERIT, false, false},
        {N::PROCESS_MODE_DISABLED, N::PROCESS_MODE_ALWAYS, true, true},
        {N::PROCESS_MODE_WHEN_PAUSED, N::PROCESS_MODE_INHERIT, true, true},
    };
    for (const Case& c : cases) {
        auto* parent = root()->create_child<Node>("Parent");
        parent->set_process_mode(c.parent_mode);
        auto* node = add_probe(parent, "N");
        node->set_process(true);
        node->set_physics_process(true);
        node->set_process_mode(c.mode);
        tree->set_paused(c.paused);
        frames(1);
        EXPECT_EQ(node->process_count, c.runs ? 1 : 0)
            << int(c.parent_mode) << " " << int(c.mode) << " " << c.paused;
        EXPECT_EQ(node->physics_count, c.runs ? 1 : 0);
        EXPECT_EQ(node->can_process(), c.runs);
        root()->remove_child(parent);
    }
}

// Which clocks run for a node: none outside the tree (before it joins and after it leaves), REAL also
// during pause, none at all for a disabled node; each as the tree's pause stands at the time asked.
TEST_F(SceneTreeTest, ClocksRunForANodeOnlyInsideTheTreeAsItsModeAndThePauseSay) {
    struct Case {
        const char* where;
        Node::ProcessMode mode;
        bool paused;
        bool engine, real;
    };
    using N = Node;
    const Case cases[] = {
        {"outside", N::PROCESS_MODE_ALWAYS, false, false, false},
        {"inside", N::PROCESS_MODE_INHERIT, false, true, true},
        {"inside", N::PROCESS_MODE_INHERIT, true, false, true},
        {"inside", N::PROCESS_MODE_WHEN_PAUSED, false, false, true},
        {"inside", N::PROCESS_MODE_WHEN_PAUSED, true, true, true},
        {"inside", N::PROCESS_MODE_DISABLED, false, false, false},
        {"inside", N::PROCESS_MODE_DISABLED, true, false, false},
        {"left", N::PROCESS_MODE_INHERIT, false, false, false},
        {"left", N::PROCESS_MODE_ALWAYS, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " mode " + std::to_string(int(c.mode)) + " paused " +
                     std::to_string(c.paused));
        std::unique_ptr<Node> owned = std::make_unique<ProbeNode>("N", &log);
        Node* node = owned.get();
        node->set_process_mode(c.mode);
        if (std::string(c.where) != "outside") root()->add_child(std::move(owned));
        if (std::string(c.where) == "left") owned = root()->remove_child(node);
        tree->set_paused(c.paused);
        EXPECT_EQ(node->can_process(), c.engine);
        EXPECT_EQ(node->can_process_clock(Clock::ENGINE), c.engine);
        EXPECT_EQ(node->can_process_clock(Clock::GAME), c.engine);
        EXPECT_EQ(node->can_process_clock(Clock::REAL), c.real);
        // The pause read is the tree's as it is now, not as it was when the node joined.
        tree->set_paused(!c.paused);
        if (std::string(c.where) == "inside" && c.mode == N::PROCESS_MODE_INHERIT) {
            EXPECT_EQ(node->can_process(), !c.engine);
        }
        if (node->get_parent() != nullptr) root()->remove_child(node).reset();
        tree->set_paused(false);
    }
}

TEST_F(SceneTreeTest, InheritedModeFollowsAParentChangedLater) {
    auto* parent = root()->create_child<Node>("Parent");
    auto* node = add_probe(parent, "N");
    node->set_process(true);
    tree->set_paused(true);
    frames(1);
    EXPECT_EQ(node->process_count, 0);
    parent->set_process_mode(Node::PROCESS_MODE_ALWAYS);
    EXPECT_EQ(node->get_effective_process_mode(), Node::PROCESS_MODE_ALWAYS);
    frames(1);
    EXPECT_EQ(node->process_count, 1);
}

TEST_F(SceneTreeTest, TimeScaleScalesBothDeltasButNotTheTickRate) {
    auto* n = add_probe(root(), "N");
    n->set_process(true);
    n->set_physics_process(true);
    tree->set_time_scale(0.5);
    frames(60);
    EXPECT_DOUBLE_EQ(n->last_delta, SceneTest::FRAME * 0.5);
    EXPECT_DOUBLE_EQ(n->last_physics_delta, SceneTree::PHYSICS_STEP * 0.5);
    EXPECT_EQ(n->physics_count, 60);
    EXPECT_NEAR(tree->get_elapsed_time(Clock::ENGINE), 0.5, 1e-9);
    EXPECT_NEAR(tree->get_elapsed_time(Clock::REAL), 1.0, 1e-9);

    tree->set_game_speed(2.0);
    frames(1);
    EXPECT_DOUBLE_EQ(tree->get_frame_time().game, SceneTest::FRAME * 0.5 * 2.0);
    tree->set_time_scale(-3.0);
    EXPECT_EQ(tree->get_time_scale(), 0.0);
    tree->set_time_scale(NAN);
    EXPECT_EQ(tree->get_time_scale(), 0.0);
}

TEST_F(SceneTreeTest, FixedTicksOverUnevenFrames) {
    struct Case {
        const char* name;
        std::vector<double> deltas;
        std::vector<int> ticks; // ticks run in each frame
    };
    const double f = 1.0 / 60.0;
    const Case cases[] = {
        {"exact 60 fps", {f, f, f, f}, {1, 1, 1, 1}},
        {"30 fps", {2 * f, 2 * f}, {2, 2}},
        {"144 fps", {1.0 / 144, 1.0 / 144, 1.0 / 144, 1.0 / 144, 1.0 / 144}, {0, 0, 1, 0, 1}},
        {"uneven", {0.01, 0.03, 0.005, 0.02}, {0, 2, 0, 1}},
        {"zero and negative", {0.0, -1.0, f}, {0, 0, 1}},
        {"cap, excess dropped", {1.0, f}, {8, 1}},
        {"cap keeps the fraction", {8.5 * f + 100 * f, 0.5 * f}, {8, 1}},
        {"non-finite", {INFINITY, NAN, f}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SceneTree t;
        Input in(&map);
        t.set_input(&in);
        auto* n = t.get_root()->add_child(std::make_unique<ProbeNode>("N", nullptr));
        n->set_physics_process(true);
        int before = 0;
        for (size_t i = 0; i < c.deltas.size(); ++i) {
            t.step(c.deltas[i]);
            EXPECT_EQ(n->physics_count - before, c.ticks[i]) << c.name << " frame " << i;
            before = n->physics_count;
        }
        EXPECT_EQ(t.get_physics_frame(), static_cast<uint64_t>(n->physics_count)) << c.name;
    }
}

// With the fixed logic step a faster game runs more frames, each of the same game length: at rate r a
// frame is 1/(60 r) s of engine time, runs one tick of that length, and r of them make 1/60 s. Slow
// motion runs fewer frames per real second, never shorter ones; stopped time keeps 60 empty frames.
TEST_F(SceneTreeTest, TheLogicRateRunsMoreFramesOfOneGameLength) {
    struct Case {
        double rate;
        double time_scale;
        double drawn_fps;
        int draws;
        int frames; // logic frames over all the draws
    };
    const Case cases[] = {
        {1.0, 1.0, 60.0, 60, 60},  {5.0, 1.0, 60.0, 60, 300}, {1.5, 1.0, 60.0, 60, 90},
        {3.5, 1.0, 30.0, 30, 210}, {2.0, 0.5, 60.0, 60, 60},  {5.0, 0.4, 144.0, 144, 120},
        {0.5, 1.0, 60.0, 60, 60},  {2.0, 0.0, 60.0, 60, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rate " << c.rate << " time scale " << c.time_scale);
        SceneTree t;
        Input in(&map);
        t.set_input(&in);
        auto* n = t.get_root()->add_child(std::make_unique<ProbeNode>("N", nullptr));
        n->set_process(true);
        n->set_physics_process(true);
        t.set_fixed_logic_step(true);
        t.set_logic_rate(c.rate);
        t.set_time_scale(c.time_scale);
        const uint64_t before = t.get_frame();
        for (int i = 0; i < c.draws; ++i)
            t.step(1.0 / c.drawn_fps);
        EXPECT_EQ(static_cast<int>(t.get_frame() - before), c.frames);
        EXPECT_EQ(n->physics_count, c.frames); // one tick a frame
        const double rate = std::max(c.rate, 1.0);
        const double engine_step = c.time_scale > 0.0 ? SceneTree::PHYSICS_STEP / rate : 0.0;
        EXPECT_DOUBLE_EQ(n->last_delta, engine_step);
        EXPECT_DOUBLE_EQ(n->last_physics_delta, engine_step);
        // The engine time of a frame times the rate is the same 1/60 s, to the last bit, at every rate.
        if (c.time_scale > 0.0) {
            EXPECT_EQ(n->last_delta * rate, SceneTree::PHYSICS_STEP);
        }
    }
}

TEST_F(SceneTreeTest, TheLogicRateKeepsItsCapAndIsOnlyForTheFixedStep) {
    SceneTree t;
    Input in(&map);
    t.set_input(&in);
    auto* n = t.get_root()->add_child(std::make_unique<ProbeNode>("N", nullptr));
    n->set_process(true);
    t.set_logic_rate(5.0);
    t.step(1.0 / 60.0); // without the fixed step a frame is a frame
    EXPECT_EQ(n->process_count, 1);
    EXPECT_DOUBLE_EQ(n->last_delta, 1.0 / 60.0);
    t.set_fixed_logic_step(true);
    n->process_count = 0;
    t.step(1.0); // a long frame runs the cap (8 frames per 1/60 s of the rate), the rest is dropped
    EXPECT_EQ(n->process_count, SceneTree::MAX_PHYSICS_STEPS_PER_FRAME * 5);
    n->process_count = 0;
    t.step(1.0 / 60.0);
    EXPECT_EQ(n->process_count, 5);
    for (double bad : {-2.0, 0.0, double(NAN), double(INFINITY)}) {
        t.set_logic_rate(bad);
        EXPECT_EQ(t.get_logic_rate(), 1.0) << bad;
    }
    t.set_logic_rate(1000.0);
    EXPECT_EQ(t.get_logic_rate(), SceneTree::MAX_LOGIC_RATE);
}

// The frame rate counts drawn frames (calls of step), not logic frames, over each whole second of
// real time, and is renewed once a second.
TEST_F(SceneTreeTest, FramesPerSecondCountsDrawnFramesOverEachSecond) {
    struct Case {
        const char* name;
        bool fixed_logic;
        std::vector<std::pair<int, double>> runs; // frames of one delta
        double expected;
    };
    const Case cases[] = {
        {"nothing measured before the first second", false, {{59, 1.0 / 60}}, 0.0},
        {"60 frames a second", false, {{60, 1.0 / 60}}, 60.0},
        {"144 drawn frames with a fixed logic step", true, {{144, 1.0 / 144}}, 144.0},
        {"30 drawn frames with a fixed logic step", true, {{30, 1.0 / 30}}, 30.0},
        {"renewed by the second second", false, {{60, 1.0 / 60}, {20, 1.0 / 20}}, 20.0},
        {"a half-measured second keeps the last figure", false, {{60, 1.0 / 60}, {10, 1.0 / 20}}, 60.0},
    };
    for (const Case& c : cases) {
        SceneTree t;
        Input in(&map);
        t.set_input(&in);
        t.set_fixed_logic_step(c.fixed_logic);
        for (const auto& [frames, delta] : c.runs)
            for (int i = 0; i < frames; ++i)
                t.step(delta);
        EXPECT_NEAR(t.get_frames_per_second(), c.expected, 1e-6) << c.name;
    }
}

TEST_F(SceneTreeTest, FrameStartedComesBeforeInputTicksAndProcessing) {
    // Per-frame budgets are reset on frame_started, so nothing else of the frame may run before it.
    auto* n = add_probe(root(), "N");
    n->set_process(true);
    n->set_physics_process(true);
    auto c1 = tree->frame_started.connect([&] { log.push_back("frame_started"); });
    auto c2 = tree->physics_frame.connect([&] { log.push_back("tick"); });
    auto c3 = tree->process_frame.connect([&] { log.push_back("process_frame"); });
    log.clear();
    frames(1, 2 * FRAME);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "frame_started");
    EXPECT_EQ(std::count(log.begin(), log.end(), "frame_started"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "tick"), 2);
}

TEST_F(SceneTreeTest, DeferredCallsRunAtTheEndOfTheFrame) {
    auto* n = add_probe(root(), "N");
    n->set_process(true);
    tree->call_deferred([&] { log.push_back("deferred"); });
    auto owner = std::make_unique<Node>("Owner");
    tree->call_deferred([&] { log.push_back("dropped"); }, owner.get());
    owner.reset();
    log.clear();
    frames(1);
    EXPECT_EQ(log, (EventLog{"N:process", "deferred"}));
}

TEST_F(SceneTreeTest, TreeTimersFollowTheirClockAndPause) {
    struct Case {
        Clock clock;
        bool process_always;
        bool paused;
        double time_scale;
        double game_speed;
        int frames_to_fire; // -1 = not within 30 frames
    };
    // 1 s timers at frames of 1/8 s (exact in binary).
    const Case cases[] = {
        {Clock::ENGINE, true, false, 1.0, 1.0, 8},  {Clock::ENGINE, true, false, 0.5, 1.0, 16},
        {Clock::ENGINE, false, true, 1.0, 1.0, -1}, {Clock::ENGINE, true, true, 1.0, 1.0, 8},
        {Clock::GAME, true, false, 1.0, 2.0, 4},    {Clock::GAME, true, false, 0.5, 2.0, 8},
        {Clock::GAME, true, false, 1.0, 0.0, -1},   {Clock::REAL, false, true, 0.25, 0.0, 8},
        {Clock::ENGINE, true, false, 0.0, 1.0, -1},
    };
    for (const Case& c : cases) {
        tree->set_paused(c.paused);
        tree->set_time_scale(c.time_scale);
        tree->set_game_speed(c.game_speed);
        Ref<SceneTreeTimer> timer = tree->create_timer(1.0, c.clock, c.process_always);
        int fired_at = -1;
        int frame = 0;
        timer->timeout.connect([&] { fired_at = frame; });
        for (frame = 1; frame <= 30 && fired_at < 0; ++frame)
            tree->step(0.125);
        EXPECT_EQ(fired_at, c.frames_to_fire) << int(c.clock) << " paused " << c.paused;
    }
}

// Timers made and dropped again and again: each fires once, only its own handlers, after its own
// time and on its own clock, and a timer's handlers and their captures go when it has fired. A timer
// the caller still holds, or refers to weakly, stays the timer it was.
TEST_F(SceneTreeTest, TimersMadeOneAfterAnotherKeepToThemselves) {
    std::vector<std::string> log;
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    ObjectId first_id;
    {
        Ref<SceneTreeTimer> first = tree->create_timer(0.25, Clock::GAME);
        first_id = first->get_instance_id();
        first->timeout.connect([&log, token] { log.push_back("first"); });
    }
    token.reset();
    frames(2, 0.125);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(is_instance_valid(first_id));

    // The next one counts its own time, on the engine clock, and stops while paused.
    Ref<SceneTreeTimer> second = tree->create_timer(0.5, Clock::ENGINE, false);
    EXPECT_NE(second->get_instance_id(), first_id);
    EXPECT_FALSE(second->has_fired());
    EXPECT_EQ(second->timeout.connection_count(), 0u);
    second->timeout.connect([&] { log.push_back("second"); });
    tree->set_paused(true);
    frames(8, 0.125);
    EXPECT_EQ(log.size(), 1u);
    tree->set_paused(false);
    frames(3, 0.125);
    EXPECT_EQ(log.size(), 1u);
    frames(1, 0.125);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

    // Held by the caller after firing: not handed out again.
    Ref<SceneTreeTimer> third = tree->create_timer(0.125);
    EXPECT_NE(third.get(), second.get());
    third->timeout.connect([&] { log.push_back("third"); });
    frames(1, 0.125);
    Ref<SceneTreeTimer> fourth = tree->create_timer(0.125);
    EXPECT_NE(fourth.get(), second.get());
    EXPECT_NE(fourth.get(), third.get());
    EXPECT_TRUE(third->has_fired());
    EXPECT_EQ(third->timeout.connection_count(), 1u);

    // Referred to weakly: it goes as before, and the weak handle sees it gone.
    WeakRef<SceneTreeTimer> weak(fourth.get());
    fourth.reset();
    frames(1, 0.125);
    EXPECT_FALSE(weak);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(SceneTreeTest, ChangeSceneWithUnknownPathKeepsTheOldScene) {
    registry.register_scene("scenes/a", [this] {
        auto n = std::make_unique<ProbeNode>("SceneA", &log);
        return std::unique_ptr<Node>(std::move(n));
    });
    registry.register_scene("scenes/empty", [] { return std::unique_ptr<Node>(); });
    ASSERT_EQ(tree->change_scene("scenes/a"), OK);
    Node* a = tree->get_current_scene();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->get_name(), "SceneA");
    EXPECT_EQ(a->get_scene_file_path(), "scenes/a");
    EXPECT_EQ(a->get_parent(), root());

    EXPECT_EQ(tree->change_scene("scenes/missing"), ERR_CANT_OPEN);
    EXPECT_EQ(tree->change_scene("scenes/empty"), ERR_CANT_CREATE);
    EXPECT_EQ(tree->change_scene_to_node(nullptr), ERR_INVALID_PARAMETER);
    frames(1);
    EXPECT_EQ(tree->get_current_scene(), a);
    EXPECT_TRUE(a->is_inside_tree());
}

TEST_F(SceneTreeTest, ChangeSceneSwapsAndFreesTheOldOneAtTheFrameEnd) {
    registry.register_scene("scenes/a", [this] { return std::unique_ptr<Node>(new ProbeNode("A", &log)); });
    registry.register_scene("scenes/b", [this] { return std::unique_ptr<Node>(new ProbeNode("B", &log)); });
    auto* keeper = root()->create_child<Node>("Autoload"); // root children survive scene changes
    ASSERT_EQ(tree->change_scene("scenes/a"), OK);
    WeakRef<Node> old(tree->get_current_scene());
    log.clear();
    ASSERT_EQ(tree->change_scene("scenes/b"), OK);
    EXPECT_EQ(log, (EventLog{"A:exit", "B:enter", "B:ready"}));
    EXPECT_TRUE(old.is_valid()); // deleted at the end of the frame
    EXPECT_FALSE(old->is_inside_tree());
    frames(1);
    EXPECT_FALSE(old.is_valid());
    EXPECT_EQ(tree->get_current_scene()->get_name(), "B");
    EXPECT_TRUE(keeper->is_inside_tree());

    log.clear();
    EXPECT_EQ(tree->reload_current_scene(), OK);
    EXPECT_EQ(log, (EventLog{"B:exit", "B:enter", "B:ready"}));
    tree->unload_current_scene();
    EXPECT_EQ(tree->get_current_scene(), nullptr);
    EXPECT_EQ(tree->reload_current_scene(), ERR_UNCONFIGURED);
}

TEST_F(SceneTreeTest, QuitAndPlatformRequests) {
    int closes = 0;
    int backs = 0;
    tree->close_requested.connect([&] { ++closes; });
    tree->go_back_requested.connect([&] { ++backs; });
    tree->notify_close_request();
    tree->notify_go_back_request();
    tree->notify_go_back_request();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(backs, 2);
    tree->dispatch_input(InputEventKey::make(KEY_AC_BACK, true)); // the platform's back button
    tree->dispatch_input(InputEventKey::make(KEY_AC_BACK, false));
    EXPECT_EQ(backs, 3);
    EXPECT_FALSE(tree->is_quit_requested());
    tree->quit(3);
    EXPECT_TRUE(tree->is_quit_requested());
    EXPECT_EQ(tree->get_exit_code(), 3);
}

// --- Input pipeline ---------------------------------------------------------------------------------

class InputPipelineTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        a = add_probe(root(), "A");
        b = add_probe(a, "B");
        c = add_probe(root(), "C");
        for (ProbeNode* n : {a, b, c}) {
            n->set_process_input(true);
            n->set_process_unhandled_input(true);
        }
        tree->set_gui_input_handler([this](const InputEvent&) {
            log.push_back("gui");
            return gui_consumes;
        });
        log.clear();
    }

public:
    ProbeNode* a = nullptr;
    ProbeNode* b = nullptr;
    ProbeNode* c = nullptr;
    bool gui_consumes = false;
};

TEST_F(InputPipelineTest, StagesRunInReverseTreeOrder) {
    tree->dispatch_input(InputEventKey::make(KEY_A, true));
    EXPECT_EQ(
        log, (EventLog{"C:input", "B:input", "A:input", "gui", "C:unhandled", "B:unhandled", "A:unhandled"}));
}

TEST_F(InputPipelineTest, HandledStopsTheEvent) {
    struct Case {
        const char* name;
        ProbeNode* InputPipelineTest::*input_handler;
        bool gui;
        ProbeNode* InputPipelineTest::*unhandled_handler;
        EventLog expected;
    };
    const Case cases[] = {
        {"input handled by C", &InputPipelineTest::c, false, nullptr, {"C:input"}},
        {"input handled by B", &InputPipelineTest::b, false, nullptr, {"C:input", "B:input"}},
        {"gui consumes", nullptr, true, nullptr, {"C:input", "B:input", "A:input", "gui"}},
        {"unhandled by B",
         nullptr,
         false,
         &InputPipelineTest::b,
         {"C:input", "B:input", "A:input", "gui", "C:unhandled", "B:unhandled"}},
    };
    for (const Case& k : cases) {
        for (ProbeNode* n : {a, b, c})
            n->handle_input = n->handle_unhandled_input = false;
        if (k.input_handler) (this->*k.input_handler)->handle_input = true;
        if (k.unhandled_handler) (this->*k.unhandled_handler)->handle_unhandled_input = true;
        gui_consumes = k.gui;
        log.clear();
        tree->dispatch_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true, {5, 5}));
        EXPECT_EQ(log, k.expected) << k.name;
        EXPECT_EQ(tree->is_input_handled(), false) << "handled is per event";
    }
}

TEST_F(InputPipelineTest, QueuedEventsArriveInTheNextStepAndUpdateInput) {
    tree->push_input(InputEventKey::make(KEY_ESCAPE, true));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(input.is_action_pressed("escape"));
    frames(1);
    EXPECT_EQ(log.front(), "C:input");
    EXPECT_TRUE(input.is_action_pressed("escape"));
    EXPECT_TRUE(input.is_action_just_pressed("escape"));
    frames(1);
    EXPECT_TRUE(input.is_action_pressed("escape"));
    EXPECT_FALSE(input.is_action_just_pressed("escape"));
}

TEST_F(InputPipelineTest, PausedNodesGetNoInput) {
    tree->set_paused(true);
    b->set_process_mode(Node::PROCESS_MODE_ALWAYS);
    tree->dispatch_input(InputEventKey::make(KEY_A, true));
    EXPECT_EQ(log, (EventLog{"B:input", "gui", "B:unhandled"}));
}

TEST_F(InputPipelineTest, EmulatedMouseFollowsTheTouchThroughThePipeline) {
    input.set_emulate_mouse_from_touch(true);
    std::vector<int> types;
    tree->set_gui_input_handler([&](const InputEvent& e) {
        types.push_back(e.get_type());
        return true;
    });
    tree->dispatch_input(InputEventScreenTouch::make(0, true, {10, 20}));
    EXPECT_EQ(types, (std::vector<int>{InputEvent::SCREEN_TOUCH, InputEvent::MOUSE_BUTTON}));
    EXPECT_TRUE(input.is_action_pressed("left_mouse"));
    EXPECT_EQ(input.get_mouse_position(), Vector2(10, 20));
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// The servers a tree's nodes use are the process's own until whoever runs the tree hands others over;
// handing over null gives the process's own back.
TEST(SceneTreeServers, AreTheProcessOnesUntilHandedOverAndNullRestoresThem) {
    SceneTree tree;
    EXPECT_EQ(&tree.textures(), &TextureCache::get_singleton());
    EXPECT_EQ(&tree.translations(), &TranslationServer::singleton());
    EXPECT_EQ(tree.render(), nullptr) << "no drawing server is running";

    TextureCache textures;
    TranslationServer texts;
    RenderServer render; // never started: only handed over
    tree.set_textures(&textures);
    tree.set_translations(&texts);
    tree.set_render(&render);
    EXPECT_EQ(&tree.textures(), &textures);
    EXPECT_EQ(&tree.translations(), &texts);
    EXPECT_EQ(tree.render(), &render);

    tree.set_textures(nullptr);
    tree.set_translations(nullptr);
    tree.set_render(nullptr);
    EXPECT_EQ(&tree.textures(), &TextureCache::get_singleton());
    EXPECT_EQ(&tree.translations(), &TranslationServer::singleton());
    EXPECT_EQ(tree.render(), nullptr);
}

} // namespace
} // namespace engine
