#include "services/node_map_state.h"

#include <utility>

#include "resources/connection_faults.h"
#include "resources/rng.h"

namespace game {

NodeMapState::NodeMapState(std::shared_ptr<RNG> rng) : streams_(std::move(rng)) {
    waves = BATTLE_WAVES;
    difficulty = 0;
    adv_difficulty = 1;
    for (int64_t i = 0; i < LOOT_SIZES; ++i)
        loot_.push_back(int64_t{0});
}

engine::RandomNumberGenerator& NodeMapState::rng() {
    if (!rng_seeded_) {
        // Seeded from the adventure stream: a game started with a seed replays its charts and events, one
        // started without gets new ones.
        if (streams_)
            rng_.set_seed((uint64_t(streams_->randi(RNG::ADVENTURE)) << 32) |
                          uint64_t(streams_->randi(RNG::ADVENTURE)));
        else
            ConnectionFaults::missing("random streams", "node map");
        rng_seeded_ = true;
    }
    return rng_;
}

AdventureBattleInterface* NodeMapState::take_battle(uint64_t frame) {
    if (battle_pending) {
        battle_pending = false;
        map_battle_ = true;
        battle_frame_ = frame;
        return this;
    }
    // A battle made later is not the map's, even when the map's ended without leading on.
    if (map_battle_ && frame == battle_frame_) return this;
    map_battle_ = false;
    return nullptr;
}

void NodeMapState::reset() {
    stored_.reset();
    battle_pending = false;
    map_battle_ = false;
    items.clear();
    tavern_record_ = engine::Dictionary();
    difficulty = 0;
    adv_difficulty = 1;
    waves_done = 0;
    for (int64_t i = 0; i < loot_.size(); ++i)
        loot_[i] = int64_t{0};
}

} // namespace game
