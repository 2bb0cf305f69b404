#pragma once

#include <cstdint>
#include <string>

#include "engine/core/rect2.h"
#include "engine/core/transform2d.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/random/simplex_noise.h"

namespace engine {

class SceneTree;

// The view of the default canvas. The camera's global position (after smoothing and limits, plus
// `offset`, plus shake) is shown at the centre of the 480 x 270 screen (or at its top-left corner
// with ANCHOR_FIXED_TOP_LEFT); `zoom` above 1 magnifies; with rotation enabled the view turns with
// the camera. Only the default canvas (items outside any CanvasLayer, or in one that follows the
// viewport) is moved by it.
//
// The current camera of a tree: the one made current with make_current(), otherwise the first
// enabled camera that entered the tree.
//
// Limits: the visible rectangle is kept inside (limit_left, limit_top)..(limit_right,
// limit_bottom); when the view is larger than the limits it is centred on them.
// Smoothing: the screen centre follows the target at `position_smoothing_speed` (fraction of the
// distance closed per second, frame-rate independent), on the ENGINE clock.
// Shake: add_trauma() raises trauma (0..1), which falls by trauma_decay per second; the shake is
// trauma^2 times max_shake_offset (pixels) and max_shake_roll (radians), steered by simplex noise.
class Camera2D : public Node2D {
public:
    enum AnchorMode : uint8_t { ANCHOR_FIXED_TOP_LEFT, ANCHOR_DRAG_CENTER };
    static constexpr int LIMIT_NONE = 10000000;
    static constexpr float DEFAULT_SMOOTHING_SPEED = 5.0f;
    static constexpr float DEFAULT_TRAUMA_DECAY = 0.8f;
    static constexpr float DEFAULT_NOISE_SPEED = 40.0f;
    static constexpr float MIN_ZOOM = 0.01f;

    Camera2D();
    explicit Camera2D(std::string name);
    ~Camera2D() override;
    const char* get_class_name() const override { return "Camera2D"; }

    // The current camera of the tree, or null.
    static Camera2D* get_current(const SceneTree* tree);

    void set_enabled(bool enabled);
    bool is_enabled() const { return enabled_; }
    void make_current();
    bool is_current() const;

    void set_anchor_mode(AnchorMode mode) { anchor_mode_ = mode; }
    AnchorMode get_anchor_mode() const { return anchor_mode_; }
    void set_offset(const Vector2& offset) { offset_ = offset; }
    const Vector2& get_offset() const { return offset_; }
    // Components below MIN_ZOOM (or not finite) are raised to MIN_ZOOM.
    void set_zoom(const Vector2& zoom);
    const Vector2& get_zoom() const { return zoom_; }
    void set_ignore_rotation(bool ignore) { ignore_rotation_ = ignore; }
    bool is_ignoring_rotation() const { return ignore_rotation_; }

    void set_limit_left(int limit) { limit_left_ = limit; }
    void set_limit_top(int limit) { limit_top_ = limit; }
    void set_limit_right(int limit) { limit_right_ = limit; }
    void set_limit_bottom(int limit) { limit_bottom_ = limit; }
    int get_limit_left() const { return limit_left_; }
    int get_limit_top() const { return limit_top_; }
    int get_limit_right() const { return limit_right_; }
    int get_limit_bottom() const { return limit_bottom_; }

    void set_position_smoothing_enabled(bool enabled) { smoothing_enabled_ = enabled; }
    bool is_position_smoothing_enabled() const { return smoothing_enabled_; }
    void set_position_smoothing_speed(float speed) { smoothing_speed_ = speed < 0.0f ? 0.0f : speed; }
    float get_position_smoothing_speed() const { return smoothing_speed_; }
    // Jumps the smoothed centre to the target.
    void reset_smoothing();

    // --- Shake -------------------------------------------------------------------------------------
    void add_trauma(float amount);
    void set_trauma(float trauma);
    float get_trauma() const { return trauma_; }
    void set_trauma_decay(float per_second) { trauma_decay_ = per_second < 0.0f ? 0.0f : per_second; }
    float get_trauma_decay() const { return trauma_decay_; }
    void set_max_shake_offset(const Vector2& pixels) { max_shake_offset_ = pixels; }
    const Vector2& get_max_shake_offset() const { return max_shake_offset_; }
    void set_max_shake_roll(float radians) { max_shake_roll_ = radians; }
    float get_max_shake_roll() const { return max_shake_roll_; }
    void set_noise_seed(uint64_t seed) { noise_.set_seed(seed); }
    // Noise time advanced per second of shaking.
    void set_noise_speed(float speed) { noise_speed_ = speed; }
    // The shake of the current frame.
    const Vector2& get_shake_offset() const { return shake_offset_; }
    float get_shake_rotation() const { return shake_rotation_; }

    // --- View --------------------------------------------------------------------------------------
    // Where the camera aims: its global position with the limits applied (no smoothing, no offset).
    Vector2 get_target_position() const;
    // The world point at the centre of the screen (smoothing, limits, offset and shake applied).
    Vector2 get_screen_center_position() const;
    // World -> screen transform of the default canvas.
    Transform2D get_view_transform() const;

    // Advances smoothing and shake by delta seconds (called every frame on the ENGINE clock; tests
    // may call it directly).
    void advance(double delta);

protected:
    void _process_internal(const FrameTime& time) override;

private:
    void on_entered();
    void on_exiting();
    Vector2 clamp_to_limits(const Vector2& center) const;
    Vector2 screen_size_in_world() const;

    bool enabled_ = true;
    AnchorMode anchor_mode_ = ANCHOR_DRAG_CENTER;
    bool ignore_rotation_ = true;
    Vector2 offset_;
    Vector2 zoom_{1.0f, 1.0f};
    int limit_left_ = -LIMIT_NONE;
    int limit_top_ = -LIMIT_NONE;
    int limit_right_ = LIMIT_NONE;
    int limit_bottom_ = LIMIT_NONE;

    bool smoothing_enabled_ = false;
    float smoothing_speed_ = DEFAULT_SMOOTHING_SPEED;
    bool smoothed_valid_ = false;
    Vector2 smoothed_;

    float trauma_ = 0.0f;
    float trauma_decay_ = DEFAULT_TRAUMA_DECAY;
    Vector2 max_shake_offset_{8.0f, 6.0f};
    float max_shake_roll_ = 0.05f;
    float noise_speed_ = DEFAULT_NOISE_SPEED;
    double noise_time_ = 0.0;
    SimplexNoise noise_;
    Vector2 shake_offset_;
    float shake_rotation_ = 0.0f;
};

} // namespace engine
