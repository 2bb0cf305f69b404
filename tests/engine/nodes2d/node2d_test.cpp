/*
 * Checks how 2D canvas nodes combine their own state with that of the nodes above them: transform,
 * colour, visibility, z index and the mouse position. Each test builds a small tree under root(),
 * sets local values on it and compares what a descendant reports with numbers worked out by hand.
 * The last test instead compares two ways of asking for the same thing, the kept global transform
 * and the freshly computed one, while a chain of nodes is changed step by step. The nodes belong
 * to their parents, so the tests hold plain pointers that are good only while the node stays in
 * the tree or someone owns it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input_event_mouse_motion.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/nodes2d/node2d.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::SceneTest;
constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;

class Node2DTest : public SceneTest {};

TEST_F(Node2DTest, GlobalPositionsThroughParents) {
    struct Case {
        const char* name;
        Vector2 parent_pos;
        float parent_rot;
        Vector2 parent_scale;
        Vector2 child_pos;
        Vector2 expected_global;
    };
    // A child offset is scaled first, then turned, then moved by the parent's position. In the
    // fourth row (1, 0) becomes (2, 0) by the scale, (0, 2) by the quarter turn, and (100, 102)
    // after adding (100, 100). Positive y points down, which is why a positive angle looks
    // clockwise.
    const Case cases[] = {
        {"translation adds", {10, 20}, 0.0f, {1, 1}, {5, 5}, {15, 25}},
        {"scale multiplies the child offset", {10, 0}, 0.0f, {2, 3}, {5, 5}, {20, 15}},
        {"rotation turns it clockwise on screen", {0, 0}, HALF_PI, {1, 1}, {10, 0}, {0, 10}},
        {"rotation then scale", {100, 100}, HALF_PI, {2, 2}, {1, 0}, {100, 102}},
        {"mirrored parent", {0, 0}, 0.0f, {-1, 1}, {4, 3}, {-4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = root()->create_child<Node2D>("P");
        parent->set_position(c.parent_pos);
        parent->set_rotation(c.parent_rot);
        parent->set_scale(c.parent_scale);
        auto* child = parent->create_child<Node2D>("C");
        child->set_position(c.child_pos);
        // The comparison is approximate because HALF_PI is a rounded float, so its cosine is not
        // exactly zero and the turned rows carry a tiny error.
        EXPECT_TRUE(child->get_global_position().is_equal_approx(c.expected_global));
        // Setting the global position back lands on the same local one; to_local inverts to_global.
        child->set_global_position(c.expected_global + Vector2(1, 1));
        EXPECT_TRUE(child->get_global_position().is_equal_approx(c.expected_global + Vector2(1, 1)));
        EXPECT_TRUE(child->to_local(child->to_global(Vector2(3, -2))).is_equal_approx(Vector2(3, -2)));
        // remove_child hands back the owning pointer, and dropping it here frees the pair. The
        // next row then starts with a fresh parent, and neither pointer may be used after this
        // line.
        root()->remove_child(parent);
    }
}

// Only an unbroken run of canvas items passes a transform down. With a plain Node between them, B
// reports its own (5, 0) and not (105, 0), and it has no parent item either.
TEST_F(Node2DTest, PlainNodeBreaksTheTransformChain) {
    auto* a = root()->create_child<Node2D>("A");
    a->set_position({100, 0});
    auto* plain = a->create_child<Node>("Plain");
    auto* b = plain->create_child<Node2D>("B");
    b->set_position({5, 0});
    EXPECT_EQ(b->get_global_position(), Vector2(5, 0));
    EXPECT_EQ(b->get_parent_item(), nullptr);
}

TEST_F(Node2DTest, LookAtAndReparentKeepGlobalTransform) {
    auto* a = root()->create_child<Node2D>("A");
    a->set_position({10, 10});
    a->set_rotation(0.5f);
    auto* n = a->create_child<Node2D>("N");
    n->set_position({3, 4});
    // The target lies 5 units straight below the node, so the global angle must be a quarter turn.
    // The parent already adds 0.5 rad, so look_at has to leave a local rotation of about 1.07, not
    // 1.57.
    n->look_at(n->get_global_position() + Vector2(0, 5));
    EXPECT_NEAR(n->get_global_rotation(), HALF_PI, 1e-5);

    auto* b = root()->create_child<Node2D>("B");
    b->set_position({-50, 7});
    b->set_scale({2, 2});
    // Held by value, since the next call changes the node's local transform to make up for B's
    // different position and scale.
    const Transform2D before = n->get_global_transform();
    n->reparent(b);
    EXPECT_EQ(n->get_parent(), b);
    EXPECT_TRUE(n->get_global_transform().is_equal_approx(before));
}

TEST_F(Node2DTest, ModulateMultipliesDownTheTreeSelfModulateDoesNot) {
    auto* a = root()->create_child<Node2D>("A");
    auto* b = a->create_child<Node2D>("B");
    auto* c = b->create_child<Node2D>("C");
    a->set_modulate(Color(0.5f, 1, 1, 1));
    b->set_self_modulate(Color(1, 0.5f, 1, 1)); // only b's own drawing
    b->set_modulate(Color(1, 1, 0.5f, 1));
    c->set_modulate(Color(1, 1, 1, 0.5f));
    // The channels come from three places: red 0.5 from a, blue 0.5 from b's modulate and green
    // 0.5 from b's self modulate. Factors of 0.5 and 1 multiply without rounding, so exact
    // comparison works.
    EXPECT_EQ(b->get_draw_modulate(), Color(0.5f, 0.5f, 0.5f, 1));
    // Despite the word inherited, this value includes c's own modulate (the alpha of 0.5). Green
    // stays 1 because b's self modulate is not handed down.
    EXPECT_EQ(c->get_inherited_modulate(), Color(0.5f, 1, 0.5f, 0.5f));
    EXPECT_EQ(c->get_draw_modulate(), Color(0.5f, 1, 0.5f, 0.5f));
}

TEST_F(Node2DTest, VisibilityFollowsParentsAndLayer) {
    auto* layer = root()->create_child<CanvasLayer>("L");
    auto* a = layer->create_child<Node2D>("A");
    auto* b = a->create_child<Node2D>("B");
    EXPECT_TRUE(b->is_visible_in_tree());
    a->hide();
    // is_visible reads the node's own flag, which hiding a parent leaves alone, so showing the
    // parent again brings the child back without touching it.
    EXPECT_TRUE(b->is_visible());
    EXPECT_FALSE(b->is_visible_in_tree());
    a->show();
    layer->hide();
    EXPECT_FALSE(b->is_visible_in_tree());
    layer->show();
    EXPECT_TRUE(b->is_visible_in_tree());
    EXPECT_EQ(b->get_canvas_layer(), CanvasLayer::DEFAULT_LAYER);
    // Never hidden, but not in a tree either, and that alone makes the answer false.
    auto outside = std::make_unique<Node2D>("Out");
    EXPECT_FALSE(outside->is_visible_in_tree());
}

TEST_F(Node2DTest, ZIndexRelativeAbsoluteAndClamped) {
    auto* a = root()->create_child<Node2D>("A");
    auto* b = a->create_child<Node2D>("B");
    a->set_z_index(5);
    b->set_z_index(3);
    // Relative z adds up along the chain, 5 + 3 = 8; with the relative flag off only the node's
    // own 3 counts.
    EXPECT_EQ(b->get_absolute_z_index(), 8);
    b->set_z_as_relative(false);
    EXPECT_EQ(b->get_absolute_z_index(), 3);
    b->set_z_as_relative(true);
    // Two limits are at work: the setter cuts the stored value to Z_MAX, and the sum with the
    // parent's 5 is cut to Z_MAX again.
    b->set_z_index(CanvasItem::Z_MAX + 100);
    EXPECT_EQ(b->get_z_index(), CanvasItem::Z_MAX);
    EXPECT_EQ(b->get_absolute_z_index(), CanvasItem::Z_MAX);
}

TEST_F(Node2DTest, GlobalMousePositionGoesThroughTheCanvasLayer) {
    auto* layer = root()->create_child<CanvasLayer>("L");
    layer->set_offset({100, 50});
    layer->set_scale({2, 2});
    auto* n = layer->create_child<Node2D>("N");
    n->set_position({10, 0});
    input.parse_input_event(*InputEventMouseMotion::make(Vector2(140, 70)));
    // The layer's transform is undone first: (140 - 100) / 2 = 20 and (70 - 50) / 2 = 10. The
    // local position then also takes away the node's own (10, 0), giving (10, 10).
    EXPECT_TRUE(n->get_global_mouse_position().is_equal_approx(Vector2(20, 10)));
    EXPECT_TRUE(n->get_local_mouse_position().is_equal_approx(Vector2(10, 10)));
}

// A canvas item whose transform is its own business (as a control's is): it tells no change.
class OffsetItem : public CanvasItem {
public:
    explicit OffsetItem(std::string name) : CanvasItem(std::move(name)) {}
    Transform2D get_transform() const override { return Transform2D::from_translation(offset); }
    // Written directly by the test, so nothing is notified when it changes. A transform kept below
    // such an item cannot rely on being told that it is stale.
    Vector2 offset;
};

// A shape's kept global transform is, after every kind of change anywhere up its chain, the same to
// the bit as the one worked out afresh: a change of the shape, its parent or its grandparent, a
// reparenting, a chain broken by a plain node or running through an item with a transform of its own,
// and a setter given the
// value the node already has.
TEST_F(Node2DTest, AKeptGlobalTransformFollowsEveryChangeUpTheChain) {
    auto* grand = root()->create_child<Node2D>("Grand");
    auto* parent = grand->create_child<Node2D>("Parent");
    auto* other = root()->create_child<Node2D>("Other");
    auto* shape = parent->create_child<CollisionShape2D>("Shape");
    other->set_position({-40, 7});
    other->set_rotation(0.3f);
    grand->set_position({10, 20});
    parent->set_scale({2, 2});
    shape->set_position({3, 4});
    // Both are filled in by later steps and captured by reference, so the step that creates a node
    // must run before the one that uses it.
    Node* plain = nullptr;
    OffsetItem* item = nullptr;
    // Compares bit patterns because float equality treats 0.0 and -0.0 as the same value.
    const auto bits = [](const Transform2D& t) {
        return std::vector<uint32_t>{
            std::bit_cast<uint32_t>(t.x.x),      std::bit_cast<uint32_t>(t.x.y),
            std::bit_cast<uint32_t>(t.y.x),      std::bit_cast<uint32_t>(t.y.y),
            std::bit_cast<uint32_t>(t.origin.x), std::bit_cast<uint32_t>(t.origin.y)};
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps run in this order on the same nodes, each starting from what the one before left
    // behind. Moving or removing one changes what the later ones test.
    const Step steps[] = {
        {"nothing changed", [] {}},
        {"the shape moves",
         [&] {
             shape->set_position({5, -1});
         }},
        {"the parent turns", [&] { parent->set_rotation(0.7f); }},
        {"the grandparent moves",
         [&] {
             grand->translate({0.1f, 0.2f});
         }},
        {"the grandparent turns", [&] { grand->rotate(0.25f); }},
        {"the grandparent scales",
         [&] {
             grand->apply_scale({1.5f, 0.5f});
         }},
        {"the parent takes a whole transform",
         [&] {
             parent->set_transform(Transform2D(1.1f, {3, 3}, {8, 9}));
         }},
        {"the parent's global position is set",
         [&] {
             parent->set_global_position({100, 50});
         }},
        {"the parent's global rotation is set", [&] { parent->set_global_rotation(-0.4f); }},
        {"the shape's rotation in degrees", [&] { shape->set_rotation_degrees(30.0f); }},
        {"the same position again", [&] { grand->set_position(grand->get_position()); }},
        {"negative zero is another value",
         [&] {
             shape->set_position({-0.0f, shape->get_position().y});
         }},
        {"the parent is reparented", [&] { parent->reparent(other, false); }},
        {"the parent is reparented keeping its place", [&] { parent->reparent(grand); }},
        {"a plain node breaks the chain",
         [&] {
             plain = root()->create_child<Node>("Plain");
             // With false the local transform stays and the global one may jump; without that
             // argument reparent keeps the global transform and rewrites the local one.
             parent->reparent(plain, false);
         }},
        {"the plain node's new parent does not count",
         [&] {
             grand->set_position({-5, -5});
         }},
        {"back under a moving grandparent", [&] { parent->reparent(grand, false); }},
        {"an item with a transform of its own in the chain",
         [&] {
             item = grand->create_child<OffsetItem>("Offset");
             item->offset = {12, 13};
             parent->reparent(item, false);
         }},
        {"that item's transform changes",
         [&] {
             item->offset = {30, 31};
         }},
        {"the shape leaves and comes back elsewhere",
         [&] {
             // The shape has no parent between these two lines and lives only through this
             // pointer. It is the same object afterwards, so the raw shape pointer stays good.
             std::unique_ptr<Node> owned = parent->remove_child(shape);
             other->add_child(std::move(owned));
         }},
        {"the new parent moves",
         [&] {
             other->set_position({1, 2});
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        (void)shape->get_global_transform_kept(); // kept before the change
        step.change();
        // The first read has to notice the change, and the second has to return the same bits once
        // the value has been kept again.
        EXPECT_EQ(bits(shape->get_global_transform_kept()), bits(shape->get_global_transform()));
        EXPECT_EQ(bits(shape->get_global_transform_kept()), bits(shape->get_global_transform())); // kept
    }
    (void)plain;
    // A shape asked before it has a parent, then given one.
    auto loose = std::make_unique<CollisionShape2D>("Loose");
    loose->set_position({1, 1});
    // This read keeps a value worked out without a parent, which joining the turned and moved node
    // below must make stale.
    EXPECT_EQ(bits(loose->get_global_transform_kept()), bits(loose->get_global_transform()));
    CollisionShape2D* placed = other->add_child(std::move(loose));
    EXPECT_EQ(bits(placed->get_global_transform_kept()), bits(placed->get_global_transform()));
}

} // namespace
} // namespace engine
