// The damage-tag pass: the 28 steps every hit and heal goes through on the unit that is hit.
#include <algorithm>
#include <cmath>

#include "interfaces/battle_director_interface.h"
#include "interfaces/store_stats_interface.h"
#include "interfaces/tag_follow_up_interface.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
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

// One damage-tag pass of a hit or heal on the rules' unit: the amount as each step changes it and the
// receiver's statuses.
class DamagePass {
public:
    DamagePass(TagCheckManager& rules, const Dictionary& passive, const Dictionary& status,
               const Dictionary& attack, const Dictionary& items, Character* from, bool live,
               const Dictionary& snapshot, RNG& rng)
        : rules_(rules), unit_(*rules.parent_char), n_(tag_rule_names()), rng_(rng), ast_(rules.skills()),
          mods_(rules.map_mods()), director_(unit_.character_manager), passive_(passive), attack_(attack),
          items_(items), status_(status), from_(from), live_(live) {
        const GameManager* gm = rules.game();
        boost_ = gm != nullptr && gm->dev().hero_boost;
        read_source(snapshot);
    }

    CombatUnit::DamageTagResult run(double amount, double attackers_mult, TargetHitReport* report) {
        const bool is_heal = attack_.has(n_.heal);
        d_ = amount * attackers_mult;
        if (!is_heal && d_ > 0.0) fraction_attacks();
        if (const double v = num(attack_, n_.weak); v > 0.0) d_ /= std::max(v, 1.0);
        if (const double v = num(attack_, n_.strong); v > 0.0) d_ *= v;
        if (!is_heal && d_ > 0.0)
            damage_steps();
        else
            heal_modifiers();
        // Half heal.
        if (attack_.has(n_.demi_heal)) d_ = unit_.max_health / 2.0;
        // Divine shield.
        if (attack_.has(n_.divine_shield) && std::abs(d_) + unit_.current_health > unit_.max_health) {
            status_ = rules_.add_status(status_, n_.shield, -1);
            if (live_) from_->store_special_stat("shields_granted", 1.0);
        }
        // Pressure reload.
        if (!is_heal && d_ > 0.0 && passive_.has(n_.pressure_reload) &&
            (unit_.is_ascended || unit_.has_evolved) && status_.has(n_.reloading))
            unit_.casting().set_current_charge(Character::FULL_BAR);
        // Whole number, halves away from zero.
        d_ = std::round(d_);
        if (report != nullptr) report->damage.post_tag_damage = d_;
        return {d_, status_};
    }

private:
    // What the pass knows of the sender: the living sender itself, else its description at cast time.
    void read_source(const Dictionary& snapshot) {
        static const std::string no_type;
        if (live_) {
            src_is_hero_ = from_->is_hero();
            src_type_ = &from_->chara_type;
            src_row_ = from_->row;
            src_current_health_ = from_->current_health;
            src_max_health_ = from_->max_health;
            return;
        }
        src_is_hero_ = snapshot.get(n_.is_hero, false).as_bool();
        const Variant* type = snapshot.getptr(n_.chara_type);
        src_type_ = &no_type;
        if (type != nullptr && type->is_text()) {
            snapshot_type_ = type->as_string();
            src_type_ = &snapshot_type_;
        }
        src_row_ = snapshot.get(n_.row, int64_t{0}).as_int();
        src_current_health_ = TagParser::number(snapshot.get(n_.current_health, 0.0));
        src_max_health_ = TagParser::number(snapshot.get(n_.max_health, 1.0));
    }

    // Every step of a hit that deals damage, in order.
    void damage_steps() {
        if (src_is_hero_)
            hero_source();
        else
            other_source();
        // Coin charm.
        if (attack_.has(n_.drop_coins_charm) &&
            rng_.randf(RNG::COMBAT) < 0.01 * num(attack_, n_.drop_coins_charm))
            unit_.spawn_coins(true);
        idols();
        // Single target.
        if (!attack_.has(n_.aoe) && !attack_.has(n_.multiple)) {
            if (src_is_hero_ && ast_.has(n_.skill_single_out))
                d_ *= 1.0 + 0.01 * num(ast_, n_.skill_single_out);
            if (holds_tag(passive_, status_, n_.rooted)) d_ *= 1.2;
        }
        marks();
        situational();
        passive_reductions();
        reactive_shields();
        moneybags();
        thorns();
        shields();
    }

