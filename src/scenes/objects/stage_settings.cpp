#include "scenes/objects/stage_settings.h"

#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "resources/tag_parser.h"
#include "services/game_manager.h"

namespace game {

GameManager* find_game_manager(const engine::Node* node) {
    if (node == nullptr || !node->is_inside_tree()) return GameManager::get_singleton();
    engine::Node* found = node->get_tree()->get_first_node_in_group(engine::StringName(GameManager::GROUP));
    if (auto* gm = dynamic_cast<GameManager*>(found)) return gm;
    return GameManager::get_singleton();
}

double setting_number(const GameManager* gm, std::string_view key, double fallback) {
    if (gm == nullptr) return fallback;
    // Asked for every floating text: one lookup by name, no copy of the value.
    const engine::Variant* value = gm->settings().getptr(engine::StringName(key));
    return value != nullptr ? TagParser::number(*value) : fallback;
}

bool setting_flag(const GameManager* gm, std::string_view key, bool fallback) {
    return setting_number(gm, key, fallback ? 1.0 : 0.0) != 0.0;
}

} // namespace game
