/*
 * Keeps one shared texture per path for the whole process. load() is what fills the map: a hit
 * returns the stored reference, and a miss loads the texture and stores it on success.
 */
#include "engine/render/texture_cache.h"

namespace engine {

TextureCache& TextureCache::get_singleton() {
    // Constructed on the first call, and every later call returns the same object.
    static TextureCache cache;
    return cache;
}

Ref<ImageTexture> TextureCache::load(std::string_view path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    std::string key(path);
    Ref<ImageTexture> tex = ImageTexture::load(key);
    // The map gets its own reference, leaving tex to be returned.
    if (tex) textures_.emplace(std::move(key), tex);
    return tex;
}

bool TextureCache::has(std::string_view path) const {
    return textures_.find(path) != textures_.end();
}

Ref<ImageTexture> TextureCache::cached(std::string_view path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? Ref<ImageTexture>() : it->second;
}

void TextureCache::erase(std::string_view path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) textures_.erase(it);
}

void TextureCache::clear() {
    textures_.clear();
}

} // namespace engine
