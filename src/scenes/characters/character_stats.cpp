#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/timer.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/status_row_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/data_catalog.h"
#include "resources/hero_gen.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/character.h"
#include "scenes/characters/character_names.h"
#include "services/game_manager.h"

// Experience, levels, maximum health, healing and the unit's battle statistics.

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

double Character::get_exp_to_level(double to_level) {
    return HeroGen::get_exp_to_level(to_level);
}

double Character::get_exp_given(double enemy_level, double highest_stat, double health, bool boss) {
    return HeroGen::get_exp_given(enemy_level, highest_stat, health, boss);
}

double Character::get_highest_stat() const {
    double best = 0.0;
    for (const StringName& s : character_names().stat_names)
        best = std::max(best, TagParser::number(growth().stats(), s));
    return best;
}

double Character::_get_normal_exp_reward() const {
    GameManager* gm = game_state();
    const int64_t heroes = gm ? gm->battle().active_heroes : 0;
    const int64_t wave = character_manager ? character_manager->current_wave() : 0;
    return get_exp_given(level, get_highest_stat(), growth().base_max_health(), is_boss) /
           HeroGen::exp_divisor(heroes, wave);
}

void Character::add_experience(double amount, double multiplier) {
    if (Character* summon = relations_.personal_summon()) summon->add_experience(amount, multiplier);
    const double gain = amount * multiplier;
    growth().set_experience(growth().experience() + gain);
    _count_exp_gained(gain);
    if (growth().experience() < growth().exp_required()) return;
    const HeroGen::LevelUp up =
        HeroGen::levels_from_experience(level, growth().experience(), growth().exp_required());
    growth().set_experience(up.experience);
    if (up.levels > 0.0) {
        spawn_text("Level Up!", 2);
        add_levels(up.levels, growth().scaling_array());
        growth().set_exp_required(get_exp_to_level(level + 1.0));
    }
}

void Character::_apply_one_level_stats_runtime(const Array& grades) {
    _apply_level_stats_runtime(grades, 1);
}

const std::array<Variant*, 6>& Character::_level_stat_slots() {
    static_assert(std::tuple_size_v<decltype(CharacterNames::stat_names)> == 6);
    Dictionary& stats = growth().stats();
    if (stats.layout_version() == level_slots_.stats_layout) return level_slots_.stats;
    const CharacterNames& n = character_names();
    // The absent ones are added first, in the stats' order, so that no later addition moves a value
    // already found.
    for (const StringName& s : n.stat_names)
        static_cast<void>(stats[s]);
    for (size_t i = 0; i < n.stat_names.size(); ++i)
        level_slots_.stats[i] = stats.getptr(n.stat_names[i]);
    level_slots_.stats_layout = stats.layout_version();
    return level_slots_.stats;
}

void Character::_apply_level_stats_runtime(const Array& grades, int64_t count) {
    if (count <= 0) return;
    RNG* rng = random();
    if (rng == nullptr) return;
    const CharacterNames& n = character_names();
    // The grades are the same for every level of the call (a grade missing counts as 0).
    std::array<double, 6> grade{};
    const size_t graded = static_cast<size_t>(std::max<int64_t>(grades.size(), 0));
    for (size_t i = 0; i < std::min(grade.size(), graded); ++i)
        grade[i] = grades[static_cast<int64_t>(i)].as_float();
    for (int64_t k = 0; k < count; ++k) {
        ensure_stat_biases();
        const bool biased = growth().stat_biases().layout_version() == level_slots_.biases_layout;
        const std::array<Variant*, 6>& stats = _level_stat_slots();
        level += 1.0;
        const double lo = HeroGen::random_min_for_level(level);
        const double hi = HeroGen::random_max_for_level(level);
        const double c = 1.0 + HeroGen::SCALE_WEIGHT * ((lo + hi) / 2.0);
        for (size_t i = 0; i < n.stat_names.size(); ++i) {
            const double bias = biased ? TagParser::number(*level_slots_.biases[i])
                                       : TagParser::number(growth().stat_biases(), n.stat_names[i], 1.0);
            const double draw = rng->randf_range(RNG::STATS, lo, hi);
            // An absent stat counts from 0 (it was added as nil).
            Variant& stat = *stats[i];
            stat = Variant(TagParser::number(stat) + (draw + grade[i] * c) * bias);
        }
    }
}

