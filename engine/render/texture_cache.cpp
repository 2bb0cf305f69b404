#include "engine/render/texture_cache.h"

namespace engine {

TextureCache& TextureCache::get_singleton() {
    static TextureCache cache;
    return cache;
}

Ref<ImageTexture> TextureCache::load(std::string_view path) {
    std::string key(path);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    Ref<ImageTexture> tex = ImageTexture::load(key);
    if (tex) textures_.emplace(std::move(key), tex);
    return tex;
}

bool TextureCache::has(std::string_view path) const {
    return textures_.count(std::string(path)) > 0;
}

void TextureCache::erase(std::string_view path) {
    textures_.erase(std::string(path));
}

void TextureCache::clear() {
    textures_.clear();
}

} // namespace engine
