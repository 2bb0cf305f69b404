#pragma once

#include <string>

#include "sheet_source.h"

namespace art {

// The JSON written beside each strip so the game can build its frame sets:
// {"frame_size": 32, "frame_count": 32, "animations": {"idle": {"first": 0, "count": 4, "fps": 6,
//  "loop": true, "hit_frame": -1}, ...}}. "hit_frame" counts from the animation's first frame.
class AnimationManifest {
public:
    static std::string text(const SheetSource& sheet, const ClassSource& cls);
};

} // namespace art