void Character::add_stats(const Array& grades) {
    _apply_one_level_stats_runtime(grades);
    _refresh_level_stats();
    store_stat(keys::END_LVL, int64_t{1});
}

void Character::add_levels(double levels, const Array& grades) {
    if (!(levels > 0.0)) return;
    if (levels > HeroGen::RUNTIME_EXACT_LEVEL_THRESHOLD) {
        _add_levels_fuzzy(levels, grades);
        return;
    }
    const double whole = std::floor(levels + HeroGen::FLOAT_EPS);
    const double leftover = levels - whole;
    _apply_level_stats_runtime(grades, static_cast<int64_t>(whole));
    if (leftover > HeroGen::FLOAT_EPS) {
        _add_levels_fuzzy(leftover, grades); // adds the leftover to "end_lvl"
        store_stat(keys::END_LVL, whole);
    } else {
        _refresh_level_stats();
        store_stat(keys::END_LVL, levels);
    }
}

void Character::_add_levels_fuzzy(double levels, const Array& grades) {
    if (!(levels > 0.0)) return;
    RNG* rng = random();
    if (rng == nullptr) return;
    const CharacterNames& n = character_names();
    ensure_stat_biases();
    const double a = level;
    const double b = a + levels;
    level = b;
    const double mean = HeroGen::random_mean_range(a, b);
    const double sigma = std::sqrt(std::max(HeroGen::random_var_range(a, b), 0.0));
    const double level_growth = levels + HeroGen::SCALE_WEIGHT * mean;
    for (size_t i = 0; i < n.stat_names.size(); ++i) {
        const double grade = grades.get(static_cast<int64_t>(i)).as_float();
        const double bias = TagParser::number(growth().stat_biases(), n.stat_names[i], 1.0);
        const double roll = HeroGen::fuzzy_roll(*rng, mean, sigma);
        growth().stats().set(n.stat_names[i], TagParser::number(growth().stats(), n.stat_names[i]) +
                                                  (grade * level_growth + roll) * bias);
    }
    _refresh_level_stats();
    store_stat(keys::END_LVL, levels);
}

void Character::ensure_stat_biases() {
    Dictionary& biases = growth().stat_biases();
    // The layout every stat was found in: the same keys are there.
    if (biases.layout_version() == level_slots_.biases_layout) return;
    const CharacterNames& n = character_names();
    if (biases.is_empty()) {
        if (RNG* rng = random()) growth().set_stat_biases(HeroGen::roll_stat_biases(*rng));
    } else {
        for (const StringName& s : n.stat_names)
            if (!biases.has(s)) biases.set(s, 1.0);
    }
    const Dictionary& now = growth().stat_biases();
    for (size_t i = 0; i < n.stat_names.size(); ++i) {
        level_slots_.biases[i] = now.getptr(n.stat_names[i]);
        if (level_slots_.biases[i] == nullptr) {
            level_slots_.biases_layout = 0; // a stat without a bias yet: checked again next time
            return;
        }
    }
    level_slots_.biases_layout = now.layout_version();
}

void Character::_recalc_health_keep_ratio(double constitution) {
    const CharacterNames& n = character_names();
    GameManager* gm = game_state();
    const double ratio = max_health > 0.0 ? current_health / max_health : 1.0;
    const int64_t wave = character_manager ? character_manager->current_wave() : 0;
    static const Dictionary no_skills;
    const Dictionary& skills = gm ? gm->progress().active_skill_tags : no_skills;
    growth().set_base_max_health(HeroGen::base_max_health_for(
        growth().base_health(), constitution, is_hero(), wave, gm ? gm->run().difficulty_mod : 0.0, skills));
    double new_max = growth().base_max_health();
    if (tag_manager) {
        new_max = TagParser::number(tag_manager->get_health_adjustments(item_tags, passive_tags,
                                                                        growth().base_max_health(),
                                                                        has_evolved, is_ascended),
                                    n.max_hp, growth().base_max_health());
    }
    max_health = new_max;
    change_health(max_health * ratio, max_health);
}

