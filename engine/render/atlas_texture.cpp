/*
 * Both lookups defer to the atlas, so get_base() recurses through nested atlases.
 */
#include "engine/render/atlas_texture.h"

#include "engine/render/image_texture.h"

namespace engine {

ImageTexture* AtlasTexture::get_base() const {
    return atlas_ ? atlas_->get_base() : nullptr;
}

Rect2 AtlasTexture::get_base_region() const {
    // Pairs with the null get_base() returns without an atlas.
    if (!atlas_) return Rect2();
    return atlas_->to_base_rect(region_);
}

} // namespace engine
