#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/text_map.h"
#include "engine/render/image_texture.h"

namespace engine {

// One shared texture per path: loading the same path twice gives the same object. Failed loads are
// not remembered, so a file that appears later loads.
class TextureCache {
public:
    static TextureCache& get_singleton();

    // Loads (or returns the cached) texture; null with an error when the file cannot be read.
    Ref<ImageTexture> load(std::string_view path);
    bool has(std::string_view path) const;
    // The cached texture of a path, or null; never loads.
    Ref<ImageTexture> cached(std::string_view path) const;
    // Forgets one path or all of them; textures still held elsewhere stay valid.
    void erase(std::string_view path);
    void clear();
    size_t size() const { return textures_.size(); }

private:
    TextMap<Ref<ImageTexture>> textures_;
};

} // namespace engine
