/*
 * Answers the tag-rule interface from the arguments of each call alone: no unit is read and
 * nothing about one is kept, so calls may come in any order. A status dictionary goes in and comes
 * back in the result, ready for the caller to hand to the next step of a hit, a cast or a tick.
 * Only adding and removing a status touch its entries. The stat and health methods still answer in
 * dictionaries with the keys "stats", "breakdown" and "max_hp", so callers read them by the same
 * names as the full rules' results.
 */
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/dictionary.h"
#include "interfaces/tag_check_manager_interface.h"

namespace game {

// The units' tag rules until the status engine is plugged in: statuses are kept as given, charge is
// the base rate times the speed scale, a hit deals its calculated damage, stats and health are not
// adjusted, and events change nothing.
class PassThroughTagRules : public TagCheckManagerInterface {
public:
    // The length is stored as it comes, replacing one already held under the name: adding 3 over a
    // held 8 leaves 3. No intensity or stack key is written beside it.
    engine::Dictionary add_status_tag(const engine::Dictionary& status, const engine::StringName& name,
                                      int64_t length) override {
        engine::Dictionary out = status;
        out.set(name, length);
        return out;
    }
    engine::Dictionary remove_status_tag(const engine::Dictionary& status, std::string_view name) override {
        engine::Dictionary out = status;
        out.erase(engine::StringName(name));
        return out;
    }
    // No time passes for the statuses here: lengths are not counted down, so a status stays until
    // remove_status_tag() is called for it.
    engine::Dictionary process_status_tick(const engine::Dictionary&, const engine::Dictionary& status,
                                           const engine::Dictionary&, double) override {
        return status;
    }
    double check_charge_tags(const engine::Dictionary&, const engine::Dictionary&, const engine::Dictionary&,
                             double base, double speed_scale, engine::Dictionary* breakdown) override {
        // A caller that passes a breakdown gets the bare base rate and its dictionary is left
        // untouched; a live call gets the scaled one. With base 10 and scale 1.5 that is 10
        // against 15.
        return breakdown != nullptr ? base : base * speed_scale;
    }
    engine::Dictionary get_temp_stats(const engine::Dictionary& raw, const engine::Dictionary&,
                                      const engine::Dictionary&, const engine::Dictionary&, int64_t, bool,
                                      bool, bool, bool) override {
        static const engine::StringName stats("stats"), breakdown("breakdown");
        // The stats are a duplicate, so a key set on the result does not reach the raw stats. The
        // breakdown entry is present but empty, whatever the flags ask for.
        return engine::Dictionary{{stats, raw.duplicate()}, {breakdown, engine::Dictionary()}};
    }
    engine::Dictionary get_health_adjustments(const engine::Dictionary&, const engine::Dictionary&,
                                              double base, bool, bool, engine::Dictionary*) override {
        static const engine::StringName max_hp("max_hp");
        // The base maximum is handed back under the key the caller reads, with nothing added for
        // items or passives.
        return engine::Dictionary{{max_hp, base}};
    }
    engine::Dictionary append_attack_tags(const engine::Dictionary&, const engine::Dictionary&,
                                          const engine::Dictionary&,
                                          const engine::Dictionary& attack_tags) override {
        return attack_tags.duplicate();
    }
    PassiveAndStatus after_ability_effects(const engine::Dictionary& passive,
                                           const engine::Dictionary& status, double) override {
        return {passive, status};
    }
    void check_on_damage_dealt(const engine::Dictionary&, const engine::Dictionary&,
                               const engine::Dictionary&, const engine::Dictionary&, double) override {}
    engine::Dictionary check_targeted_tags_pre(const engine::Dictionary& status, const engine::Dictionary&,
                                               Character*) override {
        return status;
    }
    CombatUnit::DamageTagResult check_damage_tags(const engine::Dictionary&, const engine::Dictionary& status,
                                                  const engine::Dictionary&, const engine::Dictionary&,
                                                  double amount, double attack_mult, CombatUnit*, bool,
                                                  const engine::Dictionary&, TargetHitReport*) override {
        // The product is rounded to a whole number, halves away from zero: 7 at a multiplier of
        // 1.5 is 10.5 and gives 11.
        return {std::round(amount * attack_mult), status};
    }
    CombatUnit::PostTagResult check_targeted_tags_post(const engine::Dictionary& status,
                                                       const engine::Dictionary& attack_tags,
                                                       const engine::Dictionary&, const engine::Dictionary&,
                                                       const engine::Dictionary&, Character*, bool, bool,
                                                       bool, int64_t, std::string_view) override {
        static const engine::StringName damage("damage"), heal("heal");
        // The first value depends only on whether a damage or heal key is present, not on its
        // number, so a damage tag of 0 counts as well. The text stays empty.
        return {attack_tags.has(damage) || attack_tags.has(heal), std::string(), status};
    }
    CombatUnit::AfterAttackedResult after_attacked_effects(const engine::Dictionary& passive,
                                                           const engine::Dictionary& status,
                                                           const engine::Dictionary&, double, Character*,
                                                           int64_t) override {
        return {passive, status};
    }
    void check_on_zero_health(const engine::Dictionary&, const engine::Dictionary&) override {}
    engine::Dictionary check_event(std::string_view, double, const engine::Dictionary&,
                                   const engine::Dictionary& status, const engine::Dictionary&) override {
        return status;
    }
};

} // namespace game
