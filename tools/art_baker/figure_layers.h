#pragma once

#include "pixel_canvas.h"

namespace art {

// One frame of a figure as separate layers, bottom to top: body, arms, head; fx (effects and
// auras) sits on top of the finished, outlined figure and belongs to no ascension part.
struct FigureLayers {
    PixelCanvas body;
    PixelCanvas arms;
    PixelCanvas head;
    PixelCanvas fx;

    explicit FigureLayers(int size) : body(size, size), arms(size, size), head(size, size), fx(size, size) {}
};

} // namespace art
