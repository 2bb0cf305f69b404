// The debug room's anti-heroes: saved heroes brought back as mobs of their own classes.

#include <algorithm>

#include "engine/core/log.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "scenes/managers/battle_antiheroes.h"
#include "scenes/managers/battle_spawn_points.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/mob_manager.h"
#include "scenes/managers/spawn_node.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;

BattleAntiheroes::BattleAntiheroes(CharacterManager& director, BattleSpawnPoints& points)
    : director_(director), points_(points) {}

void BattleAntiheroes::spawn_team() {
    GameManager* gm = director_.game();
    if (gm == nullptr) return;
    // The loop walks its own copy of the array, so entries added or removed during a spawn do not
    // shift it.
    const engine::Array team = gm->dev().antihero_array.duplicate(false);
    for (int64_t i = 0; i < team.size(); ++i)
        if (team[i].is_dictionary()) spawn(team[i].as_dictionary());
}

// The checks and the choice of a point come first; points are booked and game_active is set after
// the mob exists, so a failed spawn leaves no point taken. A random draw may already have been
// used by then.
bool BattleAntiheroes::spawn(const Dictionary& antihero_dict) {
    GameManager* gm = director_.game();
    if (gm == nullptr || director_.services().mob_manager == nullptr) return false;
    const std::string class_name = antihero_dict.get(StringName(keys::HERO_CLASS), "").as_string();
    // The class lookup falls back to the first hero for an unknown name; an anti-hero never does.
    engine::Ref<CharClass> cls = gm->get_char_resource(class_name);
    if (!cls || cls->char_name != class_name) {
        engine::push_error("spawn_antihero: no class record for " + class_name);
        return false;
    }
    RNG* streams = director_.random();
    if (streams == nullptr) return false;
    RNG& rng = *streams;
    // The range includes both ends, hence size minus one. An empty list gives null without using
    // up a draw.
    auto draw = [&rng](const std::vector<SpawnNode*>& points) -> SpawnNode* {
        if (points.empty()) return nullptr;
        return points[static_cast<size_t>(
            rng.randi_range(RNG::SPAWNING, 0, static_cast<int64_t>(points.size()) - 1))];
    };
    SpawnNode* point = nullptr;
    const engine::Variant* index = antihero_dict.getptr(StringName(keys::SPAWN_INDEX));
    // The key's presence decides, not its value, so a saved index of 0 counts. The row then comes
    // from the dictionary (1, the front, when absent) and not from the class.
    if (index != nullptr) {
        const int64_t row = antihero_dict.get(StringName(keys::ROW), int64_t{1}).as_int();
        const std::vector<SpawnNode*>& list = row == 0 ? points_.antihero_back() : points_.antihero_front();
        // The saved point, occupied or not; else any point of the row.
        for (SpawnNode* p : list)
            if (p != nullptr && p->id == index->as_int()) {
                point = p;
                break;
            }
        if (point == nullptr) point = draw(list);
    } else {
        const std::vector<SpawnNode*>& list =
            cls->char_row == 0 ? points_.antihero_back() : points_.antihero_front();
        // Without a saved index there is no doubling up: the point must be unoccupied and its
        // mob_id free as well. When none qualifies, draw returns null and the spawn fails.
        std::vector<SpawnNode*> free;
        for (SpawnNode* p : list)
            if (p != nullptr && !p->occupied && points_.mob_point_free(p->mob_id)) free.push_back(p);
        point = draw(free);
    }
    if (point == nullptr) return false;
    const double level = antihero_dict.get(StringName(keys::LEVEL), 1.0).as_float();
    Mob* mob = director_.services().mob_manager->spawn_mob(
        cls, point, level, 1.0, director_.waves().wave_type() == CharacterManager::Tough, Character::SPC_NONE,
        false, director_.current_speed_scale());
    if (mob == nullptr) return false;
    // Its blows land on heroes as a hero's would, not halved as a monster's.
    mob->antihero = true;
    director_.add_mob(mob);
    // Both marks are needed, because the search for a free point above reads the booking by mob_id
    // and the node's own occupied flag.
    points_.book_mob_point(point->mob_id);
    point->set_occupied(true);
    gm->run().game_active = true;
    return true;
}

} // namespace game
