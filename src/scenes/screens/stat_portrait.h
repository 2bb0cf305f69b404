#pragma once

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/variant.h"
#include "engine/render/texture.h"
#include "scenes/objects/stat_colors.h"

namespace game {

class GameManager;

// The portrait of a battle-stat dictionary's hero: for an ascended hero the picture of its two parent
// classes (their records are the game state's, `game`), else the picture at its "character_texture" (only a
// safe image path, see load_portrait, from node's tree).
engine::Ref<engine::Texture> stat_portrait(const engine::Node& node, GameManager* game,
                                           const engine::Dictionary& stats);
using stat_colors::texture_of;

} // namespace game
