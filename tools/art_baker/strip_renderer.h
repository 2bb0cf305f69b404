#pragma once

#include "class_look.h"
#include "part_library.h"
#include "pixel_canvas.h"
#include "sheet_source.h"

namespace art {

// The strips of one class: the full figure, and for heroes its three ascension layers.
struct ClassStrips {
    PixelCanvas figure;
    PixelCanvas head;
    PixelCanvas arms;
    PixelCanvas body;
};

// Paints every frame of a sheet's layout for one class into horizontal strips.
class StripRenderer {
public:
    static ClassStrips render(const SheetSource& sheet, const ClassSource& cls, const ClassLook& look,
                              const PartLibrary& parts);
    // The hit frame the pose of a segment builds toward: that of the first animation that plays the
    // segment with a hit frame, -1 when none does.
    static int segment_hit(const SheetSource& sheet, const ClassSource& cls, const FrameSegment& segment);
};

} // namespace art
