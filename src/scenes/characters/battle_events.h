#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "interfaces/battle_event_kind.h"

namespace game {

class Character;

// --- area impacts ---
static constexpr int64_t AOE_OWN_ABILITY = -1;
static constexpr int64_t AOE_REVERB_MARK = 0;
static constexpr int64_t AOE_CRITICAL_BLAST = 1;
static constexpr int64_t AOE_OIL_EXPLOSION = 2;

// The fixed tag set of an area type 0, 1 or 2 (an empty dictionary for any other type).
engine::Dictionary fixed_area_tags(int64_t aoe_type, const engine::Dictionary& caster_passive);

// Submits an area hit from unit on the targets: its own action (type -1) or a fixed set.
void aoe_impact(Character& unit, const std::vector<Character*>& targets, int64_t ability_index, bool ult,
                int64_t aoe_type = AOE_OWN_ABILITY, int64_t cast_id = 0, std::string_view ability_name = {},
                bool weakened = false);

// The stats of a cast: fresh ultimate stats, or the unit's cached dictionary itself.
engine::Dictionary get_adjusted_stats(Character& unit, bool is_ultimate = false);

// --- statuses ---
bool add_forced_status(Character& unit, std::string_view status_name, int64_t status_length);
bool is_debuffed(const Character& unit);
bool is_buffed(const Character& unit);

// --- neighbours ---
// Same-side units within distance_limit pixels: when the unit's cache is stale, a rebuild from the
// director's list of its side (answered in list order), else from the cache (nearest first).
std::vector<Character*> get_nearby_characters(Character& unit, int64_t distance_limit);
// The cached neighbours within a squared distance, nearest first.
std::vector<Character*> get_cached_nearby_characters(const Character& unit, double squared_limit);
// Marks the neighbour cache of every unit of a side stale (the director, as a unit of it enters or
// leaves play).
template <class Unit> void mark_nearby_stale(const std::vector<Unit*>& side) {
    for (Unit* unit : side)
        if (unit != nullptr) unit->relations().mark_nearby_stale();
}

// --- battle events and small entry points ---
void event_register(Character& unit, std::string_view event_name, double event_amount, double unused = 0.0);
// The same for an event whose kind is known (a batch finds its names' kinds once).
void event_register(Character& unit, BattleEventKind kind, std::string_view event_name, double event_amount);
// The kinds of event (bit 1 << kind) event_register can do anything with for this unit: its rules' and,
// for a hero, the ones a hero answers itself. An event of another kind need not be handed to it.
uint32_t event_kinds_reaching(const Character& unit);
// The experience multiplier of an "exp_distribute" for a hero.
double exp_distribute_multiplier(const Character& unit);
double take_tick_damage(Character& unit, const engine::Dictionary& damage_tags, double amount,
                        std::string_view reason);
// Heals a share of the unit's maximum health as an item does ("Potion" in its combat log, the number
// floating over it); false when the unit was at full health.
bool item_heal(Character& unit, double percentage);
void item_exp(Character& unit, double percentage);
void floating_damage(Character& unit, int64_t amount, bool healing = false);

} // namespace game
