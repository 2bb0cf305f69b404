/*
 * Stateless helpers that build small effects from the brush's dots and rectangles, placed relative
 * to a given point and in one colour.
 */
#include "effect_painter.h"
#include "art_math.h"

#include <cmath>

namespace art {

void EffectPainter::burst(TemplateBrush& fx, float x, float y, float radius, uint8_t c) {
    // Both bars are 2 * radius + 1 long and one pixel thick.
    fx.rect(x - radius, y - 0.5f, x + radius + 1.0f, y + 0.5f, c);
    fx.rect(x, y - radius - 0.5f, x + 1.0f, y + radius + 0.5f, c);
    fx.dot(x - radius * 0.6f, y - radius * 0.6f, c);
    fx.dot(x + radius * 0.6f, y + radius * 0.6f, c);
    fx.dot(x + radius * 0.6f, y - radius * 0.6f, c);
    fx.dot(x - radius * 0.6f, y + radius * 0.6f, c);
}

void EffectPainter::slash(TemplateBrush& fx, float cx, float cy, float radius, float end_degrees, uint8_t c) {
    // The arc covers the 80 degrees up to end_degrees in 11 dots. Angle 0 lies at cy - radius and
    // 90 at cx + radius.
    for (float d = end_degrees - 80.0f; d <= end_degrees; d += 8.0f) {
        const float r = d * PI / 180.0f;
        fx.dot(cx + radius * std::sin(r), cy - radius * std::cos(r), c);
    }
}

void EffectPainter::shot(TemplateBrush& fx, float x, float y, uint8_t c) {
    // The star's bar reaches x + 3.5, so it joins the streak starting at x + 3.
    burst(fx, x + 1.0f, y, 1.5f, c);
    fx.rect(x + 3.0f, y, x + 9.0f, y + 1.0f, c);
}

void EffectPainter::streaks(TemplateBrush& fx, float x, float y, uint8_t c) {
    fx.rect(x + 1.0f, y - 2.0f, x + 5.0f, y - 1.0f, c);
    fx.rect(x + 2.0f, y, x + 7.0f, y + 1.0f, c);
    fx.rect(x + 1.0f, y + 2.0f, x + 5.0f, y + 3.0f, c);
}

void EffectPainter::aura(TemplateBrush& fx, int phase, float cx, float cy, uint8_t c) {
    if (phase < 0) {
        return;
    }
    for (int i = 0; i < 12; ++i) {
        // Dots sit 30 degrees apart and each phase adds 12, so the picture repeats every 5 phases
        // (60 degrees).
        const float r = (static_cast<float>(i) * 30.0f + static_cast<float>(phase) * 12.0f) * PI / 180.0f;
        fx.dot(cx + 13.0f * std::sin(r), cy - 14.0f * std::cos(r), c);
    }
}

} // namespace art
