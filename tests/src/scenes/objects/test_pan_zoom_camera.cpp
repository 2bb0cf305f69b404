// The pan-and-zoom camera on a plain plane with a few controls over it, driven by simulated wheel,
// mouse and fingers: snapping, the finger rules around controls, the pinch hand-over, the shake.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/testing/harness.h"
#include "engine/ui/button.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/texture_button.h"
#include "scenes/objects/pan_zoom_camera.h"

namespace game {
namespace {

using engine::InputEventScreenDrag;
using engine::InputEventScreenTouch;
using engine::Vector2;

// Gives each test a fresh scene: a camera limited to 1000 units each way, with a button, a slider,
// a picture button and a text field on a canvas layer of their own. The tests send input through
// the harness or call the camera directly, then read back its position, zoom and shake. Zoom
// signals collect in one list in the order they come, so a test can check both their values and
// their number. The scene has to be handed to the harness before input is sent, and the harness
// then owns the nodes behind the raw pointers.
class Camera : public ::testing::Test {
protected:
    void SetUp() override {
        auto root = std::make_unique<engine::Node2D>("Plane");
        cam = root->create_child<PanZoomCamera>();
        cam->min_x = -1000.0f;
        cam->min_y = -1000.0f;
        cam->max_x = 1000.0f;
        cam->max_y = 1000.0f;
        cam->set_position(Vector2(0, 0));
        auto* layer = root->create_child<engine::CanvasLayer>("UI");
        button = layer->create_child<engine::Button>("Button", "Go");
        button->set_position(Vector2(10, 10));
        button->set_size(Vector2(60, 20));
        slider = layer->create_child<engine::HSlider>("Slider");
        slider->set_position(Vector2(10, 40));
        slider->set_size(Vector2(80, 12));
        picture = layer->create_child<engine::TextureButton>("Picture");
        picture->set_position(Vector2(10, 60));
        picture->set_size(Vector2(30, 30));
        field = layer->create_child<engine::LineEdit>("Field");
        field->set_position(Vector2(300, 10));
        field->set_size(Vector2(100, 16));
        // Focus in this field is what holds the camera still in the search test, so the link has
        // to be made here.
        cam->set_search_bar(field);
        harness.set_scene(std::move(root));
        harness.advance_frames(1);
        // Connected after the first frame, so a zoom announced while the scene starts up stays out
        // of the list and tests can compare the whole list.
        cam->magnification_changed.connect(cam, [this](double z) { announced.push_back(z); });
    }
    void touch(int i, bool down, Vector2 at) { harness.send(InputEventScreenTouch::make(i, down, at)); }
    void drag(int i, Vector2 to, Vector2 rel = Vector2()) {
        harness.send(InputEventScreenDrag::make(i, to, rel));
    }

