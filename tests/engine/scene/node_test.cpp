/*
 * Pins down how Node and its tree behave when nodes enter, leave, are named, looked up, moved,
 * grouped and freed. The tests build small trees, act on them and compare event logs, names or
 * child lists with exact expected values. Ownership runs through all of it: add_child takes a
 * unique pointer, remove_child gives one back, and queue_free leaves the deletion to the end of
 * the frame. Raw pointers in the tests are therefore good only until the frame or the removal that
 * ends the node, and weak references check that it really went.
 */
#include <gtest/gtest.h>

#include "engine/core/log_capture.h"
#include "engine/core/weak_ref.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::EventLog;
using testing::ProbeNode;
using testing::SceneTest;

class NodeTest : public SceneTest {};

// The tree is A with children B and D, and C below B. Each node enters before its children, but
// becomes ready after them, so a parent can rely on its children being ready. Exit runs in exactly
// the reverse order of entry.
TEST_F(NodeTest, EnterIsTopDownReadyIsBottomUpExitIsBottomUp) {
    auto a = std::make_unique<ProbeNode>("A", &log);
    auto* b = a->add_child(std::make_unique<ProbeNode>("B", &log));
    b->add_child(std::make_unique<ProbeNode>("C", &log));
    a->add_child(std::make_unique<ProbeNode>("D", &log));
    EXPECT_TRUE(log.empty()); // nothing happens outside the tree

    Node* added = root()->add_child(std::move(a));
    EXPECT_EQ(log, (EventLog{"A:enter", "B:enter", "C:enter", "D:enter", "C:ready", "B:ready", "D:ready",
                             "A:ready"}));
    log.clear();
    // Ownership of the whole subtree comes back to the caller. The nodes below stay attached to
    // each other, yet each must report that it has left the tree.
    std::unique_ptr<Node> removed = root()->remove_child(added);
    EXPECT_EQ(log, (EventLog{"D:exit", "C:exit", "B:exit", "A:exit"}));
    EXPECT_FALSE(removed->is_inside_tree());
    EXPECT_FALSE(removed->get_child(0)->get_child(0)->is_inside_tree());

    // _ready runs once: re-entering does not call it again unless requested.
    log.clear();
    Node* again = root()->add_child(std::move(removed));
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:ready"), 0);
    root()->remove_child(again)->request_ready();
}

TEST_F(NodeTest, SignalsAndNodeAddedNotice) {
    std::vector<std::string> seen;
    tree->node_added.connect([&](Node* n) { seen.push_back("added:" + n->get_name()); });
    auto parent = std::make_unique<Node>("P");
    parent->child_entered_tree.connect([&](Node* n) { seen.push_back("child:" + n->get_name()); });
    // The parent is not in the tree yet, so creating the child here reports nothing. The signals
    // all come when the parent is added to the root.
    auto* child = parent->create_child<Node>("K");
    child->tree_entered.connect([&] { seen.push_back("K entered"); });
    child->ready.connect([&] { seen.push_back("K ready"); });
    child->tree_exiting.connect([&] { seen.push_back("K exiting"); });
    child->tree_exited.connect([&] { seen.push_back("K exited"); });
    Node* p = root()->add_child(std::move(parent));
    // The parent is announced before its child enters. For the child the order is its own signal,
    // then the tree's notice, then the parent's signal, and last its ready.
    EXPECT_EQ(seen, (std::vector<std::string>{"added:P", "K entered", "added:K", "child:K", "K ready"}));
    seen.clear();
    // The returned pointer is dropped, so both nodes are destroyed right here, after their exit
    // signals.
    root()->remove_child(p);
    EXPECT_EQ(seen, (std::vector<std::string>{"K exiting", "K exited"}));
}