void Character::heal(double amount, double percent, bool self_heal, bool show_text, bool regen) {
    const CharacterNames& n = character_names();
    if (percent > 0.0) amount = max_health * percent;
    if (status_tags.has(n.aura_improved_buffs)) amount *= 1.1;
    amount *= 1.0 + 0.1 * TagParser::number(item_tags, n.healing_up);
    if (status_tags.has(n.doom)) amount *= 0.75;
    if (is_hero()) {
        if (GameManager* gm = game_state()) {
            amount *= 1.0 + TagParser::number(gm->progress().active_skill_tags, n.skill_first_aid) / 100.0;
            amount *= 1.0 + TagParser::number(gm->run().active_map_mods, n.better_healing) / 100.0;
            amount *= 1.0 - TagParser::number(gm->run().active_map_mods, n.reduced_healing) / 100.0;
        }
    }
    const double real = std::min(amount, max_health - current_health);
    if (!(real > MIN_HEAL)) return;
    if (show_text) spawn_text(DataCatalog::num_to_string(amount, number_style()), 3);
    if (self_heal) store_special_stat(regen ? "regen_healing" : "self_healing", real);
    change_health(std::min(current_health + amount, max_health), -1.0);
}

namespace {

// Puts statistics made from the table back to their start values where they stand, keys and room
// kept; false (nothing changed) when another holds them or they hold other keys than the table's.
bool restart_stats(Dictionary& stats) {
    const auto& table = keys::BATTLE_STAT_KEYS;
    if (stats.reference_count() != 1 || stats.size() != static_cast<int64_t>(table.size())) return false;
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string* key = stats.key_at(static_cast<int64_t>(i)).get_if<std::string>();
        if (key == nullptr || *key != table[i].key || table[i].make != nullptr) return false;
    }
    for (size_t i = 0; i < table.size(); ++i) {
        const keys::KeyValue& entry = table[i];
        Variant& value = stats.value_at(static_cast<int64_t>(i));
        std::string* text = value.get_if<std::string>();
        Dictionary* dictionary = value.get_if<Dictionary>();
        engine::Array* list = value.get_if<engine::Array>();
        if (entry.type == keys::ValueType::TEXT && text != nullptr)
            text->assign(entry.text);
        else if (entry.type == keys::ValueType::DICTIONARY && dictionary != nullptr &&
                 dictionary->reference_count() == 1)
            dictionary->clear_keeping_storage();
        else if (entry.type == keys::ValueType::ARRAY && list != nullptr && list->reference_count() == 1)
            list->clear();
        else
            value = entry.start_value();
    }
    return true;
}

} // namespace

void Character::init_stats() {
    if (!battle_stats.is_empty()) return;
    if (battle_stats.reference_count() == 1 && restart_stats(retired_stats_)) {
        std::swap(battle_stats, retired_stats_);
        return;
    }
    battle_stats = DataCatalog::default_battle_stat_dict(); // a new dictionary of its own
    // Room for every kind of special statistic, so the first of a kind mid-battle allocates nothing.
    Dictionary special;
    special.reserve(32);
    battle_stats.set(character_names().special_stats, special);
}

