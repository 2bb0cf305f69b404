/*
 * Carries out what happens to a unit around its hits: area impacts, neighbour lookups, battle
 * events, tick damage and item heals. These are free functions that read and change the Character
 * handed to them. Impacts and stat queries run refresh_for_cast first, so that they work from
 * current item tags and stats, and an impact ends as a request in the AbilityManager queue instead
 * of touching its targets here. Events go through the unit's tag manager first, which may replace
 * its status tags, and then to the reactions that heroes alone have.
 */
#include "scenes/characters/battle_events.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/scene/timer.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/data_catalog.h"
#include "resources/hit_calc.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/tag_parser.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/character.h"
#include "scenes/characters/character_names.h"
#include "scenes/characters/hero.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

constexpr double FULL_GAUGE = 100.0;
// Difficulty raises the multiplier only above this value, since the quotient is floored at 1: 4
// gives 1.0, 12 gives 1.5.
constexpr double EXP_DIFFICULTY_DIVISOR = 8.0;
constexpr double IDOL_OF_LEARNING_STEP = 0.2;
constexpr double TYPE_EXP_DIVISOR = 20.0;
constexpr double BUILDING_EXP_DIVISOR = 100.0;
constexpr double SYNERGY_EXP_DIVISOR = 3.0;
constexpr double HERO_KILLED_PROTECTION_SEC = 1.0;
constexpr int64_t TICK_TEXT = 1;
constexpr int64_t HEAL_TEXT = 3;
constexpr int64_t PLAIN_TEXT = 0;

bool names_current_ability(const Character& unit, std::string_view name) {
    for (const auto* record : {unit.loadout().ability().get(), unit.loadout().synergy_ability().get(),
                               unit.loadout().ultimate().get()})
        if (record != nullptr && record->ability_name == name) return true;
    return false;
}

// Brings item tags and stats up to date before they are read. Item tags come first because
// ultimate_stats passes them to the tag manager right after this. When neither flag is set, the
// call changes nothing.
void refresh_for_cast(Character& unit) {
    if (unit.growth().items_updated()) {
        if (unit.character_manager != nullptr) unit.item_tags = unit.character_manager->get_item_tags(&unit);
        unit.growth().set_items_updated(false);
    }
    if (unit.growth().stats_require_update()) unit.recalculate_stats(); // clears both flags
}

// Ultimates use temporary stats worked out from the unit's present tags and fatigue, not the
// cached ones. Without a tag manager the result is a duplicate of the cached stats, and a result
// without the stats key becomes an empty dictionary.
Dictionary ultimate_stats(Character& unit) {
    if (!unit.tag_manager) return unit.cached_stats_.duplicate();
    const Dictionary out = unit.tag_manager->get_temp_stats(
        unit.growth().stats(), unit.status_tags, unit.passive_tags, unit.item_tags, unit.growth().fatigue(),
        unit.has_evolved, unit.is_ascended, true);
    return out.get(character_names().stats_key, Dictionary()).as_dictionary();
}

double skill_value(const Character& unit, std::string_view key) {
    GameManager* gm = unit.game_state();
    return gm != nullptr ? TagParser::number(gm->progress().active_skill_tags, StringName(key)) : 0.0;
}

template <class Set> bool holds_any(const Dictionary& status, const Set& names) {
    for (std::string_view name : names)
        if (status.has(StringName(name))) return true;
    return false;
}

} // namespace

// Builds the tags of the area effects that don't come from the unit's own ability. The shared tags
// are added last, on top of the specific ones, and the oil bonus is carried over only when the
// caster has it as a passive. Any other type yields an empty dictionary.
Dictionary fixed_area_tags(int64_t aoe_type, const Dictionary& caster_passive) {
    auto common = [](Dictionary tags) {
        tags.set(StringName("damage"), int64_t{1});
        tags.set(StringName("magic"), int64_t{1});
        tags.set(StringName("reverb"), int64_t{1});
        tags.set(StringName("weak"), int64_t{2});
        tags.set(StringName("no_crit"), int64_t{1});
        tags.set(StringName("aoe"), int64_t{10});
        return tags;
    };
    switch (aoe_type) {
        case AOE_REVERB_MARK:
            return common(Dictionary());
        case AOE_CRITICAL_BLAST:
            return common(Dictionary{{StringName("physical"), int64_t{1}}});
        case AOE_OIL_EXPLOSION: {
            Dictionary tags = common(Dictionary{{StringName("oil_explosion"), int64_t{1}},
                                                {StringName("fire"), int64_t{1}},
                                                {StringName(keys::status::BURN), int64_t{3}}});
            if (caster_passive.has(StringName("oil_bonus"))) tags.set(StringName("oil_bonus"), int64_t{1});
            return tags;
        }
        default:
            return Dictionary();
    }
}

