#include "resources/tree_servers.h"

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

} // namespace

engine::TextureCache* tree_textures(const engine::Node& node, std::string_view where) {
    engine::SceneTree* tree = tree_of(node, "texture cache", where);
    return tree != nullptr ? &tree->textures() : nullptr;
}

engine::TranslationServer& tree_texts(const engine::Node& node, std::string_view where) {
    engine::SceneTree* tree = node.get_tree();
    return texts_or_fault(tree != nullptr ? &tree->translations() : nullptr, where);
}

engine::TranslationServer& texts_or_fault(engine::TranslationServer* texts, std::string_view where) {
    if (texts != nullptr) return *texts;
    ConnectionFaults::missing("translations", where);
    static engine::TranslationServer no_texts;
    return no_texts;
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
    engine::TextureCache* textures = tree_textures(node, path);
    return textures != nullptr ? textures->load(path) : engine::Ref<engine::ImageTexture>();
}

} // namespace game