namespace {

// The statistics counted on every hit or kill, interned once, and then the rolling rates (in roll_slot_of's
// order): index COUNTED_STATS + roll slot. store_stat tells them apart by these numbers.
enum CountedStatIndex : size_t {
    STAT_ATTACKS_TAKEN,
    STAT_POTENTIAL_DAMAGE,
    STAT_DAMAGE_TAKEN,
    STAT_DAMAGE_DEALT,
    STAT_UNBLOCKABLE_DAMAGE_TAKEN,
    STAT_HEALING_DEALT,
    STAT_CRITS,
    STAT_ATTACKS_DODGED,
    STAT_ATTACKS_BLOCKED,
    STAT_BOSS_DAMAGE_DEALT,
    STAT_ABILITY_USED,
    // Every kill's experience, and every level.
    STAT_EXP_GAINED,
    STAT_END_LVL,
    // Every kill's credit, and every second of a hero in play.
    STAT_ENEMIES_KILLED,
    STAT_KILL_ASSISTS,
    STAT_TIME_ACTIVE,
    STAT_ULTIMATE_USED,
    STAT_CLOSE_CALLS,
    COUNTED_STATS,
    NOT_COUNTED = COUNTED_STATS + 3
};

// Slot of the statistics that keep a rolling window, 3 for the others (by the number of a counted one).
size_t roll_slot_of(size_t counted) {
    switch (counted) {
        case STAT_DAMAGE_DEALT:
            return 0;
        case STAT_HEALING_DEALT:
            return 1;
        case STAT_ATTACKS_TAKEN:
            return 2;
        default:
            return 3;
    }
}

struct CountedStat {
    std::string_view text;
    StringName name;
};

const std::array<CountedStat, NOT_COUNTED>& counted_stats() {
    static const std::array<CountedStat, NOT_COUNTED> counted = [] {
        std::array<CountedStat, NOT_COUNTED> c;
        auto put = [&c](size_t index, const char* text) { c[index] = {text, StringName(text)}; };
        put(STAT_ATTACKS_TAKEN, keys::ATTACKS_TAKEN);
        put(STAT_POTENTIAL_DAMAGE, keys::POTENTIAL_DAMAGE);
        put(STAT_DAMAGE_TAKEN, keys::DAMAGE_TAKEN);
        put(STAT_DAMAGE_DEALT, keys::DAMAGE_DEALT);
        put(STAT_UNBLOCKABLE_DAMAGE_TAKEN, keys::UNBLOCKABLE_DAMAGE_TAKEN);
        put(STAT_HEALING_DEALT, keys::HEALING_DEALT);
        put(STAT_CRITS, keys::CRITS);
        put(STAT_ATTACKS_DODGED, keys::ATTACKS_DODGED);
        put(STAT_ATTACKS_BLOCKED, keys::ATTACKS_BLOCKED);
        put(STAT_BOSS_DAMAGE_DEALT, keys::BOSS_DAMAGE_DEALT);
        put(STAT_ABILITY_USED, keys::ABILITY_USED);
        put(STAT_EXP_GAINED, keys::EXP_GAINED);
        put(STAT_END_LVL, keys::END_LVL);
        put(STAT_ENEMIES_KILLED, keys::ENEMIES_KILLED);
        put(STAT_KILL_ASSISTS, keys::KILL_ASSISTS);
        put(STAT_TIME_ACTIVE, keys::TIME_ACTIVE);
        put(STAT_ULTIMATE_USED, keys::ULTIMATE_USED);
        put(STAT_CLOSE_CALLS, keys::CLOSE_CALLS);
        put(COUNTED_STATS + roll_slot_of(STAT_DAMAGE_DEALT), keys::DAMAGE_DEALT_DPS);
        put(COUNTED_STATS + roll_slot_of(STAT_HEALING_DEALT), keys::HEALING_DEALT_DPS);
        put(COUNTED_STATS + roll_slot_of(STAT_ATTACKS_TAKEN), keys::ATTACKS_TAKEN_DPS);
        return c;
    }();
    return counted;
}

// The counted statistics by the length of their texts (few share a length), in their order.
struct CountedByLength {
    static constexpr size_t LONGEST = 31;
    static constexpr size_t MOST = 4; // statistics of one length at most
    std::array<std::array<uint8_t, MOST>, LONGEST + 1> index{};
    std::array<uint8_t, LONGEST + 1> count{};
};

const CountedByLength& counted_by_length() {
    static const CountedByLength table = [] {
        CountedByLength t;
        for (size_t i = 0; i < COUNTED_STATS; ++i) {
            const size_t length = counted_stats()[i].text.size();
            if (length > CountedByLength::LONGEST || t.count[length] == CountedByLength::MOST) {
                engine::push_error("The counted statistic {} does not fit its table.",
                                   counted_stats()[i].text);
                continue;
            }
            t.index[length][t.count[length]++] = static_cast<uint8_t>(i);
        }
        return t;
    }();
    return table;
}

// Index of a counted statistic, NOT_COUNTED for any other: the few of its length are compared, each by
// where its text is, then by its first and last letters, then by the whole text.
size_t counted_stat_index(std::string_view name) {
    if (name.size() > CountedByLength::LONGEST) return NOT_COUNTED;
    const CountedByLength& table = counted_by_length();
    const auto& counted = counted_stats();
    const size_t candidates = table.count[name.size()];
    for (size_t c = 0; c < candidates; ++c) {
        const size_t i = table.index[name.size()][c];
        const std::string_view text = counted[i].text;
        if (text.data() == name.data() ||
            (text.front() == name.front() && text.back() == name.back() && text == name))
            return i;
    }
    return NOT_COUNTED;
}

// A numeric change added to a counted statistic: whole numbers stay whole while both are, a real makes
// the count real, and a count that is not a number is replaced by the change.
void add_to_count(Variant& entry, const Variant& change) {
    // Added where the count stands (the kind of the count is kept, or made real, without a new value).
    if (double* real = entry.get_if<double>()) {
        *real += change.as_float();
    } else if (int64_t* whole = entry.get_if<int64_t>()) {
        if (const int64_t* step = change.get_if<int64_t>())
            *whole += *step;
        else
            entry = static_cast<double>(*whole) + change.as_float();
    } else {
        entry = change;
    }
}

} // namespace

