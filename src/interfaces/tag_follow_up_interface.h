#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/dictionary.h"

namespace game {

class Character;

// The follow-up hits the tag rules start: chain lightning, bounces, the magma fault and the thorns
// chain. The battle's chain and bounce handlers implement it; without one the rules still make their
// rolls, and no follow-up starts.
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
};

} // namespace game
