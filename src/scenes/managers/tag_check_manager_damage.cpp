// The damage-tag pass: the 28 steps every hit and heal goes through on the unit that is hit.
#include <algorithm>
#include <cmath>

#include "interfaces/battle_director_interface.h"
#include "interfaces/store_stats_interface.h"
#include "interfaces/tag_follow_up_interface.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/character.h"
#include "scenes/managers/tag_check_manager.h"
#include "scenes/managers/tag_check_manager_names.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

double num(const Dictionary& tags, const StringName& key) {
    return TagParser::number(tags, key);
}

// What the pass knows of the sender: the living sender itself, else its description at cast time.
struct SourceFacts {
    bool is_hero = false;
    const std::string* chara_type = nullptr;
    int64_t row = 0;
    double current_health = 0.0;
    double max_health = 1.0;
    std::string snapshot_type;
};

} // namespace

double TagCheckManager::get_skill_percentage(std::string_view skill, std::string_view type_needed,
                                             std::string_view type_supplied) const {
    return skill_percentage(StringName(skill), type_needed, type_supplied);
}

double TagCheckManager::skill_percentage(const StringName& skill, std::string_view type_needed,
                                         std::string_view type_supplied) const {
    const Variant* v = skills().getptr(skill);
    if (v == nullptr || type_needed != type_supplied) return 0.0;
    return TagParser::number(*v) / 100.0;
}

