// The damage-tag pass: the 28 steps every hit and heal goes through on the unit that is hit.
#include <algorithm>
#include <cmath>

#include "interfaces/battle_director_interface.h"
#include "interfaces/store_stats_interface.h"
#include "interfaces/tag_follow_up_interface.h"
#include "resources/kept_names.h"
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

// The attack's tags and the skills the pass asks about, numbered: read once per attack (see KeptNames).
enum AttackName : uint32_t {
    // The numbers index the KeptNames lists built in damage_pass_names, so a name added here needs
    // its entry at the same place there.
    ATK_HEAL,
    ATK_WEAK,
    ATK_STRONG,
    ATK_DEMI_HEAL,
    ATK_DIVINE_SHIELD,
    ATK_DROP_COINS_CHARM,
    ATK_AOE,
    ATK_MULTIPLE,
    ATK_DEMI_DAMAGE,
    ATK_INSTANT_DEATH,
    ATK_COUNTERATTACK,
    ATK_RANGED,
    ATK_PHYSICAL,
    ATK_MAGIC,
    ATK_FIRE,
    ATK_ICE,
    ATK_LIGHTNING,
    ATK_BOOST_BOSS_DAMAGE,
    ATK_IDOL_OF_GLASS,
    ATK_IDOL_OF_LINEAGE,
    ATK_IDOL_OF_SIEGES,
    ATK_IDOL_OF_POWER,
    ATK_MARK_BOOST,
    ATK_REVERB,
    ATK_HEALTHY_HURTER,
    ATK_OIL_EXPLOSION,
    ATK_OIL_BONUS,
    ATK_DUELING_INTENSITY,
    ATK_EXTRA_HONOR,
    ATK_SUPER_HONOR,
    ATK_BRING_LOW,
    ATK_BRITTLE_BOOST,
    ATK_FROZEN_BOOST,
    ATK_BRITTLE_ATTACKER,
    // Last in the enum, so its value is the number of names above it and sizes the KeptNames list.
    ATTACK_NAMES
};
enum SkillName : uint32_t {
    SKILL_SKILL_SINGLE_OUT,
    SKILL_KEY_WIDE_ARCS,
    SKILL_MOD_SCYTHE,
    SKILL_KEY_UNLUCKY,
    SKILL_KEY_COUNTERATTACKS,
    SKILL_KEY_ROBINHOOD,
    SKILL_KEY_FIRE_DAMAGE,
    SKILL_KEY_ICE_DAMAGE,
    SKILL_KEY_LIGHTNING_DAMAGE,
    SKILL_SKILL_OPENING_MOVE,
    SKILL_ALL_DMG_RED,
    SKILL_KEY_DEF_PHYSICAL,
    SKILL_DEF_THORNS,
    SKILL_KEY_PRICKLY_PERSONALITY,
    SKILL_SKILL_FIRST_AID,
    SKILL_NAMES
};

// The receiver's statuses, passives and items the pass asks about (read once per hit).
enum StatusName : uint32_t {
    STATUS_RELOADING,
    STATUS_RUNIC_MARK,
    STATUS_REVERBERATING_MARK,
    STATUS_MARKED,
    STATUS_AEGIS_MARK,
    STATUS_DUEL,
    STATUS_BRING_LOW,
    STATUS_RAGE,
    STATUS_BRITTLE,
    STATUS_FROZEN,
    STATUS_FEAR_SHIELD,
    STATUS_FIRE_SHIELD,
    STATUS_THORNS,
    STATUS_THORNS_INTENSITY,
    STATUS_ICE_SHIELD,
    STATUS_SHIELD,
    STATUS_AURA_IMPROVED_BUFFS,
    STATUS_DOOM,
    STATUS_ROOTED,
    STATUS_MONEYBAGS,
    STATUS_SMALL_MONEYBAGS,
    STATUS_INVULNERABLE,
    STATUS_NAMES
};
// Rooted, moneybags and invulnerable stand here and among the statuses under separate numbers,
// because each dictionary has its own list. The enum types keep a passive from being handed to
// holds() as a status.
enum PassiveName : uint32_t {
    PASSIVE_PRESSURE_RELOAD,
    PASSIVE_BOSS_SHIELD,
    PASSIVE_SKELETON_SHIELD,
    PASSIVE_SKELETON_DAMAGE_REDUCTION,
    PASSIVE_INTANGIBLE,
    PASSIVE_THORNS,
    PASSIVE_THORNY,
    PASSIVE_DEFLECT_MISSILES,
    PASSIVE_ROOTED,
    PASSIVE_MONEYBAGS,
    PASSIVE_SMALL_MONEYBAGS,
    PASSIVE_INVULNERABLE,
    PASSIVE_NAMES
};
enum ItemName : uint32_t {
    ITEM_IDOL_OF_RUIN,
    ITEM_IDOL_OF_GLASS,
    ITEM_THORNS,
    ITEM_IDOL_OF_PAIN,
    ITEM_IDOL_OF_BLOOD,
    ITEM_ITEM_AURAS,
    ITEM_HEALING_UP,
    ITEM_NAMES
};

