#include "scenes/screens/menu_support.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "services/fade_manager.h"
#include "services/game_manager.h"

namespace game {

namespace {

FadeManager* find_fade(engine::Node& from) {
    engine::SceneTree* tree = from.get_tree();
    if (tree == nullptr) return nullptr;
    for (engine::Node* child : tree->get_root()->get_children())
        if (auto* fade = dynamic_cast<FadeManager*>(child)) return fade;
    return nullptr;
}

} // namespace

void fade_to_scene(engine::Node& from, std::string_view path) {
    if (FadeManager* fade = find_fade(from)) {
        fade->fade_to_scene(path);
        return;
    }
    engine::push_warning("No screen fade service: cannot change to " + std::string(path));
}

void fade_to_exit(engine::Node& from) {
    if (FadeManager* fade = find_fade(from)) {
        fade->fade_to_exit();
        return;
    }
    if (engine::SceneTree* tree = from.get_tree()) tree->notify_close_request();
}

std::string version_text() {
    char text[32];
    std::snprintf(text, sizeof text, "v. %.3f", GameManager::GAME_VERSION);
    return text;
}

engine::Display::VsyncMode vsync_mode(int64_t entry) {
    switch (entry) {
    case 1:
        return engine::Display::VSYNC_ENABLED;
    case 2:
        return engine::Display::VSYNC_DISABLED;
    default:
        return engine::Display::VSYNC_ADAPTIVE;
    }
}

} // namespace game
