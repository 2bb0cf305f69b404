#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/camera2d.h"
#include "engine/random/simplex_noise.h"
#include "interfaces/camera_interface.h"

namespace engine {
class Control;
class InputEvent;
class LineEdit;
} // namespace engine

namespace game {

// The camera of the screens that show a plane larger than the window (the skill screen, the
// strategy map): the player drags the plane with the mouse or one finger, zooms with the wheel or a
// pinch, and the camera glides, snaps its zoom to fixed steps and keeps its position inside a box.
// It also shakes on trauma (its screen registers it with the game state, whose screen shake finds it).
//
// A zoom of 2 shows the plane twice as large; the camera's position is the plane point at the
// centre of the view.
class PanZoomCamera : public engine::Camera2D, public CameraInterface {
public:
    static constexpr float ZOOM_EPSILON = 0.0001f;
    static constexpr float WHEEL_OUT_FACTOR = 0.8f;
    static constexpr float WHEEL_IN_FACTOR = 1.2f;
    static constexpr const char* PAN_ACTION = "camera_pan";

    explicit PanZoomCamera(std::string name = "PanCamera");
    const char* get_class_name() const override { return "PanZoomCamera"; }

    // --- Settings (set by the screen before the camera enters the tree) ---------------------------
    float zoom_rate = 10.0f;
    float min_zoom = 0.3f;
    float max_zoom = 3.0f;
    float default_zoom = 1.0f;
    float min_x = 0.0f;
    float min_y = 0.0f;
    float max_x = 480.0f;
    float max_y = 270.0f;
    float decay = 0.8f;
    engine::Vector2 max_offset{100.0f, 75.0f};
    float max_roll = 0.1f;
    std::vector<float> zoom_levels{0.2f, 0.25f, 0.3f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f};
    float snap_step = 0.05f;
    bool touch_pan_enabled = true;
    bool touch_pinch_enabled = true;
    float touch_pan_deadzone = 12.0f;
    // While this text field has keyboard focus the camera takes no input.
    void set_search_bar(engine::LineEdit* search_bar);

    // --- State ----------------------------------------------------------------------------------
    bool camera_unlocked = true;
    engine::Vector2 zoom_target{1.0f, 1.0f};
    engine::Vector2 target_position;
    bool is_dragging = false;
    engine::Vector2 drag_start_mouse_pos;
    engine::Vector2 drag_start_camera_pos;
    float trauma = 0.0f;
    int trauma_pwr = 3;
    int64_t noise_y = 0;
    engine::Vector2 default_offset;

    // Emitted with the new zoom target whenever a zoom change is accepted, and by move_to and
    // pan_to_target when they are given a zoom.
    engine::Signal<double> magnification_changed;

    // Jumps there at once; a zoom above -1 is clamped, set at once and announced.
    void move_to(const engine::Vector2& new_position, float new_zoom = -1.0f);
    // Glides there; a zoom above -1 is clamped, glided to and announced.
    void pan_to_target(const engine::Vector2& new_position, float new_zoom = -1.0f);
    // Locking forgets every finger and ends every pan, pinch and drag.
    void enable(bool new_state);
    // Glides back to the default zoom, anchored at the camera's own position.
    void reset_magnification();
    // An amount below the current trauma is ignored; otherwise trauma + amount, at most 1.
    void add_trauma(double amount) override;
    void zoom_on_character(engine::Node* character, int64_t zoom_level) override;

    // The zoom a wanted zoom snaps to (the step, or the nearest allowed level).
    float snap_zoom(float zoom) const;
    // The plane point under a screen point, with the camera's present position and zoom.
    engine::Vector2 plane_point(const engine::Vector2& screen_point) const;
    // Whether the control under a screen point, or one containing it, is a clickable control.
    bool is_over_clickable_control(const engine::Vector2& screen_point) const;
    // Shake strength of the last shaken frame (trauma to the power trauma_pwr).
    float get_last_shake_amount() const { return last_shake_amount_; }

    bool is_touch_panning() const { return is_touch_panning_; }
    bool has_touch_pan_started() const { return touch_pan_started_; }
    bool is_pinching() const { return is_pinching_; }
    int get_touch_count() const { return int(touches_.size()); }

    // One frame of glide, drag, clamping and shake (the frame's work, callable by tests).
    void advance_camera(double delta);

protected:
    void _ready() override;
    void _process(double delta) override;
    void _input(const engine::InputEvent& event) override;

private:
    struct Finger {
        int index = 0;
        engine::Vector2 position;
        engine::Vector2 start;
        bool over_clickable = false;
    };

    bool takes_input() const;
    bool search_has_focus() const;
    float clamp_zoom(float zoom) const;
    engine::Vector2 clamp_to_box(const engine::Vector2& point) const;
    void clamp_position();
    void zoom_by(float factor, const engine::Vector2& screen_point);
    void change_zoom(float zoom, const engine::Vector2& anchor, bool instant);
    void continue_drag();
    void shake(double delta, float weight);

    Finger* finger(int index);
    void on_touch(int index, bool pressed, const engine::Vector2& position);
    void on_finger_drag(int index, const engine::Vector2& position);
    void prepare_touch_pan();
    void update_touch_pan(int index);
    void end_touch_pan();
    void begin_pinch();
    void update_pinch();
    void end_pinch();
    void forget_fingers();

    engine::WeakRef<engine::LineEdit> search_bar_;
    engine::SimplexNoise shake_noise_;
    float last_shake_amount_ = 0.0f;
    // In the order the fingers went down.
    std::vector<Finger> touches_;
    bool is_touch_panning_ = false;
    int touch_pan_index_ = -1;
    engine::Vector2 touch_pan_last_pos_;
    bool touch_pan_started_ = false;
    bool is_pinching_ = false;
    int pinch_index_a_ = -1;
    int pinch_index_b_ = -1;
    float pinch_start_dist_ = 0.0f;
    float pinch_start_zoom_ = 1.0f;
    engine::Vector2 pinch_last_midpoint_;
};

} // namespace game
