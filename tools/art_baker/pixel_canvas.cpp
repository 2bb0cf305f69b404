/*
 * Rasterises shapes into a grid of palette indices and transforms whole grids. Shapes go through
 * set(), which clips, so callers may draw partly or wholly off the canvas. Rectangles, ellipses
 * and triangles test pixel centres, at x + 0.5 and y + 0.5, and lines are built from small
 * rectangles. Index 0 counts as empty in overlay, outline and dither alike, so drawing a shape
 * with 0 erases.
 */
#include "pixel_canvas.h"
#include "art_math.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// Holds each threshold from 0 to 15 once, scattered so that any cut-off leaves an even pattern.
constexpr int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

} // namespace

// pixels_ is sized from the clamped members, which works because width_ and height_ are declared
// before it. A negative size gives an empty canvas.
PixelCanvas::PixelCanvas(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {}

// Outside the canvas reads as transparent; add_outline and rotated rely on this at the borders.
uint8_t PixelCanvas::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void PixelCanvas::set(int x, int y, uint8_t index) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = index;
}

bool PixelCanvas::is_blank() const {
    return std::all_of(pixels_.begin(), pixels_.end(), [](uint8_t p) { return p == 0; });
}

// Corners may come in either order. The left and top edges are inclusive, the right and bottom
// ones exclusive: 10.5 to 12.5 fills columns 10 and 11. Rectangles that share an edge therefore
// neither overlap nor leave a gap, but one thinner than a pixel can miss every centre: 10.6 to
// 11.4 draws nothing.
void PixelCanvas::fill_rect(float x0, float y0, float x1, float y1, uint8_t index) {
    if (x1 < x0) {
        std::swap(x0, x1);
    }
    if (y1 < y0) {
        std::swap(y0, y1);
    }
    const int ix0 = static_cast<int>(std::ceil(x0 - 0.5f));
    const int ix1 = static_cast<int>(std::ceil(x1 - 0.5f));
    const int iy0 = static_cast<int>(std::ceil(y0 - 0.5f));
    const int iy1 = static_cast<int>(std::ceil(y1 - 0.5f));
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            set(x, y, index);
        }
    }
}

// Scales each pixel centre into a unit circle and keeps those at distance 1 or less. The box may
// be a little too large, since the test decides.
void PixelCanvas::fill_ellipse(float cx, float cy, float rx, float ry, uint8_t index) {
    if (rx <= 0.0f || ry <= 0.0f) {
        return;
    }
    const int x0 = static_cast<int>(std::floor(cx - rx));
    const int x1 = static_cast<int>(std::ceil(cx + rx));
    const int y0 = static_cast<int>(std::floor(cy - ry));
    const int y1 = static_cast<int>(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
            const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) {
                set(x, y, index);
            }
        }
    }
}

// Computes three edge weights per pixel centre and fills where none is negative. For (0,0), (4,0),
// (0,4) the area term is 16, and pixel (0,0) gets 0.75, 0.125 and 0.125. Dividing by the signed
// area makes the corner order irrelevant.
void PixelCanvas::fill_triangle(float ax, float ay, float bx, float by, float cx, float cy, uint8_t index) {
    const int x0 = static_cast<int>(std::floor(std::min({ax, bx, cx})));
    const int x1 = static_cast<int>(std::ceil(std::max({ax, bx, cx})));
    const int y0 = static_cast<int>(std::floor(std::min({ay, by, cy})));
    const int y1 = static_cast<int>(std::ceil(std::max({ay, by, cy})));
    const auto edge = [](float px, float py, float qx, float qy, float x, float y) {
        return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    const float area = edge(ax, ay, bx, by, cx, cy);
    // Corners on one line enclose nothing, and the weights below would divide by almost zero.
    if (std::fabs(area) < 1e-4f) {
        return;
    }
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float w0 = edge(bx, by, cx, cy, px, py) / area;
            const float w1 = edge(cx, cy, ax, ay, px, py) / area;
            const float w2 = edge(ax, ay, bx, by, px, py) / area;
            // Zero counts as inside, so two triangles sharing an edge leave no seam between them.
            if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f) {
                set(x, y, index);
            }
        }
    }
}

