#pragma once

#include <string>
#include <vector>

#include "palette.h"
#include "pixel_canvas.h"

namespace art {

// The battle effects and status icons, drawn from small drawing scripts ("effects/*.fx") with the
// project palette. A script holds any number of images:
//
//     image assets/status_icons/burn.png 16 16 [frames]
//     atlas assets/sprites/tiles.png 16 16 13 16   a grid of 13 columns and 16 rows of 16 x 16 cells
//     badge r            the round-cornered icon plate in that colour, with the outline
//     cell 2             the following commands draw into frame 2 (frames lie side by side)
//     tile 4 13          the following commands draw into the atlas cell of column 4, row 13
//     disc cx cy r key   | oval cx cy rx ry key | ring cx cy r width key
//     rect x0 y0 x1 y1 key | tri ax ay bx by cx cy key | line x0 y0 x1 y1 width key
//     dot x y key        | outline (a one-pixel outline round the current frame)
//     dither visible     (thins the current frame out by an ordered pattern)
//     mirror             (mirrors the current frame left to right)
//     define castle      the lines up to "end" are kept under that name, drawing nothing ...
//     end
//     use castle         ... and are drawn into the current frame here
//
// Coordinates are frame pixels. Every image is written as an RGBA PNG under the output folder.
class EffectArt {
public:
    struct Image {
        std::string path;
        int frame_width = 0;
        int frame_height = 0;
        int frames = 1;
        int columns = 1; // frames per row: all of them for a strip, the grid's columns for an atlas
        PixelCanvas canvas;
    };

    // Parses one script; false with "<line>: <message>" on the first bad line.
    bool parse(const std::string& text, const Palette& palette, std::string& error);
    // Reads every "*.fx" of the folder in name order; a missing folder is not an error.
    bool load_folder(const std::string& dir, const Palette& palette, std::string& error);
    const std::vector<Image>& images() const { return images_; }

private:
    std::vector<Image> images_;
};

} // namespace art
