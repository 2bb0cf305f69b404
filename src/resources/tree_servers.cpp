/*
 * Connects a node to the services its scene tree owns. Node lookups go through one helper that
 * finds the tree and reports a fault under the caller's label when there is none. The caller then
 * gets null or, for texts, a shared empty catalogue, so code that shows text needs no null check.
 * Two functions start from a catalogue pointer instead of a node, and one puts off writing texts
 * until the node enters a tree.
 */
#include "resources/tree_servers.h"

#include <utility>

#include "engine/i18n/translation_server.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "resources/connection_faults.h"

namespace game {

namespace {

engine::SceneTree* tree_of(const engine::Node& node, std::string_view what, std::string_view where) {
    engine::SceneTree* tree = node.get_tree();
    if (tree == nullptr) ConnectionFaults::missing(what, where);
    return tree;
}

// What a node without texts shows by: every key its own text, the locale the fallback one.
engine::TranslationServer& no_texts() {
    // Made on first use and kept until the program ends, so the returned reference outlives the
    // nodes that use it.
    static engine::TranslationServer none;
    return none;
}

} // namespace

engine::TextureCache* tree_textures(const engine::Node& node, std::string_view where) {
    engine::SceneTree* tree = tree_of(node, "texture cache", where);
    return tree != nullptr ? &tree->textures() : nullptr;
}

engine::TranslationServer& tree_texts(const engine::Node& node, std::string_view where) {
    if (engine::SceneTree* tree = tree_of(node, "translations", where)) return tree->translations();
    return no_texts();
}

engine::TranslationServer& texts_or_fault(engine::TranslationServer* texts, std::string_view where) {
    if (texts != nullptr) return *texts;
    ConnectionFaults::missing("translations", where);
    return no_texts();
}

const engine::TranslationServer& handed_texts(const engine::TranslationServer* texts,
                                              std::string_view where) {
    return texts != nullptr ? *texts : texts_or_fault(nullptr, where);
}

void write_texts_on_entering(engine::Node& node,
                             std::function<void(const engine::TranslationServer&)> write) {
    engine::Node* self = &node;
    // Nothing is written now, even if the node is already in a tree. The signal means the node has
    // a tree, so get_tree() is used without a null check.
    node.tree_entered.connect(self,
                              [self, write = std::move(write)] { write(self->get_tree()->translations()); });
}

engine::SceneRegistry* tree_scenes(const engine::Node& node, std::string_view where) {
    engine::SceneTree* tree = tree_of(node, "scene registry", where);
    return tree != nullptr ? &tree->get_scene_registry() : nullptr;
}

engine::AudioServer* tree_audio(const engine::Node& node, std::string_view where) {
    engine::SceneTree* tree = tree_of(node, "audio server", where);
    return tree != nullptr ? tree->audio() : nullptr;
}

engine::Ref<engine::ImageTexture> load_texture(const engine::Node& node, std::string_view path) {
    // The path doubles as the place named in the fault.
    engine::TextureCache* textures = tree_textures(node, path);
    return textures != nullptr ? textures->load(path) : engine::Ref<engine::ImageTexture>();
}

} // namespace game
