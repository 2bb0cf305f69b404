#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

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
    // Forgets one path or all of them; textures still held elsewhere stay valid.
    void erase(std::string_view path);
    void clear();
    size_t size() const { return textures_.size(); }

private:
    std::unordered_map<std::string, Ref<ImageTexture>> textures_;
};

} // namespace engine
