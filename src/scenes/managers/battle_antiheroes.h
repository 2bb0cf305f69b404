#pragma once

#include "engine/core/dictionary.h"

namespace game {

class BattleSpawnPoints;
class CharacterManager;

// The debug room's anti-heroes: saved heroes brought back as mobs of their own classes, fighting on
// the mobs' side from the anti-hero points (the mob points of their row).
class BattleAntiheroes {
public:
    BattleAntiheroes(CharacterManager& director, BattleSpawnPoints& points);

    // Places every dictionary of antihero_array of the game state with spawn.
    void spawn_team();
    // A mob of the dictionary's hero_class at its level on an anti-hero point of its row (its saved
    // spawn_index when that point exists); false when the class is unknown or no point can be had.
    bool spawn(const engine::Dictionary& antihero_dict);

private:
    CharacterManager& director_;
    BattleSpawnPoints& points_;
};

} // namespace game
