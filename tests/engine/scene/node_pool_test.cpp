/*
 * Checks that a NodePool calls its maker only when no node waits, and hands waiting nodes out
 * oldest or newest first as asked. Nodes go round from take to give_back and to take again, while
 * ownership stays with the test's maker. That lets a test destroy a node while the pool still has
 * it waiting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/scene/node_pool.h"

namespace engine {
namespace {

using Pool = NodePool<Node>;

// Nodes the test owns; the pool only hands them out.
struct Maker {
    std::vector<std::unique_ptr<Node>> nodes;
    int calls = 0;
    Node* operator()() {
        ++calls;
        // The name is the node's place in the order of making, from n0, so a name tells which node
        // the pool handed out.
        nodes.push_back(std::make_unique<Node>("n" + std::to_string(nodes.size())));
        return nodes.back().get();
    }
};

TEST(NodePool, MakesOnlyWhileNoneWaitsAndHandsOutInItsOrder) {
    struct Case {
        Pool::Order order;
        std::vector<std::string> handed; // after n0, n1, n2 went back in that order
    };
    for (const Case& c : {Case{Pool::Order::OLDEST_FIRST, {"n0", "n1", "n2"}},
                          Case{Pool::Order::NEWEST_FIRST, {"n2", "n1", "n0"}}}) {
        SCOPED_TRACE(c.order == Pool::Order::OLDEST_FIRST ? "oldest first" : "newest first");
        Pool pool(c.order);
        Maker make;
        // Passed by reference because a Maker holds unique pointers and cannot be copied, and
        // because the calls must be counted in this one object.
        Node* a = pool.take(std::ref(make));
        Node* b = pool.take(std::ref(make));
        Node* d = pool.take(std::ref(make));
        EXPECT_EQ(make.calls, 3);
        for (Node* n : {a, b, d})
            pool.give_back(n);
        EXPECT_EQ(pool.waiting_count(), 3u);
        std::vector<std::string> handed;
        for (int i = 0; i < 3; ++i)
            handed.push_back(pool.take(std::ref(make))->get_name());
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(make.calls, 3) << "nothing new while nodes waited";
        EXPECT_EQ(pool.waiting_count(), 0u);
        // The three nodes are all out again, so the fourth take has to make a new one.
        EXPECT_NE(pool.take(std::ref(make)), nullptr);
        EXPECT_EQ(make.calls, 4);
        EXPECT_EQ(pool.made_count(), 4u);
    }
}

TEST(NodePool, PassesOverAFreedNodeAndKeepsATwiceGivenNodeOnce) {
    Pool pool;
    Maker make;
    Node* a = pool.take(std::ref(make));
    Node* b = pool.take(std::ref(make));
    pool.give_back(a);
    pool.give_back(b);
    pool.give_back(b);
    EXPECT_EQ(pool.waiting_count(), 2u);
    make.nodes[0].reset(); // a is freed while it waits
    // Two entries wait, but the first one's node is gone; take skips it rather than returning a
    // dead pointer or making a new node.
    EXPECT_EQ(pool.take(std::ref(make)), b);
    EXPECT_EQ(pool.waiting_count(), 0u);
    EXPECT_NE(pool.take(std::ref(make)), b) << "b was handed out once, not twice";
    EXPECT_EQ(make.calls, 3);
    // Only the nodes that still exist are visited, in the order they were made.
    std::vector<std::string> made;
    pool.for_each_made([&made](Node* n) { made.push_back(n->get_name()); });
    EXPECT_EQ(made, (std::vector<std::string>{"n1", "n2"}));
}

TEST(NodePool, AForgottenNodeNoLongerWaitsAndAFailedMakeGivesNothing) {
    Pool pool;
    Maker make;
    Node* a = pool.take(std::ref(make));
    pool.give_back(a);
    EXPECT_TRUE(pool.is_waiting(a));
    pool.forget(a);
    EXPECT_FALSE(pool.is_waiting(a));
    // Nothing waits after the forget, so take has to call the maker. Its null is passed on and not
    // counted as a made node.
    EXPECT_EQ(pool.take([]() -> Node* { return nullptr; }), nullptr);
    EXPECT_EQ(pool.made_count(), 1u);
    pool.give_back(nullptr);
    EXPECT_EQ(pool.waiting_count(), 0u);
}

} // namespace
} // namespace engine
