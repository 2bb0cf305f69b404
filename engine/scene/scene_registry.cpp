/*
 * Keeps builder functions in a map ordered by path and runs the matching one on each request,
 * handing the tree to the caller and keeping no node itself.
 */
#include "engine/scene/scene_registry.h"

#include "engine/scene/node.h"

namespace engine {

SceneRegistry& SceneRegistry::get_singleton() {
    // Allocated and never deleted, so destructors of other statics can still use it at exit.
    static SceneRegistry* registry = new SceneRegistry();
    return *registry;
}

bool SceneRegistry::register_scene(std::string path, Builder builder) {
    if (path.empty() || !builder) return false;
    builders_[std::move(path)] = std::move(builder);
    return true;
}

void SceneRegistry::unregister_scene(std::string_view path) {
    auto it = builders_.find(path);
    if (it != builders_.end()) builders_.erase(it);
}

bool SceneRegistry::has_scene(std::string_view path) const {
    return builders_.find(path) != builders_.end();
}

std::vector<std::string> SceneRegistry::get_paths() const {
    std::vector<std::string> out;
    for (const auto& [path, builder] : builders_)
        out.push_back(path);
    return out;
}

std::unique_ptr<Node> SceneRegistry::instantiate(std::string_view path) const {
    auto it = builders_.find(path);
    if (it == builders_.end()) return nullptr;
    // The map entry is read again after the builder returns, so a builder may register other paths
    // but must not unregister its own.
    std::unique_ptr<Node> scene = it->second();
    if (scene) scene->set_scene_file_path(it->first);
    return scene;
}

} // namespace engine