void aoe_impact(Character& unit, const std::vector<Character*>& targets, int64_t ability_index, bool ult,
                int64_t aoe_type, int64_t cast_id, std::string_view ability_name, bool weakened) {
    if (!unit.active) return;
    // An impact can arrive after the unit's abilities have changed; the name check drops one whose
    // ability is no longer among the current three. Fixed area types skip it, because their tags
    // don't depend on the loadout.
    if (aoe_type == AOE_OWN_ABILITY && !names_current_ability(unit, ability_name)) return;
    // The index must fit the regular ability's tag list for every area type; the ultimate and
    // cached lists are checked again below, since their lengths may differ.
    if (ability_index < 0 || ability_index >= unit.loadout().ability_tags().size()) return;
    // Relies on the area types being consecutive values from AOE_OWN_ABILITY to AOE_OIL_EXPLOSION;
    // a new type outside that range would be dropped here.
    if (aoe_type < AOE_OWN_ABILITY || aoe_type > AOE_OIL_EXPLOSION) return;
    refresh_for_cast(unit);
    const Dictionary stats = ult ? ultimate_stats(unit) : unit.cached_stats_;

    Dictionary tags;
    if (aoe_type == AOE_OWN_ABILITY) {
        // This is a substring search in one joined string, so a name that is part of a longer
        // cached name also passes.
        if (unit.loadout().cached_ability_names().find(ability_name) == std::string::npos) return;
        if (ult) {
            if (ability_index >= unit.loadout().ultimate_tags().size()) return;
            // Ultimate tags are stored per action and merged with the unit's passive, status and
            // item tags now, while the regular ability's tags below are taken from the cache as
            // they are.
            const Dictionary action = unit.loadout().ultimate_tags().get(ability_index).as_dictionary();
            tags = unit.tag_manager ? unit.tag_manager->append_attack_tags(
                                          unit.passive_tags, unit.status_tags, unit.item_tags, action)
                                    : action;
        } else {
            if (static_cast<size_t>(ability_index) >= unit.loadout().cached_attack_tags().size()) return;
            tags = unit.loadout().cached_attack_tags()[static_cast<size_t>(ability_index)];
        }
    } else {
        tags = fixed_area_tags(aoe_type, unit.passive_tags);
    }
    if (weakened && tags.has(StringName("strong"))) {
        // The tags may share storage with the unit's cached attack tags, so "strong" is erased
        // from a duplicate; otherwise one weakened impact would weaken the later ones too.
        tags = tags.duplicate();
        tags.erase(StringName("strong"));
    }
    AbilityManager* queue = unit.ability_queue();
    if (queue == nullptr) return;
    // One name serves as both ability key and ability name. The remaining arguments keep their
    // defaults, so the request is not primary, has no delay and is not forced into the injected
    // queue.
    const StringName name(ability_name);
    (void)queue->submit_simple(&unit, targets, stats, tags, unit.attack_mult, name, cast_id, name);
}

Dictionary get_adjusted_stats(Character& unit, bool is_ultimate) {
    refresh_for_cast(unit);
    return is_ultimate ? ultimate_stats(unit) : unit.cached_stats_;
}

bool add_forced_status(Character& unit, std::string_view status_name, int64_t status_length) {
    return unit.try_add_forced_status(status_name, status_length);
}

bool is_debuffed(const Character& unit) {
    return holds_any(unit.status_tags, DataCatalog::debuffs);
}

bool is_buffed(const Character& unit) {
    return holds_any(unit.status_tags, DataCatalog::buffs);
}

// The limit is a squared distance, as are the keys. Stopping at the first larger key needs the map
// to be in ascending order. Units that no longer exist are skipped through their weak references.
std::vector<Character*> get_cached_nearby_characters(const Character& unit, double squared_limit) {
    std::vector<Character*> out;
    for (const auto& [key, ref] : unit.relations().nearby()) {
        if (key > squared_limit) break;
        if (Character* c = ref.get()) out.push_back(c);
    }
    return out;
}