    // Fraction attacks take a share of the receiver's health.
    void fraction_attacks() {
        if (attack_.has(n_.demi_damage))
            d_ = unit_.current_health / (unit_.is_final_boss ? 10.0 : unit_.is_boss ? 5.0 : 2.0);
        else if (attack_.has(n_.instant_death))
            d_ = unit_.max_health / (unit_.is_final_boss ? 8.0
                                     : unit_.sidekick    ? 2.0
                                     : unit_.is_boss     ? 4.0
                                                         : 1.0);
    }

    // The skills and boosts of a hero source.
    void hero_source() {
        const std::string& src_type = *src_type_;
        const double chance = rules_.skill_percentage(n_.str_double_damage, keys::STR, src_type);
        if (rng_.randf(RNG::COMBAT) <= chance) d_ *= 2.0;
        if (src_type == keys::STR) {
            if (ast_.has(n_.key_wide_arcs) && !ast_.has(n_.mod_scythe)) d_ *= 0.8;
            if (src_row_ == 1 && director_ != nullptr && !director_->back_row_empty()) d_ *= 1.1;
        }
        if (ast_.has(n_.key_unlucky)) d_ *= 1.0 + 0.01 * num(ast_, n_.key_unlucky);
        if (attack_.has(n_.counterattack) && ast_.has(n_.key_counterattacks))
            d_ *= 1.0 + 0.01 * num(ast_, n_.key_counterattacks);
        if (attack_.has(n_.ranged) && attack_.has(n_.physical) && !attack_.has(n_.magic) &&
            ast_.has(n_.key_robinhood))
            d_ *= 1.5;
        if (attack_.has(n_.fire) && ast_.has(n_.key_fire_damage))
            d_ *= 1.0 + 0.01 * num(ast_, n_.key_fire_damage);
        if (attack_.has(n_.ice) && ast_.has(n_.key_ice_damage))
            d_ *= 1.0 + 0.01 * num(ast_, n_.key_ice_damage);
        if (attack_.has(n_.lightning) && ast_.has(n_.key_lightning_damage))
            d_ *= 1.0 + 0.01 * num(ast_, n_.key_lightning_damage);
        if (unit_.is_boss && attack_.has(n_.boost_boss_damage))
            d_ *= 1.0 + 0.03 * num(attack_, n_.boost_boss_damage);
        if (unit_.current_health == unit_.max_health && ast_.has(n_.skill_opening_move))
            d_ *= 1.0 + 0.01 * num(ast_, n_.skill_opening_move);
        if (boost_) d_ *= 1.4;
    }

    // Any other source.
    void other_source() {
        if (boost_) d_ *= 0.6;
        if (ast_.has(n_.all_dmg_red)) d_ *= 1.0 - 0.002 * num(ast_, n_.all_dmg_red);
        if (unit_.is_hero() && mods_.has(n_.lethal_enemies)) d_ *= 1.0 + 0.01 * num(mods_, n_.lethal_enemies);
        if (unit_.chara_type == keys::DEF && attack_.has(n_.physical) && ast_.has(n_.key_def_physical))
            d_ *= 0.5;
    }

    void idols() {
        if (const double v = num(items_, n_.idol_of_ruin); v > 0.0 && is_debuffed(unit_)) d_ *= 1.0 + 0.2 * v;
        if (const double v = num(items_, n_.idol_of_glass); v > 0.0) d_ *= 1.0 + 0.5 * v;
        if (const double v = num(attack_, n_.idol_of_glass); v > 0.0) d_ *= 1.0 + 0.5 * v;
        if (const double v = num(attack_, n_.idol_of_lineage); v > 0.0) d_ *= 1.0 + 0.3 * v;
        if (const double v = num(attack_, n_.idol_of_sieges); v > 0.0) d_ *= 1.0 + 0.25 * v;
        if (const double v = num(attack_, n_.idol_of_power); v > 0.0) d_ *= 1.0 + 0.2 * v;
    }

    // A marked receiver takes more; a reverberating mark bursts in a nova.
    void marks() {
        const double b = num(attack_, n_.mark_boost) / 100.0;
        if (status_.has(n_.runic_mark) || status_.has(n_.reverberating_mark)) {
            d_ *= 1.35 + b;
            if (status_.has(n_.reverberating_mark) && !attack_.has(n_.reverb)) {
                if (Character* marker = unit_.get_special_character(keys::status::REVERBERATING_MARK))
                    marker->spawn_aoe(&unit_, TagCheckManager::NOVA_SIZE, AOE_REVERB_MARK, "nova");
                else if (live_)
                    from_->spawn_aoe(&unit_, TagCheckManager::NOVA_SIZE, AOE_REVERB_MARK, "nova");
            }
        } else if (status_.has(n_.marked) || status_.has(n_.aegis_mark)) {
            d_ *= 1.25 + b;
        }
    }

