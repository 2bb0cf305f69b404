#pragma once

#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/vector2.h"

namespace game {

class GaugeBar;
class StatusRowInterface;

// What a unit's scene draws of it beyond its health: the damage shake's frames, where the figure
// stands at rest and how its sprite is offset and tinted, and its bars (supplied by the scene; null
// where it has none): health, charge, and the large and small ultimate bars, and the row of status
// icons over it (its "StatusManager" child; null for units that show none, the figures of set-up
// screens).
class UnitVisuals {
public:
    int64_t hurt_frames() const { return hurt_frames_; }
    void set_hurt_frames(int64_t value) { hurt_frames_ = value; }
    engine::Vector2 original_position() const { return original_position_; }
    void set_original_position(engine::Vector2 value) { original_position_ = value; }
    engine::Vector2 sprite_offset() const { return sprite_offset_; }
    void set_sprite_offset(engine::Vector2 value) { sprite_offset_ = value; }
    engine::Color sprite_modulate() const { return sprite_modulate_; }
    void set_sprite_modulate(engine::Color value) { sprite_modulate_ = value; }
    GaugeBar* health_bar() const { return health_bar_; }
    void set_health_bar(GaugeBar* value) { health_bar_ = value; }
    GaugeBar* charge_bar() const { return charge_bar_; }
    void set_charge_bar(GaugeBar* value) { charge_bar_ = value; }
    GaugeBar* ult_bar() const { return ult_bar_; }
    void set_ult_bar(GaugeBar* value) { ult_bar_ = value; }
    GaugeBar* small_ult_bar() const { return small_ult_bar_; }
    void set_small_ult_bar(GaugeBar* value) { small_ult_bar_ = value; }
    StatusRowInterface* status_row() const { return status_row_; }
    void set_status_row(StatusRowInterface* value) { status_row_ = value; }

private:
    int64_t hurt_frames_ = 0;
    engine::Vector2 original_position_;
    engine::Vector2 sprite_offset_;
    engine::Color sprite_modulate_{1.0f, 1.0f, 1.0f, 1.0f};
    GaugeBar* health_bar_ = nullptr;
    GaugeBar* charge_bar_ = nullptr;
    GaugeBar* ult_bar_ = nullptr;
    GaugeBar* small_ult_bar_ = nullptr;
    StatusRowInterface* status_row_ = nullptr;
};

} // namespace game
