#include "engine/render/image_texture.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/render/render_server.h"

namespace engine {

ImageTexture::ImageTexture(Image image) : image_(std::move(image)) {
    image_.convert(Image::FORMAT_RGBA8);
}

ImageTexture::~ImageTexture() {
    release(pixels_);
    release(silhouette_);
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
    std::vector<uint8_t> data(rgba, rgba + size_t(width) * size_t(height) * 4);
    Image img = Image::create_from_data(width, height, Image::FORMAT_RGBA8, std::move(data));
    if (img.is_empty()) return Ref<ImageTexture>();
    return make_ref<ImageTexture>(std::move(img));
}

Ref<ImageTexture> ImageTexture::load(std::string_view path) {
    Image img = Image::load_from_file(path);
    if (img.is_empty()) return Ref<ImageTexture>();
    Ref<ImageTexture> tex = make_ref<ImageTexture>(std::move(img));
    tex->set_path(std::string(path));
    return tex;
}

ImageTexture* ImageTexture::get_base() const {
    return image_.is_empty() ? nullptr : const_cast<ImageTexture*>(this);
}

Rect2 ImageTexture::get_base_region() const {
    return Rect2(0, 0, float(get_width()), float(get_height()));
}

void ImageTexture::update(const Image& image) {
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

SDL_Texture* ImageTexture::upload(GpuCopy& copy, SDL_Renderer* renderer, uint64_t generation,
                                  bool silhouette) {
    if (image_.is_empty() || !renderer) return nullptr;
    if (copy.texture && copy.generation == generation && copy.version == version_) return copy.texture;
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
        copy.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         get_width(), get_height());
        if (!copy.texture) {
            push_error("Could not create texture {}x{}: {}", get_width(), get_height(), SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(copy.texture, SDL_ScaleModeNearest);
    }
    const std::vector<uint8_t>& px = image_.get_data();
    if (silhouette) {
        std::vector<uint8_t> white(px.size());
        for (size_t i = 0; i < px.size(); i += 4) {
            white[i] = white[i + 1] = white[i + 2] = 255;
            white[i + 3] = px[i + 3];
        }
        SDL_UpdateTexture(copy.texture, nullptr, white.data(), get_width() * 4);
    } else {
        SDL_UpdateTexture(copy.texture, nullptr, px.data(), get_width() * 4);
    }
    copy.generation = generation;
    copy.version = version_;
    ++upload_count_;
    return copy.texture;
}

SDL_Texture* ImageTexture::get_sdl_texture(SDL_Renderer* renderer, uint64_t renderer_generation) {
    return upload(pixels_, renderer, renderer_generation, false);
}

SDL_Texture* ImageTexture::get_sdl_silhouette(SDL_Renderer* renderer, uint64_t renderer_generation) {
    return upload(silhouette_, renderer, renderer_generation, true);
}

} // namespace engine
