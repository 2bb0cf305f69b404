#pragma once

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/variant.h"
#include "engine/render/texture.h"
#include "scenes/objects/stat_colors.h"

namespace game {

// The portrait of a battle-stat dictionary's hero: for an ascended hero the picture of its two parent
// classes, else the picture at its "character_texture" (only a safe image path, see load_portrait).
engine::Ref<engine::Texture> stat_portrait(const engine::Dictionary& stats);
using stat_colors::texture_of;

} // namespace game
