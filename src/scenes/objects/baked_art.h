#pragma once

#include <string_view>

#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/render/texture.h"

namespace engine {
class Node;
class TextureCache;
} // namespace engine

namespace game {

// A texture the art baker wrote (a "res://assets/..." path), shared through a texture cache; null,
// silently, when the file is not there (some art is optional).
// From the cache handed over, by a maker that is not a node or loads before its node is in a tree.
engine::Ref<engine::Texture> baked_texture(engine::TextureCache& textures, std::string_view res_path);
// From the cache of the node's tree; a node outside any tree has none: a connection fault, and null.
engine::Ref<engine::Texture> baked_texture(const engine::Node& node, std::string_view res_path);
// From the cache a screen or battle was handed; none handed over is a connection fault, and null.
engine::Ref<engine::Texture> baked_texture(engine::TextureCache* textures, std::string_view res_path);

// The source rectangle of frame `frame` of a strip of square-or-not frames frame_width wide.
engine::Rect2 strip_frame(const engine::Ref<engine::Texture>& strip, int frame, float frame_width);

} // namespace game