    // Healthy hurter, oil, honour, the duel, the additions and the brittle and frozen boosts.
    void situational() {
        if (attack_.has(n_.healthy_hurter) && unit_.max_health > 0.0 &&
            unit_.current_health / unit_.max_health > 0.5)
            d_ *= 1.25;
        if (attack_.has(n_.oil_explosion) && attack_.has(n_.oil_bonus)) d_ *= 2.0;
        if (const double duels = num(attack_, n_.dueling_intensity); duels > 0.0) {
            const double bonus = 0.05 * duels * (unit_.is_hero() ? 1.0 : 0.5);
            if (attack_.has(n_.extra_honor)) d_ *= 1.0 + bonus;
            if (attack_.has(n_.super_honor)) d_ *= 1.0 + 2.0 * bonus;
        }
        // Duel: only the duelling partner may hurt.
        if (status_.has(n_.duel)) {
            Character* partner = unit_.casting().current_target().get();
            if (partner != nullptr && partner->active && from_ != partner) d_ = 0.0;
        }
        if (attack_.has(n_.bring_low) || status_.has(n_.bring_low))
            d_ += unit_.current_health / (unit_.is_final_boss ? 80.0 : unit_.is_boss ? 30.0 : 10.0);
        if (status_.has(n_.rage)) d_ += d_ * (src_current_health_ / std::max(src_max_health_, 1.0));
        if (status_.has(n_.brittle) && attack_.has(n_.brittle_boost)) d_ *= 1.1;
        if (status_.has(n_.frozen) && attack_.has(n_.frozen_boost)) d_ *= 1.1;
    }

    void passive_reductions() {
        if (passive_.has(n_.boss_shield))
            d_ *= (director_ != nullptr && director_->count_normal_bosses() > 1) ? 0.6 : 1.25;
        if (passive_.has(n_.skeleton_shield)) {
            const int64_t others =
                director_ != nullptr ? director_->count_active_category("skeleton", false, &unit_) : 0;
            d_ *= 1.0 - std::min(0.04 * static_cast<double>(others), 0.5);
        }
        if (passive_.has(n_.skeleton_damage_reduction)) {
            const int64_t others =
                director_ != nullptr ? director_->count_active_category("skeleton", true, &unit_) : 0;
            d_ *= 1.0 - std::clamp(0.05 * static_cast<double>(others), 0.0, 0.5);
        }
        if (passive_.has(n_.intangible) && attack_.has(n_.physical)) d_ *= 0.5;
    }

    void reactive_shields() {
        if (!live_) return;
        if (status_.has(n_.fear_shield) && rng_.randf(RNG::COMBAT) < 0.5)
            from_->add_forced_status(keys::status::FEAR, 4);
        if (status_.has(n_.fire_shield) && rng_.randf(RNG::COMBAT) < 0.5)
            from_->add_forced_status(keys::status::BURN, 4);
        if (status_.has(n_.aegis_mark)) from_->add_forced_status(keys::status::SHIELD, -1);
    }

    void moneybags() {
        if (holds_tag(passive_, status_, n_.moneybags) &&
            rng_.randf(RNG::COMBAT) < TagCheckManager::MONEYBAGS_CHANCE)
            unit_.spawn_coins(true);
        if (holds_tag(passive_, status_, n_.small_moneybags) &&
            rng_.randf(RNG::COMBAT) < TagCheckManager::SMALL_MONEYBAGS_CHANCE)
            unit_.spawn_coins(true);
    }

    // The thorns percentage of the receiver, worked out before any shield zeroes the hit.
    double thorns_percent() const {
        double p = num(passive_, n_.thorns) + num(items_, n_.thorns);
        if (items_.has(n_.idol_of_pain)) p += 50.0;
        p += 20.0 * num(items_, n_.idol_of_blood);
        if (unit_.is_hero() && unit_.chara_type == keys::DEF) p += num(ast_, n_.def_thorns);
        if (!unit_.is_hero()) p += num(mods_, n_.thorny_enemies);
        if (status_.has(n_.thorns))
            p += status_.has(n_.thorns_intensity) ? num(status_, n_.thorns_intensity) : 1.0;
        if (attack_.has(n_.brittle_attacker)) p += 20.0;
        if (passive_.has(n_.thorny)) p += 30.0;
        return p;
    }

