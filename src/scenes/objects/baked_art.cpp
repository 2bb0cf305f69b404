/*
 * Looks up optional pictures through a texture cache, giving null when the file is absent. The
 * overloads for a node and for a cache pointer both end in the one that takes a cache reference.
 */
#include "scenes/objects/baked_art.h"

#include <string>

#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/render/texture_cache.h"
#include "resources/connection_faults.h"
#include "resources/tree_servers.h"

namespace game {

engine::Ref<engine::Texture> baked_texture(engine::TextureCache& textures, std::string_view res_path) {
    // A cached picture is returned without asking the file system.
    if (engine::Ref<engine::ImageTexture> known = textures.cached(res_path))
        return engine::Ref<engine::Texture>(known);
    // The check comes before load, so a missing optional file is not passed to the loader.
    if (!engine::FileSystem::current().exists(engine::path::globalize(res_path))) return {};
    return engine::Ref<engine::Texture>(textures.load(res_path));
}

engine::Ref<engine::Texture> baked_texture(const engine::Node& node, std::string_view res_path) {
    engine::TextureCache* textures = tree_textures(node, res_path);
    return textures != nullptr ? baked_texture(*textures, res_path) : engine::Ref<engine::Texture>();
}

engine::Ref<engine::Texture> baked_texture(engine::TextureCache* textures, std::string_view res_path) {
    if (textures == nullptr) {
        ConnectionFaults::missing("texture cache", res_path);
        return {};
    }
    return baked_texture(*textures, res_path);
}

engine::Rect2 strip_frame(const engine::Ref<engine::Texture>& strip, int frame, float frame_width) {
    const float height = strip ? static_cast<float>(strip->get_height()) : 0.0f;
    // Frame 3 at width 32 starts at x 96. A null strip gives a height of 0, and the frame number
    // is not checked against the strip's width.
    return engine::Rect2(frame_width * static_cast<float>(frame), 0.0f, frame_width, height);
}

} // namespace game
