/*
 * Picks the portrait for a stats dictionary: an ascended unit tries a texture built from its two
 * parent classes, then its stored ascension texture, and falls back to the plain character
 * texture.
 */
#include "scenes/screens/stat_portrait.h"

#include "resources/keys/unit_keys.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/objects/stat_colors.h"
#include "services/game_manager.h"

namespace game {

using engine::StringName;

using stat_colors::texture_of;

engine::Ref<engine::Texture> stat_portrait(const engine::Node& node, GameManager* gm,
                                           const engine::Dictionary& stats) {
    // A missing flag counts as not ascended.
    if (stats.get(StringName(keys::IS_ASCENDED), false).as_bool()) {
        if (gm != nullptr) {
            AscensionManager::ClassArray parents{
                gm->get_char_resource(
                    stats.get(StringName(keys::ASCENDED_CLASS1), std::string()).as_string()),
                gm->get_char_resource(
                    stats.get(StringName(keys::ASCENDED_CLASS2), std::string()).as_string())};
            AscensionManager* const builder = gm->ascensions();
            // Both parents must resolve; with one class found and the other null, the builder is
            // skipped and the stored texture is tried.
            if (parents[0] && parents[1] && builder != nullptr)
                if (auto tex = builder->get_ascension_texture(parents))
                    return engine::Ref<engine::Texture>(tex);
        }
        // Needs no game state, so it still works when gm is null.
        if (auto tex = texture_of(node, stats.get(StringName(keys::ASCENSION_TEXTURE)))) return tex;
    }
    // Also reached by ascended units whose earlier sources gave nothing; the result is returned
    // unchecked.
    return texture_of(node, stats.get(StringName(keys::CHARACTER_TEXTURE)));
}

} // namespace game
