#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;

// Scenes by path: each path ("scenes/screens/battle_scene") names a builder function that makes a
// fresh node tree. SceneTree::change_scene looks paths up here. The game registers its scenes at
// start-up in the process-wide registry (get_singleton()); tests may use their own.
class SceneRegistry {
public:
    using Builder = std::function<std::unique_ptr<Node>()>;

    static SceneRegistry& get_singleton();

    // Registers (or replaces) the builder of a path. An empty path or builder is refused (false).
    bool register_scene(std::string path, Builder builder);
    void unregister_scene(std::string_view path);
    bool has_scene(std::string_view path) const;
    // Every registered path, sorted.
    std::vector<std::string> get_paths() const;
    void clear() { builders_.clear(); }

    // A new instance of the scene, its scene_file_path set to the path; nullptr for an unknown path or
    // a builder that returned nothing.
    std::unique_ptr<Node> instantiate(std::string_view path) const;

private:
    std::map<std::string, Builder, std::less<>> builders_;
};

} // namespace engine
