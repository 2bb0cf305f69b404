#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/signal.h"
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
    // Emitted when a unit joins the battle (a waiting caster looks for targets again); null when the
    // director has none.
    virtual engine::Signal<>* new_character_added_signal() { return nullptr; }
    // Whether a spell is being aimed (a click then picks its target).
    virtual bool magic_indicator() const { return false; }
    // Whether the battle's pointer picker routes the pointer to the heroes (they then only follow it);
    // without one each hero takes the pointer itself.
    virtual bool pointer_picked() const { return false; }
    // Summons a lasting personal summon of the mob class at that record path for owner, or null.
    virtual Character* summon_hero(Hero* /*owner*/, std::string_view /*mob_class_path*/) { return nullptr; }
};

} // namespace game
