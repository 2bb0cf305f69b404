#pragma once

#include <cstdint>

#include "engine/core/vector2.h"

namespace engine {
class Area2D;
}

namespace game {

class Character;
class Hero;

// A spawn point of the battlefield as a hero sees it: where it is, its row and id, whether a unit
// stands on it, and the drop zone it opens while a hero is carried.
class HeroSpawnPoint {
public:
    virtual ~HeroSpawnPoint() = default;
    virtual engine::Vector2 point_position() const = 0;
    virtual int64_t point_row() const = 0;
    virtual int64_t point_index() const = 0;
    virtual bool is_occupied() const = 0;
    virtual void set_occupied(bool occupied) = 0;
    // The carried hero snaps to this point, respectively no longer does.
    virtual void touched() = 0;
    virtual void left() = 0;
    virtual engine::Area2D* drop_zone() = 0;
};

// What a hero asks of the battle director beyond the fighting unit's calls.
class HeroBattleHooks {
public:
    virtual ~HeroBattleHooks() = default;
    virtual void report_synergy(Hero* unit, bool ready) = 0;
    virtual void report_evolved(Hero* unit) = 0;
    // Re-sorts the front and back rows after a hero changed row.
    virtual void define_rows() = 0;
    // The free summon point paired with a hero's point, or null.
    virtual HeroSpawnPoint* get_associated_summon_point(int64_t point_id, int64_t row) = 0;
    virtual void compile_stats() = 0;
    virtual void show_character_sheet(Hero* unit) = 0;
};

} // namespace game
