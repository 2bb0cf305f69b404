#pragma once

#include <atomic>
#include <mutex>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// A texture that owns its pixels. The GPU copy is made on first draw and again after update().
class ImageTexture : public Texture {
public:
    ImageTexture() = default;
    explicit ImageTexture(Image image);
    ~ImageTexture() override;
    const char* get_class_name() const override { return "ImageTexture"; }

    static Ref<ImageTexture> create_from_image(const Image& image);
    // Tightly packed RGBA bytes, width * height * 4 of them.
    static Ref<ImageTexture> create_from_rgba(int width, int height, const uint8_t* rgba);
    // Loads a file without the cache (see TextureCache for shared loads). Null with an error on failure.
    static Ref<ImageTexture> load(std::string_view path);

    // A PNG file is read in two steps: its size from its header at load, its pixels the first time
    // anything needs them (a draw, a copy of the image), so that a run that never draws, or a screen
    // that never shows a picture, never decodes it.
    int get_width() const override {
        return pending_.load(std::memory_order_acquire) ? header_width_ : image_.get_width();
    }
    int get_height() const override {
        return pending_.load(std::memory_order_acquire) ? header_height_ : image_.get_height();
    }
    ImageTexture* get_base() const override;
    Rect2 get_base_region() const override;

    // Replaces the pixels (any size); the GPU copy follows at the next draw.
    void update(const Image& image);
    const Image& image() const {
        decode_pending();
        return image_;
    }
    // Whether the pixels of the file have yet to be read.
    bool is_pending() const { return pending_.load(std::memory_order_acquire); }

    const std::string& get_path() const { return path_; }
    void set_path(std::string path) { path_ = std::move(path); }

    // The renderer's copy of the pixels, or of their white silhouette (same alpha, white colour),
    // made when missing or stale. Used by the render server.
    SDL_Texture* get_sdl_texture(SDL_Renderer* renderer, uint64_t renderer_generation);
    SDL_Texture* get_sdl_silhouette(SDL_Renderer* renderer, uint64_t renderer_generation);
    // The renderer's copy of the pixels mirrored left to right: a mirrored picture is then a plain
    // copy, which a software renderer draws without the scratch surfaces of a flipped one.
    SDL_Texture* get_sdl_mirrored(SDL_Renderer* renderer, uint64_t renderer_generation);
    // The pixels as the off-screen canvas reads them (ARGB words, rows of get_width()): the picture, its
    // white silhouette or its mirror left to right, made when missing or stale like the renderer's
    // copies (and counted as uploads). Null when there are no pixels.
    enum class Copy { PIXELS, SILHOUETTE, MIRRORED };
    const uint32_t* get_canvas_pixels(Copy kind, uint64_t renderer_generation);
    // Whether every pixel of the last upload was fully opaque (then a copy that is not faded covers
    // what is under it whatever the blend, so it is drawn without blending).
    bool is_opaque() const { return opaque_; }
    // Grows with every change of the pixels (update()).
    uint64_t get_version() const { return version_; }
    // Number of uploads so far (tests check that unchanged textures are not uploaded again).
    int64_t get_upload_count() const { return upload_count_; }

private:
    struct GpuCopy {
        SDL_Texture* texture = nullptr;
        uint64_t generation = 0;
        uint64_t version = 0;
    };
    struct CanvasCopy {
        std::vector<uint32_t> argb;
        uint64_t generation = 0;
        uint64_t version = 0;
    };
    // The pixels as ARGB words in `out`; notes their opacity when they are the picture's own.
    void convert(Copy kind, std::vector<uint32_t>& out);
    SDL_Texture* upload(GpuCopy& copy, SDL_Renderer* renderer, uint64_t generation, Copy kind);
    void release(GpuCopy& copy);
    void decode_pending() const;

    mutable Image image_;
    // The file whose pixels are still to be read, and its size from the header.
    std::string pending_path_;
    int header_width_ = 0;
    int header_height_ = 0;
    mutable std::atomic<bool> pending_{false};
    mutable std::once_flag decode_once_;
    std::string path_;
    uint64_t version_ = 1;
    GpuCopy pixels_;
    GpuCopy silhouette_;
    GpuCopy mirrored_;
    CanvasCopy canvas_copies_[3];
    int64_t upload_count_ = 0;
    bool opaque_ = false;
};

} // namespace engine
