#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"

namespace game {

class Character;

// What the tag rules start in the battle around a unit: follow-up hits (chain lightning, bounces, the
// magma fault and the thorns chain), summons, zones, the dice, coin collection and the unit's
// neighbours. The battle's handlers implement it; without one the rules still make their rolls, and
// nothing starts. The hooks after the four follow-up hits answer "nothing there" by default, so a
// battle without zones, dice or summon points simply lacks them.
class TagFollowUpInterface {
public:
    virtual ~TagFollowUpInterface() = default;
    virtual void spawn_chain_lightning(Character* source, Character* first, const engine::Dictionary& stats,
                                       int64_t cast_id, std::string_view ability_name, double power) = 0;
    virtual void spawn_bounce(Character* source, Character* first, const engine::Dictionary& stats,
                              const engine::Dictionary& tags, int64_t cast_id, std::string_view ability_name,
                              double damage_mult, int64_t min_bounces, int64_t max_bounces, double chance,
                              int64_t effect_type, int64_t range) = 0;
    virtual void spawn_magma_fault(Character* source, Character* first, const engine::Dictionary& stats,
                                   int64_t cast_id, std::string_view ability_name) = 0;
    // The thorns chain of a struck unit with the passive skill: from caster through first.
    virtual void spawn_thorns_chain(Character* caster, Character* first, double thorns) = 0;

    // A mob summon by name for the source's side (the mob side without a source).
    virtual void summon_mob(std::string_view /*name*/, Character* /*source*/) {}
    // A hero summon of the class record for the summoner, fleeting for that many ticks (0: not
    // fleeting); null when no summon point is free.
    virtual Character* summon_hero(Character* /*summoner*/, std::string_view /*class_record*/,
                                   int64_t /*fleeting_ticks*/) {
        return nullptr;
    }
    // Whether the battle has a zone manager.
    virtual bool has_zones() const { return false; }
    // count zones at random places, each giving its tags to whoever enters.
    virtual void spawn_zones_random(int64_t /*count*/, const engine::Dictionary& /*tags*/,
                                    std::string_view /*effect_type*/, Character* /*source*/,
                                    double /*lifetime*/) {}
    // One zone at the unit's position.
    virtual void spawn_zone_at(Character* /*at*/, const engine::Dictionary& /*tags*/,
                               std::string_view /*effect_type*/, Character* /*source*/, double /*size*/,
                               double /*lifetime*/) {}
    // The dice roller throws its dice for the source.
    virtual void spawn_dice(const engine::Dictionary& /*stats*/, Character* /*source*/) {}
    // Picks up every coin on the field that is not picked up yet; returns their value.
    virtual double collect_coins(Character* /*collector*/) { return 0.0; }
    // The unit's own side within distance pixels, itself left out.
    virtual void nearby_characters(Character* /*unit*/, double /*distance*/,
                                   std::vector<Character*>& /*out*/) {}
};

} // namespace game
