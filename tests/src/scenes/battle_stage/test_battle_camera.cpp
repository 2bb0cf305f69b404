#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/scene_test_support.h"
#include "scenes/objects/battle_camera.h"

namespace game {
namespace {

using engine::Vector2;

class BattleCameraTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        auto made = std::make_unique<BattleCamera>();
        made->set_position(Vector2(240, 135));
        made->set_offset(Vector2(3, 4));
        camera = root()->add_child(std::move(made));
    }
    BattleCamera* camera = nullptr;
};

// A weaker shake never adds to a stronger one; an equal or stronger one adds up to the cap.
TEST_F(BattleCameraTest, TraumaAddsOnlyFromEqualOrStronger) {
    struct Case {
        double before, amount, after;
    };
    const Case cases[] = {
        {0.5, 0.3, 0.5}, {0.5, 0.6, 1.0}, {0.2, 0.2, 0.4}, {0.0, 0.25, 0.25}, {0.9, 1.5, 1.0}};
    for (const Case& c : cases) {
        camera->trauma = c.before;
        camera->add_trauma(c.amount);
        EXPECT_DOUBLE_EQ(camera->trauma, c.after) << c.before << " + " << c.amount;
    }
}

// A full trauma fades by 0.8 a second: it shakes until 1.25 s of frame time, and the frame it reaches
// 0 leaves the camera at its own offset without roll.
TEST_F(BattleCameraTest, FullTraumaEndsAfterOneAndAQuarterSeconds) {
    camera->add_trauma(1.0);
    bool moved = false;
    for (int i = 0; i < 124; ++i) {
        camera->step_shake(0.01);
        moved = moved || camera->get_offset() != Vector2(3, 4);
    }
    EXPECT_TRUE(moved);
    EXPECT_GT(camera->trauma, 0.0);
    camera->step_shake(0.01);
    EXPECT_NEAR(camera->trauma, 0.0, 1e-9);
    camera->step_shake(0.01);
    EXPECT_DOUBLE_EQ(camera->trauma, 0.0);
    EXPECT_EQ(camera->get_offset(), Vector2(3, 4));
    EXPECT_FLOAT_EQ(camera->get_rotation(), 0.0f);
    const int64_t steps = camera->noise_y;
    camera->step_shake(0.5);
    EXPECT_EQ(camera->noise_y, steps) << "at rest the camera does not step its noise";
}

// The zoom of an ultimate: level 2 moves a quarter of the way to the character and half-way to 1.1,
// later levels less; 0.3 s after the start both tween back to zoom 1 and the first position.
TEST_F(BattleCameraTest, ZoomTowardCharacterAndBack) {
    struct Case {
        int64_t level;
        Vector2 position;
        Vector2 zoom;
    };
    const Vector2 toward(340, 175);
    const Case cases[] = {{2, Vector2(265, 145), Vector2(1.05f, 1.05f)},
                          {4, Vector2(252.5f, 140), Vector2(1.025f, 1.025f)},
                          {1, Vector2(290, 155), Vector2(1.1f, 1.1f)}};
    for (const Case& c : cases) {
        EXPECT_NEAR(camera->zoom_target_position(toward, c.level).x, c.position.x, 1e-3) << c.level;
        EXPECT_NEAR(camera->zoom_target_position(toward, c.level).y, c.position.y, 1e-3) << c.level;
        EXPECT_NEAR(camera->zoom_target_zoom(c.level).x, c.zoom.x, 1e-5) << c.level;
    }
    auto* hero = root()->create_child<engine::Node2D>("Hero");
    hero->set_position(toward);
    camera->zoom_on_character(hero, 2);
    frames(15);
    EXPECT_NEAR(camera->get_zoom().x, 1.05f, 1e-3);
    EXPECT_NEAR(camera->get_position().x, 265.0f, 0.1f);
    frames(21);
    EXPECT_NEAR(camera->get_zoom().x, 1.0f, 1e-4);
    EXPECT_EQ(camera->get_position(), Vector2(240, 135));
}

// The view stays on the backdrop: at full trauma the shake still moves and rolls the view, and an
// ultimate's zoom toward a hero at the field's edge glides only as far as the art reaches; no corner of
// what is shown ever lies past the backdrop.
class BattleCameraEdgeTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        auto made = std::make_unique<BattleCamera>();
        made->set_position(Vector2(240, 135));
        camera = root()->add_child(std::move(made));
    }
    void expect_on_backdrop(const char* when) {
        for (const Vector2& corner : camera->view_corners()) {
            EXPECT_GE(corner.x, -0.01f) << when;
            EXPECT_LE(corner.x, 480.01f) << when;
            EXPECT_GE(corner.y, -0.01f) << when;
            EXPECT_LE(corner.y, 270.01f) << when;
        }
    }
    BattleCamera* camera = nullptr;
};

TEST_F(BattleCameraEdgeTest, FullShakeMovesButNeverShowsPastTheBackdrop) {
    camera->add_trauma(1.0);
    float widest = 0.0f;
    for (int i = 0; i < 150; ++i) {
        camera->step_shake(1.0 / 120.0);
        widest = std::max(widest, camera->get_offset().length());
        expect_on_backdrop("shaking");
    }
    EXPECT_GT(widest, 4.0f) << "a full shake still shows";
    frames(200);
    EXPECT_DOUBLE_EQ(camera->trauma, 0.0);
    EXPECT_EQ(camera->get_offset(), Vector2());
    EXPECT_FLOAT_EQ(camera->get_zoom().x, 1.0f);
    expect_on_backdrop("at rest");
}

TEST_F(BattleCameraEdgeTest, ZoomTowardAnEdgeHeroWhileShakingStaysOnTheBackdrop) {
    const Vector2 edges[] = {Vector2(10, 130), Vector2(470, 260), Vector2(20, 10)};
    for (const Vector2& edge : edges) {
        auto* hero = root()->create_child<engine::Node2D>("Hero");
        hero->set_position(edge);
        camera->add_trauma(1.0);
        camera->zoom_on_character(hero, 1);
        for (int i = 0; i < 40; ++i) {
            frames(1);
            expect_on_backdrop("zooming");
        }
        hero->queue_free();
    }
}

} // namespace
} // namespace game
