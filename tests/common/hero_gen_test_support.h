#pragma once

// Hero generators for tests made without the game's root (a whole-game test reads the game's own
// through gm->heroes()).

#include <memory>
#include <utility>

#include "common/record_test_support.h"
#include "resources/hero_gen.h"
#include "scenes/managers/ascension_manager.h"

namespace game::testing {

// Heroes of the class records a test hands over, with no random class, no ascension and no skill tags.
inline const HeroGen& plain_heroes() {
    static const HeroGen heroes;
    return heroes;
}

// An ascension builder of a test's own (a whole-game test reads the game's through gm->ascensions()).
inline std::shared_ptr<AscensionManager> ascension_builder() {
    auto builder = std::make_shared<AscensionManager>();
    builder->records = shared_test_records();
    return builder;
}

// Ascended classes and ascended peasants' combined abilities built by the ascension builder, as the
// game's generator builds them, over no game state.
inline HeroGen ascension_heroes() {
    HeroGen::Sources sources;
    AscensionManager::plug_into(sources, ascension_builder());
    return HeroGen(std::move(sources));
}

} // namespace game::testing
