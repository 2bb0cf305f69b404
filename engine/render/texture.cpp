/*
 * Works out which pixels of the base image a texture shows, for drawing part of it or copying it
 * out.
 */
#include "engine/render/texture.h"

#include "engine/render/image_texture.h"

namespace engine {

Rect2 Texture::to_base_rect(const Rect2& src) const {
    Rect2 region = get_base_region();
    Rect2 r(region.position + src.position, src.size);
    // For a 16x16 region at (32, 0), src (8, 0) of size 16x16 becomes (40, 0) of size 8x16.
    return r.intersection(region);
}

Image Texture::get_image() const {
    ImageTexture* base = get_base();
    if (!base) return Image();
    Rect2 r = get_base_region();
    Image out =
        base->image().get_region(Rect2i(int(r.position.x), int(r.position.y), int(r.size.x), int(r.size.y)));
    out.convert(Image::FORMAT_RGBA8);
    return out;
}

} // namespace engine
