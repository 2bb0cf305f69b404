#pragma once

#include "engine/core/rect2.h"
#include "engine/core/vector2.h"

namespace engine {

// Where the logical canvas lands in an output (window or surface) of a given size: the largest whole
// scale that fits, centred, the rest letterboxed. An output smaller than the canvas gets the largest
// fractional scale below 1 that fits, so the whole picture stays visible.
struct CanvasViewport {
    float scale = 1.0f; // whole number unless the output is smaller than the canvas
    int x = 0;          // top-left corner of the canvas in the output, in output pixels
    int y = 0;
    int width = 0; // canvas size on the output
    int height = 0;

    static CanvasViewport compute(int output_width, int output_height, int canvas_width, int canvas_height);

    // Output pixel -> canvas coordinates, and back.
    Vector2 output_to_canvas(const Vector2& p) const;
    Vector2 canvas_to_output(const Vector2& p) const;
    Rect2 get_rect() const { return Rect2(float(x), float(y), float(width), float(height)); }
};

} // namespace engine