CombatUnit::DamageTagResult
TagCheckManager::check_damage_tags(const Dictionary& passive, const Dictionary& status_in,
                                   const Dictionary& attack, const Dictionary& items, double amount,
                                   double attackers_mult, CombatUnit* from_unit, bool sender_alive,
                                   const Dictionary& snapshot, TargetHitReport* report) {
    const TagRuleNames& n = tag_rule_names();
    Dictionary status = status_in;
    Character& unit = *parent_char;
    RNG& rng = RNG::singleton();
    const Dictionary& ast = skills();
    const Dictionary& mods = map_mods();
    const GameManager* gm = game();
    const bool boost = gm != nullptr && gm->hero_boost;
    BattleDirectorInterface* director = unit.character_manager;

    Character* from = dynamic_cast<Character*>(from_unit);
    if (from == nullptr) sender_alive = false;
    const bool live = sender_alive && from != nullptr;

    static const std::string no_type;
    SourceFacts src;
    if (live) {
        src.is_hero = from->is_hero();
        src.chara_type = &from->chara_type;
        src.row = from->row;
        src.current_health = from->current_health;
        src.max_health = from->max_health;
    } else {
        src.is_hero = snapshot.get(n.is_hero, false).as_bool();
        const Variant* type = snapshot.getptr(n.chara_type);
        src.chara_type = &no_type;
        if (type != nullptr && type->is_text()) {
            src.snapshot_type = type->as_string();
            src.chara_type = &src.snapshot_type;
        }
        src.row = snapshot.get(n.row, int64_t{0}).as_int();
        src.current_health = TagParser::number(snapshot.get(n.current_health, 0.0));
        src.max_health = TagParser::number(snapshot.get(n.max_health, 1.0));
    }
    const std::string& src_type = *src.chara_type;

    const bool is_heal = attack.has(n.heal);
    double d = amount * attackers_mult; // 1

    // 2. Fraction attacks.
    if (!is_heal && d > 0.0) {
        if (attack.has(n.demi_damage))
            d = unit.current_health / (unit.is_final_boss ? 10.0 : unit.is_boss ? 5.0 : 2.0);
        else if (attack.has(n.instant_death))
            d = unit.max_health / (unit.is_final_boss ? 8.0 : unit.sidekick ? 2.0 : unit.is_boss ? 4.0 : 1.0);
    }
    // 3. Weakening and strengthening.
    if (const double v = num(attack, n.weak); v > 0.0) d /= std::max(v, 1.0);
    if (const double v = num(attack, n.strong); v > 0.0) d *= v;

    if (!is_heal && d > 0.0) {
        if (src.is_hero) {
            // 4. Hero source.
            const double chance = skill_percentage(n.str_double_damage, "str", src_type);
            if (rng.randf(RNG::COMBAT) <= chance) d *= 2.0;
            if (src_type == "str") {
                if (ast.has(n.key_wide_arcs) && !ast.has(n.mod_scythe)) d *= 0.8;
                if (src.row == 1 && director != nullptr && !director->back_row_empty()) d *= 1.1;
            }
            if (ast.has(n.key_unlucky)) d *= 1.0 + 0.01 * num(ast, n.key_unlucky);
            if (attack.has(n.counterattack) && ast.has(n.key_counterattacks))
                d *= 1.0 + 0.01 * num(ast, n.key_counterattacks);
            if (attack.has(n.ranged) && attack.has(n.physical) && !attack.has(n.magic) &&
                ast.has(n.key_robinhood))
                d *= 1.5;
            if (attack.has(n.fire) && ast.has(n.key_fire_damage))
                d *= 1.0 + 0.01 * num(ast, n.key_fire_damage);
            if (attack.has(n.ice) && ast.has(n.key_ice_damage)) d *= 1.0 + 0.01 * num(ast, n.key_ice_damage);
            if (attack.has(n.lightning) && ast.has(n.key_lightning_damage))
                d *= 1.0 + 0.01 * num(ast, n.key_lightning_damage);
            if (unit.is_boss && attack.has(n.boost_boss_damage))
                d *= 1.0 + 0.03 * num(attack, n.boost_boss_damage);
            if (unit.current_health == unit.max_health && ast.has(n.skill_opening_move))
                d *= 1.0 + 0.01 * num(ast, n.skill_opening_move);
            if (boost) d *= 1.4;
        } else {
            // 5. Any other source.
            if (boost) d *= 0.6;
            if (ast.has(n.all_dmg_red)) d *= 1.0 - 0.002 * num(ast, n.all_dmg_red);
            if (unit.is_hero() && mods.has(n.lethal_enemies)) d *= 1.0 + 0.01 * num(mods, n.lethal_enemies);
            if (unit.chara_type == "def" && attack.has(n.physical) && ast.has(n.key_def_physical)) d *= 0.5;
        }
        // 6. Coin charm.
        if (attack.has(n.drop_coins_charm) && rng.randf(RNG::COMBAT) < 0.01 * num(attack, n.drop_coins_charm))
            unit.spawn_coins(true);
        // 7. Idols.
        if (const double v = num(items, n.idol_of_ruin); v > 0.0 && is_debuffed(unit)) d *= 1.0 + 0.2 * v;
        if (const double v = num(items, n.idol_of_glass); v > 0.0) d *= 1.0 + 0.5 * v;
        if (const double v = num(attack, n.idol_of_glass); v > 0.0) d *= 1.0 + 0.5 * v;
        if (const double v = num(attack, n.idol_of_lineage); v > 0.0) d *= 1.0 + 0.3 * v;
        if (const double v = num(attack, n.idol_of_sieges); v > 0.0) d *= 1.0 + 0.25 * v;
        if (const double v = num(attack, n.idol_of_power); v > 0.0) d *= 1.0 + 0.2 * v;
        // 8. Single target.
        if (!attack.has(n.aoe) && !attack.has(n.multiple)) {
            if (src.is_hero && ast.has(n.skill_single_out)) d *= 1.0 + 0.01 * num(ast, n.skill_single_out);
            if (holds_tag(passive, status, n.rooted)) d *= 1.2;
        }
        // 9. Marks.
        const double b = num(attack, n.mark_boost) / 100.0;
        if (status.has(n.runic_mark) || status.has(n.reverberating_mark)) {
            d *= 1.35 + b;
            if (status.has(n.reverberating_mark) && !attack.has(n.reverb)) {
                if (Character* marker = unit.get_special_character("reverberating_mark"))
                    marker->spawn_aoe(&unit, NOVA_SIZE, AOE_REVERB_MARK, "nova");
                else if (live)
                    from->spawn_aoe(&unit, NOVA_SIZE, AOE_REVERB_MARK, "nova");
            }
        } else if (status.has(n.marked) || status.has(n.aegis_mark)) {
            d *= 1.25 + b;
        }
        // 10-12. Healthy hurter, oil, honour.
        if (attack.has(n.healthy_hurter) && unit.max_health > 0.0 &&
            unit.current_health / unit.max_health > 0.5)
            d *= 1.25;
        if (attack.has(n.oil_explosion) && attack.has(n.oil_bonus)) d *= 2.0;
        if (const double duels = num(attack, n.dueling_intensity); duels > 0.0) {
            const double bonus = 0.05 * duels * (unit.is_hero() ? 1.0 : 0.5);
            if (attack.has(n.extra_honor)) d *= 1.0 + bonus;
            if (attack.has(n.super_honor)) d *= 1.0 + 2.0 * bonus;
        }
        // 13. Duel: only the duelling partner may hurt.
        if (status.has(n.duel)) {
            Character* partner = unit.current_target.get();
            if (partner != nullptr && partner->active && from != partner) d = 0.0;
        }
        // 14. Additions.
        if (attack.has(n.bring_low) || status.has(n.bring_low))
            d += unit.current_health / (unit.is_final_boss ? 80.0 : unit.is_boss ? 30.0 : 10.0);
        if (status.has(n.rage)) d += d * (src.current_health / std::max(src.max_health, 1.0));
        // 15. Brittle and frozen boosts.
        if (status.has(n.brittle) && attack.has(n.brittle_boost)) d *= 1.1;
        if (status.has(n.frozen) && attack.has(n.frozen_boost)) d *= 1.1;
        // 16. Reductions by passives.
        if (passive.has(n.boss_shield))
            d *= (director != nullptr && director->count_normal_bosses() > 1) ? 0.6 : 1.25;
        if (passive.has(n.skeleton_shield)) {
            const int64_t others =
                director != nullptr ? director->count_active_category("skeleton", false, &unit) : 0;
            d *= 1.0 - std::min(0.04 * static_cast<double>(others), 0.5);
        }
        if (passive.has(n.skeleton_damage_reduction)) {
            const int64_t others =
                director != nullptr ? director->count_active_category("skeleton", true, &unit) : 0;
            d *= 1.0 - std::clamp(0.05 * static_cast<double>(others), 0.0, 0.5);
        }
        if (passive.has(n.intangible) && attack.has(n.physical)) d *= 0.5;
        // 17. Reactive shields.
        if (live) {
            if (status.has(n.fear_shield) && rng.randf(RNG::COMBAT) < 0.5) from->add_forced_status("fear", 4);
            if (status.has(n.fire_shield) && rng.randf(RNG::COMBAT) < 0.5) from->add_forced_status("burn", 4);
            if (status.has(n.aegis_mark)) from->add_forced_status("shield", -1);
        }
        // 18. Moneybags.
        if (holds_tag(passive, status, n.moneybags) && rng.randf(RNG::COMBAT) < MONEYBAGS_CHANCE)
            unit.spawn_coins(true);
        if (holds_tag(passive, status, n.small_moneybags) && rng.randf(RNG::COMBAT) < SMALL_MONEYBAGS_CHANCE)
            unit.spawn_coins(true);
        // 19. Thorns, worked out before any shield zeroes the hit.
        double p = num(passive, n.thorns) + num(items, n.thorns);
        if (items.has(n.idol_of_pain)) p += 50.0;
        p += 20.0 * num(items, n.idol_of_blood);
        if (unit.is_hero() && unit.chara_type == "def") p += num(ast, n.def_thorns);
        if (!unit.is_hero()) p += num(mods, n.thorny_enemies);
        if (status.has(n.thorns)) p += status.has(n.thorns_intensity) ? num(status, n.thorns_intensity) : 1.0;
        if (attack.has(n.brittle_attacker)) p += 20.0;
        if (passive.has(n.thorny)) p += 30.0;
        if (p > 0.0 && live && unit.is_hero() != from->is_hero() &&
            !holds_tag(passive, status, n.invulnerable)) {
            double t = std::ceil(d * p / 100.0);
            if (passive.has(n.thorny)) t *= 2.0;
            if (!from->is_hero()) {
                if (from->is_final_boss) t /= 5.0;
                if (ast.has(n.key_prickly_personality) && director != nullptr)
                    if (TagFollowUpInterface* follow = director->tag_follow_ups())
                        follow->spawn_thorns_chain(&unit, from, t);
            }
            const double r = std::min(t, from->current_health);
            unit.store_stat("damage_dealt", r, from->is_boss, from->is_final_boss);
            if (StoreStatsInterface* store = Character::store_stats())
                store->set_statistic("damage_dealt", r);
            unit.store_special_stat("thorns_damage", r);
            from->set_last_attacker(&unit);
            if (from->is_hero()) from->record_damage_taken(r, "Thorns", false, &unit, 0);
            from->change_health(std::min(from->current_health - t, from->max_health));
        }
        // 20. Immunities and shields.
        const bool invulnerable = holds_tag(passive, status, n.invulnerable);
        if (invulnerable ||
            (passive.has(n.deflect_missiles) && attack.has(n.ranged) && attack.has(n.physical))) {
            if (invulnerable) unit.store_special_stat("damage_negated", d);
            d = 0.0;
        } else if (status.has(n.ice_shield) || status.has(n.shield)) {
            const bool ice = status.has(n.ice_shield);
            if (ice && live && rng.randf(RNG::COMBAT) < 0.5) from->add_forced_status("frozen", FREEZE_TICKS);
            status = remove_status(status, ice ? n.ice_shield : n.shield);
            d = 0.0;
        }
    } else {
        // 21-23. Heal modifiers.
        if (status.has(n.aura_improved_buffs)) d *= 1.0 + (items.has(n.item_auras) ? 0.125 : 0.1);
        if (status.has(n.doom)) d *= 0.75;
        if (items.has(n.healing_up)) d *= 1.0 + 0.1 * num(items, n.healing_up);
        if (unit.is_hero()) {
            if (ast.has(n.skill_first_aid)) d *= 1.0 + 0.01 * num(ast, n.skill_first_aid);
            if (mods.has(n.better_healing)) d *= 1.0 + 0.01 * num(mods, n.better_healing);
            if (mods.has(n.reduced_healing)) d *= 1.0 - 0.01 * num(mods, n.reduced_healing);
        }
    }

    // 24. Half heal.
    if (attack.has(n.demi_heal)) d = unit.max_health / 2.0;
    // 25. Divine shield.
    if (attack.has(n.divine_shield) && std::abs(d) + unit.current_health > unit.max_health) {
        status = add_status(status, n.shield, -1);
        if (live) from->store_special_stat("shields_granted", 1.0);
    }
    // 26. Pressure reload.
    if (!is_heal && d > 0.0 && passive.has(n.pressure_reload) && (unit.is_ascended || unit.has_evolved) &&
        status.has(n.reloading))
        unit.current_charge = Character::FULL_BAR;
    // 27. Whole number, halves away from zero.
    d = std::round(d);
    if (report != nullptr) report->post_tag_damage = d;
    return {d, status};
}

} // namespace game
