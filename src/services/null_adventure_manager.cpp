/*
 * Answers the loot query with a new array of LOOT_SIZES zeros, so readers can index each size.
 */
#include "services/null_adventure_manager.h"

namespace game {

NullAdventureManager::NullAdventureManager() : engine::Node("AdventureManager") {}

engine::Array NullAdventureManager::current_loot() const {
    engine::Array loot;
    for (int64_t i = 0; i < LOOT_SIZES; ++i)
        loot.push_back(int64_t{0});
    return loot;
}

} // namespace game
