#include "scenes/objects/battle_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes2d/node2d.h"
#include "engine/random/global_rng.h"
#include "engine/scene/scene_tree.h"

namespace game {

BattleCamera::BattleCamera(std::string name) : engine::Camera2D(std::move(name)) {
    add_to_group(engine::StringName(GROUP));
    set_process(true);
    set_ignore_rotation(false);
}

void BattleCamera::_enter_tree() {
    engine::Camera2D::_enter_tree();
    initial_position = get_position();
    default_offset = get_offset();
    noise.set_seed(engine::global_rng().randi());
}

void BattleCamera::_process(double delta) {
    step_shake(delta);
}

void BattleCamera::step_shake(double delta) {
    if (trauma <= 0.0) return;
    trauma = std::max(trauma - decay * delta, 0.0);
    shake();
}

void BattleCamera::shake() {
    const double amount = std::pow(trauma, trauma_pwr);
    ++noise_y;
    const auto y = static_cast<double>(noise_y);
    set_rotation(static_cast<float>(max_roll * amount * noise.noise(0.0, y)));
    set_offset(default_offset +
               engine::Vector2(static_cast<float>(max_offset.x * amount * noise.noise(1000.0, y)),
                               static_cast<float>(max_offset.y * amount * noise.noise(2000.0, y))));
}

void BattleCamera::add_trauma(double amount) {
    if (amount < trauma) return;
    trauma = std::min(trauma + amount, 1.0);
}

engine::Vector2 BattleCamera::zoom_target_position(engine::Vector2 toward, int64_t zoom_level) const {
    const float factor = 1.0f / static_cast<float>(std::max<int64_t>(zoom_level, 1));
    const engine::Vector2 midpoint = (initial_position + toward) * 0.5f;
    return initial_position + (midpoint - initial_position) * factor;
}

engine::Vector2 BattleCamera::zoom_target_zoom(int64_t zoom_level) const {
    const float factor = 1.0f / static_cast<float>(std::max<int64_t>(zoom_level, 1));
    return get_zoom() + (ZOOMED - get_zoom()) * factor;
}

void BattleCamera::zoom_on_character(engine::Node* character, int64_t zoom_level) {
    auto* figure = dynamic_cast<engine::Node2D*>(character);
    if (figure == nullptr || !is_inside_tree()) return;
    const engine::Vector2 position = zoom_target_position(figure->get_global_position(), zoom_level);
    const engine::Vector2 zoom = zoom_target_zoom(zoom_level);
    if (zoom_tween_) zoom_tween_->kill();
    zoom_tween_ = create_tween();
    auto set_zoom_fn = [this](const engine::Vector2& z) { set_zoom(z); };
    auto get_zoom_fn = [this] { return get_zoom(); };
    zoom_tween_->set_trans(engine::Tween::TRANS_CUBIC)->set_parallel(true);
    zoom_tween_->tween_property<engine::Vector2>(this, set_zoom_fn, get_zoom_fn, zoom, ZOOM_SECONDS);
    zoom_tween_->tween_property(position_property(), position, ZOOM_SECONDS);
    zoom_tween_->chain()->tween_interval(ZOOM_RETURN_AFTER - ZOOM_SECONDS);
    zoom_tween_->chain()->tween_property<engine::Vector2>(this, set_zoom_fn, get_zoom_fn,
                                                          engine::Vector2(1.0f, 1.0f), ZOOM_SECONDS);
    zoom_tween_->tween_property(position_property(), initial_position, ZOOM_SECONDS);
}

} // namespace game
