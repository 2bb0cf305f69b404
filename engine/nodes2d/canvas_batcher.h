#pragma once

#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/render/material.h"
#include "engine/render/sprite_batch.h"
#include "engine/render/texture.h"

namespace engine {

class RenderServer;
class ImageTexture;

// Sits between the canvas traversal and the render server: textured quads in a row that share a
// base texture (plain material, same layer, z and clip) are merged into one geometry call; every
// other draw first flushes what is pending, so the drawing order is kept.
class CanvasBatcher {
public:
    explicit CanvasBatcher(RenderServer& server) : server_(server) {}
    ~CanvasBatcher() { flush(); }
    CanvasBatcher(const CanvasBatcher&) = delete;
    CanvasBatcher& operator=(const CanvasBatcher&) = delete;

    // The server, with anything pending flushed first (for direct draws).
    RenderServer& server();

    // Layer and z of the draws that follow.
    void set_layer_z(int layer, int z);
    void push_clip_rect(const Rect2& rect);
    void pop_clip_rect();

    // A quad of texture (src in its own pixels, empty = whole) on dst, rotated about dst's centre.
    void texture_quad(const Ref<Texture>& texture, const Rect2& src, const Rect2& dst, const Color& modulate,
                      bool flip_h, bool flip_v, float rotation, const Material& material);

    void flush();
    int64_t get_batched_quads() const { return batched_quads_; }

private:
    struct Quad {
        Ref<Texture> texture;
        Rect2 src;
        Rect2 dst;
        Color color;
        bool flip_h = false;
        bool flip_v = false;
        float rotation = 0.0f;
    };

    RenderServer& server_;
    SpriteBatch batch_;
    ImageTexture* batch_base_ = nullptr;
    Quad first_; // drawn on its own when the batch holds a single quad
    int pending_ = 0;
    int64_t batched_quads_ = 0;
};

} // namespace engine
