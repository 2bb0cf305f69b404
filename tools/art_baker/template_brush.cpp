/*
 * Maps shapes from a fixed design grid to canvas pixels, so one set of coordinates serves every
 * frame and figure size. Positions go through to_x() and to_y(), which scale about the feet and
 * add the pose shift, while lengths such as radii and thickness are multiplied by the unit alone.
 * Part grids are drawn either cell by cell or, when turned, by looking up the grid cell behind
 * each canvas pixel.
 */
#include "template_brush.h"
#include "art_math.h"

#include <algorithm>
#include <cmath>

namespace art {

TemplateBrush::TemplateBrush(PixelCanvas& canvas, float figure_scale, float dx, float dy)
    : canvas_(canvas), frame_(static_cast<float>(canvas.width()) / TEMPLATE), dx_(dx), dy_(dy) {
    // Set in the body because unit_ is declared before frame_: in the initializer list it would be
    // computed from a frame_ that has no value yet.
    unit_ = frame_ * figure_scale;
}

// On a 64-pixel canvas at figure scale 0.5, frame_ is 2 and unit_ is 1: x = 16 stays at pixel 32
// and x = 20 lands at 36. The shift is in template units, so it shrinks with the figure.
float TemplateBrush::to_x(float x) const {
    return ANCHOR_X * frame_ + (x - ANCHOR_X + dx_) * unit_;
}

// The fixed point is y = 31, the lower edge of the feet row, so figures of any scale stand on the
// same ground line.
float TemplateBrush::to_y(float y) const {
    return (ANCHOR_Y + 0.5f) * frame_ + (y - ANCHOR_Y - 0.5f + dy_) * unit_;
}

void TemplateBrush::rect(float x0, float y0, float x1, float y1, uint8_t c) {
    canvas_.fill_rect(to_x(x0), to_y(y0), to_x(x1), to_y(y1), c);
}

void TemplateBrush::ellipse(float cx, float cy, float rx, float ry, uint8_t c) {
    canvas_.fill_ellipse(to_x(cx), to_y(cy), rx * unit_, ry * unit_, c);
}

void TemplateBrush::triangle(float ax, float ay, float bx, float by, float cx, float cy, uint8_t c) {
    canvas_.fill_triangle(to_x(ax), to_y(ay), to_x(bx), to_y(by), to_x(cx), to_y(cy), c);
}

void TemplateBrush::dot(float x, float y, uint8_t c) {
    const float x0 = to_x(x);
    const float x1 = to_x(x + 1.0f);
    const float y0 = to_y(y);
    const float y1 = to_y(y + 1.0f);
    // fill_rect takes the pixels whose centres lie inside: a cell narrower than a pixel may hold none
    const bool no_column = std::ceil(x0 - 0.5f) == std::ceil(x1 - 0.5f);
    const bool no_row = std::ceil(y0 - 0.5f) == std::ceil(y1 - 0.5f);
    // A cell from 10.6 to 11.1 holds no pixel centre, as both ends round up to 11. Its middle,
    // 10.85, then selects pixel 10.
    if (no_column || no_row) {
        canvas_.set(static_cast<int>(std::floor((x0 + x1) * 0.5f)),
                    static_cast<int>(std::floor((y0 + y1) * 0.5f)), c);
        return;
    }
    canvas_.fill_rect(x0, y0, x1, y1, c);
}

void TemplateBrush::line(float x0, float y0, float x1, float y1, float thickness, uint8_t c) {
    canvas_.draw_line(to_x(x0), to_y(y0), to_x(x1), to_y(y1), thickness * unit_, c);
}

void TemplateBrush::stamp(const PartGrid& part, float x, float y, float degrees, const ClassLook& look,
                          bool flip) {
    const float r = degrees * PI / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    const float reach = static_cast<float>(std::max(part.width(), part.height()) + 2);
    // pivot centre in frame pixels
    const float pcx = to_x(x + 0.5f);
    const float pcy = to_y(y + 0.5f);
    const int x0 = static_cast<int>(std::floor(pcx - reach * unit_));
    const int x1 = static_cast<int>(std::ceil(pcx + reach * unit_));
    const int y0 = static_cast<int>(std::floor(pcy - reach * unit_));
    const int y1 = static_cast<int>(std::ceil(pcy + reach * unit_));
    // Walking over canvas pixels and mapping each back to the grid leaves no holes in a turned or
    // enlarged part, as plotting cell by cell could.
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            // Offset of the pixel's centre from the pivot's centre, in template units.
            const float fx = (static_cast<float>(px) + 0.5f - pcx) / unit_;
            const float fy = (static_cast<float>(py) + 0.5f - pcy) / unit_;
            // undo the clockwise turn
            float gx = c * fx + s * fy;
            const float gy = -s * fx + c * fy;
            // Flipping after the turn is undone mirrors the grid in its own space, so the drawn
            // part still turns clockwise.
            if (flip) {
                gx = -gx;
            }
            // Offset 0 is the centre of the pivot cell, hence the half: 0.4 stays in that cell,
            // and 0.7 gives floor(1.2) = 1, one cell to the right.
            const int cx = static_cast<int>(std::floor(gx + 0.5f)) + part.pivot_x;
            const int cy = static_cast<int>(std::floor(gy + 0.5f)) + part.pivot_y;
            // The box is larger than the grid, so this relies on at() accepting cells outside it.
            const uint8_t color = look.grid_color(part.at(cx, cy));
            // Color 0 leaves the canvas as it is, so whatever was drawn earlier shows through.
            if (color != 0) {
                canvas_.set(px, py, color);
            }
        }
    }
}

// Neighbouring cells share an edge computed from the same coordinate, so they meet without a gap
// or an overlap at fractional scales.
void TemplateBrush::stamp_at(const PartGrid& part, float x, float y, const ClassLook& look) {
    for (int gy = 0; gy < part.height(); ++gy) {
        for (int gx = 0; gx < part.width(); ++gx) {
            const uint8_t color = look.grid_color(part.at(gx, gy));
            if (color != 0) {
                rect(x + static_cast<float>(gx), y + static_cast<float>(gy), x + static_cast<float>(gx + 1),
                     y + static_cast<float>(gy + 1), color);
            }
        }
    }
}

} // namespace art