TEST_F(NodeTest, PathsNamesAndLookup) {
    auto* main = root()->create_child<Node>("Main");
    auto* hud = main->create_child<Node>("Hud");
    auto* bar = hud->create_child<Node>("Bar");
    auto* enemy = main->create_child<Node>("Enemy");
    auto* enemy2 = main->create_child<Node>("Enemy");
    auto* enemy3 = main->create_child<Node>("Enemy");
    auto* odd = main->create_child<Node>("a/b:c");

    EXPECT_EQ(enemy->get_name(), "Enemy");
    // The first node keeps the plain name and numbering starts at 2. There is no Enemy1.
    EXPECT_EQ(enemy2->get_name(), "Enemy2");
    EXPECT_EQ(enemy3->get_name(), "Enemy3");
    // Slash and colon become underscores; a slash inside a name could not be told from the
    // separator in a path.
    EXPECT_EQ(odd->get_name(), "a_b_c");
    EXPECT_EQ(bar->get_path(), "/root/Main/Hud/Bar");

    struct Case {
        const Node* from;
        const char* path;
        const Node* expected;
    };
    // Doubled and trailing slashes are ignored, while an empty path finds nothing. An absolute
    // path has to begin with the root's own name, and going up from the root gives null.
    const Case cases[] = {
        {main, "Hud/Bar", bar},   {bar, "..", hud},          {bar, "../../Enemy2", enemy2},
        {bar, ".", bar},          {hud, "/root/Main", main}, {bar, "/root/Main/Hud/Bar", bar},
        {main, "Nope", nullptr},  {root(), "..", nullptr},   {main, "/wrong/Main", nullptr},
        {main, "Hud//Bar/", bar}, {main, "", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from->get_node_or_null(c.path), c.expected) << c.path;

    LogCapture capture;
    // Unlike the lookups above, this one is expected to log an error as well as return null.
    EXPECT_EQ(main->get_node("Missing"), nullptr);
    EXPECT_TRUE(capture.has_error("Missing"));

    EXPECT_EQ(root()->find_child("Bar"), bar);
    // With false the search stops at direct children, and Bar is a grandchild of the root.
    EXPECT_EQ(root()->find_child("Bar", false), nullptr);
    EXPECT_EQ(main->find_child("Enemy3"), enemy3);

    // Renaming to a sibling's name also gets a number.
    enemy3->set_name("Hud");
    EXPECT_EQ(enemy3->get_name(), "Hud2");
}

// A parent with many children keeps giving out the names a walk over its children would: the first
// free one, or the base with one past the highest number any sibling carries after it.
TEST_F(NodeTest, ManyChildrenGetTheNamesAWalkWouldGive) {
    // The same names are expected from a small parent and a crowded one, so any shortcut taken for
    // many children must not change the result.
    for (const size_t crowd : {size_t{3}, size_t{40}}) {
        auto* p = root()->create_child<Node>("P");
        std::vector<Node*> units;
        for (size_t i = 0; i < crowd; ++i)
            units.push_back(p->create_child<Node>("Unit"));
        const std::string last = "Unit" + std::to_string(crowd);
        // The first child has no number, so the last of them carries the number of children: Unit,
        // Unit2, up to Unit3 or Unit40.
        ASSERT_EQ(units.back()->get_name(), last);

        // The highest leaving frees its number; one in the middle leaving does not.
        std::unique_ptr<Node> highest = p->remove_child(units.back());
        units.pop_back();
        // With the highest gone, the siblings end at one less, and one past that is the same
        // number again.
        EXPECT_EQ(p->create_child<Node>("Unit")->get_name(), last) << crowd;
        std::unique_ptr<Node> middle = p->remove_child(units[1]);
        // The node taken out was Unit2. The gap is not filled: the new name follows the highest
        // number still present.
        EXPECT_EQ(p->create_child<Node>("Unit")->get_name(), "Unit" + std::to_string(crowd + 1)) << crowd;
        EXPECT_EQ(p->create_child<Node>("Unit2")->get_name(), "Unit2") << crowd; // free again

        // A number written in the name counts, as do longer numbers sharing the leading digits; a
        // number past twelve digits does not.
        p->create_child<Node>("Unit9000");
        p->create_child<Node>("Unit1234567890123");
        // The 13-digit number is left out of the count, so the highest is 9000.
        EXPECT_EQ(p->create_child<Node>("Unit")->get_name(), "Unit9001") << crowd;
        EXPECT_EQ(p->create_child<Node>("Unit1")->get_name(), "Unit1") << crowd; // never given out
        // Here the base is Unit1, now taken. Seen from that base, Unit1234567890123 carries the
        // number 234567890123, which has twelve digits and so counts. One more gives 234567890124,
        // written after Unit1.
        EXPECT_EQ(p->create_child<Node>("Unit1")->get_name(), "Unit1234567890124") << crowd;

        // A rename moves the name: the old one is free, the new one taken.
        Node* renamed = p->find_child("Unit9001", false);
        ASSERT_NE(renamed, nullptr);
        renamed->set_name("Guard");
        EXPECT_EQ(p->create_child<Node>("Guard")->get_name(), "Guard2") << crowd;
        renamed->set_name("Unit99999");
        EXPECT_EQ(p->create_child<Node>("Guard")->get_name(), "Guard") << crowd;
        // Guard is taken once more and Guard2 is still there, so the next number is 3.
        EXPECT_EQ(p->create_child<Node>("Guard")->get_name(), "Guard3") << crowd;
        // The renamed node now carries 99999, which replaces 9000 as the highest.
        EXPECT_EQ(p->create_child<Node>("Unit")->get_name(), "Unit100000") << crowd;
        // This name was given up by the rename, so it can be used just as written.
        EXPECT_EQ(p->create_child<Node>("Unit9001")->get_name(), "Unit9001") << crowd;

        // Unnamed children keep their own made-up names and leave the others alone.
        Node* unnamed = p->add_child(std::make_unique<Node>());
        EXPECT_EQ(unnamed->get_name().front(), '@');
        EXPECT_EQ(p->create_child<Node>("Fresh")->get_name(), "Fresh") << crowd;
        // The removed parent and its children are destroyed at the end of the round.
        std::unique_ptr<Node> done = root()->remove_child(p);
    }
}

TEST_F(NodeTest, MoveChildAndIndices) {
    auto* p = root()->create_child<Node>("P");
    Node* a = p->create_child<Node>("A");
    Node* b = p->create_child<Node>("B");
    Node* c = p->create_child<Node>("C");
    p->move_child(c, 0);
    EXPECT_EQ(p->get_children(), (std::vector<Node*>{c, a, b}));
    EXPECT_EQ(c->get_index(), 0);
    EXPECT_EQ(b->get_index(), 2);
    // Minus one stands for the last place, here and in get_child; an index past the end gives
    // null.
    p->move_child(c, -1);
    EXPECT_EQ(p->get_children(), (std::vector<Node*>{a, b, c}));
    EXPECT_EQ(p->get_child(-1), c);
    EXPECT_EQ(p->get_child(3), nullptr);
}

TEST_F(NodeTest, AddChildRefusalsNeverDeleteTheNode) {
    LogCapture capture;
    auto* p = root()->create_child<Node>("P");
    Node* c = p->create_child<Node>("C");
    EXPECT_EQ(p->add_child(std::unique_ptr<Node>()), nullptr);
    EXPECT_TRUE(capture.has_error("null"));
    EXPECT_EQ(p->remove_child(root()), nullptr);
    EXPECT_TRUE(capture.has_error("not a child"));

    // Making an ancestor a child of its descendant would build a cycle: refused, nothing deleted.
    std::unique_ptr<Node> top = root()->remove_child(p);
    // The child is owned by its parent, so it would die with it. Watching the child shows whether
    // the refused call destroyed the tree it was handed.
    WeakRef<Node> weak_c(c);
    EXPECT_EQ(c->add_child(std::move(top)), nullptr);
    EXPECT_TRUE(weak_c.is_valid());
    EXPECT_EQ(c->get_parent(), p);
    // `top` was released by the refused call; clean up by hand.
    delete p;
}

TEST_F(NodeTest, QueueFreeDeletesAtTheEndOfTheFrame) {
    auto* p = add_probe(root(), "P");
    // The child is never queued itself. It has to go along with its parent, and its exit is logged
    // first.
    auto* child = add_probe(p, "Child");
    WeakRef<Node> weak_p(p);
    WeakRef<Node> weak_child(child);
    log.clear();

    p->queue_free();
    p->queue_free(); // twice is fine
    EXPECT_TRUE(p->is_queued_for_deletion());
    EXPECT_TRUE(weak_p.is_valid()); // still there until the end of the frame
    EXPECT_TRUE(p->is_inside_tree());
    frames(1);
    EXPECT_FALSE(weak_p.is_valid());
    EXPECT_FALSE(weak_child.is_valid());
    EXPECT_EQ(log, (EventLog{"Child:exit", "P:exit"}));
    EXPECT_EQ(root()->get_child_count(), 0);
}

// A node that frees itself and a sibling from its own _process; both go at the end of that frame, after
// every node had its _process.
class SelfFreeing : public Node {
public:
    // The other node is held by a plain pointer and must still exist when _process first runs.
    SelfFreeing(Node* other, EventLog* log) : Node("Freer"), other_(other), log_(log) { set_process(true); }
    void _process(double) override {
        log_->push_back("freer process");
        queue_free();
        // Members are still read after the node has queued itself, which works only because the
        // deletion waits for the end of the frame.
        other_->queue_free();
        log_->push_back(is_instance_alive() ? "still alive" : "gone");
    }

private:
    Node* other_;
    EventLog* log_;
};

TEST_F(NodeTest, QueueFreeFromProcessWaitsForTheFrameEnd) {
    auto* later = add_probe(root(), "Later");
    later->set_process(true);
    // Keeps this node ahead of the freeing one, so that the log shows one node processed before it
    // and one after.
    root()->move_child(later, 0);
    auto* freer = root()->add_child(std::make_unique<SelfFreeing>(later, &log));
    auto* after = add_probe(root(), "After");
    after->set_process(true);
    WeakRef<Node> weak(freer);
    log.clear();
    frames(1);
    // After still gets its _process in the same frame. Just one exit is logged, because the
    // freeing node is no probe and writes none; After is the one child left.
    EXPECT_EQ(log,
              (EventLog{"Later:process", "freer process", "still alive", "After:process", "Later:exit"}));
    EXPECT_FALSE(weak.is_valid());
    EXPECT_EQ(root()->get_child_count(), 1);
}

TEST_F(NodeTest, QueueFreeOfRootOrParentlessNodeIsRefused) {
    LogCapture capture;
    root()->queue_free();
    auto orphan = std::make_unique<Node>("Orphan");
    // This node belongs to the unique pointer here. Had the tree queued it, it would be deleted a
    // second time when the pointer goes out of scope.
    orphan->queue_free();
    frames(1);
    EXPECT_NE(tree->get_root(), nullptr);
    EXPECT_TRUE(capture.has_error("root node cannot be freed"));
    EXPECT_TRUE(capture.has_error("Orphan"));
    EXPECT_FALSE(orphan->is_queued_for_deletion());
}

TEST_F(NodeTest, MetadataKeepsTypesAndNilRemoves) {
    Node n("N");
    n.set_meta("count", Variant(int64_t(3)));
    n.set_meta("ratio", Variant(0.5));
    // Setting a name again replaces its value; the list below still has two entries.
    n.set_meta("count", Variant(int64_t(4)));
    EXPECT_TRUE(n.has_meta("count"));
    EXPECT_TRUE(n.get_meta("count").is_int());
    EXPECT_EQ(n.get_meta("count").as_int(), 4);
    EXPECT_TRUE(n.get_meta("ratio").is_float());
    EXPECT_EQ(n.get_meta_list(), (std::vector<StringName>{"count", "ratio"}));
    // The second argument is what a missing name gives back.
    EXPECT_EQ(n.get_meta("missing", Variant("x")).as_string(), "x");
    n.set_meta("count", Variant());
    EXPECT_FALSE(n.has_meta("count"));
}

TEST_F(NodeTest, GroupsKeepInsertionOrder) {
    Node* a = root()->create_child<Node>("A");
    Node* b = root()->create_child<Node>("B");
    Node* c = root()->create_child<Node>("C");
    // C joins first, so the group's order differs from the order of the children and the two
    // cannot be confused.
    c->add_to_group("mobs");
    a->add_to_group("mobs");
    b->add_to_group("mobs");
    a->add_to_group("mobs"); // already in: keeps its place
    EXPECT_EQ(tree->get_nodes_in_group("mobs"), (std::vector<Node*>{c, a, b}));
    EXPECT_EQ(tree->get_first_node_in_group("mobs"), c);

    a->remove_from_group("mobs");
    EXPECT_EQ(tree->get_nodes_in_group("mobs"), (std::vector<Node*>{c, b}));
    // A node that left loses its place and joins again at the end.
    a->add_to_group("mobs");
    EXPECT_EQ(tree->get_nodes_in_group("mobs"), (std::vector<Node*>{c, b, a}));

    // Leaving the tree leaves the group; coming back joins at the end. The node remembers its groups.
    std::unique_ptr<Node> held = root()->remove_child(c);
    EXPECT_EQ(tree->get_nodes_in_group("mobs"), (std::vector<Node*>{b, a}));
    EXPECT_TRUE(held->is_in_group("mobs"));
    Node* back = root()->add_child(std::move(held));
    EXPECT_EQ(tree->get_nodes_in_group("mobs"), (std::vector<Node*>{b, a, back}));
    EXPECT_EQ(tree->get_node_count_in_group("mobs"), 3);
    EXPECT_EQ(tree->get_first_node_in_group("nobody"), nullptr);

    // Freed members drop out.
    b->queue_free();
    // The frame has to run first, since the queued node stays a member of the tree until its end.
    frames(1);
    EXPECT_EQ(tree->get_nodes_in_group("mobs"), (std::vector<Node*>{a, back}));
}

TEST_F(NodeTest, CallGroupSurvivesMembersDeletedDuringTheCall) {
    Node* a = root()->create_child<Node>("A");
    Node* b = root()->create_child<Node>("B");
    Node* c = root()->create_child<Node>("C");
    for (Node* n : {a, b, c})
        n->add_to_group("g");
    std::vector<std::string> called;
    tree->call_group("g", [&](Node* n) {
        called.push_back(n->get_name());
        // A is called first and destroys B, the next in line, during the call. The call must skip
        // the dead member and still reach C.
        if (n == a) root()->remove_child(b).reset(); // deleted at once
    });
    EXPECT_EQ(called, (std::vector<std::string>{"A", "C"}));
}

} // namespace
} // namespace engine
