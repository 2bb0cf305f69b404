/*
 * Builds, edits, loads and saves tightly packed 8-bit pixel buffers in memory, with SDL_image
 * doing the file decoding and encoding. Both loaders go through an SDL surface and from_surface,
 * which normalises the pixels to RGBA8, and saving takes the reverse path through to_surface. The
 * drawing methods share one clipping helper, so their inner loops index pixels without further
 * bounds checks. Failed construction or loading yields a default image of size 0x0, so callers
 * test is_empty rather than catch an error.
 */
#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/io/path.h"

namespace engine {

namespace {

// Maps a 0..1 channel to 0..255 with rounding, so 0.5 gives 127.5 and then 128. The negated test
// also sends NaN to 0, which a plain v <= 0 would let through to lround.
uint8_t to_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return uint8_t(std::lround(v * 255.0f));
}

bool valid_size(int width, int height) {
    return width > 0 && height > 0 && width <= Image::MAX_SIZE && height <= Image::MAX_SIZE;
}

// The part of src_rect inside src whose destination is inside dst_size, with the matching corner.
bool clip_copy(const Rect2i& src_rect, const Vector2i& src_size, const Vector2i& dst,
               const Vector2i& dst_size, Rect2i& out_src, Vector2i& out_dst) {
    Rect2i r = src_rect.intersection(Rect2i(Vector2i(), src_size));
    if (!r.has_area()) return false;
    // Whatever the intersection cut from the left or top of the source must shift the destination
    // too. A 4x4 src_rect at (-2, 0) drawn to (0, 0) becomes a 2 pixel wide source at x 0 landing
    // at x 2.
    Vector2i d = dst + (r.position - src_rect.position);
    // Clip against the destination.
    if (d.x < 0) {
        // d.x is negative here, so subtracting it moves the source right and adding it shrinks the
        // width: with d.x = -3, the first 3 columns are skipped. d.x is reset last because both
        // lines need its old value.
        r.position.x -= d.x;
        r.size.x += d.x;
        d.x = 0;
    }
    if (d.y < 0) {
        r.position.y -= d.y;
        r.size.y += d.y;
        d.y = 0;
    }
    r.size.x = std::min(r.size.x, dst_size.x - d.x);
    r.size.y = std::min(r.size.y, dst_size.y - d.y);
    // Clipping against the destination can leave a zero or negative size when the rectangle lies
    // wholly outside it, hence the second test. The outputs are written only on success.
    if (!r.has_area()) return false;
    out_src = r;
    out_dst = d;
    return true;
}

} // namespace

Image Image::create(int width, int height, Format format) {
    Image img;
    if (!valid_size(width, height)) {
        push_error("Image size out of range: {}x{}", width, height);
        return img;
    }
    img.width_ = width;
    img.height_ = height;
    img.format_ = format;
    // get_bytes_per_pixel reads format_, so format_ has to be set before this line.
    img.data_.assign(size_t(width) * size_t(height) * size_t(img.get_bytes_per_pixel()), 0);
    return img;
}

Image Image::create_from_data(int width, int height, Format format, std::vector<uint8_t> data) {
    Image img;
    if (!valid_size(width, height)) {
        push_error("Image size out of range: {}x{}", width, height);
        return img;
    }
    // The size comes from the format argument, since img still holds its default format at this
    // point.
    size_t expected = size_t(width) * size_t(height) * (format == FORMAT_RGBA8 ? 4u : 3u);
    if (data.size() != expected) {
        push_error("Image data has {} bytes, expected {}", data.size(), expected);
        return img;
    }
    img.width_ = width;
    img.height_ = height;
    img.format_ = format;
    img.data_ = std::move(data);
    return img;
}

Image Image::from_surface(SDL_Surface* surface) {
    if (!surface) return Image();
    // RGBA32 names the byte order in memory, R, G, B, A on any endianness, which is the layout
    // data_ uses. The result is a new surface owned here; the caller keeps and frees its own.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        push_error("Could not convert image pixels: {}", SDL_GetError());
        return Image();
    }
    Image img = create(rgba->w, rgba->h, FORMAT_RGBA8);
    if (!img.is_empty()) {
        SDL_LockSurface(rgba);
        const auto* src = static_cast<const uint8_t*>(rgba->pixels);
        size_t row = size_t(rgba->w) * 4;
        // Copies row by row because an SDL surface may pad its rows: pitch can exceed width * 4,
        // while data_ has no padding.
        for (int y = 0; y < rgba->h; ++y)
            std::copy_n(src + size_t(y) * rgba->pitch, row, img.data_.data() + y * row);
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    return img;
}

