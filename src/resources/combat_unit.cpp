/*
 * Turns what happens to a unit into events in that unit's own log. The public methods choose the
 * event type and pass on to record_amount for damage and heals, or to record_plain for abilities,
 * dodges and blocks. Names and portrait describe the source, while the health values belong to the
 * unit that owns the log. Nothing here changes health, and without a log nothing is recorded.
 */
#include "resources/combat_unit.h"

namespace game {

void CombatUnit::record_amount(CombatLogBuffer::EventType type, double amount, double hp_after,
                               std::string_view reason, bool is_crit, const CombatUnit* from_unit,
                               int64_t cast_id) {
    if (amount <= 0.0 || !combat_log) return;
    if (!from_unit) {
        // A missing source: a unit in the scene logs itself, with no portrait.
        if (!is_in_scene()) return;
        // The caller's reason is dropped here in favour of the placeholder, which marks the event
        // as having no known source.
        combat_log->push_event(type, amount, MISSING_SOURCE_REASON, cast_id, is_crit, hero_name,
                               character_class_name, engine::Variant(), hp_after, max_health,
                               combat_time_msec());
        return;
    }
    combat_log->push_event(type, amount, reason, cast_id, is_crit, from_unit->hero_name,
                           from_unit->character_class_name, from_unit->record_portrait(), hp_after,
                           max_health, combat_time_msec());
}

void CombatUnit::record_plain(CombatLogBuffer::EventType type, std::string_view ability_key, double chance,
                              const CombatUnit* from_unit, bool self_source, int64_t cast_id) {
    if (!combat_log) return;
    // The flag tells a unit's own action from a missing attacker: a null from_unit alone would be
    // logged under the placeholder reason, or dropped outside the scene.
    if (self_source) from_unit = this;
    if (!from_unit) {
        if (!is_in_scene()) return;
        combat_log->push_event(type, 0.0, MISSING_SOURCE_REASON, cast_id, false, hero_name,
                               character_class_name, engine::Variant(), current_health, max_health,
                               combat_time_msec(), ability_key, chance);
        return;
    }
    combat_log->push_event(type, 0.0, "", cast_id, false, from_unit->hero_name,
                           from_unit->character_class_name, from_unit->char_sprite, current_health,
                           max_health, combat_time_msec(), ability_key, chance);
}

void CombatUnit::record_damage_taken(double amount, std::string_view reason, bool is_crit,
                                     const CombatUnit* from_unit, int64_t cast_id) {
    // Health after the hit is worked out from current_health, so this must run before the damage
    // is applied, or the amount is subtracted twice. At 80 health, a hit of 30 logs 50.
    record_amount(CombatLogBuffer::DAMAGE_TAKEN, amount, current_health - amount, reason, is_crit, from_unit,
                  cast_id);
}

void CombatUnit::record_heal_received(double amount, std::string_view reason, bool is_crit,
                                      const CombatUnit* from_unit, int64_t cast_id) {
    // The same order holds for heals: at 50 health, a heal of 20 logs 70 only if current_health
    // has not been raised yet.
    record_amount(CombatLogBuffer::HEAL_RECEIVED, amount, current_health + amount, reason, is_crit, from_unit,
                  cast_id);
}

void CombatUnit::record_ability_used(std::string_view ability_name, int64_t cast_id) {
    // The null source is replaced by this unit because self_source is true.
    record_plain(CombatLogBuffer::ABILITY_USED, ability_name, 0.0, nullptr, true, cast_id);
}

void CombatUnit::record_ultimate_used(std::string_view ultimate_name, int64_t cast_id) {
    // Ultimates are logged as abilities, under the ultimate's name.
    record_plain(CombatLogBuffer::ABILITY_USED, ultimate_name, 0.0, nullptr, true, cast_id);
}

void CombatUnit::record_evade(const CombatUnit* from_unit, double chance, int64_t cast_id) {
    // The event goes into the evading unit's log with from_unit as its source; the amount is 0 and
    // the health is the current value.
    record_plain(CombatLogBuffer::DODGE, "", chance, from_unit, false, cast_id);
}

void CombatUnit::record_block(const CombatUnit* from_unit, double chance, int64_t cast_id) {
    record_plain(CombatLogBuffer::BLOCK, "", chance, from_unit, false, cast_id);
}

} // namespace game
