/*
 * Stands in for the real tag manager on a unit: it takes the same calls but adds no state of its
 * own, so each result depends on the arguments alone. Status dictionaries come back as they were
 * given, so a caller that stores the result back, as Fight::strike does, starts its next hit from
 * the same tags. Only the charge and damage rules do arithmetic, and the hooks that return nothing
 * have no effect.
 */
#pragma once

// Tag rules for benchmarks that want a hit to cost only its multiplier: every rule hands its input
// back unchanged, so a benchmark can set the real rules against the bare path through the units.

#include <cstdint>
#include <string_view>

#include "engine/core/dictionary.h"
#include "interfaces/tag_check_manager_interface.h"
#include "scenes/characters/character.h"

namespace bench_support {

using engine::Dictionary;
using engine::StringName;
using game::Character;

// Tag rules that only apply the attack multiplier.
class PlainRules : public game::TagCheckManagerInterface {
public:
    Dictionary add_status_tag(const Dictionary& s, const engine::StringName&, int64_t) override { return s; }
    Dictionary remove_status_tag(const Dictionary& s, std::string_view) override { return s; }
    // No status counts down or expires here, however much time is passed in.
    Dictionary process_status_tick(const Dictionary&, const Dictionary& s, const Dictionary&,
                                   double) override {
        return s;
    }
    double check_charge_tags(const Dictionary&, const Dictionary&, const Dictionary&, double b, double k,
                             Dictionary*) override {
        // The plain product, so 2.0 and 1.5 give 3.0; tags neither speed nor slow it, and the
        // optional dictionary is left unwritten.
        return b * k;
    }
    Dictionary get_temp_stats(const Dictionary& raw, const Dictionary&, const Dictionary&, const Dictionary&,
                              int64_t, bool, bool, bool, bool) override {
        // The stats go back wrapped, not bare, because callers such as run_refreshes look them up
        // under "stats".
        return Dictionary{{StringName("stats"), raw}};
    }
    Dictionary get_health_adjustments(const Dictionary&, const Dictionary&, double base, bool, bool,
                                      Dictionary*) override {
        return Dictionary{{StringName("max_hp"), base}};
    }
    Dictionary append_attack_tags(const Dictionary&, const Dictionary&, const Dictionary&,
                                  const Dictionary& t) override {
        // Only the action's own tags survive: passive, status and item tags add nothing to the
        // hit.
        return t;
    }
    PassiveAndStatus after_ability_effects(const Dictionary& p, const Dictionary& s, double) override {
        return {p, s};
    }
    // With no lifesteal here, a striking hero stays at the half health that Fight::strike sets.
    void check_on_damage_dealt(const Dictionary&, const Dictionary&, const Dictionary&, const Dictionary&,
                               double) override {}
    Dictionary check_targeted_tags_pre(const Dictionary& s, const Dictionary&, Character*) override {
        return s;
    }
    game::CombatUnit::DamageTagResult check_damage_tags(const Dictionary&, const Dictionary& s,
                                                        const Dictionary&, const Dictionary&, double amount,
                                                        double mult, game::CombatUnit*, bool,
                                                        const Dictionary&, game::TargetHitReport*) override {
        // Rounds to a whole number, halves away from zero: 120 at 1.25 gives 150, and 5 at 0.5
        // gives 3. The hit report is not filled in.
        return {std::round(amount * mult), s};
    }
    game::CombatUnit::PostTagResult check_targeted_tags_post(const Dictionary& s, const Dictionary&,
                                                             const Dictionary&, const Dictionary&,
                                                             const Dictionary&, Character*, bool, bool, bool,
                                                             int64_t, std::string_view) override {
        return {true, std::string(), s};
    }
    game::CombatUnit::AfterAttackedResult after_attacked_effects(const Dictionary& p, const Dictionary& s,
                                                                 const Dictionary&, double, Character*,
                                                                 int64_t) override {
        // Both dictionaries have the same type, so their order matters: passives first, then
        // statuses.
        return {p, s};
    }
    void check_on_zero_health(const Dictionary&, const Dictionary&) override {}
    Dictionary check_event(std::string_view, double, const Dictionary&, const Dictionary& s,
                           const Dictionary&) override {
        return s;
    }
};

} // namespace bench_support
