#pragma once

#include <functional>
#include <string_view>

#include "engine/core/ref_counted.h"
#include "engine/render/image_texture.h"

namespace engine {
class AudioServer;
class Node;
class SceneRegistry;
class TextureCache;
class TranslationServer;
} // namespace engine

namespace game {

// The engine's servers a node reaches through the tree it is in. A node outside any tree is connected
// to none: asking for one there is a connection fault (see ConnectionFaults), reported under `where`,
// and gives null (or, for the texts, an empty stand-in).
engine::TextureCache* tree_textures(const engine::Node& node, std::string_view where);
// The tree's texts. Outside a tree: the fault, and an empty catalogue in their place (every key is its
// own text, the locale the fallback one), so that the node still shows something.
engine::TranslationServer& tree_texts(const engine::Node& node, std::string_view where);
// The catalogue handed over; without one, the fault reported under `where` and the empty catalogue.
engine::TranslationServer& texts_or_fault(engine::TranslationServer* texts, std::string_view where);
// The same for a catalogue only read (a maker handed it as const).
const engine::TranslationServer& handed_texts(const engine::TranslationServer* texts, std::string_view where);
// For a node made before it is in a tree (its texts written as it is built): write is called with the
// catalogue of the tree each time the node enters one.
void write_texts_on_entering(engine::Node& node, std::function<void(const engine::TranslationServer&)> write);
engine::SceneRegistry* tree_scenes(const engine::Node& node, std::string_view where);
// The tree's sound server; null without a fault when the tree runs without sound.
engine::AudioServer* tree_audio(const engine::Node& node, std::string_view where);

// The texture at path from the node's tree's cache: null when the file cannot be read (with an error)
// or when the node is in no tree (a connection fault).
engine::Ref<engine::ImageTexture> load_texture(const engine::Node& node, std::string_view path);

} // namespace game
