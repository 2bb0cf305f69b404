/*
 * Trauma is turned into a noise-driven roll and shift, a tween carries the zoom and position
 * toward a character and back, and both meet in keep_view_on_backdrop(), which clamps them and
 * writes the node's zoom, rotation and offset. The shake only stores the roll and shift it wants,
 * and the tween's setters go through that same method, so neither can undo the other's limits.
 * Everything is measured from the rest position and offset taken in _enter_tree(), so these must
 * be set before the camera enters the tree.
 */
#include "scenes/objects/battle_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes2d/node2d.h"
#include "engine/random/global_rng.h"
#include "engine/scene/scene_tree.h"

namespace game {

BattleCamera::BattleCamera(std::string name) : engine::Camera2D(std::move(name)) {
    set_process(true);
    // The roll of a shake is applied with set_rotation(), so the view has to follow the node's
    // rotation.
    set_ignore_rotation(false);
}

void BattleCamera::_enter_tree() {
    engine::Camera2D::_enter_tree();
    initial_position = get_position();
    default_offset = get_offset();
    base_zoom_ = get_zoom();
    noise.set_seed(engine::global_rng().randi());
}

void BattleCamera::_process(double delta) {
    step_shake(delta);
}

void BattleCamera::step_shake(double delta) {
    // Trauma fades before the shake is taken, so the frame that reaches 0 still runs shake() once
    // and clears the stored roll and shift. From 1.0 at the default decay of 0.8 this takes 1.25
    // seconds.
    if (trauma > 0.0) {
        trauma = std::max(trauma - decay * delta, 0.0);
        shake();
    }
    keep_view_on_backdrop();
}

void BattleCamera::shake() {
    // With the default power of 3, a trauma of 0.5 gives 0.125, which scales the roll to 0.0125
    // radians and the shift to 12.5 by 9.375 before the noise is applied.
    const double amount = std::pow(trauma, trauma_pwr);
    // The noise moves on one step per call, not by delta. Roll, x and y read it at 0, 1000 and
    // 2000 so that they don't swing together.
    ++noise_y;
    const auto y = static_cast<double>(noise_y);
    shake_roll_ = static_cast<float>(max_roll * amount * noise.noise(0.0, y));
    shake_shift_ = engine::Vector2(static_cast<float>(max_offset.x * amount * noise.noise(1000.0, y)),
                                   static_cast<float>(max_offset.y * amount * noise.noise(2000.0, y)));
}

void BattleCamera::set_base_zoom(const engine::Vector2& zoom) {
    base_zoom_ = zoom;
    keep_view_on_backdrop();
}

void BattleCamera::keep_view_on_backdrop() {
    const float amount = static_cast<float>(std::pow(trauma, trauma_pwr));
    const engine::Vector2 zoom = base_zoom_ * (1.0f + SHAKE_ZOOM * amount);
    set_zoom(zoom);
    // At zoom 1.1 the half extents are about 218.2 by 122.7. The floor of 0.01 keeps a zero zoom
    // from dividing by zero.
    const engine::Vector2 half(240.0f / std::max(zoom.x, 0.01f), 135.0f / std::max(zoom.y, 0.01f));
    const engine::Vector2 rest = initial_position + default_offset;
    const engine::Vector2 lo = backdrop.position, hi = backdrop.position + backdrop.size;
    // The view's half extents once turned by a roll.
    auto turned = [&half](float roll) {
        const float c = std::abs(std::cos(roll)), s = std::abs(std::sin(roll));
        return engine::Vector2(half.x * c + half.y * s, half.x * s + half.y * c);
    };
    // How far the view may move each way on one axis before an edge passes the backdrop's (none where
    // the view at rest already reaches past it).
    auto room = [&](float roll, int axis) {
        const engine::Vector2 ext = turned(roll);
        const float e = axis == 0 ? ext.x : ext.y;
        const float centre = axis == 0 ? rest.x : rest.y;
        const float a = axis == 0 ? lo.x : lo.y, b = axis == 0 ? hi.x : hi.y;
        // The first value is never above 0 and the second never below it, which std::clamp needs
        // for its bounds. With the rest at x 240 and a half width of 218.2 on a backdrop 480 wide,
        // the view may move 21.8 either way.
        return std::pair<float, float>(std::min(0.0f, a + e - centre), std::max(0.0f, b - e - centre));
    };
    auto fits = [&](float roll) {
        const engine::Vector2 ext = turned(roll);
        return rest.x - ext.x >= lo.x - 1e-3f && rest.x + ext.x <= hi.x + 1e-3f &&
               rest.y - ext.y >= lo.y - 1e-3f && rest.y + ext.y <= hi.y + 1e-3f;
    };
    // A roll is halved until the turned view fits around its rest; one that never fits is dropped.
    float roll = shake_roll_;
    // With the rest at (240, 135) and zoom 1.1, a roll of 0.1 needs a half height of about 143.9,
    // more than the 135 there is; halved to 0.05 it needs about 133.5 and is kept.
    for (int i = 0; i < 8 && roll != 0.0f && !fits(roll); ++i)
        roll *= 0.5f;
    if (!fits(roll)) roll = 0.0f;
    set_rotation(roll);
    // The zoom's glide toward a character and the shake together move the view by `wanted` from its
    // rest; each side may go only as far as the backdrop reaches (the rest itself is left as set).
    const engine::Vector2 wanted = get_position() - initial_position + shake_shift_;
    // The room is worked out with the roll already settled, because a turned view needs more space
    // on both axes.
    const auto [lx, hx] = room(roll, 0);
    const auto [ly, hy] = room(roll, 1);
    const engine::Vector2 moved(std::clamp(wanted.x, lx, hx), std::clamp(wanted.y, ly, hy));
    // Subtracting the current position makes position plus offset equal the clamped centre,
    // wherever the tween has moved the node.
    set_offset(rest + moved - get_position());
}

void BattleCamera::add_trauma(double amount) {
    // A weaker hit leaves a stronger shake alone: at trauma 0.5, adding 0.3 does nothing, while
    // adding 0.5 gives 1.0. The cap keeps the shake within max_roll, max_offset and SHAKE_ZOOM.
    if (amount < trauma) return;
    trauma = std::min(trauma + amount, 1.0);
}

// Level 1 goes halfway to the point and level 2 a quarter: from x 240 toward 340 that is 290, then
// 265. Levels below 1 count as 1.
engine::Vector2 BattleCamera::zoom_target_position(engine::Vector2 toward, int64_t zoom_level) const {
    const float factor = 1.0f / static_cast<float>(std::max<int64_t>(zoom_level, 1));
    const engine::Vector2 midpoint = (initial_position + toward) * 0.5f;
    return initial_position + (midpoint - initial_position) * factor;
}

engine::Vector2 BattleCamera::zoom_target_zoom(int64_t zoom_level) const {
    const float factor = 1.0f / static_cast<float>(std::max<int64_t>(zoom_level, 1));
    return base_zoom_ + (ZOOMED - base_zoom_) * factor;
}

void BattleCamera::zoom_on_character(engine::Node* character, int64_t zoom_level) {
    auto* figure = dynamic_cast<engine::Node2D*>(character);
    if (figure == nullptr || !is_inside_tree()) return;
    const engine::Vector2 position = zoom_target_position(figure->get_global_position(), zoom_level);
    const engine::Vector2 zoom = zoom_target_zoom(zoom_level);
    if (zoom_tween_) zoom_tween_->kill();
    // A replayed tween keeps its steps and callbacks, so only the targets that vary are set again;
    // the zoom back always ends at 1.0. The tweener pointers belong to this tween and are taken
    // anew whenever another one is built.
    if (zoom_tween_ && get_tree()->replay_tween(zoom_tween_)) {
        zoom_in_->to(zoom);
        move_in_->to(position);
        move_back_->to(initial_position);
        return;
    }
    zoom_tween_ = create_tween();
    auto set_zoom_fn = [this](const engine::Vector2& z) { set_base_zoom(z); };
    auto get_zoom_fn = [this] { return base_zoom_; };
    zoom_tween_->set_trans(engine::Tween::TRANS_CUBIC)->set_parallel(true);
    zoom_in_ =
        zoom_tween_->tween_property<engine::Vector2>(this, set_zoom_fn, get_zoom_fn, zoom, ZOOM_SECONDS);
    auto set_position_fn = [this](const engine::Vector2& p) {
        set_position(p);
        // The offset depends on the position, so it is worked out again at each step of the move.
        keep_view_on_backdrop();
    };
    auto get_position_fn = [this] { return get_position(); };
    move_in_ = zoom_tween_->tween_property<engine::Vector2>(this, set_position_fn, get_position_fn, position,
                                                            ZOOM_SECONDS);
    // The way in takes 0.25 seconds, the hold 0.05, and the way back starts at 0.3. Each chain()
    // opens a new step, and the move back has none, so it runs together with the zoom back.
    zoom_tween_->chain()->tween_interval(ZOOM_RETURN_AFTER - ZOOM_SECONDS);
    zoom_tween_->chain()->tween_property<engine::Vector2>(this, set_zoom_fn, get_zoom_fn,
                                                          engine::Vector2(1.0f, 1.0f), ZOOM_SECONDS);
    move_back_ = zoom_tween_->tween_property<engine::Vector2>(this, set_position_fn, get_position_fn,
                                                              initial_position, ZOOM_SECONDS);
}

// The order is top left, top right, bottom left, bottom right of the 480 by 270 screen. During a
// roll these points form a turned rectangle, so two of them alone don't give its bounds.
std::array<engine::Vector2, 4> BattleCamera::view_corners() const {
    const engine::Transform2D to_field = get_view_transform().affine_inverse();
    return {to_field.xform(engine::Vector2(0, 0)), to_field.xform(engine::Vector2(480, 0)),
            to_field.xform(engine::Vector2(0, 270)), to_field.xform(engine::Vector2(480, 270))};
}

} // namespace game