Image Image::load_from_file(std::string_view path) {
    std::string p = path::globalize(path);
    SDL_Surface* surface = IMG_Load(p.c_str());
    if (!surface) {
        push_error("Failed to load image \"{}\": {}", p, IMG_GetError());
        return Image();
    }
    Image img = from_surface(surface);
    SDL_FreeSurface(surface);
    return img;
}

Image Image::load_from_memory(const void* bytes, size_t size) {
    // SDL_RWFromConstMem takes the length as an int, so larger sizes are refused before the cast.
    if (!bytes || size == 0 || size > size_t(INT32_MAX)) {
        push_error("Failed to load image from memory: no data");
        return Image();
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
    // The 1 makes IMG_Load_RW close rw, even when decoding fails, so it must not be closed again
    // here.
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) {
        push_error("Failed to load image from memory: {}", IMG_GetError());
        return Image();
    }
    Image img = from_surface(surface);
    SDL_FreeSurface(surface);
    return img;
}

void Image::convert(Format format) {
    // An empty image has no pixels to rewrite but still takes on the new format.
    if (format == format_ || is_empty()) {
        format_ = format;
        return;
    }
    size_t n = size_t(width_) * size_t(height_);
    std::vector<uint8_t> out(n * (format == FORMAT_RGBA8 ? 4 : 3));
    for (size_t i = 0; i < n; ++i) {
        if (format == FORMAT_RGBA8) {
            std::copy_n(&data_[i * 3], 3, &out[i * 4]);
            out[i * 4 + 3] = 255;
        } else {
            std::copy_n(&data_[i * 4], 3, &out[i * 3]);
        }
    }
    data_ = std::move(out);
    format_ = format;
}

Color Image::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::transparent();
    // Pixels are row-major: in an RGBA8 image 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 =
    // 92.
    const uint8_t* p = &data_[(size_t(y) * width_ + x) * get_bytes_per_pixel()];
    return Color::from_rgba8(p[0], p[1], p[2], format_ == FORMAT_RGBA8 ? p[3] : 255);
}

uint32_t Image::get_pixel_rgba32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = &data_[(size_t(y) * width_ + x) * get_bytes_per_pixel()];
    uint8_t a = format_ == FORMAT_RGBA8 ? p[3] : 255;
    // Shifts make the value independent of the machine's byte order; bytes 18, 52, 86 with alpha
    // 255 give 0x123456FF.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | a;
}

void Image::set_pixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &data_[(size_t(y) * width_ + x) * get_bytes_per_pixel()];
    p[0] = to_byte(color.r);
    p[1] = to_byte(color.g);
    p[2] = to_byte(color.b);
    if (format_ == FORMAT_RGBA8) p[3] = to_byte(color.a);
}

void Image::fill(const Color& color) {
    // For RGB8 only the first three bytes are copied, so the colour's alpha is ignored.
    const uint8_t px[4] = {to_byte(color.r), to_byte(color.g), to_byte(color.b), to_byte(color.a)};
    int bpp = get_bytes_per_pixel();
    for (size_t i = 0; i < data_.size(); i += bpp)
        std::copy_n(px, bpp, &data_[i]);
}

void Image::blit_rect(const Image& src, const Rect2i& src_rect, const Vector2i& dst) {
    if (src.format_ != format_) {
        push_error("Image formats differ");
        return;
    }
    Rect2i r;
    Vector2i d;
    if (!clip_copy(src_rect, src.get_size(), dst, get_size(), r, d)) return;
    int bpp = get_bytes_per_pixel();
    for (int y = 0; y < r.size.y; ++y) {
        const uint8_t* s = &src.data_[(size_t(r.position.y + y) * src.width_ + r.position.x) * bpp];
        uint8_t* o = &data_[(size_t(d.y + y) * width_ + d.x) * bpp];
        std::memmove(o, s, size_t(r.size.x) * bpp); // src may be this very image
    }
}

