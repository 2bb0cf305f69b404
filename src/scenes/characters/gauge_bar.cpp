#include "scenes/characters/gauge_bar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/rect2.h"

namespace game {

GaugeBar::GaugeBar(std::string name, engine::Vector2 size, engine::Color fill)
    : engine::Node2D(std::move(name)), size_(size), fill_(fill) {}

void GaugeBar::set_value(double value) {
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, MAX_VALUE);
    if (clamped == value_) return;
    const float old_width = fill_width();
    value_ = clamped;
    if (fill_width() != old_width) queue_redraw();
}

void GaugeBar::set_fill_color(const engine::Color& color) {
    if (color == fill_) return;
    fill_ = color;
    queue_redraw();
}

float GaugeBar::fill_width() const {
    // Whole pixels on the pixel canvas: a bar moves when its fill crosses a pixel.
    return std::round(static_cast<float>(value_ / MAX_VALUE) * size_.x);
}

void GaugeBar::_draw(engine::CanvasDrawer& drawer) {
    drawer.draw_rect(engine::Rect2(engine::Vector2(), size_), TRACK_COLOR);
    const float width = fill_width();
    if (width > 0.0f)
        drawer.draw_rect(engine::Rect2(engine::Vector2(), engine::Vector2(width, size_.y)), fill_);
}

} // namespace game