// What the pass has read of each dictionary it asks about, kept per thread: a pass on another thread, or
// one set off inside a pass, reads its own dictionaries.
struct DamagePassNames {
    KeptNames<ATTACK_NAMES> attack;
    KeptNames<SKILL_NAMES> skills;
    KeptNames<STATUS_NAMES> status;
    KeptNames<PASSIVE_NAMES> passive;
    KeptNames<ITEM_NAMES> items;
};

// Gives the one set of readings of the current thread. A pass started inside another on the same
// thread gets the same set and overwrites it, which is why the outer pass calls see() again after
// each effect.
DamagePassNames& damage_pass_names() {
    // The lambda runs once per thread, on its first pass; later passes reuse the lists. Each
    // entry's place in a list must equal its enum value.
    thread_local DamagePassNames kept = [] {
        const TagRuleNames& n = tag_rule_names();
        return DamagePassNames{
            KeptNames<ATTACK_NAMES>({&n.heal,
                                     &n.weak,
                                     &n.strong,
                                     &n.demi_heal,
                                     &n.divine_shield,
                                     &n.drop_coins_charm,
                                     &n.aoe,
                                     &n.multiple,
                                     &n.demi_damage,
                                     &n.instant_death,
                                     &n.counterattack,
                                     &n.ranged,
                                     &n.physical,
                                     &n.magic,
                                     &n.fire,
                                     &n.ice,
                                     &n.lightning,
                                     &n.boost_boss_damage,
                                     &n.idol_of_glass,
                                     &n.idol_of_lineage,
                                     &n.idol_of_sieges,
                                     &n.idol_of_power,
                                     &n.mark_boost,
                                     &n.reverb,
                                     &n.healthy_hurter,
                                     &n.oil_explosion,
                                     &n.oil_bonus,
                                     &n.dueling_intensity,
                                     &n.extra_honor,
                                     &n.super_honor,
                                     &n.bring_low,
                                     &n.brittle_boost,
                                     &n.frozen_boost,
                                     &n.brittle_attacker}),
            KeptNames<SKILL_NAMES>({&n.skill_single_out, &n.key_wide_arcs, &n.mod_scythe, &n.key_unlucky,
                                    &n.key_counterattacks, &n.key_robinhood, &n.key_fire_damage,
                                    &n.key_ice_damage, &n.key_lightning_damage, &n.skill_opening_move,
                                    &n.all_dmg_red, &n.key_def_physical, &n.def_thorns,
                                    &n.key_prickly_personality, &n.skill_first_aid}),
            KeptNames<STATUS_NAMES>({&n.reloading,
                                     &n.runic_mark,
                                     &n.reverberating_mark,
                                     &n.marked,
                                     &n.aegis_mark,
                                     &n.duel,
                                     &n.bring_low,
                                     &n.rage,
                                     &n.brittle,
                                     &n.frozen,
                                     &n.fear_shield,
                                     &n.fire_shield,
                                     &n.thorns,
                                     &n.thorns_intensity,
                                     &n.ice_shield,
                                     &n.shield,
                                     &n.aura_improved_buffs,
                                     &n.doom,
                                     &n.rooted,
                                     &n.moneybags,
                                     &n.small_moneybags,
                                     &n.invulnerable}),
            KeptNames<PASSIVE_NAMES>({&n.pressure_reload, &n.boss_shield, &n.skeleton_shield,
                                      &n.skeleton_damage_reduction, &n.intangible, &n.thorns, &n.thorny,
                                      &n.deflect_missiles, &n.rooted, &n.moneybags, &n.small_moneybags,
                                      &n.invulnerable}),
            KeptNames<ITEM_NAMES>({&n.idol_of_ruin, &n.idol_of_glass, &n.thorns, &n.idol_of_pain,
                                   &n.idol_of_blood, &n.item_auras, &n.healing_up})};
    }();
    return kept;
}

} // namespace

