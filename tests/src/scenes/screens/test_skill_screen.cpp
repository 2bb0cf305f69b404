// The skill screen as a player uses it, through the harness with simulated mouse, wheel, keys and
// fingers, on the shipped tree and in the game built by its composition root.
#include <gtest/gtest.h>

#include <cmath>

#include "../skill_tree_test_support.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/ui/line_edit.h"
#include "resources/keys/profile_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/skill_panel.h"
#include "scenes/objects/skill_tooltip.h"

namespace game {
namespace {

using engine::Vector2;

constexpr int HEALTH_I = 84;    // 60 points, from the root
constexpr int HEALTH_II = 85;   // 250 points, from HEALTH_I
constexpr int FIRST_AID_I = 86; // 350 points, from HEALTH_II

class SkillScreenPlay : public testing::SkillTreeTest {
protected:
    void give_points(int64_t points) { gm->progress().skill_points = points; }
    engine::Array saved_unlocked() {
        services->file_manager()->flush_saves();
        return services->file_manager()
            ->load_player_data()
            .get(keys::profile::UNLOCKED_SKILLS, engine::Array())
            .as_array();
    }
    PanZoomCamera* camera() const { return screen->pan_camera; }
    // Lets the camera's glide reach its targets (one long camera step), then draws a frame.
    void settle_camera() {
        camera()->advance_camera(1.0);
        harness->advance_frames(1);
    }
};

TEST_F(SkillScreenPlay, ClickBuysANodeAndARestartShowsTheSameTree) {
    give_points(100);
    open_shipped();
    ASSERT_NE(node(HEALTH_I), nullptr);
    EXPECT_TRUE(node(0)->activated);
    click_node(HEALTH_I);
    EXPECT_TRUE(node(HEALTH_I)->activated);
    EXPECT_EQ(gm->progress().skill_points, 40);
    EXPECT_EQ(screen->points_label->get_tr_key(), "40");
    EXPECT_EQ(gm->progress().skill_tags.get("boost_con", 0).as_int(), 40);
    // The profile on disk already holds the purchase.
    EXPECT_EQ(saved_points(), 40);
    EXPECT_TRUE(saved_unlocked().has(int64_t{HEALTH_I}));

    restart_game();
    EXPECT_EQ(gm->progress().skill_points, 40);
    open_shipped();
    EXPECT_TRUE(node(HEALTH_I)->activated);
    EXPECT_FALSE(node(HEALTH_II)->activated);
    EXPECT_TRUE(node(HEALTH_II)->ready_to_unlock);
    EXPECT_EQ(gm->progress().skill_tags.get("boost_con", 0).as_int(), 40);
}

TEST_F(SkillScreenPlay, UnlockIsRefusedWithoutThePoints) {
    struct Case {
        const char* what;
        int64_t points;
        int target;
        std::vector<int> unlocked;
        int64_t points_after;
    };
    const Case cases[] = {
        {"one short of a ready node", 59, HEALTH_I, {}, 59},
        {"a path one short", 309, HEALTH_II, {}, 309},
        {"a path paid once, from the tree's side", 310, HEALTH_II, {HEALTH_I, HEALTH_II}, 0},
        {"a longer path", 700, FIRST_AID_I, {HEALTH_I, HEALTH_II, FIRST_AID_I}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        give_points(c.points);
        open_shipped();
        gm->progress().unlocked_skills.clear();
        click_node(c.target);
        for (int id : {HEALTH_I, HEALTH_II, FIRST_AID_I}) {
            const bool expect = std::find(c.unlocked.begin(), c.unlocked.end(), id) != c.unlocked.end();
            EXPECT_EQ(node(id)->activated, expect) << id;
        }
        EXPECT_EQ(gm->progress().skill_points, c.points_after);
        EXPECT_EQ(saved_points(), c.points_after == c.points ? saved_points() : c.points_after);
        // Leave the next case a fresh tree.
        for (int id : c.unlocked)
            gm->lock_skill(id);
    }
}

TEST_F(SkillScreenPlay, RightClickRefundsTheNodeAndItsBranch) {
    give_points(310);
    open_shipped();
    click_node(HEALTH_I);
    click_node(HEALTH_II);
    ASSERT_EQ(gm->progress().skill_points, 0);
    click_node(HEALTH_I, engine::MOUSE_BUTTON_RIGHT);
    EXPECT_FALSE(node(HEALTH_I)->activated);
    EXPECT_FALSE(node(HEALTH_II)->activated);
    EXPECT_EQ(gm->progress().skill_points, 310);
    EXPECT_EQ(saved_points(), 310);
    EXPECT_TRUE(saved_unlocked().empty());
    EXPECT_FALSE(gm->progress().skill_tags.has("boost_con"));
    // The root is not refunded: a right click on it takes the tree down and it comes back free.
    click_node(0, engine::MOUSE_BUTTON_RIGHT);
    harness->advance_frames(2);
    EXPECT_TRUE(node(0)->activated);
    EXPECT_EQ(gm->progress().skill_points, 310);
}

TEST_F(SkillScreenPlay, HoverShowsTheTooltipAfterAFifthOfASecond) {
    open_shipped();
    harness->move_mouse(on_screen(node(HEALTH_I)));
    harness->advance_seconds(0.1);
    EXPECT_EQ(tooltip(), nullptr);
    harness->advance_seconds(0.15);
    SkillTooltip* tip = tooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->name_label->get_tr_key(), "Improved Health I");
    EXPECT_EQ(tip->cost_label->prefix, "60 ");
    EXPECT_EQ(tip->cost_label->get_tr_key(), "Skill Gems");
    EXPECT_FALSE(tip->mobile_ui->is_visible());
    // It follows the pointer on the right of it (the pointer is left of x 350).
    harness->advance_seconds(0.5);
    EXPECT_GT(tip->get_global_position().x, node(HEALTH_I)->get_global_position().x);
    harness->move_mouse(Vector2(20, 140));
    harness->advance_frames(1);
    EXPECT_EQ(tooltip(), nullptr);
}

TEST_F(SkillScreenPlay, MiddleDragPansAndTheWheelZoomsAboutThePointer) {
    open_shipped();
    PanZoomCamera* cam = camera();
    const Vector2 start = cam->get_position();
    harness->drag(Vector2(300, 150), Vector2(260, 120), 8, engine::MOUSE_BUTTON_MIDDLE);
    EXPECT_NEAR(cam->get_position().x, start.x + 40.0f, 0.01f);
    EXPECT_NEAR(cam->get_position().y, start.y + 30.0f, 0.01f);
    // The sky follows the camera at a seventh, a tenth and a twelfth of its way, the nearest layer most.
    harness->advance_frames(1);
    const Vector2 moved = cam->get_position() - screen->cam_origin;
    EXPECT_NEAR(screen->glowing_stars->get_position().x, screen->cam_origin.x + moved.x / 7.0f, 0.01f);
    EXPECT_NEAR(screen->background->get_position().y, screen->cam_origin.y + moved.y / 10.0f, 0.01f);
    EXPECT_NEAR(screen->background2->get_position().x, screen->cam_origin.x + moved.x / 12.0f, 0.01f);
    EXPECT_NEAR(screen->glowing_stars->get_scale().x, 0.9f + 1.0f / 7.0f, 1e-4);

    // Wheel up from 1.0: 1.2, 1.45, 1.75, 2.1, 2.5, 3.0, then nothing more.
    const Vector2 at(200, 100);
    settle_camera();
    const Vector2 plane_before = cam->plane_point(at);
    std::vector<double> announced;
    cam->magnification_changed.connect(screen, [&announced](double z) { announced.push_back(z); });
    const double ups[] = {1.2, 1.45, 1.75, 2.1, 2.5, 3.0, 3.0};
    for (double z : ups) {
        harness->wheel(at, -1);
        EXPECT_NEAR(cam->zoom_target.x, z, 1e-4);
        // Once the glide has settled, the plane point under the pointer is still under it.
        settle_camera();
        const Vector2 plane_after = cam->plane_point(at);
        EXPECT_NEAR(plane_after.x, plane_before.x, 0.05f);
        EXPECT_NEAR(plane_after.y, plane_before.y, 0.05f);
    }
    EXPECT_EQ(announced.size(), 6u);
    // Wheel down from 1.0: 0.8, 0.65, 0.5, 0.4, 0.3, then nothing more.
    cam->move_to(cam->get_position(), 1.0f);
    const double downs[] = {0.8, 0.65, 0.5, 0.4, 0.3, 0.3};
    for (double z : downs) {
        harness->wheel(at, 1);
        EXPECT_NEAR(cam->zoom_target.x, z, 1e-4);
    }
    // The tooltip scale follows the zoom.
    EXPECT_NEAR(SkillTooltip::scale_for_zoom(cam->zoom_target.x, false), 3.25, 1e-3);
}

TEST_F(SkillScreenPlay, FingerPansPastTheDeadzoneAndPinchZooms) {
    open_shipped();
    PanZoomCamera* cam = camera();
    settle_camera();
    const Vector2 start = cam->get_position();
    // A finger that moves 11 pixels does not pan.
    harness->touch_drag(0, Vector2(100, 200), Vector2(111, 200), 11);
    harness->advance_frames(1);
    EXPECT_EQ(cam->get_position(), start);
    // 12 pixels start the pan without moving; the drags after that pan.
    harness->send(engine::InputEventScreenTouch::make(0, true, Vector2(100, 200)));
    harness->send(engine::InputEventScreenDrag::make(0, Vector2(112, 200), Vector2(12, 0)));
    EXPECT_EQ(cam->get_position(), start);
    harness->send(engine::InputEventScreenDrag::make(0, Vector2(132, 210), Vector2(20, 10)));
    EXPECT_NEAR(cam->get_position().x, start.x - 20.0f, 0.01f);
    EXPECT_NEAR(cam->get_position().y, start.y - 10.0f, 0.01f);
    harness->send(engine::InputEventScreenTouch::make(0, false, Vector2(132, 210)));

    // Two fingers moved apart to twice their distance double the zoom.
    ASSERT_NEAR(cam->get_zoom().x, 1.0f, 1e-4);
    harness->send(engine::InputEventScreenTouch::make(1, true, Vector2(200, 135)));
    harness->send(engine::InputEventScreenTouch::make(2, true, Vector2(280, 135)));
    EXPECT_TRUE(cam->is_pinching());
    for (int i = 1; i <= 4; ++i) {
        harness->send(
            engine::InputEventScreenDrag::make(1, Vector2(200.0f - 10.0f * float(i), 135), Vector2(-10, 0)));
        harness->send(
            engine::InputEventScreenDrag::make(2, Vector2(280.0f + 10.0f * float(i), 135), Vector2(10, 0)));
    }
    EXPECT_NEAR(cam->get_zoom().x, 2.0f, 1e-4);
    // Lifting one finger ends the pinch.
    harness->send(engine::InputEventScreenTouch::make(2, false, Vector2(320, 135)));
    EXPECT_FALSE(cam->is_pinching());
    harness->send(engine::InputEventScreenTouch::make(1, false, Vector2(160, 135)));
}

TEST_F(SkillScreenPlay, TapOpensTheTooltipWhoseButtonUnlocksAndThenDisables) {
    gm->session().system = "Mobile";
    give_points(60);
    open_shipped();
    harness->touch_tap(0, on_screen(node(HEALTH_I)));
    harness->advance_frames(2);
    EXPECT_FALSE(node(HEALTH_I)->activated) << "a tap unlocks nothing itself";
    SkillTooltip* tip = tooltip();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->mobile_ui->is_visible());
    EXPECT_FALSE(tip->unlock_button->is_disabled());
    EXPECT_TRUE(node(HEALTH_I)->is_highlighted());
    harness->advance_seconds(0.8);
    const Vector2 button =
        tip->unlock_button->get_global_transform_with_canvas().xform(tip->unlock_button->get_size() * 0.5f);
    harness->touch_tap(0, button);
    harness->advance_frames(2);
    EXPECT_TRUE(node(HEALTH_I)->activated);
    EXPECT_EQ(gm->progress().skill_points, 0);
    EXPECT_EQ(tip->unlock_button->get_tr_key(), SkillTooltip::DISABLE_KEY);
    // Disable refunds and closes the tooltip.
    harness->touch_tap(0, button);
    harness->advance_frames(2);
    EXPECT_FALSE(node(HEALTH_I)->activated);
    EXPECT_EQ(gm->progress().skill_points, 60);
    EXPECT_EQ(tooltip(), nullptr);

