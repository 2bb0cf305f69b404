/*
 * Draws one dark rectangle and controls its strength through the node's modulate alpha, which
 * set_opacity writes at once and fade_to animates.
 */
#include "scenes/objects/faded_rect.h"

#include <algorithm>

#include "engine/core/rect2.h"
#include "engine/nodes2d/canvas_drawer.h"

namespace game {

FadedRect::FadedRect(std::string name) : engine::Node2D(std::move(name)) {
    set_z_index(90);
    set_opacity(0.0f);
}

void FadedRect::set_opacity(float opacity) {
    // A tween still running would go on writing modulate and override the new value.
    if (tween_) tween_->kill();
    tween_ = engine::Ref<engine::Tween>();
    set_modulate(engine::Color(1, 1, 1, std::clamp(opacity, 0.0f, 1.0f)));
}

void FadedRect::fade_to(float opacity, double seconds) {
    if (seconds <= 0.0 || !is_inside_tree()) {
        set_opacity(opacity);
        return;
    }
    if (tween_) tween_->kill();
    tween_ = create_tween();
    tween_
        ->tween_property(modulate_property(), engine::Color(1, 1, 1, std::clamp(opacity, 0.0f, 1.0f)),
                         seconds)
        ->set_trans(engine::Tween::TRANS_CUBIC);
}

void FadedRect::_draw(engine::CanvasDrawer& drawer) {
    // Modulate multiplies this alpha: opacity 1 gives 0.55, opacity 0.5 gives 0.275.
    drawer.draw_rect(engine::Rect2(-40.0f, -40.0f, 560.0f, 350.0f),
                     engine::Color(0.02f, 0.02f, 0.06f, DIM_ALPHA));
}

} // namespace game