Variant* Character::_counted_stat(size_t index) {
    static_assert(std::tuple_size_v<decltype(counted_stats_.values)> == NOT_COUNTED);
    static_assert(NOT_COUNTED <= 32, "one bit of `found` a statistic");
    // Layout versions are never the same for two dictionaries: while battle_stats' version is the one
    // the values were found in, it is the same storage with the same keys, and the values are where they
    // were (a value assigned meanwhile is read where it is). Each is looked up when first asked for.
    if (const uint64_t layout = battle_stats.layout_version(); layout != counted_stats_.layout) {
        counted_stats_.layout = layout;
        counted_stats_.found = 0;
    }
    const uint32_t bit = uint32_t{1} << index;
    if ((counted_stats_.found & bit) == 0) {
        counted_stats_.values[index] = battle_stats.getptr(counted_stats()[index].name);
        counted_stats_.found |= bit;
    }
    return counted_stats_.values[index];
}

void Character::_count_exp_gained(double gain) {
    // store_stat(keys::EXP_GAINED, gain) without the names of the other statistics told apart: a real
    // added to the count, which keeps no rolling window.
    if (!is_inside_tree()) return;
    if (Variant* entry = _counted_stat(STAT_EXP_GAINED)) add_to_count(*entry, Variant(gain));
}

RollingStatWindow* Character::_roll_window(size_t slot, bool create) {
    if (slot == 3) return nullptr;
    auto& window = roll_windows_[slot];
    if (!window && create) window.emplace(combat_time_msec() / 1000);
    return window ? &*window : nullptr;
}

void Character::store_stat(std::string_view name, const Variant& change, bool from_boss,
                           bool from_final_boss) {
    if (!is_inside_tree()) return;
    const CharacterNames& n = character_names();
    // The statistics this asks about are all counted ones: told apart by their numbers, found once.
    const size_t counted = counted_stat_index(name);
    if (counted == STAT_CRITS && item_tags.has(n.speed_on_crit) && !growth().speed_capped()) {
        const double bonus = 3.0 * TagParser::number(item_tags, n.speed_on_crit);
        if (casting().using_ability())
            casting().set_excess_charge(casting().excess_charge() + bonus);
        else
            casting().set_current_charge(casting().current_charge() + bonus);
        growth().set_speed_capped(true);
    }
    if (counted == STAT_DAMAGE_DEALT && from_boss) store_stat(keys::BOSS_DAMAGE_DEALT, change);
    if (counted == STAT_DAMAGE_DEALT && from_final_boss) {
        store_special_stat("vezeveradu_damage", change.as_float());
        return;
    }
    if (change.is_num()) {
        // Counted on every hit: where it was found last, or found by the text of one not counted here.
        if (auto* entry = counted != NOT_COUNTED ? _counted_stat(counted)
                                                 : const_cast<Variant*>(battle_stats.find_text(name))) {
            add_to_count(*entry, change);
        }
    } else {
        battle_stats.set(StringName(name), change);
    }
    if (!(change.is_float() || counted == STAT_ATTACKS_TAKEN)) return;
    if (!change.is_num() || change.as_float() == 0.0) return;
    const size_t slot = roll_slot_of(counted);
    if (slot == 3) return;
    Character* owner = relations_.summon_owner();
    if (owner != nullptr && owner->active) {
        owner->store_stat(name, change);
        if (counted == STAT_DAMAGE_DEALT) owner->store_special_stat("summon_damage", change.as_float());
        if (counted == STAT_HEALING_DEALT) owner->store_special_stat("summon_healing", change.as_float());
    }
    RollingStatWindow* window = _roll_window(slot, true);
    window->add(combat_time_msec() / 1000, change.as_float());
    if (Variant* dps = _counted_stat(COUNTED_STATS + slot))
        *dps = counted == STAT_ATTACKS_TAKEN ? window->sum() : window->sum() / DPS_WINDOW_SEC;
}

