#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "interfaces/battle_event_kind.h"
#include "resources/combat_unit.h"
#include "resources/target_hit_report.h"

namespace game {

class Character;

// The per-unit tag rules (the unit's `tag_manager`). Every operation works on the dictionaries it is
// given and on its unit, and returns the dictionaries the unit stores in place of its own; none of
// them changes its arguments behind the caller's back.
class TagCheckManagerInterface {
public:
    virtual ~TagCheckManagerInterface() = default;

    // The status by its interned name (a name given as text is interned at the call).
    virtual engine::Dictionary add_status_tag(const engine::Dictionary& status,
                                              const engine::StringName& name, int64_t length) = 0;
    virtual engine::Dictionary remove_status_tag(const engine::Dictionary& status, std::string_view name) = 0;
    virtual engine::Dictionary process_status_tick(const engine::Dictionary& passive,
                                                   const engine::Dictionary& status,
                                                   const engine::Dictionary& items, double level) = 0;
    // Charge gain per fiftieth of a second; with a breakdown, the speed scale is left out.
    virtual double check_charge_tags(const engine::Dictionary& passive, const engine::Dictionary& status,
                                     const engine::Dictionary& items, double base_charge_speed,
                                     double speed_scale, engine::Dictionary* breakdown = nullptr) = 0;
    // {"stats": effective stats, "breakdown": ...}; the raw stats are not changed. Without the breakdown the
    // outer dictionary may be the rules' own, which their next such call overwrites: read it at once.
    virtual engine::Dictionary
    get_temp_stats(const engine::Dictionary& raw_stats, const engine::Dictionary& status,
                   const engine::Dictionary& passive, const engine::Dictionary& items, int64_t fatigue,
                   bool evolved, bool ascended, bool ultimate = false, bool with_breakdown = false) = 0;
    // {"max_hp": adjusted maximum}; without a breakdown it may be the rules' own, as above.
    virtual engine::Dictionary get_health_adjustments(const engine::Dictionary& items,
                                                      const engine::Dictionary& passive,
                                                      double base_max_health, bool evolved, bool ascended,
                                                      engine::Dictionary* breakdown = nullptr) = 0;
    // A copy of the attack tags with the unit's additions. Enriched tags are read-only to their holders: an
    // unchanged enrichment of the same action may hand back the dictionary it handed out the last time.
    virtual engine::Dictionary append_attack_tags(const engine::Dictionary& passive,
                                                  const engine::Dictionary& status,
                                                  const engine::Dictionary& items,
                                                  const engine::Dictionary& attack_tags) = 0;
    struct PassiveAndStatus {
        engine::Dictionary passive;
        engine::Dictionary status;
    };
    virtual PassiveAndStatus after_ability_effects(const engine::Dictionary& passive,
                                                   const engine::Dictionary& status, double level) = 0;
    virtual void check_on_damage_dealt(const engine::Dictionary& attack_tags,
                                       const engine::Dictionary& passive, const engine::Dictionary& status,
                                       const engine::Dictionary& items, double damage) = 0;
    virtual engine::Dictionary check_targeted_tags_pre(const engine::Dictionary& status,
                                                       const engine::Dictionary& attack_tags,
                                                       Character* sender) = 0;
    virtual CombatUnit::DamageTagResult
    check_damage_tags(const engine::Dictionary& passive, const engine::Dictionary& status,
                      const engine::Dictionary& attack_tags, const engine::Dictionary& items, double amount,
                      double attack_mult, CombatUnit* source, bool sender_alive,
                      const engine::Dictionary& snapshot, TargetHitReport* report = nullptr) = 0;
    virtual CombatUnit::PostTagResult
    check_targeted_tags_post(const engine::Dictionary& status, const engine::Dictionary& attack_tags,
                             const engine::Dictionary& attack_stats, const engine::Dictionary& items,
                             const engine::Dictionary& resistances, Character* sender, bool target_alive,
                             bool hit_connected, bool sender_alive, int64_t cast_id,
                             std::string_view ability_name) = 0;
    virtual CombatUnit::AfterAttackedResult after_attacked_effects(const engine::Dictionary& passive,
                                                                   const engine::Dictionary& status,
                                                                   const engine::Dictionary& items,
                                                                   double level, Character* sender,
                                                                   int64_t attacks_taken) = 0;
    virtual void check_on_zero_health(const engine::Dictionary& passive,
                                      const engine::Dictionary& status) = 0;
    virtual engine::Dictionary check_event(std::string_view event_name, double amount,
                                           const engine::Dictionary& passive,
                                           const engine::Dictionary& status,
                                           const engine::Dictionary& items) = 0;
    // Whether check_event can do anything on this kind of event for a unit with these tags; a unit
    // whose rules do not listen is not asked. Rules that do not tell listen to every event.
    virtual bool listens_to_event(BattleEventKind /*kind*/, const engine::Dictionary& /*passive*/,
                                  const engine::Dictionary& /*status*/, const engine::Dictionary& /*items*/) {
        return true;
    }
    // The kinds of event (bit 1 << kind) listens_to_event says yes to for some unit: one of another kind
    // is never asked about. Rules that do not tell may listen to every kind.
    virtual uint32_t event_kinds_heard() const { return ~uint32_t{0}; }
};

} // namespace game
