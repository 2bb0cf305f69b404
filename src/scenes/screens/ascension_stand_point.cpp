/*
 * Shows, tints and fades a square drop zone around a stand point while a figure is carried.
 * hero_grabbed opens the zone if the point is free and enabled, touched and left switch its
 * colour, and hero_dropped closes it. zone_open_ changes at once, while the picture follows
 * through fade_zone.
 */
#include "scenes/screens/ascension_stand_point.h"

#include <cmath>

#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"

namespace game {

AscensionStandPoint::AscensionStandPoint(std::string name) : engine::Node2D(std::move(name)) {
    zone_ = create_child<engine::ColorRect>("DropZone");
    zone_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    // A rect is placed by its top-left corner, so it moves back one radius to centre on the node:
    // radius 12 gives a 24 by 24 square from (-12, -12).
    zone_->set_position(engine::Vector2(-ZONE_RADIUS, -ZONE_RADIUS));
    zone_->set_size(engine::Vector2(2.0f * ZONE_RADIUS, 2.0f * ZONE_RADIUS));
    zone_->set_color(BACK_ROW_COLOR);
    zone_->hide();
}

engine::Color AscensionStandPoint::row_color() const {
    return row == 0 ? BACK_ROW_COLOR : FRONT_ROW_COLOR;
}

bool AscensionStandPoint::zone_contains(engine::Vector2 global_point) const {
    const engine::Vector2 d = global_point - get_global_position();
    return std::abs(d.x) <= ZONE_RADIUS && std::abs(d.y) <= ZONE_RADIUS;
}

void AscensionStandPoint::fade_zone(float alpha, double seconds, bool hide_after) {
    // Outside the tree no tween is made; the visibility is set directly.
    if (!is_inside_tree()) {
        zone_->set_visible(!hide_after);
        return;
    }
    engine::Color target = zone_->get_modulate();
    target.a = alpha;
    engine::Ref<engine::Tween> tween = create_tween();
    tween->tween_property(zone_->modulate_property(), target, seconds);
    if (hide_after) tween->tween_callback([this] { zone_->hide(); }, this);
}

void AscensionStandPoint::hero_grabbed(engine::Node*) {
    if (disable || occupied) return;
    zone_open_ = true;
    zone_->set_color(row_color());
    engine::Color start = zone_->get_modulate();
    start.a = 0.0f;
    zone_->set_modulate(start);
    zone_->show();
    fade_zone(1.0f, FADE_IN_SEC, false);
}

void AscensionStandPoint::hero_dropped(engine::Node*) {
    // Read before the reset, so a point that was not open is not faded out.
    const bool was_open = zone_open_;
    zone_open_ = false;
    if (disable || !was_open) return;
    fade_zone(0.0f, FADE_OUT_SEC, true);
}

void AscensionStandPoint::touched() {
    if (hovered_ || disable) return;
    hovered_ = true;
    zone_->set_color(HOVER_COLOR);
}

void AscensionStandPoint::left() {
    hovered_ = false;
    zone_->set_color(row_color());
}

} // namespace game
