#include "scenes/characters/gauge_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/rect2.h"

namespace game {

namespace {
// Floats from here up are whole numbers already.
constexpr float WHOLE_FLOAT_LIMIT = 8388608.0f; // 2^23
} // namespace

GaugeBar::GaugeBar(std::string name, engine::Vector2 size, engine::Color fill)
    : engine::Node2D(std::move(name)), size_(size), fill_(fill) {}

void GaugeBar::change_value(double value) {
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, MAX_VALUE);
    if (clamped == value_) return;
    value_ = clamped;
    const float width = width_for(value_, size_.x);
    if (width == width_) return;
    width_ = width;
    queue_redraw();
}

void GaugeBar::set_fill_color(const engine::Color& color) {
    if (color == fill_) return;
    fill_ = color;
    queue_redraw();
}

float GaugeBar::width_for(double value, float length) {
    // Whole pixels on the pixel canvas: a bar moves when its fill crosses a pixel. Halves round away
    // from zero. A width from 0 up is rounded without the library call: a half is added in double (the
    // sum of a float below 2^23 and a half never rounds up past the next whole number there), then cut
    // to a whole number.
    const float width = static_cast<float>(value / MAX_VALUE) * length;
    if (!(width >= 0.0f && width < WHOLE_FLOAT_LIMIT)) return std::round(width);
    return static_cast<float>(static_cast<int64_t>(static_cast<double>(width) + 0.5));
}

void GaugeBar::_draw(engine::CanvasDrawer& drawer) {
    drawer.draw_rect(engine::Rect2(engine::Vector2(), size_), TRACK_COLOR);
    const float width = fill_width();
    if (width > 0.0f)
        drawer.draw_rect(engine::Rect2(engine::Vector2(), engine::Vector2(width, size_.y)), fill_);
}

} // namespace game
