/*
 * Builds the manifest text by hand in one pass over the sheet's animations; the class matters only
 * for the hit frame, so two classes of one sheet can differ there.
 */
#include "animation_manifest.h"

namespace art {

std::string AnimationManifest::text(const SheetSource& sheet, const ClassSource& cls) {
    std::string out = "{\n";
    out += "    \"frame_size\": " + std::to_string(sheet.frame_size()) + ",\n";
    out += "    \"frame_count\": " + std::to_string(sheet.frame_count()) + ",\n";
    out += "    \"animations\": {";
    bool first = true;
    for (const AnimationEntry& anim : sheet.animations()) {
        const FrameSegment* seg = sheet.segment(anim.segment);
        // The separator goes before each entry, not after it, because JSON allows no comma after
        // the last one.
        out += first ? "\n" : ",\n";
        first = false;
        out += "        \"" + anim.name + "\": {\"first\": " + std::to_string(seg->first) +
               ", \"count\": " + std::to_string(seg->count) + ", \"fps\": " + std::to_string(anim.fps) +
               ", \"loop\": " + (anim.loop ? "true" : "false") +
               ", \"hit_frame\": " + std::to_string(sheet.hit_frame(cls, anim)) + "}";
    }
    out += "\n    }\n}\n";
    return out;
}

} // namespace art
