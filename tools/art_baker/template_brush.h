#pragma once

#include <cstdint>

#include "class_look.h"
#include "part_library.h"
#include "pixel_canvas.h"

namespace art {

// Draws in template units: a 32-pixel design grid with the feet on row 30, scaled to the frame
// (scale = frame size / 32) and to the figure's own size about the feet, then shifted by the pose.
class TemplateBrush {
public:
    static constexpr float TEMPLATE = 32.0f;
    static constexpr float ANCHOR_X = 16.0f;
    static constexpr float ANCHOR_Y = 30.5f;

    TemplateBrush(PixelCanvas& canvas, float figure_scale, float dx, float dy);

    float to_x(float x) const;
    float to_y(float y) const;
    float unit() const { return unit_; }

    void rect(float x0, float y0, float x1, float y1, uint8_t c);
    void ellipse(float cx, float cy, float rx, float ry, uint8_t c);
    void triangle(float ax, float ay, float bx, float by, float cx, float cy, uint8_t c);
    void line(float x0, float y0, float x1, float y1, float thickness, uint8_t c);
    // One template pixel; on a figure drawn smaller than the template it still covers one frame
    // pixel, so eyes and other one-pixel details survive the shrinking.
    void dot(float x, float y, uint8_t c);
    // Grid cell (part's pivot) lands on template point (x, y); the grid turns by degrees clockwise
    // about that cell's centre. Colours come from the look's roles.
    void stamp(const PartGrid& part, float x, float y, float degrees, const ClassLook& look,
               bool flip = false);
    // A head grid: its top-left on template (x, y), no pivot.
    void stamp_at(const PartGrid& part, float x, float y, const ClassLook& look);

private:
    PixelCanvas& canvas_;
    float unit_;  // frame pixels per template pixel
    float frame_; // frame pixels per template pixel before the figure scale
    float dx_;
    float dy_;
};

} // namespace art
