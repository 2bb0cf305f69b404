#pragma once

#include <functional>
#include <memory>

#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/node.h"
#include "engine/scene/node_pool.h"
#include "resources/char_class.h"
#include "scenes/characters/mob.h"

namespace game {

class SpawnNode;

// The parent and pool of the battle's mobs: a mob that leaves play waits here, hidden, and the
// oldest waiting mob is the next one reused. A new mob object is made only when the pool is empty.
class MobManager : public engine::Node {
public:
    const char* get_class_name() const override { return "MobManager"; }
    MobManager() : engine::Node("MobManager") {}

    // Makes a new mob object (the battle's mob scene), ready to be added as a child.
    std::function<std::unique_ptr<Mob>()> mob_scene;
    // Runs on every mob before it joins the tree (the director wires its services there).
    std::function<void(Mob&)> prepare_mob;

    Mob* spawn_mob(const engine::Ref<CharClass>& target_resource, SpawnNode* target_point, double level,
                   double hp_mult, bool tough, int64_t special_type, bool summoned, double speed_scale);
    void mob_available(Mob* target_mob);
    void removed_mob(Mob* target_mob);
    size_t pool_size() const { return mobs_.waiting_count(); }
    int64_t mobs_created() const { return static_cast<int64_t>(mobs_.made_count()); }

private:
    // The mob that has waited longest is the next one reused.
    engine::NodePool<Mob> mobs_;
};

} // namespace game