    engine::testing::Harness harness;
    PanZoomCamera* cam = nullptr;
    engine::Button* button = nullptr;
    engine::HSlider* slider = nullptr;
    engine::TextureButton* picture = nullptr;
    engine::LineEdit* field = nullptr;
    std::vector<double> announced;
};

TEST_F(Camera, SnapsToTheStepOrToTheNearestLevel) {
    struct Case {
        float step;
        float min, max;
        float wanted;
        float snapped;
    };
    // With a step, the wanted zoom goes to the nearest multiple and then into the range: 0.26
    // becomes 0.25 and is lifted to the minimum 0.3. With step 0 it goes to a preset level
    // instead, 0.9 to 1.0, and a range of 3.5 to 4.0 turns 1.0 into 3.5.
    const Case cases[] = {
        {0.05f, 0.3f, 3.0f, 1.44f, 1.45f}, {0.05f, 0.3f, 3.0f, 1.74f, 1.75f},
        {0.05f, 0.3f, 3.0f, 0.26f, 0.3f},  {0.05f, 0.3f, 3.0f, 3.4f, 3.0f},
        {0.0f, 0.3f, 3.0f, 0.9f, 1.0f},    {0.0f, 0.3f, 3.0f, 0.4f, 0.3f},
        {0.0f, 0.3f, 3.0f, 1.75f, 1.5f},   {0.0f, 0.3f, 3.0f, 0.1f, 0.3f},
        {0.0f, 0.3f, 3.0f, 2.6f, 3.0f},    {0.0f, 3.5f, 4.0f, 1.0f, 3.5f},
    };
    for (const Case& c : cases) {
        cam->snap_step = c.step;
        cam->min_zoom = c.min;
        cam->max_zoom = c.max;
        EXPECT_NEAR(cam->snap_zoom(c.wanted), c.snapped, 1e-5) << c.step << " " << c.wanted;
    }
}

TEST_F(Camera, MoveToClampsAndAlwaysAnnouncesAGivenZoom) {
    // Position and zoom are both out of range: x stops at 1000 and the zoom at the default maximum
    // of 3, while y is kept at -20.
    cam->move_to(Vector2(5000, -20), 5.0f);
    EXPECT_EQ(cam->get_position(), Vector2(1000, -20));
    EXPECT_FLOAT_EQ(cam->get_zoom().x, 3.0f);
    cam->move_to(Vector2(0, 0), 3.0f);
    // Without a zoom argument the zoom stays and nothing is announced. The list therefore holds
    // two entries, one of them from the call before, which asked for the zoom already in force.
    cam->move_to(Vector2(10, 10));
    EXPECT_EQ(announced, (std::vector<double>{3.0, 3.0}));
    EXPECT_FLOAT_EQ(cam->get_zoom().x, 3.0f);
    // A glide there, with the zoom announced at once.
    cam->pan_to_target(Vector2(100, 0), 1.0f);
    EXPECT_EQ(announced.back(), 1.0);
    harness.advance_seconds(2.0);
    EXPECT_NEAR(cam->get_position().x, 100.0f, 0.01f);
    EXPECT_NEAR(cam->get_zoom().x, 1.0f, 1e-3);
    // Back to the default zoom about the camera's own position: the position stays.
    harness.wheel(Vector2(240, 135), -2);
    harness.advance_seconds(2.0);
    cam->reset_magnification();
    harness.advance_seconds(2.0);
    EXPECT_NEAR(cam->get_zoom().x, 1.0f, 1e-3);
    EXPECT_NEAR(cam->get_position().x, 100.0f, 0.01f);
}

TEST_F(Camera, AFingerThatWentDownOnAControlNeverPans) {
    struct Case {
        const char* what;
        Vector2 at;
        bool pans;
    };
    const Case cases[] = {
        {"button", Vector2(30, 20), false},      {"slider", Vector2(40, 46), false},
        {"text field", Vector2(320, 18), false}, {"picture-only button", Vector2(20, 70), true},
        {"open plane", Vector2(200, 200), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one camera, so its position and the field's focus are reset first; focus
        // left by the text field case would block the pans after it.
        cam->move_to(Vector2(0, 0));
        field->release_focus();
        touch(0, true, c.at);
        for (int i = 1; i <= 6; ++i)
            drag(0, c.at + Vector2(10.0f * float(i), 0), Vector2(10, 0));
        touch(0, false, c.at + Vector2(60, 0));
        // Past the deadzone (12) the pan moves with the finger: 60 - 20 pixels.
        EXPECT_NEAR(cam->get_position().x, c.pans ? -40.0f : 0.0f, 0.01f);
        harness.advance_frames(1);
    }
}

TEST_F(Camera, LiftingOneOfTwoFingersHandsThePanToTheOther) {
    touch(0, true, Vector2(200, 100));
    touch(1, true, Vector2(260, 100));
    ASSERT_TRUE(cam->is_pinching());
    // Moving both fingers together in parallel pans the plane (a pixel at a time, so the spread never
    // leaves the nearest zoom step).
    for (int i = 1; i <= 10; ++i) {
        // Each drag shifts the midpoint by half a pixel, so twenty drags make the 10 pixels
        // expected below. They pass no relative motion, so the pan can only come from the finger
        // positions.
        drag(1, Vector2(260.0f + float(i), 100));
        drag(0, Vector2(200.0f + float(i), 100));
    }
    EXPECT_NEAR(cam->get_position().x, -10.0f, 0.01f);
    EXPECT_NEAR(cam->get_zoom().x, 1.0f, 1e-4);
    touch(1, false, Vector2(270, 100));
    EXPECT_FALSE(cam->is_pinching());
    EXPECT_TRUE(cam->is_touch_panning());
    // The remaining finger is 10 pixels from where it went down: the next drag, at 30, only starts the
    // pan, and the drags after it move the plane.
    const Vector2 before = cam->get_position();
    drag(0, Vector2(230, 100));
    EXPECT_TRUE(cam->has_touch_pan_started());
    EXPECT_EQ(cam->get_position(), before);
    // From 230 to 250 the finger moves 20 pixels, which at zoom 1 takes the camera 20 units the
    // other way.
    drag(0, Vector2(250, 100));
    EXPECT_NEAR(cam->get_position().x, before.x - 20.0f, 0.01f);
    touch(0, false, Vector2(250, 100));
    EXPECT_EQ(cam->get_touch_count(), 0);
}

TEST_F(Camera, NothingMovesWhileTheSearchFieldHasFocusOrTheCameraIsLocked) {
    // The point lies inside the text field, and the click gives it the focus that the next three
    // gestures must respect.
    harness.click(Vector2(320, 18));
    ASSERT_TRUE(field->has_focus());
    harness.wheel(Vector2(200, 200), -1);
    harness.drag(Vector2(200, 200), Vector2(150, 150), 6, engine::MOUSE_BUTTON_MIDDLE);
    harness.touch_drag(0, Vector2(200, 200), Vector2(100, 200), 6);
    EXPECT_EQ(cam->get_position(), Vector2(0, 0));
    // The target is checked as well as the position, because a wheel turn could set a glide going
    // that has not moved anything yet.
    EXPECT_FLOAT_EQ(cam->zoom_target.x, 1.0f);
    EXPECT_TRUE(announced.empty());
    field->release_focus();
    cam->enable(false);
    harness.wheel(Vector2(200, 200), -1);
    harness.drag(Vector2(200, 200), Vector2(150, 150), 6, engine::MOUSE_BUTTON_MIDDLE);
    EXPECT_EQ(cam->get_position(), Vector2(0, 0));
    cam->enable(true);
    // A middle press on a button does not start a drag either.
    harness.drag(Vector2(30, 20), Vector2(130, 120), 6, engine::MOUSE_BUTTON_MIDDLE);
    EXPECT_EQ(cam->get_position(), Vector2(0, 0));
    // The same gesture from the open plane does pan, which shows that the zeros above come from
    // the blocking and not from a drag that never arrived.
    harness.drag(Vector2(200, 200), Vector2(150, 150), 6, engine::MOUSE_BUTTON_MIDDLE);
    EXPECT_NEAR(cam->get_position().x, 50.0f, 0.01f);
}

TEST_F(Camera, TraumaTakesTheLargerAmountAndFadesAtItsDecay) {
    cam->add_trauma(0.5);
    // An amount below the current trauma changes nothing. The 0.6 that follows is above it and
    // brings the trauma to 1.0, not to 0.6, so a larger amount does more than replace the old one.
    cam->add_trauma(0.3);
    EXPECT_FLOAT_EQ(cam->trauma, 0.5f);
    cam->add_trauma(0.6);
    EXPECT_FLOAT_EQ(cam->trauma, 1.0f);
    cam->trauma = 0.0f;
    cam->add_trauma(0.5);
    // A step of zero time works out the shake without any decay, so it belongs to a trauma of
    // exactly 0.5; 0.125 is 0.5 cubed.
    cam->advance_camera(0.0);
    EXPECT_FLOAT_EQ(cam->get_last_shake_amount(), 0.125f);
    // 0.8 a second: gone after 0.625 s, and the view comes back to rest.
    double t = 0.0;
    // A power of two adds up without rounding error. Each step takes off 0.8 / 64 = 0.0125, so 0.5
    // lasts 40 steps or 0.625 s, and the check allows one step more or less.
    const double dt = 1.0 / 64.0;
    bool moved = false;
    // The time limit ends the loop if the trauma never reaches zero, so the test fails rather than
    // hangs.
    while (cam->trauma > 0.0f && t < 2.0) {
        cam->advance_camera(dt);
        moved = moved || cam->get_offset() != Vector2();
        t += dt;
    }
    EXPECT_NEAR(t, 0.625, dt);
    EXPECT_TRUE(moved);
    for (int i = 0; i < 120; ++i)
        cam->advance_camera(dt);
    EXPECT_NEAR(cam->get_offset().x, 0.0f, 0.01f);
    EXPECT_NEAR(cam->get_rotation(), 0.0f, 1e-4);
}

} // namespace
} // namespace game
