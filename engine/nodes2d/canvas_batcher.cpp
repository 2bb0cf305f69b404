/*
 * Holds back consecutive plain textured quads on one base texture and sends them to the server as
 * a single batch. A change of base texture, layer, z or clip, a special material, or a request for
 * the server itself flushes first, so draws arrive in call order.
 */
#include "engine/nodes2d/canvas_batcher.h"

#include "engine/render/image_texture.h"
#include "engine/render/render_server.h"

namespace engine {

RenderServer& CanvasBatcher::server() {
    flush();
    return server_;
}

void CanvasBatcher::set_layer_z(int layer, int z) {
    // Repeating the server's present layer and z must not split a batch.
    if (layer == server_.get_layer() && z == server_.get_z_index()) return;
    flush();
    server_.set_layer(layer);
    server_.set_z_index(z);
}

void CanvasBatcher::push_clip_rect(const Rect2& rect) {
    flush();
    server_.push_clip_rect(rect);
}

void CanvasBatcher::pop_clip_rect() {
    flush();
    server_.pop_clip_rect();
}

void CanvasBatcher::texture_quad(const Ref<Texture>& texture, const Rect2& src, const Rect2& dst,
                                 const Color& modulate, bool flip_h, bool flip_v, float rotation,
                                 const Material& material) {
    ImageTexture* base = texture ? texture->get_base() : nullptr;
    if (!base) return;
    if (material.mode != Material::NORMAL) {
        flush();
        server_.draw_texture_rect(texture, src, dst, modulate, flip_h, flip_v, rotation, material);
        return;
    }
    if (base != batch_base_) {
        flush();
        batch_base_ = base;
        batch_.set_texture(Ref<Texture>(base));
    }
    // The batch samples the base texture, so a source in the texture's own pixels is converted;
    // zero size selects its whole region.
    const bool whole = src.size.x == 0.0f && src.size.y == 0.0f;
    const Rect2 base_src = whole ? texture->get_base_region() : texture->to_base_rect(src);
    if (!base_src.has_area()) return;
    // Kept unconverted, because flush draws a lone quad from these values instead of from the
    // batch.
    if (pending_ == 0) first_ = Quad{texture, src, dst, modulate, flip_h, flip_v, rotation};
    batch_.add(base_src, dst, modulate, flip_h, flip_v, rotation);
    ++pending_;
}

void CanvasBatcher::flush() {
    if (pending_ == 1) {
        // One quad: a plain copy draws exactly the pixels a geometry call would approximate.
        batch_.clear();
        server_.draw_texture_rect(first_.texture, first_.src, first_.dst, first_.color, first_.flip_h,
                                  first_.flip_v, first_.rotation);
    } else if (pending_ > 1) {
        // Counts merged quads only; one drawn alone is left out.
        batched_quads_ += pending_;
        batch_.flush(server_);
    }
    pending_ = 0;
    first_.texture = Ref<Texture>();
}

} // namespace engine