void Character::store_special_stat(std::string_view name, double change) {
    if (battle_stats.is_empty()) return;
    const CharacterNames& n = character_names();
    Variant* special = battle_stats.getptr(n.special_stats);
    if (special == nullptr || !special->is_dictionary()) {
        battle_stats.set(n.special_stats, Dictionary());
        special = battle_stats.getptr(n.special_stats);
    }
    Dictionary d = special->as_dictionary();
    const StringName key(name);
    d.set(key, TagParser::number(d, key) + change);
}

double Character::get_dps60(std::string_view name) {
    const size_t slot = name == keys::DAMAGE_DEALT    ? roll_slot_of(STAT_DAMAGE_DEALT)
                        : name == keys::HEALING_DEALT ? roll_slot_of(STAT_HEALING_DEALT)
                        : name == keys::ATTACKS_TAKEN ? roll_slot_of(STAT_ATTACKS_TAKEN)
                                                      : 3;
    RollingStatWindow* window = _roll_window(slot, false);
    if (window == nullptr) return 0.0;
    window->advance(combat_time_msec() / 1000);
    return slot == roll_slot_of(STAT_ATTACKS_TAKEN) ? window->sum() : window->sum() / DPS_WINDOW_SEC;
}

void Character::_kill_summons(Character& unit) {
    const CharacterNames& n = character_names();
    if (unit.character_manager == nullptr) return;
    for (const Variant& v : unit.loadout().ability_tags()) {
        const Dictionary set = v.as_dictionary();
        const bool own = unit.relations().personal_summon() == nullptr;
        Character* summon = nullptr;
        if (set.has(n.skeleton_on_kill))
            summon = unit.character_manager->summon_on_kill(&unit, "resources/mobs/undead/skeleton_soldier",
                                                            own ? 20 : 30);
        else if (set.has(n.axe_skeleton_on_kill))
            summon = unit.character_manager->summon_on_kill(&unit, "resources/mobs/undead/skeleton_northman",
                                                            own ? 25 : 30);
        if (summon != nullptr && own) unit.relations().set_personal_summon(summon);
    }
}

namespace {

// A list of tags as interned names, made once: the assist lists are read on every kill.
template <size_t N> std::array<StringName, N> tag_names(const std::array<std::string_view, N>& tags) {
    std::array<StringName, N> out;
    for (size_t i = 0; i < N; ++i)
        out[i] = StringName(tags[i]);
    return out;
}

const auto& kill_assist_names() {
    static const auto names = tag_names(DataCatalog::assist_tags);
    return names;
}

const auto& status_assist_names() {
    static const auto names = tag_names(DataCatalog::status_assist_tags);
    return names;
}

} // namespace

void Character::register_kill_stat() {
    const CharacterNames& n = character_names();
    // At most one helper per assist tag, in a buffer of that size.
    std::array<Character*, DataCatalog::assist_tags.size()> assisting{};
    size_t helpers = 0;
    for (const StringName& tag : kill_assist_names()) {
        Character* helper = relations_.source_named(tag);
        if (helper != nullptr &&
            std::find(assisting.begin(), assisting.begin() + helpers, helper) == assisting.begin() + helpers)
            assisting[helpers++] = helper;
    }
    for (size_t i = 0; i < helpers; ++i)
        if (assisting[i] != this) assisting[i]->assist_trigger();
    Character* owner = relations_.summon_owner();
    if (owner != nullptr && owner->active) owner->store_stat(keys::ENEMIES_KILLED, int64_t{1});
    store_stat(keys::ENEMIES_KILLED, int64_t{1});
    _kill_summons(*this);
    if (item_tags.has(n.heal_on_kill))
        heal(0.0, 0.02 * TagParser::number(item_tags, n.heal_on_kill), true, true);
    if (passive_tags.has(n.kill_chain) && (has_evolved || is_ascended))
        casting().set_excess_charge(
            std::min(casting().excess_charge() + TagParser::number(passive_tags, n.kill_chain), FULL_BAR));
    if (is_hero()) {
        if (GameManager* gm = game_state()) {
            if (chara_type == keys::STR && gm->progress().active_skill_tags.has(n.kill_frenzy))
                casting().set_excess_charge(
                    casting().excess_charge() +
                    TagParser::number(gm->progress().active_skill_tags, n.kill_frenzy));
            if (gm->progress().active_skill_tags.has(n.key_thrilling_victory))
                add_forced_status(keys::status::THRILL, 5);
        }
    }
}

