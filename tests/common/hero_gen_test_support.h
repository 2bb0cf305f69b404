#pragma once

// Hero generators for tests made without the game's root (a whole-game test reads the game's own
// through gm->heroes()).

#include <memory>
#include <utility>

#include "common/record_test_support.h"
#include "engine/i18n/translation_server.h"
#include "resources/hero_gen.h"
#include "resources/rng.h"
#include "scenes/managers/ascension_manager.h"

namespace game::testing {

// Heroes of the class records a test hands over, with no random class, no ascension and no skill tags,
// drawn from the test's streams `rng` and named in the process catalogue's language.
inline HeroGen plain_heroes(RNG& rng) {
    return HeroGen(rng, engine::TranslationServer::singleton());
}

// An ascension builder of a test's own, over the process's catalogue (a whole-game test reads the
// game's through gm->ascensions()).
inline std::shared_ptr<AscensionManager> ascension_builder() {
    auto builder = std::make_shared<AscensionManager>(engine::TranslationServer::singleton());
    builder->records = shared_test_records();
    return builder;
}

// Ascended classes and ascended peasants' combined abilities built by the ascension builder, as the
// game's generator builds them, over no game state, drawn from the test's streams `rng`.
inline HeroGen ascension_heroes(RNG& rng) {
    HeroGen::Sources sources;
    AscensionManager::plug_into(sources, ascension_builder());
    return HeroGen(std::move(sources), rng, engine::TranslationServer::singleton());
}

} // namespace game::testing