    // Thorns hurt a living sender of the other side.
    void thorns() {
        const double p = thorns_percent();
        if (!(p > 0.0 && live_ && unit_.is_hero() != from_->is_hero() &&
              !holds_tag(passive_, status_, n_.invulnerable)))
            return;
        double t = std::ceil(d_ * p / 100.0);
        if (passive_.has(n_.thorny)) t *= 2.0;
        if (!from_->is_hero()) {
            if (from_->is_final_boss) t /= 5.0;
            if (ast_.has(n_.key_prickly_personality) && director_ != nullptr)
                if (TagFollowUpInterface* follow = director_->tag_follow_ups())
                    follow->spawn_thorns_chain(&unit_, from_, t);
        }
        const double r = std::min(t, from_->current_health);
        unit_.store_stat(keys::DAMAGE_DEALT, r, from_->is_boss, from_->is_final_boss);
        if (StoreStatsInterface* store = unit_.store_stats()) store->set_statistic("damage_dealt", r);
        unit_.store_special_stat("thorns_damage", r);
        from_->set_last_attacker(&unit_);
        if (from_->is_hero()) from_->record_damage_taken(r, "Thorns", false, &unit_, 0);
        from_->change_health(std::min(from_->current_health - t, from_->max_health));
    }

    // Immunities and shields.
    void shields() {
        const bool invulnerable = holds_tag(passive_, status_, n_.invulnerable);
        if (invulnerable ||
            (passive_.has(n_.deflect_missiles) && attack_.has(n_.ranged) && attack_.has(n_.physical))) {
            if (invulnerable) unit_.store_special_stat("damage_negated", d_);
            d_ = 0.0;
        } else if (status_.has(n_.ice_shield) || status_.has(n_.shield)) {
            const bool ice = status_.has(n_.ice_shield);
            if (ice && live_ && rng_.randf(RNG::COMBAT) < 0.5)
                from_->add_forced_status(keys::status::FROZEN, TagCheckManager::FREEZE_TICKS);
            status_ = rules_.remove_status(status_, ice ? n_.ice_shield : n_.shield);
            d_ = 0.0;
        }
    }

    void heal_modifiers() {
        if (status_.has(n_.aura_improved_buffs)) d_ *= 1.0 + (items_.has(n_.item_auras) ? 0.125 : 0.1);
        if (status_.has(n_.doom)) d_ *= 0.75;
        if (items_.has(n_.healing_up)) d_ *= 1.0 + 0.1 * num(items_, n_.healing_up);
        if (unit_.is_hero()) {
            if (ast_.has(n_.skill_first_aid)) d_ *= 1.0 + 0.01 * num(ast_, n_.skill_first_aid);
            if (mods_.has(n_.better_healing)) d_ *= 1.0 + 0.01 * num(mods_, n_.better_healing);
            if (mods_.has(n_.reduced_healing)) d_ *= 1.0 - 0.01 * num(mods_, n_.reduced_healing);
        }
    }

    TagCheckManager& rules_;
    Character& unit_;
    const TagRuleNames& n_;
    RNG& rng_;
    const Dictionary& ast_;
    const Dictionary& mods_;
    BattleDirectorInterface* director_;
    const Dictionary& passive_;
    const Dictionary& attack_;
    const Dictionary& items_;
    Dictionary status_;
    Character* from_;
    bool live_;
    bool boost_ = false;
    double d_ = 0.0;
    // The sender as the pass knows it.
    bool src_is_hero_ = false;
    const std::string* src_type_ = nullptr;
    int64_t src_row_ = 0;
    double src_current_health_ = 0.0;
    double src_max_health_ = 1.0;
    std::string snapshot_type_;
};

CombatUnit::DamageTagResult
TagCheckManager::check_damage_tags(const Dictionary& passive, const Dictionary& status,
                                   const Dictionary& attack, const Dictionary& items, double amount,
                                   double attackers_mult, CombatUnit* from_unit, bool sender_alive,
                                   const Dictionary& snapshot, TargetHitReport* report) {
    Character* from = CombatUnit::character_of(from_unit);
    const bool live = sender_alive && from != nullptr;
    RNG* rng = random();
    if (rng == nullptr) return {amount, status};
    return DamagePass(*this, passive, status, attack, items, from, live, snapshot, *rng)
        .run(amount, attackers_mult, report);
}

} // namespace game
