/*
 * Composes the frames of one class and lays them side by side in horizontal strips. For each frame
 * a pose is made, a painter fills separate body, arms, head and effect layers, and these are
 * turned, thinned, mirrored, outlined and copied to their column. Heroes also get each body layer
 * as a strip of its own, treated like the whole figure so that the strips line up.
 */
#include "strip_renderer.h"

#include "creature_painter.h"
#include "figure_layers.h"
#include "humanoid_painter.h"
#include "pose.h"

namespace art {

namespace {

// Copies unpainted pixels too, so the target column is replaced and not blended.
void blit(PixelCanvas& strip, const PixelCanvas& frame, int x0) {
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            strip.set(x0 + x, y, frame.get(x, y));
        }
    }
}

// Turn, thin out and mirror one layer the way the whole frame is treated. A falling figure turns
// backwards about its middle and sinks to the floor, so it stays inside its frame.
PixelCanvas finish(const PixelCanvas& layer, const Pose& pose, bool mirror, float pivot_x, float pivot_y) {
    // At a tilt of 90 in a 32-pixel frame, fall is 1 and the vertical shift is 18 * 0.55 = 9.9
    // pixels; at 45 it is half that.
    const float fall = pose.tilt / 90.0f;
    PixelCanvas out =
        pose.tilt != 0.0f ? layer.rotated(pivot_x, pivot_y, -pose.tilt, 0.0f, fall * pivot_y * 0.55f) : layer;
    // Thinning comes before the caller's outline, so the outline follows the pixels that are left.
    if (pose.reveal < 1.0f) {
        out.dither(pose.reveal);
    }
    if (mirror) {
        out.mirror_horizontally();
    }
    return out;
}

} // namespace

// The hit is resolved per class, so an override also changes the pose timing. An animation without
// a hit does not end the search.
int StripRenderer::segment_hit(const SheetSource& sheet, const ClassSource& cls,
                               const FrameSegment& segment) {
    for (const AnimationEntry& anim : sheet.animations()) {
        if (anim.segment == segment.pose) {
            const int hit = sheet.hit_frame(cls, anim);
            if (hit >= 0) {
                return hit;
            }
        }
    }
    return -1;
}

ClassStrips StripRenderer::render(const SheetSource& sheet, const ClassSource& cls, const ClassLook& look,
                                  const PartLibrary& parts) {
    const int size = sheet.frame_size();
    // Ten frames of 32 pixels make a strip 320 wide and 32 high.
    const int width = size * sheet.frame_count();
    const bool hero = sheet.kind() == SheetSource::HERO;
    ClassStrips strips{PixelCanvas(width, size), PixelCanvas(width, size), PixelCanvas(width, size),
                       PixelCanvas(width, size)};
    const float fsize = static_cast<float>(size);
    const float pivot_x = fsize * 0.5f;
    // The turning point scales with the frame: row 18 of 32, row 36 of 64.
    const float pivot_y = fsize * (18.0f / 32.0f);
    for (const FrameSegment& segment : sheet.segments()) {
        const int hit = segment_hit(sheet, cls, segment);
        for (int i = 0; i < segment.count; ++i) {
            const Pose pose = PoseTable::make(segment.pose, i, segment.count, hit);
            FigureLayers layers(size);
            if (look.body == "humanoid") {
                HumanoidPainter::paint(look, pose, layers);
            } else {
                CreaturePainter::paint(look, pose, parts, layers);
            }
            const bool mirror = !hero;
            // A copy, because the untouched layers are needed again for the hero strips. Arms
            // cover the body, and the head covers both.
            PixelCanvas figure = layers.body;
            figure.overlay(layers.arms);
            figure.overlay(layers.head);
            figure = finish(figure, pose, mirror, pivot_x, pivot_y);
            // Outlining the merged figure leaves no lines between its layers. The effects are laid
            // on afterwards and so get no outline.
            figure.add_outline(look.outline);
            // A default pose is passed so that the effects do not take on this frame's tilt or
            // reveal.
            figure.overlay(finish(layers.fx, Pose{}, mirror, pivot_x, pivot_y));
            // The third frame of a segment that starts at frame 4 lands at (4 + 2) * 32 = 192.
            const int x0 = (segment.first + i) * size;
            blit(strips.figure, figure, x0);
            // For a mob the three layer strips stay as they were constructed.
            if (hero) {
                PixelCanvas* targets[] = {&strips.body, &strips.arms, &strips.head};
                const PixelCanvas* sources[] = {&layers.body, &layers.arms, &layers.head};
                for (int k = 0; k < 3; ++k) {
                    // No mirroring, which matches the figure strip because heroes are not mirrored
                    // there either.
                    PixelCanvas part = finish(*sources[k], pose, false, pivot_x, pivot_y);
                    part.add_outline(look.outline);
                    blit(*targets[k], part, x0);
                }
            }
        }
    }
    return strips;
}

} // namespace art
