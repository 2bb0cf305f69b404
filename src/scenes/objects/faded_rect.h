#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/tween.h"

namespace game {

// The full-field dimming overlay of the battle: fully opaque it darkens the field (pause, lessons),
// transparent it shows nothing.
class FadedRect : public engine::Node2D {
public:
    static constexpr float DIM_ALPHA = 0.55f;

    explicit FadedRect(std::string name = "FadedRect");
    const char* get_class_name() const override { return "FadedRect"; }

    // The overlay's opacity, 0 transparent to 1 fully opaque.
    float opacity() const { return get_modulate().a; }
    void set_opacity(float opacity);
    // Tweens the opacity there over seconds (cubic); 0 seconds sets it at once.
    void fade_to(float opacity, double seconds);

protected:
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    engine::Ref<engine::Tween> tween_;
};

} // namespace game