    // A node the player cannot pay for opens with the button off.
    harness->touch_tap(0, on_screen(node(FIRST_AID_I)));
    harness->advance_frames(2);
    ASSERT_NE(tooltip(), nullptr);
    EXPECT_TRUE(tooltip()->unlock_button->is_disabled());
}

TEST_F(SkillScreenPlay, SearchHighlightsAndEscapeOnlyLeavesTheField) {
    open_shipped();
    const Vector2 field =
        screen->search_field->get_global_position() + screen->search_field->get_size() * 0.5f;
    harness->click(field);
    harness->type_text("health");
    harness->advance_frames(1);
    EXPECT_TRUE(node(HEALTH_I)->is_highlighted());
    EXPECT_TRUE(node(HEALTH_II)->is_highlighted());
    EXPECT_FALSE(node(1)->is_highlighted()); // Improved Strength I
    // While typing, the wheel does not zoom.
    const double zoom = camera()->zoom_target.x;
    harness->wheel(Vector2(240, 135), -1);
    EXPECT_EQ(camera()->zoom_target.x, zoom);
    // Escape takes the focus and keeps the screen.
    harness->tap_key(engine::KEY_ESCAPE);
    harness->advance_frames(2);
    EXPECT_FALSE(screen->search_field->has_focus());
    EXPECT_EQ(harness->get_scene(), screen);
    harness->wheel(Vector2(240, 135), -1);
    EXPECT_GT(camera()->zoom_target.x, zoom);
}

} // namespace
} // namespace game
