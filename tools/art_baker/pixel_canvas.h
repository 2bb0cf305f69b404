#pragma once

#include <cstdint>
#include <vector>

namespace art {

// A square-or-not grid of palette indices (0 = transparent) with the few raster operations the
// painters need. Coordinates are frame pixels; writes outside the canvas are ignored.
class PixelCanvas {
public:
    PixelCanvas() = default;
    PixelCanvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    uint8_t get(int x, int y) const;
    void set(int x, int y, uint8_t index);
    bool empty_pixel(int x, int y) const { return get(x, y) == 0; }
    bool is_blank() const;

    // Pixels whose centre lies inside the shape; float coordinates in frame pixels.
    void fill_rect(float x0, float y0, float x1, float y1, uint8_t index);
    void fill_ellipse(float cx, float cy, float rx, float ry, uint8_t index);
    void fill_triangle(float ax, float ay, float bx, float by, float cx, float cy, uint8_t index);
    void draw_line(float x0, float y0, float x1, float y1, float thickness, uint8_t index);

    // Draws every non-transparent pixel of other on top of this canvas.
    void overlay(const PixelCanvas& other);
    // Adds a one-pixel ring of the outline index around every opaque pixel (4-neighbourhood).
    void add_outline(uint8_t outline_index);
    void mirror_horizontally();
    // Rotated copy about (cx, cy) by degrees clockwise, nearest pixel, then moved by (dx, dy).
    PixelCanvas rotated(float cx, float cy, float degrees, float dx = 0.0f, float dy = 0.0f) const;
    // Hides pixels by a 4x4 ordered dither so that about `visible` (0..1) of them remain.
    void dither(float visible);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace art
