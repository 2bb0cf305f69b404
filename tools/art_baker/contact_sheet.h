#pragma once

#include <vector>

#include "engine/render/image.h"
#include "palette.h"
#include "pixel_canvas.h"

namespace art {

// Lays icons out in labelled-by-order rows so a person can look at every figure at once: each
// group starts on a new row, icons are scaled by a whole number with nearest pixels.
class ContactSheet {
public:
    static constexpr int SCALE = 2;
    static constexpr int COLUMNS = 24;
    static constexpr int GAP = 4;

    // Starts a new group; its icons share one cell size (the largest icon of the group).
    void begin_group();
    void add(const PixelCanvas& icon);
    // The sheet in RGBA, coloured by the palette.
    engine::Image render(const Palette& palette) const;

private:
    std::vector<std::vector<PixelCanvas>> groups_;
};

} // namespace art
