#include "scenes/screens/stat_portrait.h"

#include "scenes/managers/ascension_manager.h"
#include "scenes/objects/stat_colors.h"
#include "services/game_manager.h"

namespace game {

using engine::StringName;

using stat_colors::texture_of;

engine::Ref<engine::Texture> stat_portrait(GameManager* gm, const engine::Dictionary& stats) {
    if (stats.get(StringName("is_ascended"), false).as_bool()) {
        if (gm != nullptr) {
            AscensionManager::ClassArray parents{
                gm->get_char_resource(stats.get(StringName("ascended_class1"), std::string()).as_string()),
                gm->get_char_resource(stats.get(StringName("ascended_class2"), std::string()).as_string())};
            if (parents[0] && parents[1])
                if (auto tex = AscensionManager::singleton().get_ascension_texture(parents))
                    return engine::Ref<engine::Texture>(tex);
        }
        if (auto tex = texture_of(stats.get(StringName("ascension_texture")))) return tex;
    }
    return texture_of(stats.get(StringName("character_texture")));
}

} // namespace game
