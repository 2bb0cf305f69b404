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
// How far inside a pixel's estimated edges the values known to fill it are taken (a share of the value
// and a bit more near 0), well past the float rounding of the width.
constexpr double EDGE_MARGIN = 1e-5;
} // namespace

GaugeBar::GaugeBar(std::string name, engine::Vector2 size, engine::Color fill)
    : engine::Node2D(std::move(name)), size_(size), fill_(fill) {}

void GaugeBar::change_value(double value) {
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, MAX_VALUE);
    if (clamped == value_) return;
    value_ = clamped;
    const float width = width_for(value_, size_.x);
    find_same_width(width);
    if (width == width_) return;
    width_ = width;
    queue_redraw();
}

void GaugeBar::find_same_width(float width) {
    same_from_ = same_to_ = value_;
    const float length = size_.x;
    if (!(length > 0.0f && length < WHOLE_FLOAT_LIMIT)) return;
    // The width grows with the value, so the values between two that fill the same width fill it too.
    // The pixel's edges are estimated a hair inside and taken where they prove to fill it.
    const double per_pixel = MAX_VALUE / static_cast<double>(length);
    const double below = std::clamp(
        (static_cast<double>(width) - 0.5) * per_pixel * (1.0 + EDGE_MARGIN) + EDGE_MARGIN, 0.0, value_);
    const double above =
        std::clamp((static_cast<double>(width) + 0.5) * per_pixel * (1.0 - EDGE_MARGIN) - EDGE_MARGIN, value_,
                   MAX_VALUE);
    if (width_for(below, length) == width) same_from_ = below;
    if (width_for(above, length) == width) same_to_ = above;
}

void GaugeBar::set_fill_color(const engine::Color& color) {
    if (color == fill_) return;
    fill_ = color;
    queue_redraw();
}

float GaugeBar::width_for(double value, float length) {
    // Whole pixels on the pixel canvas: a bar moves when its fill crosses a pixel. Halves round away
    // from zero. A width from 0 up is rounded without the library call: below 2^23 its whole part and
    // what is left over are both exact in a float.
    const float width = static_cast<float>(value / MAX_VALUE) * length;
    if (!(width >= 0.0f && width < WHOLE_FLOAT_LIMIT)) return std::round(width);
    const auto whole = static_cast<float>(static_cast<int32_t>(width));
    return width - whole >= 0.5f ? whole + 1.0f : whole;
}

void GaugeBar::_draw(engine::CanvasDrawer& drawer) {
    drawer.draw_rect(engine::Rect2(engine::Vector2(), size_), TRACK_COLOR);
    const float width = fill_width();
    if (width > 0.0f)
        drawer.draw_rect(engine::Rect2(engine::Vector2(), engine::Vector2(width, size_.y)), fill_);
}

} // namespace game
