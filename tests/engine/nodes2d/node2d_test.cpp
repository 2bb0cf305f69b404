#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/input/input_event_mouse_motion.h"
#include "engine/nodes2d/canvas_layer.h"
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
        EXPECT_TRUE(child->get_global_position().is_equal_approx(c.expected_global));
        // Setting the global position back lands on the same local one; to_local inverts to_global.
        child->set_global_position(c.expected_global + Vector2(1, 1));
        EXPECT_TRUE(child->get_global_position().is_equal_approx(c.expected_global + Vector2(1, 1)));
        EXPECT_TRUE(child->to_local(child->to_global(Vector2(3, -2))).is_equal_approx(Vector2(3, -2)));
        root()->remove_child(parent);
    }
}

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
    n->look_at(n->get_global_position() + Vector2(0, 5));
    EXPECT_NEAR(n->get_global_rotation(), HALF_PI, 1e-5);

    auto* b = root()->create_child<Node2D>("B");
    b->set_position({-50, 7});
    b->set_scale({2, 2});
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
    EXPECT_EQ(b->get_draw_modulate(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(c->get_inherited_modulate(), Color(0.5f, 1, 0.5f, 0.5f));
    EXPECT_EQ(c->get_draw_modulate(), Color(0.5f, 1, 0.5f, 0.5f));
}

TEST_F(Node2DTest, VisibilityFollowsParentsAndLayer) {
    auto* layer = root()->create_child<CanvasLayer>("L");
    auto* a = layer->create_child<Node2D>("A");
    auto* b = a->create_child<Node2D>("B");
    EXPECT_TRUE(b->is_visible_in_tree());
    a->hide();
    EXPECT_TRUE(b->is_visible());
    EXPECT_FALSE(b->is_visible_in_tree());
    a->show();
    layer->hide();
    EXPECT_FALSE(b->is_visible_in_tree());
    layer->show();
    EXPECT_TRUE(b->is_visible_in_tree());
    EXPECT_EQ(b->get_canvas_layer(), CanvasLayer::DEFAULT_LAYER);
    auto outside = std::make_unique<Node2D>("Out");
    EXPECT_FALSE(outside->is_visible_in_tree());
}

TEST_F(Node2DTest, ZIndexRelativeAbsoluteAndClamped) {
    auto* a = root()->create_child<Node2D>("A");
    auto* b = a->create_child<Node2D>("B");
    a->set_z_index(5);
    b->set_z_index(3);
    EXPECT_EQ(b->get_absolute_z_index(), 8);
    b->set_z_as_relative(false);
    EXPECT_EQ(b->get_absolute_z_index(), 3);
    b->set_z_as_relative(true);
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
    EXPECT_TRUE(n->get_global_mouse_position().is_equal_approx(Vector2(20, 10)));
    EXPECT_TRUE(n->get_local_mouse_position().is_equal_approx(Vector2(10, 10)));
}

} // namespace
} // namespace engine
