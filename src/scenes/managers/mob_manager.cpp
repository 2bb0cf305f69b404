/*
 * Fills a pooled or new mob with the values of one spawn, and hands mobs that leave play back to
 * the pool or has it forget them.
 */
#include "scenes/managers/mob_manager.h"

#include "scenes/managers/spawn_node.h"

namespace game {

Mob* MobManager::spawn_mob(const engine::Ref<CharClass>& target_resource, SpawnNode* target_point,
                           double level, double hp_mult, bool tough, int64_t special_type, bool summoned,
                           double speed_scale) {
    // The callback gives null when no scene is set or the scene makes nothing, hence the null
    // check below.
    Mob* mob = mobs_.take([this]() -> Mob* {
        if (!mob_scene) return nullptr;
        std::unique_ptr<Mob> made = mob_scene();
        if (!made) return nullptr;
        if (prepare_mob) prepare_mob(*made);
        return add_child(std::move(made));
    });
    if (mob == nullptr) return nullptr;
    mob->mob_resource = target_resource;
    // A pooled mob that fought as a debug-room anti-hero is a plain mob again.
    mob->antihero = false;
    mob->growth().set_starting_level(level);
    // Without a spawn point the id is -1 and no position is set here.
    mob->point_id = target_point != nullptr ? target_point->mob_id : -1;
    mob->loadout().set_special_type(special_type);
    mob->is_summon = summoned;
    mob->is_tough = tough;
    mob->hp_multiplier = hp_mult;
    mob->change_speed_scale(speed_scale, 1.0);
    if (target_point != nullptr) mob->set_position(target_point->get_position());
    // Comes last so that it works from this spawn's values, not those of the mob's previous use.
    mob->define_mob();
    return mob;
}

void MobManager::mob_available(Mob* target_mob) {
    mobs_.give_back(target_mob);
}

void MobManager::removed_mob(Mob* target_mob) {
    mobs_.forget(target_mob);
}

} // namespace game
