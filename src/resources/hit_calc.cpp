/*
 * Turns the stats and tags of one attack and one defender into a damage or healing amount and into
 * evade, block and crit outcomes. The hit's physical and magic tags choose which stats oppose each
 * other, and a hit with both averages or halves them. Damage is a pure calculation; the three
 * rolls draw from the COMBAT stream, and skip the draw when a tag or a missing kind settles the
 * outcome. The attack is read through per-thread kept names, the defender by direct lookup.
 * Chances are percentages while being worked on and fractions once returned or reported.
 */
#include "resources/hit_calc.h"

#include <algorithm>
#include <cmath>

#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "resources/kept_names.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "resources/target_hit_report.h"

namespace game {

using engine::Dictionary;
using engine::StringName;

namespace {

// Interned names the formulas look up on every hit.
struct Names {
    StringName str{keys::STR}, dex{keys::DEX}, mag{keys::MAG}, def{keys::DEF}, mdf{keys::MDF};
    StringName physical_priority{"physical_priority"}, magic_priority{"magic_priority"};
    StringName heal{"heal"}, bypass_def{"bypass_def"}, physical{"physical"}, magic{"magic"};
    StringName idol_of_magic{"idol_of_magic"}, idol_of_steel{"idol_of_steel"};
    StringName elemental_resist{keys::status::ELEMENTAL_RESIST}, fire{"fire"}, ice{"ice"},
        lightning{"lightning"};
    StringName truestrike{"truestrike"}, evasion_up{"evasion_up"}, item_evasion_up{"item_evasion_up"};
    StringName evade_next{keys::status::EVADE_NEXT}, oily{keys::status::OILY}, wet_attacker{"wet_attacker"};
    StringName unblockable{"unblockable"}, mag_deflect_up{"mag_deflect_up"},
        mag_block_chance{"mag_block_chance"};
    StringName deflect_up{"deflect_up"}, phys_block_up{"phys_block_up"};
    StringName physical_shield{"physical_shield"}, magic_shield{"magic_shield"};
    StringName def_block_chance{"def_block_chance"}, surestrike{"surestrike"};
    StringName no_crit{"no_crit"}, key_unlucky{"key_unlucky"}, indomitable{"indomitable"};
    StringName auto_crit{keys::status::AUTO_CRIT}, off_balance{keys::status::OFF_BALANCE},
        crit_str{keys::status::CRIT_STR};
    StringName critical_up{"critical_up"}, dex_cit_chance{"dex_cit_chance"}, crit_up{keys::status::CRIT_UP};
    StringName aura_crit_up{"aura_crit_up"}, mod_gamblers_fallacy{"mod_gamblers_fallacy"};
    StringName item_reduce_crit{"item_reduce_crit"};
};

// Built on the first call, which the language makes thread-safe for a local static. The instance
// then stays at one address, which hit_names() depends on because it hands out pointers to the
// members.
const Names& names() {
    static const Names n;
    return n;
}

// A stat the dictionary lacks reads as 0, so a defender without a defence entry simply gets no
// reduction.
double stat(const Dictionary& stats, const StringName& key) {
    return TagParser::number(stats, key, 0.0);
}

bool has_either(const Dictionary& a, const Dictionary& b, const StringName& key) {
    return a.has(key) || b.has(key);
}

// True when any key of `keys` is a key of `tags`.
bool shares_key(const Dictionary& keys, const Dictionary& tags) {
    for (int64_t i = 0; i < keys.size(); ++i)
        if (tags.has(keys.key_at(i))) return true;
    return false;
}

bool has_element(const Dictionary& tags) {
    const Names& n = names();
    return tags.has(n.fire) || tags.has(n.ice) || tags.has(n.lightning);
}

// Weakness, resistance and elemental-resist multiplier shared by hits and ticks.
double element_multiplier(const Dictionary& tags, const Dictionary& passive, const Dictionary& status,
                          const Dictionary& weaknesses, const Dictionary& resistances, double weakness_mult) {
    // Each factor applies at most once, however many keys match, and the factors stack: a target
    // both weak and resistant to the hit's tags gets both. The elemental one needs a fire, ice or
    // lightning tag on the hit, and either the passive or the status tag on the target is enough.
    double mult = 1.0;
    if (shares_key(weaknesses, tags)) mult *= weakness_mult;
    if (shares_key(resistances, tags)) mult *= HitCalc::RESISTANCE_MULT;
    if (has_either(passive, status, names().elemental_resist) && has_element(tags))
        mult *= HitCalc::ELEMENTAL_RESIST_MULT;
    return mult;
}

// The kind of a hit by its "physical" and "magic" tags.
struct HitKind {
    bool physical = false;
    bool magic = false;
    bool mixed() const { return physical && magic; }
    bool any() const { return physical || magic; }
};

// The attack's tags the formulas ask about, numbered: read once per attack (see KeptNames).
enum HitName : uint32_t {
    // These numbers are positions in the list hit_names() passes to KeptNames. A tag added,
    // removed or moved here must change there in the same place, or the formulas read a different
    // tag than they ask for. HIT_NAMES stays last because it is the count.
    HIT_HEAL,
    HIT_BYPASS_DEF,
    HIT_PHYSICAL,
    HIT_MAGIC,
    HIT_IDOL_OF_MAGIC,
    HIT_IDOL_OF_STEEL,
    HIT_TRUESTRIKE,
    HIT_WET_ATTACKER,
    HIT_UNBLOCKABLE,
    HIT_SURESTRIKE,
    HIT_NO_CRIT,
    HIT_AUTO_CRIT,
    HIT_CRIT_STR,
    HIT_CRITICAL_UP,
    HIT_DEX_CIT_CHANCE,
    HIT_CRIT_UP,
    HIT_AURA_CRIT_UP,
    HIT_NAMES
};

// The attacker's stats the formulas read, numbered the same way.
enum AttackStat : uint32_t {
    // Same rule as for the tags: the order must match the second list in hit_names(), with
    // ATTACK_STATS last as the count.
    STAT_STR,
    STAT_DEX,
    STAT_MAG,
    STAT_PHYSICAL_PRIORITY,
    STAT_MAGIC_PRIORITY,
    ATTACK_STATS
};

// What the formulas have read of the attack's tags and stats (kept per thread: each thread reads its own
// attacks).
struct HitNames {
    KeptNames<HIT_NAMES> tags;
    KeptNames<ATTACK_STATS> stats;
};

HitNames& hit_names() {
    // The initializer runs once per thread, at that thread's first hit. Only the interned names
    // are shared between threads; what was read of an attack is not, so no lock is needed here.
    thread_local HitNames kept = [] {
        const Names& n = names();
        return HitNames{
            KeptNames<HIT_NAMES>({&n.heal, &n.bypass_def, &n.physical, &n.magic, &n.idol_of_magic,
                                  &n.idol_of_steel, &n.truestrike, &n.wet_attacker, &n.unblockable,
                                  &n.surestrike, &n.no_crit, &n.auto_crit, &n.crit_str, &n.critical_up,
                                  &n.dex_cit_chance, &n.crit_up, &n.aura_crit_up}),
            KeptNames<ATTACK_STATS>({&n.str, &n.dex, &n.mag, &n.physical_priority, &n.magic_priority})};
    }();
    return kept;
}

const KeptNames<HIT_NAMES>& attack_names(const Dictionary& attack_tags) {
    return hit_names().tags.see(attack_tags);
}

const KeptNames<ATTACK_STATS>& attack_stat_names(const Dictionary& attack_stats) {
    return hit_names().stats.see(attack_stats);
}

HitKind hit_kind(const KeptNames<HIT_NAMES>& attack) {
    return {attack.has(HIT_PHYSICAL), attack.has(HIT_MAGIC)};
}

// Attack and defence values of a block or crit roll by the hit's kind.
double by_kind(const HitKind& kind, double physical, double magic) {
    // Mixed has to be tested first, since the physical flag is set for it too. A hit of neither
    // kind would fall through to the magic value, so the rolls return before calling this when
    // kind.any() is false.
    if (kind.mixed()) return (physical + magic) / 2.0;
    return kind.physical ? physical : magic;
}

int64_t roll_whole(RNG& rng) {
    return rng.randi_range(RNG::COMBAT, 0, HitCalc::ROLL_MAX);
}

} // namespace

double HitCalc::calculate_damage_reduction(double attack_stat, double defense_value) {
    // The curve depends only on the ratio of defence to attack. Equal values give 1 / (1 + 3) =
    // 25% reduction, defence at three times the attack gives 9 / 12 = 75%, and it nears 100%
    // without a hard step. The divisor's floor keeps an attack stat of 0 from dividing by zero.
    const double q = defense_value / std::max(attack_stat, MIN_DIVISOR);
    const double q2 = q * q;
    return std::clamp(q2 / (q2 + 3.0), 0.0, 1.0);
}

HitCalc::DamageResult HitCalc::calculate_damage(const Dictionary& attack_stats, const Dictionary& attack_tags,
                                                const Dictionary& defense_stats,
                                                const Dictionary& target_passive_tags,
                                                const Dictionary& target_status_tags,
                                                const Dictionary& target_weaknesses,
                                                const Dictionary& target_resistances, double attack_mult,
                                                double defense_mult, TargetHitReport* report) {
    const Names& n = names();
    const KeptNames<HIT_NAMES>& tags = attack_names(attack_tags);
    const double a = std::max(attack_mult, 0.0);
    // The reduction formula squares the defence ratio, so a negative multiplier would protect the
    // target again instead of leaving it bare; hence the floor at 0.
    const double d = std::max(defense_mult, 0.0);
    const bool heal = tags.has(HIT_HEAL);
    const bool uses_defense = !heal && !tags.has(HIT_BYPASS_DEF);
    const HitKind kind = hit_kind(tags);

    const KeptNames<ATTACK_STATS>& as = attack_stat_names(attack_stats);
    const double a_str = as.number(STAT_STR);
    const double a_dex = as.number(STAT_DEX);
    const double a_mag = as.number(STAT_MAG);
    const double p = as.number(STAT_PHYSICAL_PRIORITY);
    const double m = as.number(STAT_MAGIC_PRIORITY);

    double phys_base = 0.0;
    double magic_base = 0.0;
    // Each half of a mixed hit uses half its stat. Strength 40, dexterity 16 and magic 20 at
    // multiplier 1 give 40 / 2 + 16 / 8 = 22 physical and 10 magic.
    if (kind.mixed()) {
        phys_base = a_str * a / 2.0 + a_dex * a / 8.0;
        magic_base = a_mag * a / 2.0;
        // A priority shifts weight from one half to the other by percent: physical priority 20
        // turns 22 and 10 into 26.4 and 8.
        phys_base *= 1.0 + p / 100.0;
        magic_base *= 1.0 - p / 100.0;
        magic_base *= 1.0 + m / 100.0;
        phys_base *= 1.0 - m / 100.0;
        magic_base *= 1.0 + 0.25 * tags.number(HIT_IDOL_OF_MAGIC);
        phys_base *= 1.0 + 0.25 * tags.number(HIT_IDOL_OF_STEEL);
    } else if (kind.physical) {
        // A purely physical hit takes full strength and a quarter of dexterity: 40 and 16 at
        // multiplier 1 give 44. Magic priority still lowers it, although there is no magic half to
        // gain from it.
        phys_base = a_str * a + a_dex * a / 4.0;
        phys_base *= 1.0 + p / 100.0;
        phys_base *= 1.0 - m / 100.0;
        if (tags.has(HIT_IDOL_OF_STEEL)) phys_base *= 1.25;
    } else if (kind.magic) {
        magic_base = a_mag;
        magic_base *= 1.0 - p / 100.0;
        magic_base *= 1.0 + m / 100.0;
        if (tags.has(HIT_IDOL_OF_MAGIC)) magic_base *= 1.25;
    }

    // Taken before defence and elements have their say, so it shows what the hit could have done.
    // Heals reset it to 0 further down.
    double damage_potential = std::round(phys_base + magic_base);

    double phys_after = phys_base;
    double magic_after = magic_base;
    double phys_reduction = 0.0;
    double magic_reduction = 0.0;
    if (uses_defense) {
        // Defence is halved against each half of a mixed hit, but the attack stat it is compared
        // with is the full one. With strength and defence both 40, a physical hit is reduced by
        // 25%, the physical half of a mixed one by 0.25 / 3.25, about 7.7%.
        const double scale = kind.mixed() ? 0.5 : 1.0;
        // A part the hit lacks, or one that a priority of 100 or more has pushed to 0 or below,
        // skips defence and reports a reduction of 0.
        if (phys_base > 0.0) {
            phys_reduction =
                std::min(calculate_damage_reduction(a_str, stat(defense_stats, n.def) * d * scale),
                         DEFENSE_REDUCTION_CAP);
            phys_after = phys_base * (1.0 - phys_reduction);
        }
        if (magic_base > 0.0) {
            magic_reduction =
                std::min(calculate_damage_reduction(a_mag, stat(defense_stats, n.mdf) * d * scale),
                         DEFENSE_REDUCTION_CAP);
            magic_after = magic_base * (1.0 - magic_reduction);
        }
    }

    double amount = phys_after + magic_after;
    double mult = 1.0;
    if (!heal)
        mult = element_multiplier(attack_tags, target_passive_tags, target_status_tags, target_weaknesses,
                                  target_resistances, WEAKNESS_MULT);
    // The two parts are summed unrounded and rounded only here, after the element factor, so no
    // rounding error is multiplied.
    amount = std::round(amount * mult);

    if (heal) {
        // Healing is returned as a negative amount: 12 points come back as -12. Taking the
        // absolute value first keeps the sign right even when priorities above 100 have turned the
        // sum negative.
        amount = -std::abs(amount);
        damage_potential = 0.0;
    } else {
        // The same priorities could make an attack's sum negative, which would read as healing;
        // the floor prevents that.
        amount = std::max(amount, 0.0);
    }

    if (report) {
        report->damage.use_defense = uses_defense;
        report->damage.damage_potential = damage_potential;
        report->damage.phys_base = phys_base;
        report->damage.magic_base = magic_base;
        report->damage.phys_after_def = phys_after;
        report->damage.magic_after_mdef = magic_after;
        report->damage.weakness_resist_mult = mult;
        // The magnitude without its sign, so a reader needs was_heal to tell healing from damage.
        report->damage.pre_tag_damage = std::abs(amount);
        report->was_heal = heal;
        report->damage.phys_reduction = phys_reduction;
        report->damage.magic_reduction = magic_reduction;
    }
    return {amount, damage_potential, uses_defense};
}

double HitCalc::check_tick_damage_mods(const Dictionary& damage_tags, const Dictionary& target_passive_tags,
                                       const Dictionary& target_status_tags,
                                       const Dictionary& target_weaknesses,
                                       const Dictionary& target_resistances, double amount) {
    // Ticks get the element factors with their own weakness multiplier, but no defence and no
    // rounding; a fractional amount stays fractional.
    return amount * element_multiplier(damage_tags, target_passive_tags, target_status_tags,
                                       target_weaknesses, target_resistances, TICK_WEAKNESS_MULT);
}

HitCalc::RollResult HitCalc::try_to_evade(RNG& rng, const Dictionary& attack_stats,
                                          const Dictionary& attack_tags, const Dictionary& defender_item_tags,
                                          const Dictionary& defense_stats,
                                          const Dictionary& defender_status_tags,
                                          const Dictionary& defender_passive_tags, bool /*attacker_is_hero*/,
                                          bool defender_is_hero, std::string_view /*defender_chara_type*/,
                                          const CombatSkills& skills, TargetHitReport* report) {
    const Names& n = names();
    const KeptNames<HIT_NAMES>& tags = attack_names(attack_tags);
    const HitKind kind = hit_kind(tags);
    // The chance of -1 marks that no roll took place, as opposed to a roll at chance 0. No number
    // is drawn, so the COMBAT stream does not advance, and the report's roll fields are left as
    // they were.
    if (!kind.any() || tags.has(HIT_TRUESTRIKE)) {
        if (report) report->evaded = false;
        return {false, -1.0};
    }
    const double cap = defender_is_hero ? HERO_DEFENDER_CAP : OTHER_DEFENDER_CAP;
    const double evasion = stat(defense_stats, n.dex);
    const KeptNames<ATTACK_STATS>& as = attack_stat_names(attack_stats);
    // Dexterity has to outrun the attacker's dexterity for physical hits, magic for magic ones,
    // and the mean of both for mixed ones. Evasion 30 against 10 gives 0.75 of the cap before
    // bonuses.
    const double attack = by_kind(kind, as.number(STAT_DEX), as.number(STAT_MAG));
    double chance = evasion / std::max(evasion + attack, MIN_DIVISOR) * cap;
    if (defender_is_hero && skills.skill_tags.has(n.evasion_up))
        chance *= 1.0 + TagParser::number(skills.skill_tags, n.evasion_up) / 100.0;
    if (defender_item_tags.has(n.item_evasion_up))
        chance *= 1.0 + 0.05 * TagParser::number(defender_item_tags, n.item_evasion_up);
    // The order matters: the 50 points are added after the percentage bonuses, so those do not
    // enlarge them, but oily still takes a fifth off the total. The clamp comes last, so no bonus
    // lifts the chance over the cap.
    if (has_either(defender_status_tags, defender_passive_tags, n.evade_next)) chance += 50.0;
    if (defender_status_tags.has(n.oily)) chance *= 0.8;
    chance = std::clamp(chance, 0.0, cap);

    int64_t roll = roll_whole(rng);
    // Lowering the roll rather than raising the chance lets this pass the cap: at chance 30, any
    // draw up to 40 evades. The report holds the lowered roll.
    if (tags.has(HIT_WET_ATTACKER)) roll = std::max<int64_t>(roll - 10, 0);
    const bool evaded = static_cast<double>(roll) <= chance;
    if (report) {
        report->rolls.evade_chance = chance / 100.0;
        report->rolls.evade_roll = roll;
        report->evaded = evaded;
    }
    return {evaded, chance / 100.0};
}

HitCalc::RollResult HitCalc::try_to_block(RNG& rng, const Dictionary& attack_stats,
                                          const Dictionary& attack_tags, const Dictionary& defender_item_tags,
                                          const Dictionary& defense_stats,
                                          const Dictionary& defender_status_tags,
                                          const Dictionary& defender_passive_tags, bool /*attacker_is_hero*/,
                                          bool defender_is_hero, std::string_view defender_chara_type,
                                          const CombatSkills& skills, TargetHitReport* report) {
    const Names& n = names();
    const KeptNames<HIT_NAMES>& tags = attack_names(attack_tags);
    const HitKind kind = hit_kind(tags);
    // As in try_to_evade, -1 stands for no roll made and nothing is drawn.
    if (!kind.any() || tags.has(HIT_UNBLOCKABLE)) {
        if (report) report->blocked = false;
        return {false, -1.0};
    }
    const double cap = defender_is_hero ? HERO_DEFENDER_CAP : OTHER_DEFENDER_CAP;
    const KeptNames<ATTACK_STATS>& as = attack_stat_names(attack_stats);
    const double attack = by_kind(kind, as.number(STAT_STR), as.number(STAT_MAG));
    const double defense = by_kind(kind, stat(defense_stats, n.def), stat(defense_stats, n.mdf));
    const double ratio = defense / std::max(defense + attack, MIN_DIVISOR);

    double m = 0.0;
    // m is the bonus factor on the ratio, 1 when the defender has no bonuses; only hero defenders
    // add to it. A physical hit against deflect_up 2 and phys_block_up 2 gives 1 + 0.2 + 0.1 =
    // 1.3.
    if (kind.magic) {
        m += 1.0;
        if (defender_is_hero)
            m += 0.1 * TagParser::number(defender_item_tags, n.mag_deflect_up) +
                 0.05 * TagParser::number(skills.skill_tags, n.mag_block_chance);
    }
    if (kind.physical) {
        m += 1.0;
        if (defender_is_hero)
            m += 0.1 * TagParser::number(defender_item_tags, n.deflect_up) +
                 0.05 * TagParser::number(skills.skill_tags, n.phys_block_up);
    }
    // A mixed hit has collected both kinds' factors, so they are averaged: 1.3 physical and 1.0
    // magic become 1.15.
    if (kind.mixed()) m /= 2.0;

    double chance = ratio * m * cap;
    // The else allows one shield bonus per hit: a mixed hit against a target with both shields
    // adds 25 points, not 50.
    if (kind.physical && has_either(defender_status_tags, defender_passive_tags, n.physical_shield))
        chance += 25.0;
    else if (kind.magic && has_either(defender_status_tags, defender_passive_tags, n.magic_shield))
        chance += 25.0;
    if (defender_is_hero && defender_chara_type == keys::DEF && skills.skill_tags.has(n.def_block_chance))
        chance *= 1.0 + TagParser::number(skills.skill_tags, n.def_block_chance) / 100.0;
    // Quartering follows the shield bonus, so it cuts those points too: 60 becomes 15.
    if (tags.has(HIT_SURESTRIKE)) chance /= 4.0;
    chance = std::clamp(chance, 0.0, cap);

    const int64_t roll = roll_whole(rng);
    const bool blocked = static_cast<double>(roll) <= chance;
    if (report) {
        report->rolls.block_chance = chance / 100.0;
        report->rolls.block_roll = roll;
        report->blocked = blocked;
    }
    return {blocked, chance / 100.0};
}

bool HitCalc::calculate_crit_chance(RNG& rng, const Dictionary& attack_stats, const Dictionary& defense_stats,
                                    const Dictionary& attack_tags, const Dictionary& defender_status_tags,
                                    const Dictionary& defender_passive_tags,
                                    const Dictionary& defender_item_tags, bool attacker_is_hero,
                                    bool /*defender_is_hero*/, double crit_mult, const CombatSkills& skills,
                                    TargetHitReport* report) {
    const Names& n = names();
    const KeptNames<HIT_NAMES>& tags = attack_names(attack_tags);
    // These preventions are tested before the guaranteed crits, so a hit tagged both no_crit and
    // auto_crit does not crit.
    if (tags.has(HIT_NO_CRIT) || (attacker_is_hero && skills.active_skill_tags.has(n.key_unlucky)) ||
        has_either(defender_passive_tags, defender_status_tags, n.indomitable)) {
        if (report) report->crit = false;
        return false;
    }
    if (tags.has(HIT_AUTO_CRIT) || defender_status_tags.has(n.off_balance)) {
        if (report) report->crit = true;
        return true;
    }
    const double cap = attacker_is_hero ? HERO_ATTACKER_CRIT_CAP : OTHER_ATTACKER_CRIT_CAP;
    const KeptNames<ATTACK_STATS>& as = attack_stat_names(attack_stats);
    // crit_str swaps the stat that drives the crit from dexterity to strength; the defence it is
    // set against still follows the hit's kind.
    const double precision = as.number(tags.has(HIT_CRIT_STR) ? STAT_STR : STAT_DEX);
    const HitKind kind = hit_kind(tags);
    if (!kind.any()) return false;
    const double defense = by_kind(kind, stat(defense_stats, n.def), stat(defense_stats, n.mdf));

    double chance = precision / std::max(precision + defense, MIN_DIVISOR) * CRIT_BASE_FACTOR;
    chance = std::min(chance * crit_mult, cap);
    // The cap applies before these bonuses, so the final chance can pass it.
    if (tags.has(HIT_SURESTRIKE)) chance /= 4.0;
    // Each point adds 5% of the current chance, not 5 percentage points: with critical_up 4, a
    // chance of 30 becomes 36.
    if (tags.has(HIT_CRITICAL_UP)) chance *= 1.0 + 0.05 * tags.number(HIT_CRITICAL_UP);
    if (tags.has(HIT_DEX_CIT_CHANCE)) chance *= 1.0 + tags.number(HIT_DEX_CIT_CHANCE) / 100.0;
    if (tags.has(HIT_CRIT_UP)) chance += 20.0;
    if (tags.has(HIT_AURA_CRIT_UP)) chance += tags.number(HIT_AURA_CRIT_UP);
    // Being after the flat additions, the halving covers them as well: 30 plus 20 from crit_up
    // ends at 25.
    if (attacker_is_hero && skills.active_skill_tags.has(n.mod_gamblers_fallacy)) chance *= 0.5;
    // The factor stops at 0.01, so a reduction of 100 or more leaves a hundredth of the chance
    // instead of a zero or negative one.
    if (defender_item_tags.has(n.item_reduce_crit))
        chance *= std::max(1.0 - TagParser::number(defender_item_tags, n.item_reduce_crit) / 100.0, 0.01);

    // Unlike evade and block, this draws a fractional number, so fractions of a percent in the
    // chance count. The report keeps only the whole part: 42.7 is recorded as 42, while the
    // comparison uses 42.7.
    const double roll = rng.randf_range(RNG::COMBAT, 0.0, static_cast<double>(ROLL_MAX));
    const bool crit = roll <= chance;
    if (report) {
        report->rolls.crit_chance = chance / 100.0;
        report->rolls.crit_roll = static_cast<int64_t>(std::floor(roll));
        report->crit = crit;
    }
    return crit;
}

} // namespace game
