#pragma once

#include <cstdint>

#include "template_brush.h"

namespace art {

// Small effects drawn on the fx layer: hit flashes, slashes, muzzle flashes and the aura ring.
class EffectPainter {
public:
    static void burst(TemplateBrush& fx, float x, float y, float radius, uint8_t c);
    static void slash(TemplateBrush& fx, float cx, float cy, float radius, float end_degrees, uint8_t c);
    static void shot(TemplateBrush& fx, float x, float y, uint8_t c);
    static void streaks(TemplateBrush& fx, float x, float y, uint8_t c);
    // Twelve dots on an ellipse around the figure, turned by phase; nothing for a negative phase.
    static void aura(TemplateBrush& fx, int phase, float cx, float cy, uint8_t c);
};

} // namespace art