void PixelCanvas::draw_line(float x0, float y0, float x1, float y1, float thickness, uint8_t index) {
    const float length = std::hypot(x1 - x0, y1 - y0);
    // Two stamps per pixel of length keep the line unbroken: length 3 takes 6 steps and 7 stamps.
    // The minimum of 1 avoids dividing by zero when both ends coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(length * 2.0f)));
    // Thinner lines are widened to one pixel, as a narrower square could fall between pixel
    // centres. The square also extends the line past both ends by this half width.
    const float half = std::max(thickness, 1.0f) * 0.5f;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float x = x0 + (x1 - x0) * t;
        const float y = y0 + (y1 - y0) * t;
        fill_rect(x - half, y - half, x + half, y + half, index);
    }
}

// Aligns both canvases at the top left and covers only the area they share.
void PixelCanvas::overlay(const PixelCanvas& other) {
    for (int y = 0; y < std::min(height_, other.height_); ++y) {
        for (int x = 0; x < std::min(width_, other.width_); ++x) {
            const uint8_t p = other.get(x, y);
            if (p != 0) {
                set(x, y, p);
            }
        }
    }
}

// Pixels already in the outline colour grow no ring of their own, so a second call with the same
// index adds nothing. A figure touching the canvas border gets no ring on that side.
void PixelCanvas::add_outline(uint8_t outline_index) {
    const PixelCanvas source = *this;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (source.get(x, y) != 0) {
                continue;
            }
            const bool near = (source.get(x - 1, y) != 0 && source.get(x - 1, y) != outline_index) ||
                              (source.get(x + 1, y) != 0 && source.get(x + 1, y) != outline_index) ||
                              (source.get(x, y - 1) != 0 && source.get(x, y - 1) != outline_index) ||
                              (source.get(x, y + 1) != 0 && source.get(x, y + 1) != outline_index);
            if (near) {
                set(x, y, outline_index);
            }
        }
    }
}

void PixelCanvas::mirror_horizontally() {
    for (int y = 0; y < height_; ++y) {
        // Stops at half the width, since going further would swap the pairs back. An odd width
        // leaves the middle column in place.
        for (int x = 0; x < width_ / 2; ++x) {
            const uint8_t a = get(x, y);
            set(x, y, get(width_ - 1 - x, y));
            set(width_ - 1 - x, y, a);
        }
    }
}

// Works backwards from each target pixel to its source, so the result has no holes. At 90 degrees
// the pixel right of the centre reads the one above it, which is a clockwise turn. Whatever turns
// or moves past the border is lost.
PixelCanvas PixelCanvas::rotated(float cx, float cy, float degrees, float dx_out, float dy_out) const {
    PixelCanvas out(width_, height_);
    const float r = degrees * PI / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // inverse rotation of the destination pixel centre
            const float dx = static_cast<float>(x) + 0.5f - dx_out - cx;
            const float dy = static_cast<float>(y) + 0.5f - dy_out - cy;
            const float sx = c * dx + s * dy + cx;
            const float sy = -s * dx + c * dy + cy;
            out.set(x, y, get(static_cast<int>(std::floor(sx)), static_cast<int>(std::floor(sy))));
        }
    }
    return out;
}

void PixelCanvas::dither(float visible) {
    // The number of thresholds kept out of 16: 0.5 keeps 8, 0 clears the canvas and 1 changes
    // nothing. The pattern is tied to canvas position, so raising the share adds pixels without
    // hiding any already shown.
    const int keep = static_cast<int>(std::lround(std::clamp(visible, 0.0f, 1.0f) * 16.0f));
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (BAYER[y & 3][x & 3] >= keep) {
                set(x, y, 0);
            }
        }
    }
}

} // namespace art
