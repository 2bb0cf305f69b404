#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/render/texture.h"

namespace engine {

class RenderServer;

// Many textured quads of one texture (usually an atlas), drawn with a single geometry call.
// Fill it with add(), then flush() queues it on the render server as one draw command and empties it.
class SpriteBatch {
public:
    struct Vertex {
        Vector2 position;
        Color color;
        Vector2 uv; // normalised texture coordinates of the base texture
    };

    SpriteBatch() = default;
    explicit SpriteBatch(Ref<Texture> texture) : texture_(std::move(texture)) {}

    const Ref<Texture>& get_texture() const { return texture_; }
    // Changing the texture empties the batch.
    void set_texture(Ref<Texture> texture);

    // One quad: src in the texture's own pixels, dst on the canvas, rotation in radians about dst's
    // centre (clockwise on screen). Ignored when there is no texture.
    void add(const Rect2& src, const Rect2& dst, const Color& modulate = Color::white(), bool flip_h = false,
             bool flip_v = false, float rotation = 0.0f);
    size_t get_quad_count() const { return indices_.size() / 6; }
    bool is_empty() const { return indices_.empty(); }
    void clear();

    // Queues the quads as one command at the server's current layer, z and clip, then empties the
    // batch. Nothing is queued for an empty batch.
    void flush(RenderServer& server);

    const std::vector<Vertex>& get_vertices() const { return vertices_; }
    const std::vector<int>& get_indices() const { return indices_; }

private:
    Ref<Texture> texture_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

} // namespace engine
