/*
 * Builds ability lists by filtering class records or by loading fixed paths. Both peasant pools
 * apply the same class and ability checks, and ultimates pass one more filter by name; the boss
 * pool depends only on what the loader returns. Each call fills a new vector of shared handles, in
 * the order of its source.
 */
#include "scenes/characters/ability_pools.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "resources/record_loader.h"

namespace game {

namespace {

bool borrowable(const engine::Ref<CharClass>& cls) {
    return cls && !cls->mod.from_mod && cls->char_name != AbilityPools::PEASANT_CLASS &&
           cls->char_name != AbilityPools::TURRET_CLASS;
}

// An ability named "None" counts as no ability, just like a null handle or an empty name.
bool usable(const engine::Ref<AbilityResource>& ability) {
    return ability && !ability->ability_name.empty() && ability->ability_name != "None";
}

} // namespace

AbilityPools::Pool AbilityPools::peasant_synergy_pool(const std::vector<engine::Ref<CharClass>>& classes) {
    Pool pool;
    for (const engine::Ref<CharClass>& cls : classes)
        if (borrowable(cls) && usable(cls->synergy_ability)) pool.push_back(cls->synergy_ability);
    return pool;
}

AbilityPools::Pool AbilityPools::peasant_ultimate_pool(const std::vector<engine::Ref<CharClass>>& classes) {
    Pool pool;
    for (const engine::Ref<CharClass>& cls : classes) {
        if (!borrowable(cls) || !usable(cls->ultimate)) continue;
        const std::string& name = cls->ultimate->ability_name;
        if (std::find(std::begin(GATED_ULTIMATES), std::end(GATED_ULTIMATES), name) !=
            std::end(GATED_ULTIMATES))
            continue;
        pool.push_back(cls->ultimate);
    }
    return pool;
}

AbilityPools::Pool AbilityPools::final_boss_pool(RecordLoader& loader) {
    Pool pool;
    for (std::string_view path : FINAL_BOSS_ULTIMATES) {
        // A failed load leaves no gap: if the second path fails, the third path's ability sits at
        // index 1.
        engine::Ref<AbilityResource> ability = loader.load<AbilityResource>(path);
        if (ability)
            pool.push_back(ability);
        else
            engine::push_warning("Failed to load: " + RecordLoader::file_path(path));
    }
    return pool;
}

} // namespace game