void Character::assist_trigger() {
    store_stat(keys::KILL_ASSISTS, int64_t{1});
    _kill_summons(*this);
}

void Character::register_assist_stat() {
    // Kept between kills; storing a statistic makes no kill.
    thread_local std::vector<Character*> assisting;
    assisting.clear();
    relations_.sources_of(status_assist_names(), assisting);
    for (Character* unit : assisting)
        if (unit != this) unit->store_stat(keys::KILL_ASSISTS, int64_t{1});
}

void Character::add_special_character(std::string_view tag, Character* unit) {
    if (unit == this) return;
    relations_.set_source(tag, unit);
}

void Character::add_special_character_named(const StringName& tag, Character* unit) {
    if (unit == this) return;
    relations_.set_source_named(tag, unit);
}

void Character::convert_special_character(std::string_view old_tag, std::string_view new_tag) {
    const StringName old_key(old_tag);
    if (new_tag == keys::status::DEBUFFED) {
        const Variant* left = status_tags.getptr(old_key);
        add_forced_status(keys::status::DEBUFFED, left != nullptr ? left->as_int() : 5);
    }
    relations_.copy_source(old_tag, new_tag);
}

void Character::remove_special_character(std::string_view tag) {
    relations_.forget_source(tag);
}

Character* Character::get_special_character(std::string_view tag) const {
    return relations_.source(tag);
}

void Character::send_special_character_stat(std::string_view tag, std::string_view name, double amount,
                                            bool from_boss, bool from_final_boss) {
    if (Character* unit = relations_.living_source(tag))
        unit->store_stat(name, amount, from_boss, from_final_boss);
}

void Character::send_special_character_special_stat(std::string_view tag, std::string_view name,
                                                    double amount) {
    if (Character* unit = relations_.living_source(tag)) unit->store_special_stat(name, amount);
}

namespace {

// Empties a container of the unit in its own room when nobody else holds it, and otherwise gives the
// unit a new empty one, so that whoever holds the old one never sees it change.
void empty_own(Dictionary& d) {
    if (d.reference_count() == 1)
        d.clear_keeping_storage();
    else
        d = Dictionary();
}
void empty_own(engine::Array& a) {
    if (a.reference_count() == 1)
        a.clear();
    else
        a = engine::Array();
}

// Lets go of a list of action tags: emptied in its room when the unit alone holds it; the shared
// parse of a text (read-only) is swapped for the shared empty list, which makes nothing.
void let_go(engine::Array& tags) {
    if (tags.reference_count() == 1)
        tags.clear();
    else
        tags = TagParser::no_tag_blocks();
}

} // namespace

void Character::clear_statuses() {
    empty_own(status_tags);
    if (StatusRowInterface* row = visuals_.status_row()) row->reset();
}

void Character::reset_mob() {
    set_visible(false);
    set_position(PARKING_POSITION);
    visuals().set_sprite_modulate(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    if (battle_stats.reference_count() == 1 && retired_stats_.is_empty() &&
        retired_stats_.reference_count() == 1)
        std::swap(battle_stats, retired_stats_);
    else
        empty_own(battle_stats);
    presence().set_frozen(false);
    attack_mult = 1.0;
    crit_mult = 1.0;
    defense_mult = 1.0;
    if (timers().passive_timer()) timers().passive_timer()->stop();
    let_go(loadout().ability_tags());
    let_go(loadout().ability_target_tags());
    empty_own(passive_tags);
    let_go(loadout().ultimate_tags());
    let_go(loadout().ultimate_target_tags());
    clear_statuses();
    relations_.clear_sources();
    empty_own(loadout().ability_animation());
    empty_own(loadout().ultimate_animation());
    loadout().cached_attack_tags().clear();
    level = 0.0;
    current_health = 100.0;
    max_health = 100.0;
    growth().set_base_max_health(100.0);
    health_display_.fill_bar(false);
    speed_scale = 1.0;
    presence().set_speed_scale_mult(1.0);
    casting().set_current_charge(0.0);
    casting().set_current_ult(0.0);
    // The reset cuts an ultimate's animation before its end call.
    cut_cast_short();
    casting().current_target().reset();
    presence().set_is_running(false);
    health_display_.set_color(HP_LIME);
    play_animation("RESET");
}

} // namespace game
