/*
 * Chooses the units a hit can hop to next, submits the hop and limits how many effects are drawn
 * for it. candidates_same_side() narrows the distance-sorted list from nearby_same_side() to
 * targetable units not yet hit, and submit_hop() hands a chosen one to the caster's ability queue.
 * Drawing is decided separately by may_draw_hop(), which submit_hop() does not consult, so the
 * effect cap does not hold back the hit itself.
 */
#include "scenes/objects/follow_up_hits.h"

#include <algorithm>
#include <utility>

#include "engine/scene/scene_tree.h"
#include "interfaces/battle_director_interface.h"
#include "resources/keys/setting_keys.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/character.h"
#include "services/game_manager.h"

namespace game::follow_up {

using engine::Dictionary;
using engine::StringName;

bool usable_target(const Character* unit) {
    return unit != nullptr && unit->active && unit->presence().targetable();
}

// Returns the other active units on the unit's own side within range, nearest first. Sides are
// taken from the unit passed in, not from whoever cast the ability. Without a director the list is
// empty.
std::vector<Character*> nearby_same_side(Character& unit, int64_t range) {
    std::vector<Character*> out;
    BattleDirectorInterface* director = unit.character_manager;
    if (director == nullptr) return out;
    AbilityManager* am = unit.ability_queue();
    Dictionary snapshot;
    if (am != nullptr) {
        snapshot = am->make_source_snapshot(&unit);
    } else {
        // A unit with no ability queue gets a minimal snapshot holding just its two side flags.
        snapshot.set(StringName("is_hero"), unit.is_hero());
        snapshot.set(StringName("is_mob"), unit.is_mob());
    }
    static const Dictionary own_side{{StringName("ally"), 1}};
    std::vector<Character*> side;
    director->get_targets_from_snapshot(snapshot, own_side, side);
    // Squared distances are compared, which spares the square roots: a range of 50 gives 2500, and
    // a unit at exactly 50 still counts.
    const double limit = static_cast<double>(range) * static_cast<double>(range);
    const engine::Vector2 here = unit.get_global_position();
    std::vector<std::pair<double, Character*>> by_distance;
    for (Character* other : side) {
        if (other == nullptr || other == &unit || !other->active) continue;
        const double d = here.distance_squared_to(other->get_global_position());
        if (d <= limit) by_distance.emplace_back(d, other);
    }
    // Stable, so units at equal distance keep the director's order.
    std::stable_sort(by_distance.begin(), by_distance.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out.reserve(by_distance.size());
    for (const auto& [d, other] : by_distance)
        out.push_back(other);
    return out;
}

// Keeps the nearest-first order, so the first entry is the closest unit still open to a hop.
std::vector<Character*> candidates_same_side(Character& unit, int64_t range, bool mob_side,
                                             const std::vector<engine::WeakRef<Character>>& hit) {
    std::vector<Character*> out;
    for (Character* c : nearby_same_side(unit, range)) {
        if (!usable_target(c)) continue;
        if (mob_side ? !c->is_mob() : !c->is_hero()) continue;
        // c is not null here, so a weak reference that yields null matches nothing.
        const bool already = std::any_of(hit.begin(), hit.end(),
                                         [c](const engine::WeakRef<Character>& h) { return h.get() == c; });
        if (!already) out.push_back(c);
    }
    return out;
}

void submit_hop(Character* caster, Character* target, const Dictionary& stats, const Dictionary& tags,
                double multiplier, const StringName& ability_name, int64_t cast_id) {
    // With no caster, target or queue the hop is dropped silently; callers get no result to check.
    if (caster == nullptr || target == nullptr) return;
    AbilityManager* am = caster->ability_queue();
    if (am == nullptr) return;
    am->submit_simple(caster, {target}, stats, tags, multiplier, ability_name, cast_id, ability_name, false,
                      0, true);
}

int64_t effect_cap(const GameManager* game) {
    // With no game manager the value 2 stands, which leads to the default cap of 150.
    int64_t setting = 2;
    if (const GameManager* gm = game)
        setting = gm->settings()
                      .get(StringName(keys::setting::VFX_LIMIT),
                           keys::setting_start_value(keys::setting::VFX_LIMIT))
                      .as_int();
    switch (setting) {
        case 0:
            return 50;
        case 1:
            return 100;
        default:
            return 150;
    }
}

bool may_draw_hop(const engine::Node& node, const engine::Node* arc_parent, const GameManager* game) {
    engine::SceneTree* tree = node.get_tree();
    if (tree == nullptr || arc_parent == nullptr) return false;
    // The cap itself still passes: with a cap of 50, a group of 50 allows one more effect and a
    // group of 51 does not.
    return tree->get_node_count_in_group(StringName(EFFECT_GROUP)) <= effect_cap(game);
}

} // namespace game::follow_up
