#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "engine/core/weak_ref.h"
#include "interfaces/scene_groups.h"

namespace engine {
class Node;
}

namespace game {

class Character;
class GameManager;

// What chains and bounces share: the candidates of a hop, the hop's hit and the effect cap.
namespace follow_up {

// The group of every live line and arc effect.
inline constexpr const char* EFFECT_GROUP = groups::CHAIN_LIGHTNING_EFFECT;

bool usable_target(const Character* unit);

// The other units of the unit's own side within range pixels of it, nearest first.
std::vector<Character*> nearby_same_side(Character& unit, int64_t range);

// nearby_same_side of unit kept to units that exist, are active and targetable, were not hit yet and
// are of the sequence's side (mobs when mob_side, else heroes).
std::vector<Character*> candidates_same_side(Character& unit, int64_t range, bool mob_side,
                                             const std::vector<engine::WeakRef<Character>>& hit);

// Submits one single-target injected hit through the delivery queue (a fresh cast id for 0).
void submit_hop(Character* caster, Character* target, const engine::Dictionary& stats,
                const engine::Dictionary& tags, double multiplier, const engine::StringName& ability_name,
                int64_t cast_id);

// The live-effect cap of the game state's "vfx_limit" setting: 50, 100 or 150 (the default 2 when
// unset or without a game state).
int64_t effect_cap(const GameManager* game);
// Whether a hop may be drawn: the node is in the tree, its arcs have a parent (the battle director's
// node, handed to the handler by its maker) and no more than the cap of effects are live.
bool may_draw_hop(const engine::Node& any_node_in_tree, const engine::Node* arc_parent,
                  const GameManager* game);

} // namespace follow_up
} // namespace game
