/*
 * Fits the canvas into the output once, then maps points either way using the resulting scale and
 * corner.
 */
#include "engine/render/canvas_viewport.h"

#include <algorithm>
#include <cmath>

namespace engine {

CanvasViewport CanvasViewport::compute(int output_width, int output_height, int canvas_width,
                                       int canvas_height) {
    CanvasViewport v;
    if (output_width <= 0 || output_height <= 0 || canvas_width <= 0 || canvas_height <= 0) {
        // A zero scale marks an unusable viewport; output_to_canvas tests for it before dividing.
        v.scale = 0.0f;
        return v;
    }
    // Integer division drops the remainder: a 320x180 canvas in 1000x700 gives min(3, 3) = 3, so
    // 960x540 with its corner at (20, 80).
    int whole = std::min(output_width / canvas_width, output_height / canvas_height);
    if (whole >= 1) {
        v.scale = float(whole);
        v.width = canvas_width * whole;
        v.height = canvas_height * whole;
    } else {
        v.scale = std::min(float(output_width) / canvas_width, float(output_height) / canvas_height);
        // Flooring a very small scale could give 0, so each side keeps at least one pixel.
        v.width = std::max(1, int(std::floor(canvas_width * v.scale)));
        v.height = std::max(1, int(std::floor(canvas_height * v.scale)));
    }
    v.x = (output_width - v.width) / 2;
    v.y = (output_height - v.height) / 2;
    return v;
}

Vector2 CanvasViewport::output_to_canvas(const Vector2& p) const {
    if (scale <= 0.0f) return Vector2();
    return Vector2((p.x - float(x)) / scale, (p.y - float(y)) / scale);
}

Vector2 CanvasViewport::canvas_to_output(const Vector2& p) const {
    return Vector2(p.x * scale + float(x), p.y * scale + float(y));
}

} // namespace engine