// Takes a plain distance and squares it, so 30 is compared as 900. A fresh cache answers directly,
// nearest first; a stale one is rebuilt from the director's list, and that call returns units in
// the director's order instead. With no director, or for a unit that is neither hero nor mob, the
// result is empty and the cache is left alone.
std::vector<Character*> get_nearby_characters(Character& unit, int64_t distance_limit) {
    const double limit = static_cast<double>(distance_limit);
    const double squared_limit = limit * limit;
    if (!unit.relations().nearby_stale()) return get_cached_nearby_characters(unit, squared_limit);
    BattleDirectorInterface* director = unit.character_manager;
    if (director == nullptr || !(unit.is_hero() || unit.is_mob())) return {};
    std::vector<Character*> candidates;
    director->list_side(unit.is_hero(), candidates);

    std::vector<Character*> out;
    auto& cache = unit.relations().rebuild_nearby();
    for (Character* other : candidates) {
        if (other == nullptr || other == &unit || !other->active) continue;
        double key = static_cast<double>(unit.get_position().distance_squared_to(other->get_position()));
        // Keys must be unique or emplace would drop the second unit at the same distance. Three
        // units at squared distance 400 get the keys 400, 399 and 398.
        while (cache.contains(key))
            key -= 1.0;
        // Units beyond the limit are cached too, so a later call with a larger limit can use the
        // same cache.
        cache.emplace(key, engine::WeakRef<Character>(other));
        if (key <= squared_limit) out.push_back(other);
    }
    return out;
}

// Turbo scales only the difficulty part, as it is applied before the bonuses are added. Without
// turbo, difficulty 12 gives 1.5; two idols add 0.4, quick learning 1.0, a matching type bonus of
// 5 adds 0.25 and a building bonus of 10 adds 0.1, for 3.25 in total. Without a game manager the
// base is 1.
double exp_distribute_multiplier(const Character& unit) {
    GameManager* gm = unit.game_state();
    double m = std::max((gm != nullptr ? gm->run().difficulty_mod : 0.0) / EXP_DIFFICULTY_DIVISOR, 1.0);
    if (gm != nullptr && gm->run().turbo_mode) m *= Character::TURBO_MULT;
    // Asked for every hero on every kill: the names are made once.
    static const StringName IDOL_OF_LEARNING("idol_of_learning"),
        QUICK_LEARNING(keys::status::QUICK_LEARNING), BUILDING_EXP("building_exp");
    static const std::pair<std::string_view, StringName> TYPE_EXP[] = {{keys::STR, StringName("str_exp")},
                                                                       {keys::DEX, StringName("dex_exp")},
                                                                       {keys::DEF, StringName("def_exp")},
                                                                       {keys::MAG, StringName("mag_exp")}};
    m += IDOL_OF_LEARNING_STEP * TagParser::number(unit.item_tags, IDOL_OF_LEARNING);
    if (unit.status_tags.has(QUICK_LEARNING)) m += 1.0;
    for (const auto& [type, key] : TYPE_EXP)
        if (unit.chara_type == type) {
            m += TagParser::number(unit.item_tags, key) / TYPE_EXP_DIVISOR;
            break; // a unit has one type
        }
    if (gm != nullptr)
        m += TagParser::number(gm->progress().active_skill_tags, BUILDING_EXP) / BUILDING_EXP_DIVISOR;
    return m;
}

void event_register(Character& unit, std::string_view event_name, double event_amount, double /*unused*/) {
    event_register(unit, battle_event_kind(event_name), event_name, event_amount);
}

// Returns one bit per event kind that can have an effect on this unit. The hero mask must match
// the branches in event_register: a kind handled there but absent here would look as if it did
// nothing.
uint32_t event_kinds_reaching(const Character& unit) {
    auto bit = [](BattleEventKind k) { return uint32_t{1} << static_cast<unsigned>(k); };
    // The kinds event_register answers for a hero below.
    constexpr uint32_t HERO_EVENTS = bit(BattleEventKind::HERO_KILLED) | bit(BattleEventKind::NEW_WAVE) |
                                     bit(BattleEventKind::BOSS_ENTERED) |
                                     bit(BattleEventKind::EXP_DISTRIBUTE);
    return (unit.tag_manager ? unit.tag_manager->event_kinds_heard() : 0u) |
           (unit.is_hero() ? HERO_EVENTS : 0u);
}

