#include "scenes/managers/mob_manager.h"

#include <algorithm>

#include "scenes/managers/spawn_node.h"

namespace game {

Mob* MobManager::spawn_mob(const engine::Ref<CharClass>& target_resource, SpawnNode* target_point,
                           double level, double hp_mult, bool tough, int64_t special_type, bool summoned,
                           double speed_scale) {
    Mob* mob = nullptr;
    while (!available_mobs.empty() && mob == nullptr) {
        mob = available_mobs.front().get();
        available_mobs.pop_front();
    }
    if (mob == nullptr) {
        if (!mob_scene) return nullptr;
        std::unique_ptr<Mob> made = mob_scene();
        if (!made) return nullptr;
        if (prepare_mob) prepare_mob(*made);
        mob = made.get();
        add_child(std::move(made));
        ++mobs_created_;
    }
    mob->mob_resource = target_resource;
    // A pooled mob that fought as a debug-room anti-hero is a plain mob again.
    mob->antihero = false;
    mob->starting_level = level;
    mob->point_id = target_point != nullptr ? target_point->mob_id : -1;
    mob->special_type = special_type;
    mob->is_summon = summoned;
    mob->is_tough = tough;
    mob->hp_multiplier = hp_mult;
    mob->change_speed_scale(speed_scale, 1.0);
    if (target_point != nullptr) mob->set_position(target_point->get_position());
    mob->define_mob();
    return mob;
}

void MobManager::mob_available(Mob* target_mob) {
    if (target_mob == nullptr) return;
    for (const auto& w : available_mobs)
        if (w.get() == target_mob) return;
    available_mobs.emplace_back(target_mob);
}

void MobManager::removed_mob(Mob* target_mob) {
    available_mobs.erase(std::remove_if(available_mobs.begin(), available_mobs.end(),
                                        [&](const engine::WeakRef<Mob>& w) { return w.get() == target_mob; }),
                         available_mobs.end());
}

} // namespace game