// Unlike blit_rect, this accepts differing formats: each side has its own pixel stride, and an
// RGB8 side counts as opaque. Colours are not premultiplied, so the result is divided by the
// output alpha.
void Image::blend_rect(const Image& src, const Rect2i& src_rect, const Vector2i& dst) {
    Rect2i r;
    Vector2i d;
    if (!clip_copy(src_rect, src.get_size(), dst, get_size(), r, d)) return;
    int sbpp = src.get_bytes_per_pixel();
    int dbpp = get_bytes_per_pixel();
    for (int y = 0; y < r.size.y; ++y) {
        for (int x = 0; x < r.size.x; ++x) {
            const uint8_t* s = &src.data_[(size_t(r.position.y + y) * src.width_ + r.position.x + x) * sbpp];
            uint8_t* o = &data_[(size_t(d.y + y) * width_ + d.x + x) * dbpp];
            int sa = sbpp == 4 ? s[3] : 255;
            if (sa == 0) continue;
            int da = dbpp == 4 ? o[3] : 255;
            // out_a = sa + da * (1 - sa); out_c = (sc * sa + dc * da * (1 - sa)) / out_a, in 0..255 ints.
            int out_a = sa + (da * (255 - sa) + 127) / 255;
            for (int c = 0; c < 3; ++c) {
                // Both terms are scaled by 255 * 255 to stay in integers. For source 200 at alpha
                // 128 over an opaque 100, out_a is 255 and num is 9766500; adding half the divisor
                // and dividing by 65025 gives 150.
                int num = s[c] * sa * 255 + o[c] * da * (255 - sa);
                o[c] = uint8_t(out_a ? (num + out_a * 255 / 2) / (out_a * 255) : 0);
            }
            if (dbpp == 4) o[3] = uint8_t(out_a);
        }
    }
}

void Image::multiply(const Color& tint) {
    int bpp = get_bytes_per_pixel();
    const float m[3] = {tint.r, tint.g, tint.b};
    // Tints above 1 brighten until to_byte clamps: 200 becomes 100 at 0.5 and 255 at 2.
    for (size_t i = 0; i < data_.size(); i += bpp)
        for (int c = 0; c < 3; ++c)
            data_[i + c] = to_byte(data_[i + c] / 255.0f * m[c]);
}

Image Image::get_region(const Rect2i& rect) const {
    Rect2i r = rect.intersection(Rect2i(Vector2i(), get_size()));
    if (!r.has_area()) return Image();
    // Using the same format lets blit_rect's format check pass, and r is already clipped, so the
    // copy fills the whole result.
    Image out = create(r.size.x, r.size.y, format_);
    out.blit_rect(*this, r, Vector2i());
    return out;
}

SDL_Surface* Image::to_surface() const {
    if (is_empty()) return nullptr;
    // Converts a copy, leaving this image's format alone. The surface gets its own pixels, so it
    // stays valid after the image changes or is destroyed.
    Image rgba = *this;
    rgba.convert(FORMAT_RGBA8);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    size_t row = size_t(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::copy_n(rgba.data_.data() + y * row, row,
                    static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
    SDL_UnlockSurface(s);
    return s;
}

Error Image::save_png(std::string_view path) const {
    std::string p = path::globalize(path);
    if (is_empty()) {
        push_error("Cannot save an empty image to \"{}\"", p);
        return ERR_INVALID_DATA;
    }
    SDL_Surface* s = to_surface();
    // Emptiness was ruled out above, so a null here means SDL could not create the surface.
    if (!s) {
        push_error("Cannot save image to \"{}\": {}", p, SDL_GetError());
        return ERR_OUT_OF_MEMORY;
    }
    int rc = IMG_SavePNG(s, p.c_str());
    // Freed before rc is checked, so success and failure both release it.
    SDL_FreeSurface(s);
    if (rc != 0) {
        push_error("Cannot save image to \"{}\": {}", p, IMG_GetError());
        return ERR_FILE_CANT_WRITE;
    }
    return OK;
}

} // namespace engine