// Status tags are updated before the hero reactions, so a status gained from an experience event
// already counts in the multiplier applied to that same event.
void event_register(Character& unit, BattleEventKind kind, std::string_view event_name, double event_amount) {
    if (!unit.active) return;
    if (unit.tag_manager &&
        unit.tag_manager->listens_to_event(kind, unit.passive_tags, unit.status_tags, unit.item_tags)) {
        // Most units that listen keep their statuses: those are not handed over again.
        const Dictionary status = unit.tag_manager->check_event(event_name, event_amount, unit.passive_tags,
                                                                unit.status_tags, unit.item_tags);
        if (!status.is_same(unit.status_tags)) unit.status_tags = status;
    }
    if (!unit.is_hero()) return;
    if (kind == BattleEventKind::HERO_KILLED) {
        if (unit.timers().spawn_protection_timer() != nullptr)
            unit.timers().spawn_protection_timer()->start(HERO_KILLED_PROTECTION_SEC);
    } else if (kind == BattleEventKind::NEW_WAVE) {
        const double v = skill_value(unit, "skill_take_a_break");
        if (v > 0.0) {
            // The skill value is a percentage, while heal takes a fraction: with 800 max health
            // and a value of 5, 40 is recorded and 0.05 is passed on.
            unit.record_heal_received(unit.max_health * v / 100.0, "Take a Break", false, &unit, 0);
            unit.heal(0.0, v / 100.0, true, true);
        }
    } else if (kind == BattleEventKind::BOSS_ENTERED) {
        const double v = skill_value(unit, "skill_adrenaline");
        // The gauge is capped at full: 95 plus 10 ends at 100.
        if (v > 0.0) unit.casting().set_current_ult(std::min(unit.casting().current_ult() + v, FULL_GAUGE));
    } else if (kind == BattleEventKind::EXP_DISTRIBUTE) {
        unit.add_experience(event_amount, exp_distribute_multiplier(unit));
        // Partners of an unevolved hero share a third of it as synergy experience.
        if (Hero* hero = unit.as_hero();
            hero != nullptr && !hero->synergy_state().syn_characters().empty() && !hero->has_evolved)
            hero->add_synergy_exp(event_amount / SYNERGY_EXP_DIVISOR);
    }
}

// Returns the health actually lost, which is 0 for an invulnerable unit or when the modifiers
// leave nothing. The potential damage is stored before those checks, so it counts even when no
// damage is dealt.
double take_tick_damage(Character& unit, const Dictionary& damage_tags, double amount,
                        std::string_view reason) {
    unit.store_stat(keys::POTENTIAL_DAMAGE, amount);
    const StringName invulnerable(keys::status::INVULNERABLE);
    if (unit.passive_tags.has(invulnerable) || unit.status_tags.has(invulnerable)) return 0.0;
    const double damage = HitCalc::check_tick_damage_mods(damage_tags, unit.passive_tags, unit.status_tags,
                                                          unit.weaknesses, unit.resistances, amount);
    // Written as a negated comparison so that a NaN result is rejected as well.
    if (!(damage > 0.0)) return 0.0;
    unit.spawn_text(DataCatalog::num_to_string(damage, unit.number_style()), TICK_TEXT);
    // The text above shows the full damage, but statistics and the return value are limited to the
    // remaining health: 30 damage on 12 health shows 30, records 12 and leaves 0.
    const double real = std::min(damage, unit.current_health);
    unit.store_stat(keys::DAMAGE_TAKEN, real);
    unit.store_stat(keys::UNBLOCKABLE_DAMAGE_TAKEN, real);
    if (unit.is_hero()) unit.record_damage_taken(real, reason, false, &unit, 0);
    unit.change_health(unit.current_health - real, -1.0, true);
    return real;
}

// Takes a fraction, not a percentage: 0.1 of 1000 max health is 100. At full health nothing is
// missing, so it returns false without healing or recording anything, which tells the caller that
// the item had no effect.
bool item_heal(Character& unit, double percentage) {
    const double amount = unit.max_health * percentage;
    if (!(std::min(amount, unit.max_health - unit.current_health) > 0.0)) return false;
    unit.record_heal_received(amount, "Potion", false, &unit, 0);
    unit.heal(0.0, percentage, false, true);
    return true;
}

void item_exp(Character& /*unit*/, double /*percentage*/) {}

void floating_damage(Character& unit, int64_t amount, bool healing) {
    unit.spawn_text(DataCatalog::num_to_string(static_cast<double>(amount), unit.number_style()),
                    healing ? HEAL_TEXT : PLAIN_TEXT);
}

} // namespace game
