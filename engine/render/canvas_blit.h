#pragma once

// The off-screen canvas's own picture copies: nearest-neighbour, written straight into the canvas's
// ARGB pixels. They give exactly the pixels SDL's software renderer gives for the same copy (its
// cut of float rectangles to whole pixels, its clipping, its stretch steps, its turn and its blend
// arithmetic), without the scratch surfaces it makes for a stretched copy over the canvas edge or
// for a turned or mirrored one, and touching only the pixels that land inside the clip.

#include <cstdint>

namespace engine::canvas_blit {

enum class Blend { NONE, BLEND, ADD };

struct Canvas {
    uint32_t* pixels = nullptr; // ARGB
    int pitch = 0;              // in pixels
    int width = 0;
    int height = 0;
    // The clip: pixels [x0, x1) x [y0, y1), inside the canvas.
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

struct Picture {
    const uint32_t* pixels = nullptr; // ARGB, rows of `width` pixels
    int width = 0;
    int height = 0;
    bool opaque = false; // every pixel's alpha is 255: an unfaded blended copy is then a plain copy
};

struct Copy {
    // The part of the picture, in its pixels.
    int src_x = 0;
    int src_y = 0;
    int src_w = 0;
    int src_h = 0;
    // Where it lands on the canvas (positive sizes).
    float dst_x = 0.0f;
    float dst_y = 0.0f;
    float dst_w = 0.0f;
    float dst_h = 0.0f;
    double angle = 0.0; // degrees, clockwise, about the centre of dst
    bool flip_h = false;
    bool flip_v = false;
    // Colour and alpha modulation.
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    Blend blend = Blend::BLEND;
};

// A rectangle filled with a colour as SDL's software renderer fills it: corner and size cut to whole
// pixels (at least one each way), an opaque colour written as it is, a translucent one blended.
void fill_rect(const Canvas& canvas, float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b,
               uint8_t a);

// Untextured, blended triangles (three indices a triangle) as SDL's software renderer draws them: two
// triangles that make an upright rectangle of one colour become a filled rectangle, the others are
// rasterised by its rules (corners cut to whole pixels, pixel centres, top-left edges). Vertices are
// `count` records: x and y floats at `xy`, r, g, b, a bytes at `rgba`, `stride` bytes apart. False,
// with nothing drawn, for what it leaves to SDL: corners of different colours, corners far off the
// canvas or not numbers, indices out of range.
bool fill_triangles(const Canvas& canvas, const float* xy, const uint8_t* rgba, int stride, int count,
                    const int* indices, int index_count);

// Textured triangles (a batch of sprites), blended, as SDL's software renderer draws them: two that
// make an upright rectangle of one colour become a copy of the picture's part their corners' texture
// coordinates frame (`uv`, floats from 0 to 1, `stride` bytes apart like the rest), the others are
// copied texel by texel; all modulated by their colour. False, with nothing drawn, for lists it leaves
// to SDL: triangles with corners of different colours, coordinates outside the picture, and whatever
// fill_triangles leaves.
bool copy_triangles(const Canvas& canvas, const Picture& picture, const float* xy, const float* uv,
                    const uint8_t* rgba, int stride, int count, const int* indices, int index_count);

// Draws the copy onto the canvas. False, with nothing drawn, for a copy it leaves to SDL: a
// destination under a pixel or beyond 65535 pixels, a size or angle that is not a finite number.
bool draw(const Canvas& canvas, const Picture& picture, const Copy& copy);

} // namespace engine::canvas_blit
