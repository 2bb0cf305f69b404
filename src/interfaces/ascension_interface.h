#pragma once

#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/signal.h"

namespace game {

class Hero;

// What the ascension screen asks of the battle director (the first node of the scene group
// "character_manager"): putting the new hero into the battle.
class AscensionHeroSpawner {
public:
    virtual ~AscensionHeroSpawner() = default;
    virtual void spawn_hero_from_dict(const engine::Dictionary& hero_dict, bool first_time = true,
                                      bool simulacrum = false) = 0;
};

// The ascension screen as the battle director opens it: it is given the heroes on offer before it
// enters the tree and reports once, by one of its two signals, when it has closed.
class AscensionScreenInterface {
public:
    static constexpr const char* PATH = "scenes/screens/ascension_screen";
    virtual ~AscensionScreenInterface() = default;
    virtual void set_candidates(const std::vector<Hero*>& heroes) = 0;
    // Closes the screen as if the player had cancelled (unless the exchange has already begun).
    virtual void cancel_remotely() = 0;
    virtual engine::Signal<>& finished_signal() = 0;
    virtual engine::Signal<>& cancelled_signal() = 0;
};

} // namespace game
