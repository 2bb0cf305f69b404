// The skill tree's graph rules on small hand-made trees: unlock, refund, the cascade with the legality
// pass, exclusion partners, keystones, "The Beginning", the line rebuild queue, search and the node
// sizes; and a property run of random unlocks and refunds.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>

#include "../skill_tree_test_support.h"
#include "engine/nodes2d/line2d.h"
#include "resources/connection_faults.h"
#include "resources/keys/profile_keys.h"

namespace game {
namespace {

using testing::NodeSpec;

// Adds paid unlocking to the shared fixture, whose gm, screen, open() and node() the tests below
// work with.
class SkillTreeRules : public testing::SkillTreeTest {
protected:
    // Unlocks by left clicks (the node's own handler), with enough points given first.
    void unlock_all(const std::vector<int>& ids) {
        // The order of ids matters: a node whose prerequisite is still off would need a whole
        // path, and the points given cover its own cost alone.
        for (int id : ids) {
            // The gift equals the cost, so a successful unlock leaves the balance as it was;
            // callers rely on this when they expect 0 points afterwards.
            gm->progress().skill_points += node(id)->skill_cost;
            node(id)->left_click();
            // A fatal failure returns from this helper but not from the test that called it, so
            // the checks after the call still run.
            ASSERT_TRUE(node(id)->activated) << "node " << id;
        }
    }
};

// Each case buys its unlock list, refunds one node and names the ids that stay on. The chain gives
// back 60 + 250 + 400 = 710; with a second prerequisite on, node 3 holds and just 60 comes back;
// the mutual pair returns 60 + 200 + 300 = 560.
TEST_F(SkillTreeRules, RefundCascadesToNodesThatLoseTheirSupport) {
    struct Case {
        const char* what;
        std::vector<NodeSpec> tree;
        std::vector<int> unlock;
        int refund;
        std::vector<int> left_on;
    };
    const NodeSpec root{.id = 0, .cost = 0, .activated = true};
    const Case cases[] = {
        {"a chain falls below the refunded node",
         {root,
          {.id = 1, .from = {0}, .cost = 60},
          {.id = 2, .from = {1}, .cost = 250},
          {.id = 3, .from = {2}, .cost = 400}},
         {1, 2, 3},
         1,
         {0}},
        {"a node with a second activated prerequisite stays, and so do its dependents",
         {root,
          {.id = 1, .from = {0}, .cost = 60},
          {.id = 2, .from = {0}, .cost = 70},
          {.id = 3, .from = {1, 2}, .cost = 300},
          {.id = 4, .from = {3}, .cost = 500}},
         {1, 2, 3, 4},
         1,
         {0, 2, 3, 4}},
        {"a mutual pair cut off from the root goes, both refunded",
         {root,
          {.id = 1, .from = {0}, .cost = 60},
          {.id = 2, .from = {1, 3}, .cost = 200},
          {.id = 3, .from = {2}, .cost = 300}},
         {1, 2, 3},
         1,
         {0}},
        {"a leaf goes alone",
         {root, {.id = 1, .from = {0}, .cost = 60}, {.id = 2, .from = {1}, .cost = 250}},
         {1, 2},
         2,
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Points survive from one open() to the next, so the refund of the case before has to be
        // wiped.
        gm->progress().skill_points = 0;
        open(c.tree);
        unlock_all(c.unlock);
        ASSERT_EQ(gm->progress().skill_points, 0);
        int64_t refunded = 0;
        // The expected refund is summed from the specs missing in left_on, so a new case needs no
        // total of its own.
        for (const NodeSpec& s : c.tree)
            if (std::find(c.left_on.begin(), c.left_on.end(), s.id) == c.left_on.end()) refunded += s.cost;
        node(c.refund)->right_click();
        EXPECT_EQ(activated_ids(), c.left_on);
        EXPECT_EQ(gm->progress().skill_points, refunded);
        for (const NodeSpec& s : c.tree) {
            const bool on = std::find(c.left_on.begin(), c.left_on.end(), s.id) != c.left_on.end();
            // The saved set holds bought nodes. The root is on by its spec and was not bought, so
            // it must be absent even though it is activated.
            EXPECT_EQ(gm->progress().unlocked_skills.has(int64_t(s.id)), on && !s.activated) << s.id;
        }
        // The profile written last holds both the refund and the removal.
        EXPECT_EQ(saved_points(), refunded);
        const engine::Dictionary profile = services->file_manager()->load_player_data();
        // Each left_on list includes the unsaved root, hence one less: {0, 2, 3, 4} must leave
        // three ids in the profile.
        EXPECT_EQ(profile.get(keys::profile::UNLOCKED_SKILLS, engine::Array()).as_array().size(),
                  c.left_on.size() - 1);
    }
}

TEST_F(SkillTreeRules, UnlockNeedsPointsSupportAndAFreePartner) {
    struct Case {
        const char* what;
        int64_t points;
        std::vector<int> first;
        int target;
        bool unlocked;
        int64_t points_after;
    };
    // 1 and 2 exclude each other; 4 names 2 as partner and lies out of reach; 5 lies out of reach
    // and has no partner.
    const std::vector<NodeSpec> tree{{.id = 0, .cost = 0, .activated = true},
                                     {.id = 1, .from = {0}, .cost = 100, .exclusive_with = 2},
                                     {.id = 2, .from = {0}, .cost = 100, .exclusive_with = 1},
                                     {.id = 3, .from = {0}, .cost = 100},
                                     {.id = 4, .from = {3}, .cost = 50, .exclusive_with = 2},
                                     {.id = 5, .from = {3}, .cost = 50}};
    // Node 5 is reached through node 3, so its path costs 100 + 50 = 150: 500 points leave 350,
    // and 149 are one short. Node 4 has the same path price but is refused because it names a
    // partner, even though that partner is off.
    const Case cases[] = {
        {"ready and paid", 100, {}, 1, true, 0},
        {"one point short: nothing happens", 99, {}, 1, false, 99},
        {"partner activated: refused with points", 500, {2}, 1, false, 500},
        {"out of reach with a partner: never through a path", 500, {}, 4, false, 500},
        {"out of reach without a partner: the path is paid once", 500, {}, 5, true, 350},
        {"out of reach, path unaffordable", 149, {}, 5, false, 149},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gm->progress().skill_points = 0;
        open(tree);
        unlock_all(c.first);
        // Set after the first unlocks, so that the target's click starts from exactly the balance
        // in the table.
        gm->progress().skill_points = c.points;
        node(c.target)->left_click();
        EXPECT_EQ(node(c.target)->activated, c.unlocked);
        EXPECT_EQ(gm->progress().skill_points, c.points_after);
    }
}

// Exclusion works in both directions and lasts as long as the partner is on: refunding 1 frees 2,
// and buying 2 then shuts out 1. The root supports both nodes throughout, so support plays no part
// in the result.
TEST_F(SkillTreeRules, PartnerComesBackWhenTheExclusionEnds) {
    open({{.id = 0, .cost = 0, .activated = true},
          {.id = 1, .from = {0}, .cost = 100, .exclusive_with = 2},
          {.id = 2, .from = {0}, .cost = 100, .exclusive_with = 1}});
    unlock_all({1});
    EXPECT_FALSE(node(2)->available);
    EXPECT_TRUE(node(2)->refuses_unlock());
    node(1)->right_click();
    EXPECT_TRUE(node(2)->available);
    unlock_all({2});
    EXPECT_FALSE(node(1)->available);
}

TEST_F(SkillTreeRules, KeystoneLimitRefusesAndFlashesTheCounter) {
    std::vector<NodeSpec> tree{{.id = 0, .cost = 0, .activated = true}};
    for (int i = 1; i <= 4; ++i)
        tree.push_back({.id = i, .from = {0}, .cost = 10, .keystone = true});
    open(tree);
    int tried = 0;
    // All four nodes are connected, so the count would also catch a flash sent by the wrong node.
    for (int i = 1; i <= 4; ++i)
        node(i)->tried_to_keysyone.connect(screen, [&tried] { ++tried; });
    unlock_all({1, 2, 3});
    EXPECT_EQ(screen->keystone_counter_text(), "3/3");
    // With 1000 points against a cost of 10, the refusal can come from the keystone limit alone.
    gm->progress().skill_points = 1000;
    node(4)->left_click();
    EXPECT_FALSE(node(4)->activated);
    EXPECT_EQ(tried, 1);
    EXPECT_EQ(gm->progress().skill_points, 1000);
    // An activated keystone at the limit is refused without the flash.
    node(1)->left_click();
    EXPECT_EQ(tried, 1);
    // Freeing one keystone allows another.
    node(1)->right_click();
    EXPECT_EQ(screen->keystone_counter_text(), "2/3");
    node(4)->left_click();
    EXPECT_TRUE(node(4)->activated);
    // The refund and the new purchase must both reach the screen's counter: 3 - 1 + 1 = 3.
    EXPECT_EQ(screen->keystones_active, 3);
}

TEST_F(SkillTreeRules, TheBeginningComesBackFreeAndClearsTheSavedIds) {
    open({{.id = 0, .cost = 0, .activated = true, .name = "The Beginning"},
          {.id = 1, .from = {0}, .cost = 60},
          {.id = 2, .from = {1}, .cost = 250},
          {.id = 3, .from = {0}, .cost = 70}});
    unlock_all({1, 2, 3});
    ASSERT_EQ(gm->progress().skill_points, 0);
    // The request is made on the node directly. It takes the whole tree down, the root included,
    // and pays back 60 + 250 + 70 = 380.
    node(0)->_request_unactivate_chain();
    EXPECT_EQ(activated_ids(), std::vector<int>{});
    EXPECT_EQ(gm->progress().skill_points, 380);
    // The root is still off when the call returns and comes back within the next two frames, so
    // code that runs right after the request sees an empty tree.
    harness->advance_frames(2);
    EXPECT_EQ(activated_ids(), std::vector<int>{0});
    // An unchanged balance shows that the root was switched on again without a charge or a second
    // refund.
    EXPECT_EQ(gm->progress().skill_points, 380);
    // None of the three bought ids may linger; one entry is tolerated.
    EXPECT_LE(gm->progress().unlocked_skills.size(), 1u);
    // The tree grows again from it.
    unlock_all({1});
}

// A node's peers are its screen's: a node the screen took in finds its dependents there, and a node
// no screen took in reports the missing screen instead of walking the whole scene tree.
TEST_F(SkillTreeRules, ANodeFindsItsPeersThroughItsScreenAndReportsWhenItHasNone) {
    open({{.id = 0, .cost = 0, .activated = true}, {.id = 1, .from = {0}}, {.id = 2, .from = {1}}});
    EXPECT_EQ(SkillNode::_get_dependents_of(node(0)), std::vector<SkillNode*>{node(1)});
    EXPECT_EQ(SkillNode::_get_dependents_of(node(1)), std::vector<SkillNode*>{node(2)});
    auto* stray = harness->tree().get_root()->add_child(
        std::make_unique<SkillNode>(SkillScreen::node_services(services->screen_services()), "Stray"));
    // The stray names node 2 as its prerequisite but hangs under the scene root, so a search of
    // the whole scene would find it and a search of the screen's nodes must not.
    stray->connects_from.emplace_back(node(2));
    EXPECT_TRUE(SkillNode::_get_dependents_of(node(2)).empty()) << "not one of the screen's nodes";
    // The fault count is shared by the whole program, so it is cleared before the one lookup that
    // is measured, and again afterwards to keep the expected fault out of later tests.
    ConnectionFaults::clear();
    EXPECT_TRUE(SkillNode::_get_dependents_of(stray).empty());
    EXPECT_EQ(ConnectionFaults::count(), 1);
    ConnectionFaults::clear();
}

TEST_F(SkillTreeRules, LinesAreBuiltTwelveNodesAFrame) {
    std::vector<NodeSpec> tree{{.id = 0, .cost = 0, .activated = true}};
    // Thirty nodes with one prerequisite each make thirty lines, which at twelve nodes a frame
    // must come as 12, 12 and 6.
    for (int i = 1; i <= 30; ++i)
        tree.push_back({.id = i, .from = {0}, .x = float(i % 6) * 40.0f, .y = float(i / 6) * 40.0f + 40.0f});
    // The screen is filled and linked before it enters the scene, so the whole tree is waiting
    // when the rebuild queue starts.
    std::unique_ptr<SkillScreen> made = SkillScreen::create(services->screen_services(), false);
    std::vector<SkillNode*> nodes;
    for (const NodeSpec& s : tree) {
        auto* n = made->skill_tree->add_child(std::make_unique<SkillNode>(
            SkillScreen::node_services(services->screen_services()), "SkillNode" + std::to_string(s.id)));
        n->skill_resource = record(s);
        n->activated = s.activated;
        n->set_position(engine::Vector2(s.x, s.y));
        nodes.push_back(n);
    }
    // Index 0 is the root, which gets no prerequisite. The built counter below skips it too,
    // because it reads connects_from[0], and the root's list is empty.
    for (size_t i = 1; i < nodes.size(); ++i)
        nodes[i]->connects_from.emplace_back(nodes[0]);
    auto built = [&] {
        return std::count_if(nodes.begin() + 1, nodes.end(),
                             [](SkillNode* n) { return n->line_index_for(n->connects_from[0].get()) == 0; });
    };
    screen = harness->set_scene_as(std::move(made));
    // The first sample is taken before any frame is advanced here; it may already hold a batch if
    // entering the scene ran the queue.
    std::vector<long> per_frame{long(built())};
    for (int f = 0; f < 3; ++f) {
        harness->advance_frames(1);
        per_frame.push_back(long(built()));
    }
    // However the first frame falls, the rebuilds come 12 by 12.
    std::vector<long> steps;
    // Frames in which nothing was built are left out, so an idle frame at either end does not
    // disturb the comparison.
    for (size_t i = 1; i < per_frame.size(); ++i)
        if (per_frame[i] != per_frame[i - 1]) steps.push_back(per_frame[i] - per_frame[i - 1]);
    // A batch finished before the first sample shows up in no difference and is put in front.
    // Samples of 12, 24, 30, 30 give the differences 12 and 6, and the leading 12 completes them;
    // samples of 0, 12, 24, 30 need no addition.
    if (per_frame[0] > 0) steps.insert(steps.begin(), per_frame[0]);
    EXPECT_EQ(steps, (std::vector<long>{12, 12, 6}))
        << per_frame[0] << " " << per_frame[1] << " " << per_frame[2];
    EXPECT_FALSE(SkillNode::is_connection_rebuild_queue_running());
    // Each line runs from the prerequisite to the node.
    engine::Line2D* line = nodes[7]->parts().layout_lines[0].get();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->is_visible());
    // Line points are kept in the line's own space, so they are converted before being compared
    // with the global positions of the nodes.
    EXPECT_EQ(line->to_global(line->get_point_position(0)), nodes[0]->get_global_position());
    EXPECT_EQ(line->to_global(line->get_point_position(1)), nodes[7]->get_global_position());
}

TEST_F(SkillTreeRules, MutualLinkIsDrawnOnce) {
    open({{.id = 0, .cost = 0, .activated = true},
          {.id = 1, .from = {0, 2}, .x = 40},
          {.id = 2, .from = {1}, .x = 80}});
    harness->advance_frames(2);
    // Nodes 1 and 2 list each other, and exactly one side may own the shared edge, or two lines
    // would lie on top of each other.
    EXPECT_TRUE(node(1)->_owns_edge(node(2)));
    EXPECT_FALSE(node(2)->_owns_edge(node(1)));
    // The side that does not own the edge answers -1, meaning it has no line for that neighbour.
    EXPECT_EQ(node(2)->line_index_for(node(1)), -1);
    // The index follows the place in the prerequisite list: node 1 has {0, 2}, so its line to node
    // 2 is number 1.
    EXPECT_EQ(node(1)->line_index_for(node(2)), 1);
}

TEST_F(SkillTreeRules, SearchHighlightsByNameDescriptionCostAndKeystone) {
    open({{.id = 0, .cost = 0, .activated = true, .name = "Root"},
          {.id = 1, .from = {0}, .cost = 100, .name = "Monkey Grip"},
          {.id = 2, .from = {0}, .cost = 250, .keystone = true, .name = "Mastery"},
          {.id = 3, .from = {0}, .cost = 150, .name = "Plan 100"},
          {.id = 4, .from = {0}, .cost = 300, .name = "Strong"}});
    struct Case {
        const char* text;
        std::set<int> found;
    };
    // Matching ignores case and looks at several fields: KEY finds 1 by the letters in Monkey and
    // 2 because it is a keystone, while 100 finds 1 by its cost and 3 by its name, though 3 costs
    // 150.
    const Case cases[] = {{"KEY", {1, 2}}, {"100", {1, 3}}, {"strong", {4}}, {"mAsT", {2}}, {"zzz", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        screen->searched.emit(c.text);
        for (int id = 0; id <= 4; ++id) {
            const bool found = c.found.count(id) > 0;
            EXPECT_EQ(node(id)->is_highlighted(), found) << id;
            // Nodes that do not match lose their white tint, so a text that matches nothing dims
            // the whole tree.
            EXPECT_EQ(node(id)->get_modulate() == engine::Color::white(), found) << id;
        }
    }
    // An empty text ends the search and is not the same as one without matches: nothing is
    // highlighted in either case, but here the white tint must return.
    screen->searched.emit("");
    for (int id = 0; id <= 4; ++id) {
        EXPECT_FALSE(node(id)->is_highlighted());
        EXPECT_EQ(node(id)->get_modulate(), engine::Color::white());
    }
}

TEST(SkillNodeLook, SocketScaleFollowsTheCost) {
    struct Case {
        int64_t cost;
        bool keystone;
        float scale;
    };
    // The plain rows fit 0.7 plus 0.1 for each full thousand, held between 0.8 and 1.5: 1999 gives
    // 0.8, 2500 gives 0.9, 5000 gives 1.2 and 99999 stops at 1.5. The keystone rows stay at 1.0
    // for a cheap node and a dear one alike.
    const Case cases[] = {{60, false, 0.8f},    {150, false, 0.8f},  {1999, false, 0.8f}, {2000, false, 0.9f},
                          {2500, false, 0.9f},  {3000, false, 1.0f}, {5000, false, 1.2f}, {8000, false, 1.5f},
                          {99999, false, 1.5f}, {150, true, 1.0f},   {9000, true, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SkillNode::scale_for_cost(c.cost, c.keystone), c.scale)
            << c.cost << " " << c.keystone;
    // The id is read only from the exact prefix followed by digits to the end; a missing number, a
    // trailing letter or another prefix gives -1.
    EXPECT_EQ(SkillNode::id_from_name("SkillNode57"), 57);
    EXPECT_EQ(SkillNode::id_from_name("SkillNode"), -1);
    EXPECT_EQ(SkillNode::id_from_name("SkillNode5x"), -1);
    EXPECT_EQ(SkillNode::id_from_name("Other3"), -1);
    // An amount of 0.5 halves the colour channels and must leave the alpha of 0.7 alone.
    const engine::Color d = SkillNode::darker(engine::Color(0.8f, 0.4f, 0.2f, 0.7f), 0.5f);
    EXPECT_FLOAT_EQ(d.r, 0.4f);
    EXPECT_FLOAT_EQ(d.g, 0.2f);
    EXPECT_FLOAT_EQ(d.a, 0.7f);
    // An amount of 3 would take red to 0.8 * (1 - 3) = -1.6, so the channel has to stop at 0.
    EXPECT_FLOAT_EQ(SkillNode::darker(engine::Color(0.8f, 0.4f, 0.2f, 1.0f), 3.0f).r, 0.0f);
}

// Random trees with mutual links, exclusion pairs and keystones; random unlocks (direct and by path)
// and refunds. After every step: every activated node has a chain of activated nodes back to the
// root, the keystone count stays within the limit, and the points plus what the unlocked nodes cost
// never change.
TEST_F(SkillTreeRules, RandomUnlocksAndRefundsKeepTheTreeLegalAndThePointsWhole) {
    // The seed is fixed and the draws are reduced with a plain remainder, so a failing round and
    // step come up again on the next run. Adding or removing a draw changes all the trees after
    // it.
    std::mt19937 random(20261231);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int count = 14 + int(random() % 10);
        std::vector<NodeSpec> tree{{.id = 0, .cost = 0, .activated = true}};
        for (int i = 1; i < count; ++i) {
            NodeSpec s{.id = i,
                       .cost = int64_t(10 + random() % 300),
                       .x = float(i % 7) * 40,
                       .y = float(i / 7) * 40};
            const int n_from = 1 + int(random() % 3);
            for (int k = 0; k < n_from; ++k) {
                // Prerequisites are drawn from lower ids, which ties each node to the root before
                // the back links are added. Repeated draws are dropped, so a node can end up with
                // fewer than n_from.
                const int f = int(random() % unsigned(i));
                if (std::find(s.from.begin(), s.from.end(), f) == s.from.end()) s.from.push_back(f);
            }
            s.keystone = random() % 6 == 0;
            tree.push_back(s);
        }
        // A few back links make cycles, and one exclusion pair.
        for (int k = 0; k < 3; ++k) {
            // Both ends start at 1, so the root never gains a prerequisite. A link to itself or
            // one already present is skipped, and a round may therefore have fewer than three back
            // links.
            const int a = 1 + int(random() % unsigned(count - 1));
            const int b = 1 + int(random() % unsigned(count - 1));
            if (a != b && std::find(tree[a].from.begin(), tree[a].from.end(), b) == tree[a].from.end())
                tree[a].from.push_back(b);
        }
        const int ea = 1 + int(random() % unsigned(count - 1));
        const int eb = 1 + int(random() % unsigned(count - 1));
        // Equal draws leave the round without an exclusion pair; otherwise both sides are set,
        // since the rule is mutual.
        if (ea != eb) {
            tree[ea].exclusive_with = eb;
            tree[eb].exclusive_with = ea;
        }
        // The running total given starts at 0, so the balance must too, or the sum checked after
        // each step would be off from the beginning.
        gm->progress().skill_points = 0;
        open(tree);
        int64_t given = 0;
        // Spending is read from the saved ids, not from the activated flags, so a node that is
        // switched on without being recorded, or the reverse, upsets the sum.
        auto spent_on_tree = [&] {
            int64_t total = 0;
            for (const NodeSpec& s : tree)
                if (gm->progress().unlocked_skills.has(int64_t(s.id))) total += s.cost;
            return total;
        };
        for (int step = 0; step < 120; ++step) {
            const int id = int(random() % unsigned(count));
            if (random() % 3 == 0) {
                node(id)->right_click();
            } else {
                // Gifts run from 0 to 399 while a node costs 10 to 309, so the clicks meet both
                // affordable and unaffordable nodes.
                const int64_t gift = int64_t(random() % 400);
                gm->change_resource("skill_points", gift);
                given += gift;
                node(id)->left_click();
            }
            // A gift of 300 spent on a node of 120 leaves 180 + 120 = 300. A path charged twice or
            // a refund lost in a cascade breaks the equation at that very step.
            ASSERT_EQ(gm->progress().skill_points + spent_on_tree(), given) << "step " << step;
            int keystones = 0;
            for (const NodeSpec& s : tree) {
                SkillNode* n = node(s.id);
                if (!n->activated) continue;
                ASSERT_TRUE(n->is_supported()) << "step " << step << " node " << s.id;
                if (n->is_keystone) ++keystones;
                if (n->exclusive_with.is_valid()) {
                    ASSERT_FALSE(n->exclusive_with->activated);
                }
            }
            // The screen keeps its own keystone count, which must agree with a fresh count over
            // the nodes after cascades as well as after single clicks.
            ASSERT_EQ(keystones, screen->keystones_active);
            ASSERT_LE(keystones, screen->max_keystones);
            // A chain back to the root: the legality pass finds nothing to remove.
            const std::vector<int> before = activated_ids();
            // Two nodes that support just each other are what this pass removes, as the refund
            // cases show, so an unchanged list rules out such islands.
            SkillNode::_run_legality_pass(screen);
            ASSERT_EQ(activated_ids(), before);
        }
    }
}

TEST_F(SkillTreeRules, CheapestPathTiesGoToTheEarlierPrerequisiteAndAvoidLockedNodes) {
    struct Case {
        const char* what;
        std::vector<NodeSpec> tree;
        std::vector<int> first;
        int target;
        std::vector<int> path;
    };
    const NodeSpec root{.id = 0, .cost = 0, .activated = true};
    // Paths are listed from the target back towards the root, without the activated node they
    // start from. With prerequisites {2, 1} and equal costs the path goes through 2; at 50 + 90 =
    // 140 against 150 it goes through 1. When 4 locks node 1, the detour through 2 is taken
    // although it costs 550 instead of 60.
    const Case cases[] = {
        {"equal chains: the one through the earlier prerequisite",
         {root,
          {.id = 1, .from = {0}, .cost = 100},
          {.id = 2, .from = {0}, .cost = 100},
          {.id = 3, .from = {2, 1}, .cost = 50}},
         {},
         3,
         {3, 2}},
        {"the cheaper chain wins whatever the order",
         {root,
          {.id = 1, .from = {0}, .cost = 90},
          {.id = 2, .from = {0}, .cost = 100},
          {.id = 3, .from = {2, 1}, .cost = 50}},
         {},
         3,
         {3, 1}},
        {"an exclusion-locked node is gone around",
         {root,
          {.id = 1, .from = {0}, .cost = 10, .exclusive_with = 4},
          {.id = 2, .from = {0}, .cost = 500},
          {.id = 3, .from = {1, 2}, .cost = 50},
          {.id = 4, .from = {0}, .cost = 10, .exclusive_with = 1}},
         {4},
         3,
         {3, 2}},
        {"no way round: no path",
         {root,
          {.id = 1, .from = {0}, .cost = 10, .exclusive_with = 3},
          {.id = 2, .from = {1}, .cost = 50},
          {.id = 3, .from = {0}, .cost = 10, .exclusive_with = 1}},
         {3},
         2,
         {}},
        {"an activated prerequisite: the node alone",
         {root, {.id = 1, .from = {0}, .cost = 100}, {.id = 2, .from = {1}, .cost = 900}},
         {1},
         2,
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.tree);
        unlock_all(c.first);
        std::vector<int> path;
        for (const SkillNode* n : screen->get_activation_path_to(node(c.target)))
            path.push_back(int(n->skill_id));
        EXPECT_EQ(path, c.path);
        const std::optional<int64_t> cost = screen->check_activation_cost(node(c.target));
        // No path must give an empty optional, which keeps an unreachable node apart from one that
        // costs nothing.
        EXPECT_EQ(cost.has_value(), !c.path.empty());
    }
}

TEST_F(SkillTreeRules, PathNeverTakesKeystonesAboveTheLimit) {
    std::vector<NodeSpec> tree{{.id = 0, .cost = 0, .activated = true}};
    for (int i = 1; i <= 2; ++i)
        tree.push_back({.id = i, .from = {0}, .cost = 10, .keystone = true});
    tree.push_back({.id = 3, .from = {0}, .cost = 10, .keystone = true});
    tree.push_back({.id = 4, .from = {3}, .cost = 10, .keystone = true});
    tree.push_back({.id = 5, .from = {4}, .cost = 10});
    open(tree);
    unlock_all({1, 2});
    // The whole path costs 30, so lack of points cannot be the reason for the refusal.
    gm->progress().skill_points = 1000;
    // One keystone left: the path 3 -> 4 -> 5 would make four.
    EXPECT_TRUE(screen->get_activation_path_to(node(5)).empty());
    node(5)->left_click();
    EXPECT_FALSE(node(5)->activated);
    EXPECT_EQ(gm->progress().skill_points, 1000);
    // The refusal covers the whole path: node 3 alone would still fit the limit, yet it must not
    // be bought on the way.
    EXPECT_EQ(screen->keystones_active, 2);
}

TEST_F(SkillTreeRules, RevisionMigrationGivesNewNodesToACompleteTree) {
    struct Case {
        const char* what;
        std::vector<int> saved_unlocked;
        int64_t saved_mark; // 0: none
        std::vector<int> activated_after;
        bool wrote_mark;
    };
    // Completeness leaves some nodes out: the unbought keystone 3 does not stop {1, 2} from
    // counting as complete. Of the three nodes of revision 2, only 4 is given away, since 5 is a
    // keystone and 6 is marked ignore_for_full.
    const std::vector<NodeSpec> tree{
        {.id = 0, .cost = 0, .activated = true},
        {.id = 1, .from = {0}, .cost = 10},
        {.id = 2, .from = {1}, .cost = 10},
        {.id = 3, .from = {0}, .cost = 10, .keystone = true},
        {.id = 4, .from = {2}, .cost = 10, .revision = 2},
        {.id = 5, .from = {0}, .cost = 10, .keystone = true, .revision = 2},
        {.id = 6, .from = {0}, .cost = 10, .ignore_for_full = true, .revision = 2}};
    const Case cases[] = {
        {"complete at revision 1: the counting new node comes free", {1, 2}, 0, {0, 1, 2, 4}, true},
        {"already at revision 2: nothing", {1, 2}, 2, {0, 1, 2}, true},
        {"incomplete: only the mark", {1}, 0, {0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved progress would carry over between cases, so the unlocked ids and the revision
        // mark, which lives among the stat-up levels, are both cleared.
        gm->progress().unlocked_skills.clear();
        gm->progress().infinite_skill_levels.clear();
        for (int id : c.saved_unlocked)
            gm->unlock_skill(id, "SkillNode" + std::to_string(id), "effect_" + std::to_string(id), 1, 1);
        if (c.saved_mark > 0) gm->progress().infinite_skill_levels.set("_skill_tree_revision", c.saved_mark);
        gm->progress().skill_points = 0;
        open(tree, false);
        EXPECT_EQ(activated_ids(), c.activated_after);
        // The granted node must not be charged for, nor may it leave a refund behind.
        EXPECT_EQ(gm->progress().skill_points, 0);
        EXPECT_EQ(gm->progress().infinite_skill_levels.get("_skill_tree_revision", 0).as_int(), 2);
        // The saves are flushed first so that the profile read back holds what the migration
        // wrote.
        services->file_manager()->flush_saves();
        const engine::Dictionary saved = services->file_manager()->load_player_data();
        EXPECT_EQ(saved.get(keys::profile::INFINITE_SKILL_LEVELS, engine::Dictionary())
                      .as_dictionary()
                      .get("_skill_tree_revision", 0)
                      .as_int(),
                  c.wrote_mark ? 2 : 0);
    }
}

TEST_F(SkillTreeRules, KeystoneCounterCountsAchievementsAndExtraKeystones) {
    gm->unlock_achievement("special_quest_4");
    gm->unlock_achievement("special_quest_5");
    gm->progress().infinite_skill_levels.set("extra_keystones", 2);
    open({{.id = 0, .cost = 0, .activated = true}, {.id = 1, .from = {0}, .cost = 10, .keystone = true}},
         false);
    // The two achievements count towards the base, while the two extra keystones are added on top
    // of it: 5 + 2 = 7.
    EXPECT_EQ(screen->base_max_keystones, 5);
    EXPECT_EQ(screen->keystone_counter_text(), "0/7");
}

TEST_F(SkillTreeRules, BreakingACompleteTreeRefundsTheStatUpsAndTrimsKeystones) {
    // Four keystones under a base of three, allowed by one extra keystone.
    std::vector<NodeSpec> tree{{.id = 0, .cost = 0, .activated = true}, {.id = 1, .from = {0}, .cost = 100}};
    for (int i = 2; i <= 5; ++i)
        tree.push_back({.id = i, .from = {0}, .cost = 10, .keystone = true});
    tree.push_back({.id = 6, .from = {2}, .cost = 10});
    // The specs were added in id order, so index 6 is node 6. It hangs on keystone 2 and will fall
    // with it.
    tree[6].ignore_for_full = true;
    gm->progress().infinite_skill_levels.clear();
    gm->progress().unlocked_skills.clear();
    gm->progress().infinite_skill_levels.set("extra_keystones", 1);
    // Two levels cost 500 + 550 = 1050 and the one extra keystone 50000; these are the sums
    // expected back further down.
    gm->progress().infinite_skill_levels.set("all_stats_up", 2);
    for (int id : {1, 2, 3, 4, 5, 6})
        gm->unlock_skill(id, "SkillNode" + std::to_string(id), "effect_" + std::to_string(id), 1, 1);
    // The mark is already current, so the migration has nothing to hand out when the tree opens.
    gm->progress().infinite_skill_levels.set("_skill_tree_revision", 2);
    gm->progress().skill_points = 0;
    // The statistic may hold a value already, so the test compares with this reading and expects
    // exactly one more after opening a complete tree.
    const int64_t before = services->steam_manager()->stats.get("got_all_skills", 0).as_int();
    open(tree, false);
    ASSERT_EQ(activated_ids(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(screen->showing_inf_button);
    EXPECT_EQ(screen->keystone_counter_text(), "4/4");
    EXPECT_EQ(services->steam_manager()->stats.get("got_all_skills", 0).as_int(), before + 1);
    // Selling node 1 breaks the tree: the stat-ups go back (1050 + 50000 + 100 for the node), the
    // limit falls to 3 and the first keystone goes with its branch (10 + 10).
    node(1)->right_click();
    EXPECT_FALSE(screen->showing_inf_button);
    EXPECT_FALSE(gm->progress().infinite_skill_levels.has("extra_keystones"));
    EXPECT_FALSE(gm->progress().infinite_skill_levels.has("all_stats_up"));
    // The revision mark shares its dictionary with the stat-ups and has to survive their removal,
    // or the migration would run again on the next start.
    EXPECT_EQ(gm->progress().infinite_skill_levels.get("_skill_tree_revision", 0).as_int(), 2);
    // Keystones 3, 4 and 5 fill the limit of 3; keystone 2 and its dependent 6 are gone along with
    // the refunded node 1.
    EXPECT_EQ(activated_ids(), (std::vector<int>{0, 3, 4, 5}));
    EXPECT_EQ(screen->keystone_counter_text(), "3/3");
    EXPECT_EQ(gm->progress().skill_points, 100 + 1050 + 50000 + 20);
    EXPECT_EQ(saved_points(), 100 + 1050 + 50000 + 20);
}

} // namespace
} // namespace game
