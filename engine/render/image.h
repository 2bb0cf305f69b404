#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/error.h"
#include "engine/core/rect2i.h"
#include "engine/core/vector2i.h"

struct SDL_Surface;

namespace engine {

// CPU pixels, 8 bits per channel, rows top to bottom without padding. A value type: copies are deep.
// Images loaded from files are always RGBA8; RGB8 exists for callers that build opaque data.
class Image {
public:
    enum Format { FORMAT_RGB8 = 0, FORMAT_RGBA8 = 1 };
    static constexpr int MAX_SIZE = 16384; // per side

    Image() = default;
    // A transparent (all zero) image; empty when a side is not in 1..MAX_SIZE.
    static Image create(int width, int height, Format format = FORMAT_RGBA8);
    // Takes the bytes as they are; empty (with an error) when the byte count does not match.
    static Image create_from_data(int width, int height, Format format, std::vector<uint8_t> data);
    // PNG, JPEG or WebP (anything SDL_image reads), converted to RGBA8. Empty with an error on failure.
    static Image load_from_file(std::string_view path);
    static Image load_from_memory(const void* bytes, size_t size);
    // Copies an SDL surface of any pixel format into an RGBA8 image.
    static Image from_surface(SDL_Surface* surface);

    bool is_empty() const { return width_ == 0 || height_ == 0; }
    int get_width() const { return width_; }
    int get_height() const { return height_; }
    Vector2i get_size() const { return {width_, height_}; }
    Format get_format() const { return format_; }
    int get_bytes_per_pixel() const { return format_ == FORMAT_RGBA8 ? 4 : 3; }
    const std::vector<uint8_t>& get_data() const { return data_; }
    uint8_t* ptrw() { return data_.data(); }

    // Changes the pixel layout in place; RGB8 -> RGBA8 gives opaque pixels, RGBA8 -> RGB8 drops alpha.
    void convert(Format format);

    // Out-of-range coordinates read as transparent black and are ignored on write.
    Color get_pixel(int x, int y) const;
    void set_pixel(int x, int y, const Color& color);
    // Raw 8-bit access for an RGBA8 image: 0xRRGGBBAA.
    uint32_t get_pixel_rgba32(int x, int y) const;
    void fill(const Color& color);

    // Copies src_rect of src to dst (replacing the pixels); both are clipped to both images.
    // The formats must match (error "Image formats differ" otherwise).
    void blit_rect(const Image& src, const Rect2i& src_rect, const Vector2i& dst);
    // Draws src_rect of src over this image with alpha ("over" compositing), clipped to this image.
    void blend_rect(const Image& src, const Rect2i& src_rect, const Vector2i& dst);
    // Multiplies every pixel's red, green and blue by the colour's (alpha unchanged).
    void multiply(const Color& tint);
    // A copy of the rectangle clipped to the image.
    Image get_region(const Rect2i& rect) const;

    // Writes a PNG with IMG_SavePNG. ERR_INVALID_DATA for an empty image, ERR_FILE_CANT_WRITE on failure.
    Error save_png(std::string_view path) const;

    // A surface viewing or copying the pixels as RGBA32 (caller frees with SDL_FreeSurface).
    SDL_Surface* to_surface() const;

    bool operator==(const Image& o) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    Format format_ = FORMAT_RGBA8;
    std::vector<uint8_t> data_;
};

} // namespace engine
