/*
 * Keeps a picture's RGBA pixels in memory and derives from them, on demand, the copies a renderer
 * draws from. load() may note just a PNG's size and leave the decoding to decode_pending(), which
 * update() and the copying methods call before they touch image_. update() raises version_, and a
 * copy carries the version and renderer generation it was made for, so a mismatch in either has it
 * made again at the next request. SDL textures go through upload() and canvas words through
 * get_canvas_pixels(); both fill their buffers with convert(), which also settles opaque_.
 */
#include "engine/render/image_texture.h"

#include <algorithm>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/core/log.h"
#include "engine/io/path.h"
#include "engine/render/render_server.h"

namespace engine {

ImageTexture::ImageTexture(Image image) : image_(std::move(image)) {
    // convert() walks the data four bytes at a time, so image_ has to be RGBA8 whatever format
    // came in.
    image_.convert(Image::FORMAT_RGBA8);
}

ImageTexture::~ImageTexture() {
    release(pixels_);
    release(silhouette_);
    release(mirrored_);
}

Ref<ImageTexture> ImageTexture::create_from_image(const Image& image) {
    if (image.is_empty()) {
        push_error("Cannot create a texture from an empty image");
        return Ref<ImageTexture>();
    }
    return make_ref<ImageTexture>(image);
}

Ref<ImageTexture> ImageTexture::create_from_rgba(int width, int height, const uint8_t* rgba) {
    if (!rgba || width <= 0 || height <= 0) {
        push_error("Cannot create a texture from empty pixels");
        return Ref<ImageTexture>();
    }
    // Widened to size_t before multiplying, since a large width * height * 4 would overflow an
    // int.
    std::vector<uint8_t> data(rgba, rgba + size_t(width) * size_t(height) * 4);
    Image img = Image::create_from_data(width, height, Image::FORMAT_RGBA8, std::move(data));
    if (img.is_empty()) return Ref<ImageTexture>();
    return make_ref<ImageTexture>(std::move(img));
}

namespace {
// The size a PNG file's header gives, or nothing for a file that does not start as a PNG does.
std::optional<std::pair<int, int>> png_size(std::string_view path) {
    const std::string p = path::globalize(path);
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (f == nullptr) return std::nullopt;
    // 24 bytes reach just past the size: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // width at 16 and height at 20, both big-endian.
    unsigned char h[24];
    const size_t got = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    static constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got != sizeof h || std::memcmp(h, SIGNATURE, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0)
        return std::nullopt;
    auto be32 = [&h](int at) {
        return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | h[at + 3];
    };
    const uint32_t w = be32(16), hgt = be32(20);
    constexpr uint32_t LARGEST = 1u << 15;
    // A zero or very large size is not taken from the header; load() then decodes the file at once
    // instead.
    if (w == 0 || hgt == 0 || w > LARGEST || hgt > LARGEST) return std::nullopt;
    return std::make_pair(int(w), int(hgt));
}
} // namespace

void ImageTexture::decode_pending() const {
    // The acquire load pairs with the release store below: a thread that sees false here also sees
    // the finished image_.
    if (!pending_.load(std::memory_order_acquire)) return;
    std::call_once(decode_once_, [this] {
        Image img = Image::load_from_file(pending_path_);
        img.convert(Image::FORMAT_RGBA8);
        if (!img.is_empty() && (img.get_width() != header_width_ || img.get_height() != header_height_))
            push_error("Image \"{}\" is {}x{}, not the {}x{} of its header", pending_path_, img.get_width(),
                       img.get_height(), header_width_, header_height_);
        image_ = std::move(img);
        // Cleared last, and also when decoding failed: image_ is then empty, get_base() turns null
        // and the file is not tried again.
        pending_.store(false, std::memory_order_release);
    });
}

Ref<ImageTexture> ImageTexture::load(std::string_view path) {
    if (const auto size = png_size(path)) {
        Ref<ImageTexture> tex = make_ref<ImageTexture>();
        tex->pending_path_ = std::string(path);
        tex->header_width_ = size->first;
        tex->header_height_ = size->second;
        // Set after the path and the header size, which the getters and decode_pending() rely on
        // once the flag is true.
        tex->pending_.store(true, std::memory_order_release);
        tex->set_path(std::string(path));
        return tex;
    }
    Image img = Image::load_from_file(path);
    if (img.is_empty()) return Ref<ImageTexture>();
    Ref<ImageTexture> tex = make_ref<ImageTexture>(std::move(img));
    tex->set_path(std::string(path));
    return tex;
}

ImageTexture* ImageTexture::get_base() const {
    // Undecoded pixels count as present, so asking for the base does not force a decode.
    return image_.is_empty() && !is_pending() ? nullptr : const_cast<ImageTexture*>(this);
}

Rect2 ImageTexture::get_base_region() const {
    return Rect2(0, 0, float(get_width()), float(get_height()));
}

void ImageTexture::update(const Image& image) {
    // Uses up the one decode first. Otherwise pending_ would stay true and the file's pixels would
    // later replace the new ones.
    decode_pending();
    image_ = image;
    image_.convert(Image::FORMAT_RGBA8);
    ++version_;
}

void ImageTexture::release(GpuCopy& copy) {
    // A copy made by a renderer that has gone was destroyed with it.
    RenderServer* rs = RenderServer::get_singleton();
    if (copy.texture && rs && rs->get_generation() == copy.generation) SDL_DestroyTexture(copy.texture);
    copy = GpuCopy();
}

// Packs each pixel into one word. The RGBA bytes 255, 0, 0, 128 become 0x80FF0000, or 0x80FFFFFF
// for the silhouette. The mirror is the same words with each row reversed.
void ImageTexture::convert(Copy kind, std::vector<uint32_t>& argb) {
    const std::vector<uint8_t>& px = image_.get_data();
    argb.resize(px.size() / 4);
    uint8_t lowest_alpha = 255;
    const bool silhouette = kind == Copy::SILHOUETTE;
    for (size_t i = 0, p = 0; p < argb.size(); i += 4, ++p) {
        const uint32_t a = px[i + 3];
        lowest_alpha = std::min(lowest_alpha, px[i + 3]);
        argb[p] = silhouette ? (a << 24) | 0x00FFFFFFu
                             : (a << 24) | (uint32_t(px[i]) << 16) | (uint32_t(px[i + 1]) << 8) | px[i + 2];
    }
    if (kind == Copy::MIRRORED)
        for (size_t row = 0, w = size_t(get_width()); row < argb.size(); row += w)
            std::reverse(argb.begin() + ptrdiff_t(row), argb.begin() + ptrdiff_t(row + w));
    if (!silhouette) opaque_ = lowest_alpha == 255;
}

const uint32_t* ImageTexture::get_canvas_pixels(Copy kind, uint64_t renderer_generation) {
    decode_pending();
    if (image_.is_empty()) return nullptr;
    CanvasCopy& copy = canvas_copies_[static_cast<int>(kind)];
    // A new copy has version 0 while version_ starts at 1, so the first request converts. The
    // returned pointer holds until the next conversion of the same kind.
    if (copy.argb.empty() || copy.generation != renderer_generation || copy.version != version_) {
        convert(kind, copy.argb);
        copy.generation = renderer_generation;
        copy.version = version_;
        ++upload_count_;
    }
    return copy.argb.data();
}

SDL_Texture* ImageTexture::upload(GpuCopy& copy, SDL_Renderer* renderer, uint64_t generation, Copy kind) {
    decode_pending();
    if (image_.is_empty() || !renderer) return nullptr;
    if (copy.texture && copy.generation == generation && copy.version == version_) return copy.texture;
    // Same renderer but older pixels: the texture is kept and refilled unless the picture's size
    // has changed.
    if (copy.texture && copy.generation == generation) {
        int w = 0, h = 0;
        SDL_QueryTexture(copy.texture, nullptr, nullptr, &w, &h);
        if (w != get_width() || h != get_height()) {
            SDL_DestroyTexture(copy.texture);
            copy.texture = nullptr;
        }
    } else {
        copy.texture = nullptr; // stale: its renderer is gone
    }
    if (!copy.texture) {
        // The canvas's own pixel format: the software renderer blits such copies with its fastest
        // loops, without converting each pixel.
        copy.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         get_width(), get_height());
        if (!copy.texture) {
            push_error("Could not create texture {}x{}: {}", get_width(), get_height(), SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(copy.texture, SDL_ScaleModeNearest);
    }
    std::vector<uint32_t> argb;
    convert(kind, argb);
    // The pitch is in bytes: four for each ARGB word of a row.
    SDL_UpdateTexture(copy.texture, nullptr, argb.data(), get_width() * 4);
    copy.generation = generation;
    copy.version = version_;
    ++upload_count_;
    return copy.texture;
}

SDL_Texture* ImageTexture::get_sdl_texture(SDL_Renderer* renderer, uint64_t renderer_generation) {
    return upload(pixels_, renderer, renderer_generation, Copy::PIXELS);
}

SDL_Texture* ImageTexture::get_sdl_silhouette(SDL_Renderer* renderer, uint64_t renderer_generation) {
    return upload(silhouette_, renderer, renderer_generation, Copy::SILHOUETTE);
}

SDL_Texture* ImageTexture::get_sdl_mirrored(SDL_Renderer* renderer, uint64_t renderer_generation) {
    return upload(mirrored_, renderer, renderer_generation, Copy::MIRRORED);
}

} // namespace engine
