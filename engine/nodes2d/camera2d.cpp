/*
 * Turns a camera node's position, zoom, rotation, limits, smoothing and shake into the transform
 * from world to screen. Enter and exit handlers keep a list of cameras per tree, and get_current
 * picks one from it on demand. Time passes for smoothing and shake in advance, which the internal
 * process step runs; the view getters only combine stored state with the node's present position
 * and zoom. A view asked for between two steps therefore shows the shake left by the last one.
 */
#include "engine/nodes2d/camera2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/tree_local.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"

namespace engine {

namespace {

// The enabled cameras inside one tree, in the order they entered, and the one made current.
struct TreeCameras {
    explicit TreeCameras(SceneTree& /*tree*/) {}
    // Holds disabled cameras too: enabled_ is tested at lookup, so toggling it needs no change
    // here.
    std::vector<Camera2D*> cameras;
    WeakRef<Camera2D> current;
};

TreeLocal<TreeCameras>& registry() {
    static TreeLocal<TreeCameras> cameras;
    return cameras;
}

// Separate rows of one 2D noise field, so x, y and roll share a noise time without following the
// same curve.
constexpr double NOISE_ROW_X = 0.0;
constexpr double NOISE_ROW_Y = 97.0;
constexpr double NOISE_ROW_ROLL = 193.0;

} // namespace

Camera2D::Camera2D() : Camera2D("Camera2D") {}

Camera2D::Camera2D(std::string name) : Node2D(std::move(name)) {
    set_process_internal(true);
    tree_entered.connect(this, &Camera2D::on_entered);
    tree_exiting.connect(this, &Camera2D::on_exiting);
}

Camera2D::~Camera2D() {
    on_exiting();
}

Camera2D* Camera2D::get_current(const SceneTree* tree) {
    TreeCameras* entry = registry().find(tree);
    if (!entry) return nullptr;
    Camera2D* chosen = entry->current.get();
    // current may still refer to a camera that was disabled or has left the tree, so both are
    // checked before it wins.
    if (chosen && chosen->enabled_ && std::ranges::find(entry->cameras, chosen) != entry->cameras.end())
        return chosen;
    for (Camera2D* camera : entry->cameras)
        if (camera->enabled_) return camera;
    return nullptr;
}

void Camera2D::on_entered() {
    TreeCameras& entry = registry().get(*get_tree());
    if (std::ranges::find(entry.cameras, this) == entry.cameras.end()) entry.cameras.push_back(this);
    // Makes the next advance snap to the target instead of gliding in from where the camera last
    // stood.
    smoothed_valid_ = false;
}

void Camera2D::on_exiting() {
    TreeCameras* entry = registry().find(get_tree());
    if (!entry) return;
    std::erase(entry->cameras, this);
    if (entry->cameras.empty()) registry().erase(get_tree());
}

void Camera2D::set_enabled(bool enabled) {
    enabled_ = enabled;
}

void Camera2D::make_current() {
    // Comes before the tree check, so the camera stays enabled even when the call fails.
    enabled_ = true;
    if (!is_inside_tree()) {
        push_error("make_current: camera '{}' is not inside the tree", get_name());
        return;
    }
    registry().get(*get_tree()).current = WeakRef<Camera2D>(this);
}

bool Camera2D::is_current() const {
    return is_inside_tree() && get_current(get_tree()) == this;
}

void Camera2D::set_zoom(const Vector2& zoom) {
    // NaN, infinity, zero and negative values all become MIN_ZOOM, which keeps the division in
    // screen_size_in_world away from zero.
    auto fix = [](float v) { return std::isfinite(v) && v >= MIN_ZOOM ? v : MIN_ZOOM; };
    zoom_ = Vector2(fix(zoom.x), fix(zoom.y));
}

void Camera2D::reset_smoothing() {
    smoothed_ = get_target_position();
    smoothed_valid_ = true;
}

void Camera2D::add_trauma(float amount) {
    set_trauma(trauma_ + amount);
}

void Camera2D::set_trauma(float trauma) {
    trauma_ = std::isfinite(trauma) ? std::clamp(trauma, 0.0f, 1.0f) : 0.0f;
}

Vector2 Camera2D::screen_size_in_world() const {
    return Vector2(float(RenderServer::CANVAS_WIDTH), float(RenderServer::CANVAS_HEIGHT)) / zoom_;
}

Vector2 Camera2D::clamp_to_limits(const Vector2& center) const {
    const Vector2 half = screen_size_in_world() * 0.5f;
    auto axis = [](float c, float lo, float hi, float h) {
        // With h = 240, limits 0..1000 keep the centre in 240..760, while limits 0..400 are
        // narrower than the view and give 200. This branch also keeps std::clamp from getting a
        // low bound above its high one.
        if (hi - lo < 2.0f * h) return (lo + hi) * 0.5f;
        return std::clamp(c, lo + h, hi - h);
    };
    return Vector2(axis(center.x, float(limit_left_), float(limit_right_), half.x),
                   axis(center.y, float(limit_top_), float(limit_bottom_), half.y));
}

Vector2 Camera2D::get_target_position() const {
    Vector2 aim = get_global_position();
    if (anchor_mode_ == ANCHOR_FIXED_TOP_LEFT) aim += screen_size_in_world() * 0.5f;
    return clamp_to_limits(aim);
}

Vector2 Camera2D::get_screen_center_position() const {
    // The smoothed centre is clamped again because limits or zoom may have changed since advance
    // stored it. Offset and shake are added after the clamp, so they can carry the view past the
    // limits.
    const Vector2 base =
        smoothing_enabled_ && smoothed_valid_ ? clamp_to_limits(smoothed_) : get_target_position();
    return base + offset_ + shake_offset_;
}

Transform2D Camera2D::get_view_transform() const {
    const float rotation = (ignore_rotation_ ? 0.0f : get_global_rotation()) + shake_rotation_;
    const Vector2 half_screen(RenderServer::CANVAS_WIDTH * 0.5f, RenderServer::CANVAS_HEIGHT * 0.5f);
    // screen = half_screen + zoom * R(-rotation) * (world - centre)
    const Transform2D view(-rotation, zoom_, half_screen);
    return view * Transform2D::from_translation(-get_screen_center_position());
}

void Camera2D::advance(double delta) {
    // Written as a negation so that NaN is rejected along with zero and negative steps.
    if (!(delta > 0.0)) return;
    const Vector2 target = get_target_position();
    if (!smoothing_enabled_ || !smoothed_valid_) {
        smoothed_ = target;
        smoothed_valid_ = true;
    } else {
        // Speed 5 over 0.1 s closes 1 - e^-0.5, about 39% of the distance; two steps of 0.05 s
        // towards a fixed target close the same share.
        const float weight = 1.0f - float(std::exp(-double(smoothing_speed_) * delta));
        smoothed_ = smoothed_.lerp(target, weight);
    }

    noise_time_ += delta * noise_speed_;
    // Squaring makes small trauma gentle: 0.5 gives 0.25, which scales an 8 pixel maximum to 2.
    const float amount = trauma_ * trauma_;
    if (amount > 0.0f) {
        shake_offset_ = Vector2(max_shake_offset_.x * amount * float(noise_.noise(noise_time_, NOISE_ROW_X)),
                                max_shake_offset_.y * amount * float(noise_.noise(noise_time_, NOISE_ROW_Y)));
        shake_rotation_ = max_shake_roll_ * amount * float(noise_.noise(noise_time_, NOISE_ROW_ROLL));
    } else {
        shake_offset_ = Vector2();
        shake_rotation_ = 0.0f;
    }
    // Decays after use, so this step's shake is based on the trauma it started with.
    trauma_ = std::max(0.0f, trauma_ - trauma_decay_ * float(delta));
}

void Camera2D::_process_internal(const FrameTime& time) {
    if (can_process_clock(Clock::ENGINE)) advance(time.engine);
}

} // namespace engine