double TagCheckManager::get_skill_percentage(std::string_view skill, std::string_view type_needed,
                                             std::string_view type_supplied) const {
    return skill_percentage(StringName(skill), type_needed, type_supplied);
}

// Reads a skill's points as a fraction, so 25 gives 0.25. A skill that is not there, or a supplied
// type other than the needed one, gives 0.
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
    // The dictionaries for passives, attack and items are kept by reference and must outlive the
    // pass. The status is a member of its own, since shields spent or granted on the way replace
    // it.
    DamagePass(TagCheckManager& rules, const Dictionary& passive, const Dictionary& status,
               const Dictionary& attack, const Dictionary& items, Character* from, bool live,
               const Dictionary& snapshot, RNG& rng)
        : rules_(rules), unit_(*rules.parent_char), n_(tag_rule_names()), rng_(rng), ast_(rules.skills()),
          mods_(rules.map_mods()), director_(unit_.character_manager), passive_(passive), attack_(attack),
          items_(items), status_(status), from_(from), live_(live), atk_(damage_pass_names().attack),
          skills_(damage_pass_names().skills), sts_(damage_pass_names().status),
          pas_(damage_pass_names().passive), itm_(damage_pass_names().items) {
        const GameManager* gm = rules.game();
        boost_ = gm != nullptr && gm->dev().hero_boost;
        // Comes after the initializer list because it reads live_, from_ and n_.
        read_source(snapshot);
    }

    // Fixes the order of the whole pass: the base amount, the fraction attacks, weak and strong,
    // then either the damage steps or the heal modifiers, and last the heal extras and the
    // rounding. A step moved across another can change the result, as some replace the amount and
    // others scale it.
    CombatUnit::DamageTagResult run(double amount, double attackers_mult, TargetHitReport* report) {
        see();
        const bool is_heal = atk_.has(ATK_HEAL);
        d_ = amount * attackers_mult;
        // A fraction attack replaces the amount, so the attacker's multiplier no longer counts for
        // it, while weak and strong below still do.
        if (!is_heal && d_ > 0.0) fraction_attacks();
        // The divisor is kept at 1 or more so that weak never raises the hit: a value of 2 halves
        // it, 0.5 leaves it as it is.
        if (const double v = atk_.number(ATK_WEAK); v > 0.0) d_ /= std::max(v, 1.0);
        if (const double v = atk_.number(ATK_STRONG); v > 0.0) d_ *= v;
        // The heal branch also takes a hit whose amount is zero or less, not only attacks tagged
        // as heals.
        if (!is_heal && d_ > 0.0)
            damage_steps();
        else
            heal_modifiers();
        // The shields step replaces status_ without reading it again, so the checks below would
        // otherwise see a shield that is already spent.
        see();
        // Half heal.
        if (atk_.has(ATK_DEMI_HEAL)) d_ = unit_.max_health / 2.0;
        // Divine shield.
        if (atk_.has(ATK_DIVINE_SHIELD) && std::abs(d_) + unit_.current_health > unit_.max_health) {
            // Reached when the amount would carry the receiver past full health: 80 of 100 with a
            // heal of 30 gives 110 and earns the shield. The size is taken without its sign.
            status_ = rules_.add_status(status_, n_.shield, -1);
            // The sender may be used only while live_ is set; the shield itself is granted either
            // way.
            if (live_) from_->store_special_stat("shields_granted", 1.0);
            see();
        }
        // Pressure reload.
        if (!is_heal && d_ > 0.0 && pas_.has(PASSIVE_PRESSURE_RELOAD) &&
            (unit_.is_ascended || unit_.has_evolved) && sts_.has(STATUS_RELOADING))
            unit_.casting().set_current_charge(Character::FULL_BAR);
        // Whole number, halves away from zero.
        d_ = std::round(d_);
        if (report != nullptr) report->damage.post_tag_damage = d_;
        // The changed status goes back to the caller along with the amount, as shields may have
        // been added or removed.
        return {d_, status_};
    }

