/*
 * Turns rectangles of one texture into indexed triangles, collecting them until flush() hands both
 * lists to the render server and empties them. Texture coordinates are worked out against the base
 * texture as each quad is added, which is why set_texture() must drop the quads already collected.
 */
#include "engine/render/sprite_batch.h"

#include <cmath>

#include "engine/render/image_texture.h"
#include "engine/render/render_server.h"

namespace engine {

void SpriteBatch::set_texture(Ref<Texture> texture) {
    texture_ = std::move(texture);
    clear();
}

void SpriteBatch::add(const Rect2& src, const Rect2& dst, const Color& modulate, bool flip_h, bool flip_v,
                      float rotation) {
    ImageTexture* base = texture_ ? texture_->get_base() : nullptr;
    if (!base) return;
    Rect2 s = texture_->to_base_rect(src);
    if (!s.has_area()) return;
    const float bw = float(base->get_width()), bh = float(base->get_height());
    float u0 = s.position.x / bw, v0 = s.position.y / bh;
    float u1 = s.get_end().x / bw, v1 = s.get_end().y / bh;
    // Swapping coordinates mirrors the picture while the corners keep their order.
    if (flip_h) std::swap(u0, u1);
    if (flip_v) std::swap(v0, v1);
    Vector2 corners[4] = {dst.position, Vector2(dst.get_end().x, dst.position.y), dst.get_end(),
                          Vector2(dst.position.x, dst.get_end().y)};
    if (rotation != 0.0f) {
        Vector2 c = dst.get_center();
        for (Vector2& p : corners)
            p = c + (p - c).rotated(rotation);
    }
    const Vector2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    int first = int(vertices_.size());
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(Vertex{corners[i], modulate, uv[i]});
    // Both triangles share the diagonal from corner 0 to corner 2. The second quad has first = 4
    // and gets 4, 5, 6, 4, 6, 7.
    for (int i : {0, 1, 2, 0, 2, 3})
        indices_.push_back(first + i);
}

void SpriteBatch::clear() {
    vertices_.clear();
    indices_.clear();
}

void SpriteBatch::flush(RenderServer& server) {
    if (is_empty()) return;
    server.draw_geometry(texture_, vertices_, indices_);
    clear();
}

} // namespace engine