private:
    // What the pass knows of the sender: the living sender itself, else its description at cast time.
    void read_source(const Dictionary& snapshot) {
        // Static so that src_type_ can point at it for the whole pass: a snapshot without a type
        // matches through an empty string instead of a null pointer.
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
            // Copied into a member because src_type_ needs a string that lives as long as the
            // pass.
            snapshot_type_ = type->as_string();
            src_type_ = &snapshot_type_;
        }
        src_row_ = snapshot.get(n_.row, int64_t{0}).as_int();
        src_current_health_ = TagParser::number(snapshot.get(n_.current_health, 0.0));
        // With no health in the snapshot the share is 0 / 1 = 0, so rage adds nothing.
        src_max_health_ = TagParser::number(snapshot.get(n_.max_health, 1.0));
    }

    // What the dictionaries the pass asks about hold: read at the start and again after anything the pass
    // sets off (an effect can change them, or run a pass of its own on other dictionaries); the steps in
    // between only read.
    void see() {
        // Reads all five dictionaries, not just the one an effect is likely to touch, since a
        // nested pass on this thread may have pointed every list at its own dictionaries.
        atk_.see(attack_);
        skills_.see(ast_);
        sts_.see(status_);
        pas_.see(passive_);
        itm_.see(items_);
    }
    // A passive tag or a status of that name.
    bool holds(PassiveName passive, StatusName status) const { return pas_.has(passive) || sts_.has(status); }

    // Every step of a hit that deals damage, in order.
    void damage_steps() {
        if (src_is_hero_)
            hero_source();
        else
            other_source();
        // Coin charm.
        if (atk_.has(ATK_DROP_COINS_CHARM) &&
            rng_.randf(RNG::COMBAT) < 0.01 * atk_.number(ATK_DROP_COINS_CHARM)) {
            // The tag's value is a percent chance: 15 gives coins on 15 of 100 hits on average.
            // The roll is drawn only when the tag is there.
            unit_.spawn_coins(true);
            see();
        }
        idols();
        // Single target.
        if (!atk_.has(ATK_AOE) && !atk_.has(ATK_MULTIPLE)) {
            // The skill counts for hero sources only, at 1 percent per point, while the bonus
            // against a rooted receiver below holds for any source.
            if (src_is_hero_ && skills_.has(SKILL_SKILL_SINGLE_OUT))
                d_ *= 1.0 + 0.01 * skills_.number(SKILL_SKILL_SINGLE_OUT);
            if (holds(PASSIVE_ROOTED, STATUS_ROOTED)) d_ *= 1.2;
        }
        marks();
        situational();
        passive_reductions();
        reactive_shields();
        moneybags();
        // Thorns must come before the shields: they return a share of the hit as it stands now,
        // and the shields may set it to zero.
        thorns();
        shields();
    }

    // Fraction attacks take a share of the receiver's health.
    void fraction_attacks() {
        // With 300 current health this takes 30 from a final boss, 60 from a boss and 150 from
        // others. The final boss is asked first so that its smaller share wins when both flags are
        // set.
        if (atk_.has(ATK_DEMI_DAMAGE))
            d_ = unit_.current_health / (unit_.is_final_boss ? 10.0 : unit_.is_boss ? 5.0 : 2.0);
        else if (atk_.has(ATK_INSTANT_DEATH))
            d_ = unit_.max_health / (unit_.is_final_boss ? 8.0
                                     : unit_.sidekick    ? 2.0
                                     : unit_.is_boss     ? 4.0
                                                         : 1.0);
    }

    // The skills and boosts of a hero source.
    void hero_source() {
        const std::string& src_type = *src_type_;
        const double chance = rules_.skill_percentage(n_.str_double_damage, keys::STR, src_type);
        // The roll is drawn for every hero source that reaches this step, even with a chance of 0.
        // Skipping it would shift the later rolls of the combat stream.
        if (rng_.randf(RNG::COMBAT) <= chance) d_ *= 2.0;
        if (src_type == keys::STR) {
            // Wide arcs cost a STR hero 20 percent of the hit, unless the scythe mod is there too.
            if (skills_.has(SKILL_KEY_WIDE_ARCS) && !skills_.has(SKILL_MOD_SCYTHE)) d_ *= 0.8;
            // A STR hero in row 1 gains 10 percent only while the back row is occupied.
            if (src_row_ == 1 && director_ != nullptr && !director_->back_row_empty()) d_ *= 1.1;
        }
        if (skills_.has(SKILL_KEY_UNLUCKY)) d_ *= 1.0 + 0.01 * skills_.number(SKILL_KEY_UNLUCKY);
        if (atk_.has(ATK_COUNTERATTACK) && skills_.has(SKILL_KEY_COUNTERATTACKS))
            d_ *= 1.0 + 0.01 * skills_.number(SKILL_KEY_COUNTERATTACKS);
        // Needs a ranged physical attack without the magic tag. The skill's points do not matter,
        // the factor is fixed.
        if (atk_.has(ATK_RANGED) && atk_.has(ATK_PHYSICAL) && !atk_.has(ATK_MAGIC) &&
            skills_.has(SKILL_KEY_ROBINHOOD))
            d_ *= 1.5;
        // The three elements are tested one by one, so an attack with several tags gains from
        // each: 10 points of fire and 20 of ice give 1.1 * 1.2 = 1.32.
        if (atk_.has(ATK_FIRE) && skills_.has(SKILL_KEY_FIRE_DAMAGE))
            d_ *= 1.0 + 0.01 * skills_.number(SKILL_KEY_FIRE_DAMAGE);
        if (atk_.has(ATK_ICE) && skills_.has(SKILL_KEY_ICE_DAMAGE))
            d_ *= 1.0 + 0.01 * skills_.number(SKILL_KEY_ICE_DAMAGE);
        if (atk_.has(ATK_LIGHTNING) && skills_.has(SKILL_KEY_LIGHTNING_DAMAGE))
            d_ *= 1.0 + 0.01 * skills_.number(SKILL_KEY_LIGHTNING_DAMAGE);
        if (unit_.is_boss && atk_.has(ATK_BOOST_BOSS_DAMAGE))
            d_ *= 1.0 + 0.03 * atk_.number(ATK_BOOST_BOSS_DAMAGE);
        // Counts only at exactly full health; a receiver that has lost any gives no bonus.
        if (unit_.current_health == unit_.max_health && skills_.has(SKILL_SKILL_OPENING_MOVE))
            d_ *= 1.0 + 0.01 * skills_.number(SKILL_SKILL_OPENING_MOVE);
        if (boost_) d_ *= 1.4;
    }

    // Any other source.
    void other_source() {
        if (boost_) d_ *= 0.6;
        // 0.2 percent less per point: 50 points give 0.9.
        if (skills_.has(SKILL_ALL_DMG_RED)) d_ *= 1.0 - 0.002 * skills_.number(SKILL_ALL_DMG_RED);
        // The map modifier raises only what heroes take, by 1 percent per point.
        if (unit_.is_hero() && mods_.has(n_.lethal_enemies)) d_ *= 1.0 + 0.01 * num(mods_, n_.lethal_enemies);
        if (unit_.chara_type == keys::DEF && atk_.has(ATK_PHYSICAL) && skills_.has(SKILL_KEY_DEF_PHYSICAL))
            d_ *= 0.5;
    }

    // The receiver's own idols of ruin and glass make it take more, the idols among the attack's
    // tags make the hit stronger. All of them multiply: one glass on each side gives 1.5 * 1.5 =
    // 2.25.
    void idols() {
        if (const double v = itm_.number(ITEM_IDOL_OF_RUIN); v > 0.0 && is_debuffed(unit_))
            d_ *= 1.0 + 0.2 * v;
        if (const double v = itm_.number(ITEM_IDOL_OF_GLASS); v > 0.0) d_ *= 1.0 + 0.5 * v;
        if (const double v = atk_.number(ATK_IDOL_OF_GLASS); v > 0.0) d_ *= 1.0 + 0.5 * v;
        if (const double v = atk_.number(ATK_IDOL_OF_LINEAGE); v > 0.0) d_ *= 1.0 + 0.3 * v;
        if (const double v = atk_.number(ATK_IDOL_OF_SIEGES); v > 0.0) d_ *= 1.0 + 0.25 * v;
        if (const double v = atk_.number(ATK_IDOL_OF_POWER); v > 0.0) d_ *= 1.0 + 0.2 * v;
    }

    // A marked receiver takes more; a reverberating mark bursts in a nova.
    void marks() {
        // Added to the mark's factor, not multiplied with it: 15 points turn 1.35 into 1.5.
        const double b = atk_.number(ATK_MARK_BOOST) / 100.0;
        // The stronger marks are asked first and only one branch runs, so a receiver with several
        // marks takes a single factor.
        if (sts_.has(STATUS_RUNIC_MARK) || sts_.has(STATUS_REVERBERATING_MARK)) {
            d_ *= 1.35 + b;
            // A hit that carries the reverb tag still gains the factor but sets off no nova.
            if (sts_.has(STATUS_REVERBERATING_MARK) && !atk_.has(ATK_REVERB)) {
                // The one who set the mark casts the nova if it can be found, else the living
                // sender; with neither there is none.
                if (Character* marker = unit_.get_special_character(keys::status::REVERBERATING_MARK))
                    marker->spawn_aoe(&unit_, TagCheckManager::NOVA_SIZE, AOE_REVERB_MARK, "nova");
                else if (live_)
                    from_->spawn_aoe(&unit_, TagCheckManager::NOVA_SIZE, AOE_REVERB_MARK, "nova");
                see();
            }
        } else if (sts_.has(STATUS_MARKED) || sts_.has(STATUS_AEGIS_MARK)) {
            d_ *= 1.25 + b;
        }
    }

    // Healthy hurter, oil, honour, the duel, the additions and the brittle and frozen boosts.
    void situational() {
        // The test on maximum health guards the division. The share must be above half: 51 of 100
        // counts, 50 does not.
        if (atk_.has(ATK_HEALTHY_HURTER) && unit_.max_health > 0.0 &&
            unit_.current_health / unit_.max_health > 0.5)
            d_ *= 1.25;
        if (atk_.has(ATK_OIL_EXPLOSION) && atk_.has(ATK_OIL_BONUS)) d_ *= 2.0;
        if (const double duels = atk_.number(ATK_DUELING_INTENSITY); duels > 0.0) {
            // 5 percent per duel point against a hero and half that against others: 4 points give
            // 0.2 or 0.1. With both honour tags a hero takes 1.2 * 1.4 = 1.68 times the hit.
            const double bonus = 0.05 * duels * (unit_.is_hero() ? 1.0 : 0.5);
            if (atk_.has(ATK_EXTRA_HONOR)) d_ *= 1.0 + bonus;
            if (atk_.has(ATK_SUPER_HONOR)) d_ *= 1.0 + 2.0 * bonus;
        }
        // Duel: only the duelling partner may hurt.
        if (sts_.has(STATUS_DUEL)) {
            // The partner is the receiver's current target. If it is missing or inactive the hit
            // passes as it is. The sender is only compared by address here, so it need not be
            // alive.
            Character* partner = unit_.casting().current_target().get();
            if (partner != nullptr && partner->active && from_ != partner) d_ = 0.0;
        }
        // A flat addition that the factors above do not scale but those below do. At 400 current
        // health it adds 5 for a final boss, about 13.3 for a boss and 40 for others.
        if (atk_.has(ATK_BRING_LOW) || sts_.has(STATUS_BRING_LOW))
            d_ += unit_.current_health / (unit_.is_final_boss ? 80.0 : unit_.is_boss ? 30.0 : 10.0);
        // The receiver's rage answers to the sender's health: a sender at 75 of 100 hits for 1.75
        // times. The floor of 1 keeps the division from a maximum of zero.
        if (sts_.has(STATUS_RAGE)) d_ += d_ * (src_current_health_ / std::max(src_max_health_, 1.0));
        if (sts_.has(STATUS_BRITTLE) && atk_.has(ATK_BRITTLE_BOOST)) d_ *= 1.1;
        if (sts_.has(STATUS_FROZEN) && atk_.has(ATK_FROZEN_BOOST)) d_ *= 1.1;
    }

    void passive_reductions() {
        // The shield holds only while more than one normal boss is counted; otherwise, and without
        // a director, the receiver takes 25 percent more.
        if (pas_.has(PASSIVE_BOSS_SHIELD))
            d_ *= (director_ != nullptr && director_->count_normal_bosses() > 1) ? 0.6 : 1.25;
        if (pas_.has(PASSIVE_SKELETON_SHIELD)) {
            const int64_t others =
                director_ != nullptr ? director_->count_active_category("skeleton", false, &unit_) : 0;
            // 4 percent less per skeleton counted: 5 give 0.8, and from 13 on the cap of half
            // applies.
            d_ *= 1.0 - std::min(0.04 * static_cast<double>(others), 0.5);
        }
        if (pas_.has(PASSIVE_SKELETON_DAMAGE_REDUCTION)) {
            const int64_t others =
                director_ != nullptr ? director_->count_active_category("skeleton", true, &unit_) : 0;
            // 5 percent less per skeleton counted, which reaches the cap of half at 10.
            d_ *= 1.0 - std::clamp(0.05 * static_cast<double>(others), 0.0, 0.5);
        }
        if (pas_.has(PASSIVE_INTANGIBLE) && atk_.has(ATK_PHYSICAL)) d_ *= 0.5;
    }

    void reactive_shields() {
        // The effects below land on the sender, so a sender that is gone ends the step before any
        // roll is drawn.
        if (!live_) return;
        if (sts_.has(STATUS_FEAR_SHIELD) && rng_.randf(RNG::COMBAT) < 0.5) {
            from_->add_forced_status(keys::status::FEAR, 4);
            see();
        }
        if (sts_.has(STATUS_FIRE_SHIELD) && rng_.randf(RNG::COMBAT) < 0.5) {
            from_->add_forced_status(keys::status::BURN, 4);
            see();
        }
        // Needs no roll: each living sender that hits an aegis mark gets the shield.
        if (sts_.has(STATUS_AEGIS_MARK)) {
            from_->add_forced_status(keys::status::SHIELD, -1);
            see();
        }
    }

    void moneybags() {
        // Holding the name as both passive and status still gives one roll. The small bags below
        // roll on their own, so one hit can pay out twice.
        if (holds(PASSIVE_MONEYBAGS, STATUS_MONEYBAGS) &&
            rng_.randf(RNG::COMBAT) < TagCheckManager::MONEYBAGS_CHANCE) {
            unit_.spawn_coins(true);
            see();
        }
        if (holds(PASSIVE_SMALL_MONEYBAGS, STATUS_SMALL_MONEYBAGS) &&
            rng_.randf(RNG::COMBAT) < TagCheckManager::SMALL_MONEYBAGS_CHANCE) {
            unit_.spawn_coins(true);
            see();
        }
    }

    // The thorns percentage of the receiver, worked out before any shield zeroes the hit.
    double thorns_percent() const {
        // All sources add up as percent points: 10 from the passive, 5 from the item and two
        // points of the idol of blood give 10 + 5 + 40 = 55. The idol of pain adds a flat 50
        // whatever its value.
        double p = pas_.number(PASSIVE_THORNS) + itm_.number(ITEM_THORNS);
        if (itm_.has(ITEM_IDOL_OF_PAIN)) p += 50.0;
        p += 20.0 * itm_.number(ITEM_IDOL_OF_BLOOD);
        if (unit_.is_hero() && unit_.chara_type == keys::DEF) p += skills_.number(SKILL_DEF_THORNS);
        if (!unit_.is_hero()) p += num(mods_, n_.thorny_enemies);
        // The status gives its intensity where one is set, else a single point.
        if (sts_.has(STATUS_THORNS))
            p += sts_.has(STATUS_THORNS_INTENSITY) ? sts_.number(STATUS_THORNS_INTENSITY) : 1.0;
        if (atk_.has(ATK_BRITTLE_ATTACKER)) p += 20.0;
        if (pas_.has(PASSIVE_THORNY)) p += 30.0;
        return p;
    }

    // Thorns hurt a living sender of the other side.
    void thorns() {
        const double p = thorns_percent();
        // Nothing is returned within the same side, to a sender that is gone, or by an
        // invulnerable receiver.
        if (!(p > 0.0 && live_ && unit_.is_hero() != from_->is_hero() &&
              !holds(PASSIVE_INVULNERABLE, STATUS_INVULNERABLE)))
            return;
        // Rounded up, so a small hit still returns something: 45 at 30 percent is 13.5 and becomes
        // 14.
        double t = std::ceil(d_ * p / 100.0);
        // The thorny passive counts twice, with its 30 points in the percentage and again here: a
        // hit of 100 returns 30 * 2 = 60.
        if (pas_.has(PASSIVE_THORNY)) t *= 2.0;
        if (!from_->is_hero()) {
            // Divided after the rounding, so the result can be a fraction: 14 becomes 2.8. The
            // chain below starts from this reduced amount.
            if (from_->is_final_boss) t /= 5.0;
            if (skills_.has(SKILL_KEY_PRICKLY_PERSONALITY) && director_ != nullptr)
                if (TagFollowUpInterface* follow = director_->tag_follow_ups())
                    follow->spawn_thorns_chain(&unit_, from_, t);
        }
        // The statistics count only the health the sender still had: thorns of 60 against 25
        // health are stored as 25, while the full 60 goes into the health change.
        const double r = std::min(t, from_->current_health);
        unit_.store_stat(keys::DAMAGE_DEALT, r, from_->is_boss, from_->is_final_boss);
        if (StoreStatsInterface* store = unit_.store_stats()) store->set_statistic("damage_dealt", r);
        unit_.store_special_stat("thorns_damage", r);
        // Set before the health changes, so that anything a death sets off finds the receiver as
        // the last attacker.
        from_->set_last_attacker(&unit_);
        if (from_->is_hero()) from_->record_damage_taken(r, "Thorns", false, &unit_, 0);
        from_->change_health(std::min(from_->current_health - t, from_->max_health));
        see();
    }

    // Immunities and shields.
    void shields() {
        const bool invulnerable = holds(PASSIVE_INVULNERABLE, STATUS_INVULNERABLE);
        // Immunity is asked before the shields, so a hit that would do nothing anyway does not use
        // one up.
        if (invulnerable ||
            (pas_.has(PASSIVE_DEFLECT_MISSILES) && atk_.has(ATK_RANGED) && atk_.has(ATK_PHYSICAL))) {
            // Stored before the amount is zeroed. Only invulnerability counts as negated damage, a
            // deflected missile does not.
            if (invulnerable) unit_.store_special_stat("damage_negated", d_);
            d_ = 0.0;
        } else if (sts_.has(STATUS_ICE_SHIELD) || sts_.has(STATUS_SHIELD)) {
            // Kept in a local because the freeze may set off a nested pass that changes the shared
            // readings. With both shields present the ice shield goes first and the plain one
            // stays for a later hit.
            const bool ice = sts_.has(STATUS_ICE_SHIELD);
            if (ice && live_ && rng_.randf(RNG::COMBAT) < 0.5)
                from_->add_forced_status(keys::status::FROZEN, TagCheckManager::FREEZE_TICKS);
            status_ = rules_.remove_status(status_, ice ? n_.ice_shield : n_.shield);
            d_ = 0.0;
        }
    }

    void heal_modifiers() {
        // The aura adds 10 percent, or 12.5 when the receiver has the aura item.
        if (sts_.has(STATUS_AURA_IMPROVED_BUFFS)) d_ *= 1.0 + (itm_.has(ITEM_ITEM_AURAS) ? 0.125 : 0.1);
        if (sts_.has(STATUS_DOOM)) d_ *= 0.75;
        if (itm_.has(ITEM_HEALING_UP)) d_ *= 1.0 + 0.1 * itm_.number(ITEM_HEALING_UP);
        // The skill and the map modifiers count for heroes only, and they multiply: 20 better and
        // 50 reduced give 1.2 * 0.5 = 0.6.
        if (unit_.is_hero()) {
            if (skills_.has(SKILL_SKILL_FIRST_AID)) d_ *= 1.0 + 0.01 * skills_.number(SKILL_SKILL_FIRST_AID);
            if (mods_.has(n_.better_healing)) d_ *= 1.0 + 0.01 * num(mods_, n_.better_healing);
            if (mods_.has(n_.reduced_healing)) d_ *= 1.0 - 0.01 * num(mods_, n_.reduced_healing);
        }
    }

    // Members are initialized in the order they are declared, so rules_ has to stay before unit_,
    // and unit_ before director_, which is read from it.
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
    // Can be set while live_ is false; then it may be compared but not used.
    Character* from_;
    bool live_;
    // These refer to the thread's shared readings, not to copies, so their content is only as
    // fresh as the last see().
    KeptNames<ATTACK_NAMES>& atk_;
    KeptNames<SKILL_NAMES>& skills_;
    KeptNames<STATUS_NAMES>& sts_;
    KeptNames<PASSIVE_NAMES>& pas_;
    KeptNames<ITEM_NAMES>& itm_;
    bool boost_ = false;
    double d_ = 0.0;
    // The sender as the pass knows it.
    bool src_is_hero_ = false;
    // Points at the living sender's type, at snapshot_type_ or at the static empty string. As it
    // can point into this very object, a copied pass would refer to the first one's string.
    const std::string* src_type_ = nullptr;
    int64_t src_row_ = 0;
    double src_current_health_ = 0.0;
    double src_max_health_ = 1.0;
    std::string snapshot_type_;
};

// Works out whether the sender can be used, then runs one pass on a temporary object that ends
// with the call.
CombatUnit::DamageTagResult
TagCheckManager::check_damage_tags(const Dictionary& passive, const Dictionary& status,
                                   const Dictionary& attack, const Dictionary& items, double amount,
                                   double attackers_mult, CombatUnit* from_unit, bool sender_alive,
                                   const Dictionary& snapshot, TargetHitReport* report) {
    Character* from = CombatUnit::character_of(from_unit);
    // Both are needed: the caller's word that the sender lives and a unit that is a Character.
    // Every use of from_ as an object rests on this.
    const bool live = sender_alive && from != nullptr;
    RNG* rng = random();
    // Without a random source no step runs: the amount comes back without the attacker's
    // multiplier or rounding, the status as given, and the report is not filled in.
    if (rng == nullptr) return {amount, status};
    return DamagePass(*this, passive, status, attack, items, from, live, snapshot, *rng)
        .run(amount, attackers_mult, report);
}

} // namespace game
