// Temporary stats and maximum health: the pre-pass, the accumulation of factors and additions, and the
// character sheet's breakdown of both.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/battle_director_interface.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/tag_parser.h"
#include "scenes/characters/character.h"
#include "scenes/managers/tag_check_manager.h"
#include "scenes/managers/tag_check_manager_breakdown.h"
#include "scenes/managers/tag_check_manager_names.h"
#include "scenes/managers/tag_name_set.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// These numbers index each per-stat array in this file, the names in StatNames as well as the
// working values, and growth() also uses them as positions in the unit's scaling array. STAT_COUNT
// doubles as the answer "not a tracked stat" in stat_of.
enum Stat : size_t { STR = 0, CON = 1, DEX = 2, MAG = 3, DEF = 4, MDF = 5, STAT_COUNT = 6 };

struct StatNames {
    // Has to stay in the order of the Stat enum, because stat_of returns the position in this
    // array as the stat's number.
    const std::array<StringName, STAT_COUNT> stat{StringName(keys::STR), StringName(keys::CON),
                                                  StringName(keys::DEX), StringName(keys::MAG),
                                                  StringName(keys::DEF), StringName(keys::MDF)};
    const StringName hp{"hp"};
    const StringName stats{"stats"};
    const StringName breakdown{"breakdown"};
    const StringName max_hp{"max_hp"};
    const std::array<StringName, 6> boost{StringName("boost_str"), StringName("boost_con"),
                                          StringName("boost_dex"), StringName("boost_mag"),
                                          StringName("boost_def"), StringName("boost_mdf")};
    // Indexed like boost. con, def and mdf share key_def_mastery, so one mastery raises the boost
    // skills of all three.
    const std::array<StringName, 6> mastery{StringName("key_str_mastery"), StringName("key_def_mastery"),
                                            StringName("key_dex_mastery"), StringName("key_mag_mastery"),
                                            StringName("key_def_mastery"), StringName("key_def_mastery")};
    const StringName key_battle_hardened{"key_battle_hardened"};
    const StringName all_stats_up{"all_stats_up"};
    const StringName temp_false_idols{"temp_false_idols"};
    const StringName idol_of_learning{"idol_of_learning"};
    const StringName idol_of_gods{"idol_of_gods"};
    const StringName reduced_stats{"reduced_stats"};
    const StringName building_mag_mdf{"building_mag_mdf"};
    const StringName building_str_con{"building_str_con"};
    const StringName building_dex_def{"building_dex_def"};
    const StringName building_all_stats{"building_all_stats"};
    const StringName idol_of_unity{"idol_of_unity"};
    const StringName idol_of_individualism{"idol_of_individualism"};
    const StringName idol_of_loneliness{"idol_of_loneliness"};
    const StringName idol_of_the_champion{"idol_of_the_champion"};
    const StringName str_stats{"str_stats"};
    const StringName dex_stats{"dex_stats"};
    const StringName mag_stats{"mag_stats"};
    const StringName def_stats{"def_stats"};
    const StringName str_up{"str_up"};
    const StringName item_dex_up{"item_dex_up"};
    const StringName mag_up{"mag_up"};
    // One name for two things: the status DEF_UP multiplies def by 1.25, and the item ITEM_DEF_UP
    // gives 0.1 per point. Which is meant depends on the dictionary that is scanned.
    const StringName def_up{keys::status::DEF_UP};
    const StringName item_def_hp{"item_def_hp"};
    const StringName item_mag_mdf{"item_mag_mdf"};
    const StringName defense_up{"defense_up"};
    const StringName thrill_intensity{"thrill_intensity"};
    const StringName mod_thrilling_speed{"mod_thrilling_speed"};
    const StringName money_motivated{keys::status::MONEY_MOTIVATED};
    const StringName power_intensity{"power_intensity"};
    const StringName super_vengeance{keys::status::SUPER_VENGEANCE};
    const StringName vengeance{keys::status::VENGEANCE};
    const StringName high_roller{keys::status::HIGH_ROLLER};
    const StringName dueling{keys::status::DUELING};
    const StringName dueling_intensity{"dueling_intensity"};
    const StringName aura_defense{"aura_defense"};
    const StringName aura_str{"aura_str"};
    const StringName aura_mag{"aura_mag"};
    const StringName aura_improved_summons{"aura_improved_summons"};
    const StringName item_auras{"item_auras"};
    const StringName buff{keys::status::BUFF};
    const StringName strong_curse{keys::status::STRONG_CURSE};
    const StringName cursed{keys::status::CURSED};
    const StringName haste{keys::status::HASTE};
    const StringName slow{keys::status::SLOW};
    const StringName blinded{keys::status::BLINDED};
    const StringName mdf_up{keys::status::MDF_UP};
    const StringName double_str{keys::status::DOUBLE_STR};
    const StringName double_dex{keys::status::DOUBLE_DEX};
    const StringName double_mag{keys::status::DOUBLE_MAG};
    const StringName double_def{keys::status::DOUBLE_DEF};
    const StringName fear{keys::status::FEAR};
    const StringName dazed{keys::status::DAZED};
    const StringName armor_break{keys::status::ARMOR_BREAK};
    const StringName armor_break_stacks{"armor_break_stacks"};
    const StringName summoned{keys::status::SUMMONED};
    const StringName frozen{keys::status::FROZEN};
    const StringName idol_of_giants{"idol_of_giants"};
    const StringName idol_of_blood{"idol_of_blood"};
    const StringName hp_up{"hp_up"};
};

// pass_tables() takes the addresses of members of this object. It calls this function while
// building its own static, so the names are finished before the tables and destroyed after them.
const StatNames& stat_names() {
    static const StatNames names;
    return names;
}

// The statuses, items and skills a pass asks about, numbered: each dictionary is walked once per pass.
enum PassStatus : uint32_t {
    // Each value is at once the position of its name in the list in pass_tables(), the index of
    // its value pointer and its bit in the mask of found names. The masks are tested with 1u
    // shifted by this number, so an enum of this kind can hold at most 32 names.
    THRILL_INTENSITY,
    MONEY_MOTIVATED,
    POWER_INTENSITY,
    SUPER_VENGEANCE,
    VENGEANCE,
    HIGH_ROLLER,
    DUELING,
    DUELING_INTENSITY,
    AURA_DEFENSE,
    AURA_STR,
    AURA_MAG,
    AURA_IMPROVED_SUMMONS,
    BUFF,
    STRONG_CURSE,
    CURSED,
    HASTE,
    SLOW,
    BLINDED,
    DEF_UP,
    MDF_UP,
    DOUBLE_STR,
    DOUBLE_DEX,
    DOUBLE_MAG,
    DOUBLE_DEF,
    FEAR,
    DAZED,
    ARMOR_BREAK,
    ARMOR_BREAK_STACKS,
    SUMMONED,
    FROZEN,
    PASS_STATUSES
};
enum PassItem : uint32_t {
    // The numbering starts at 0 again, so an item number is meaningful only to has_item() and
    // item(). Passed to in_status(), ITEM_AURAS would ask about THRILL_INTENSITY.
    ITEM_AURAS,
    IDOL_OF_GODS,
    IDOL_OF_UNITY,
    IDOL_OF_INDIVIDUALISM,
    IDOL_OF_LONELINESS,
    IDOL_OF_THE_CHAMPION,
    STR_STATS,
    DEX_STATS,
    MAG_STATS,
    DEF_STATS,
    STR_UP,
    ITEM_DEX_UP,
    MAG_UP,
    ITEM_DEF_UP,
    ITEM_DEF_HP,
    ITEM_MAG_MDF,
    DEFENSE_UP,
    PASS_ITEMS
};
// The six boosts first, in the stats' order.
enum PassSkill : uint32_t {
    BOOST_FIRST,
    // Leaves the numbers 0 to 5 to the boosts, so that BOOST_FIRST + i is the boost of stat i:
    // BOOST_FIRST + MAG is 3, the place of boost_mag.
    BATTLE_HARDENED = BOOST_FIRST + STAT_COUNT,
    ALL_STATS_UP,
    TEMP_FALSE_IDOLS,
    BUILDING_MAG_MDF,
    BUILDING_STR_CON,
    BUILDING_DEX_DEF,
    BUILDING_ALL_STATS,
    MOD_THRILLING_SPEED,
    PASS_SKILLS
};

// One name table for each dictionary that a pass scans. They hold no unit's data, so all passes
// share them.
struct PassTables {
    NameSet<PASS_STATUSES> status;
    NameSet<PASS_ITEMS> items;
    NameSet<PASS_SKILLS> skills;
};

const PassTables& pass_tables() {
    static const PassTables tables = [] {
        // The lists below are positional. A new name needs its enum value and its pointer at the
        // same place, because a swapped pair would still compile and make one tag answer for
        // another.
        const StatNames& s = stat_names();
        return PassTables{
            NameSet<PASS_STATUSES>({&s.thrill_intensity,
                                    &s.money_motivated,
                                    &s.power_intensity,
                                    &s.super_vengeance,
                                    &s.vengeance,
                                    &s.high_roller,
                                    &s.dueling,
                                    &s.dueling_intensity,
                                    &s.aura_defense,
                                    &s.aura_str,
                                    &s.aura_mag,
                                    &s.aura_improved_summons,
                                    &s.buff,
                                    &s.strong_curse,
                                    &s.cursed,
                                    &s.haste,
                                    &s.slow,
                                    &s.blinded,
                                    &s.def_up,
                                    &s.mdf_up,
                                    &s.double_str,
                                    &s.double_dex,
                                    &s.double_mag,
                                    &s.double_def,
                                    &s.fear,
                                    &s.dazed,
                                    &s.armor_break,
                                    &s.armor_break_stacks,
                                    &s.summoned,
                                    &s.frozen}),
            NameSet<PASS_ITEMS>({&s.item_auras, &s.idol_of_gods, &s.idol_of_unity, &s.idol_of_individualism,
                                 &s.idol_of_loneliness, &s.idol_of_the_champion, &s.str_stats, &s.dex_stats,
                                 &s.mag_stats, &s.def_stats, &s.str_up, &s.item_dex_up, &s.mag_up, &s.def_up,
                                 &s.item_def_hp, &s.item_mag_mdf, &s.defense_up}),
            NameSet<PASS_SKILLS>({&s.boost[0], &s.boost[1], &s.boost[2], &s.boost[3], &s.boost[4],
                                  &s.boost[5], &s.key_battle_hardened, &s.all_stats_up, &s.temp_false_idols,
                                  &s.building_mag_mdf, &s.building_str_con, &s.building_dex_def,
                                  &s.building_all_stats, &s.mod_thrilling_speed})};
    }();
    return tables;
}

// Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
double round_half_away(double x) {
    return std::round(x);
}

// The accumulation of one get_temp_stats call: per stat one product, one sum and one rounding flag;
// with the breakdown also the products and sums by reason, in the order the reasons first came.
class Accumulator {
public:
    // Starts from values that change nothing, factor 1 and sum 0, so a stat that no rule touches
    // keeps its base value, apart from the final rounding.
    explicit Accumulator(bool with_breakdown) : recording_(with_breakdown) {
        mult_.fill(1.0);
        add_.fill(0.0);
        up_.fill(false);
    }
    bool recording() const { return recording_; }

    // Reasons are built only while recording: the maker is not called otherwise.
    template <class Reason> void mult(size_t stat, double factor, Reason&& reason) {
        // The product is kept in live and recording passes alike; recording adds the reason and
        // nothing else, so both kinds of pass reach the same numbers.
        mult_[stat] *= factor;
        if (recording_) record(by_mult_[stat], reason(), factor, true);
    }
    template <class Reason>
    void mult_many(std::initializer_list<size_t> stats, double factor, Reason&& reason) {
        // A live pass leaves here before reason() is called. The reason makers look up texts
        // through a pointer that is null in such a pass, so this is more than a saving.
        if (!recording_) {
            for (size_t s : stats)
                mult_[s] *= factor;
            return;
        }
        // Made once for the whole group, so the text is looked up one time however many stats it
        // covers.
        const std::string text = reason();
        for (size_t s : stats) {
            mult_[s] *= factor;
            record(by_mult_[s], text, factor, true);
        }
    }
    // Every tracked stat but "con".
    template <class Reason> void mult_all_but_con(double factor, Reason&& reason) {
        mult_many({STR, DEX, MAG, DEF, MDF}, factor, std::forward<Reason>(reason));
    }
    template <class Reason> void add(size_t stat, double value, Reason&& reason) {
        // Sums stay apart from the products: totals() adds them after multiplying, so an added
        // value is not scaled by any factor, whatever the order of the calls.
        add_[stat] += value;
        if (recording_) record(by_add_[stat], reason(), value, false);
    }
    // The flag belongs to the stat, not to one factor. Once set, the final value is rounded up as
    // a whole, including the parts that came from rules which do not ask for it.
    void round_up(size_t stat) { up_[stat] = true; }

    double product(size_t stat) const { return mult_[stat]; }
    double sum(size_t stat) const { return add_[stat]; }
    bool up(size_t stat) const { return up_[stat]; }
    const std::vector<std::pair<std::string, double>>& mult_reasons(size_t stat) const {
        return by_mult_[stat];
    }
    const std::vector<std::pair<std::string, double>>& add_reasons(size_t stat) const {
        return by_add_[stat];
    }

private:
    static void record(std::vector<std::pair<std::string, double>>& list, const std::string& reason,
                       double value, bool multiply) {
        // Entries with the same text are merged: factors 1.1 and 1.2 under one reason become a
        // single 1.32, and two sums become their total. Rules that share a text therefore show as
        // one line.
        for (auto& [text, v] : list)
            if (text == reason) {
                v = multiply ? v * value : v + value;
                return;
            }
        list.emplace_back(reason, value);
    }
    bool recording_;
    std::array<double, STAT_COUNT> mult_{};
    std::array<double, STAT_COUNT> add_{};
    std::array<bool, STAT_COUNT> up_{};
    std::array<std::vector<std::pair<std::string, double>>, STAT_COUNT> by_mult_;
    std::array<std::vector<std::pair<std::string, double>>, STAT_COUNT> by_add_;
};

// The tracked stat a key names, or STAT_COUNT.
size_t stat_of(const Variant& key) {
    const StatNames& s = stat_names();
    // Accepts an interned key or plain text. A key of any other kind falls through to STAT_COUNT,
    // as an unknown name does.
    if (const StringName* name = key.get_if<StringName>()) {
        for (size_t i = 0; i < STAT_COUNT; ++i)
            if (*name == s.stat[i]) return i;
    } else if (const std::string* text = key.get_if<std::string>()) {
        for (size_t i = 0; i < STAT_COUNT; ++i)
            if (*text == s.stat[i].str()) return i;
    }
    return STAT_COUNT;
}

// Whether last holds exactly what a copy of raw with the tracked stats set to work would hold: the same
// keys in the same order, the tracked stats as these reals and every other value the same plain value.
bool same_stats(const Dictionary& last, const Dictionary& raw, const std::array<double, STAT_COUNT>& work) {
    // Gives matches_alongside the equal number of entries it needs, since it does not look for the
    // end of the second dictionary.
    if (last.size() != raw.size()) return false;
    auto held = last.begin();
    return matches_alongside(
        raw, held,
        [&](const Variant& key, const Variant& value, const Variant& last_key, const Variant& last_value) {
            // Compares kind as well as text, so a key that changed from plain text to an interned
            // name counts as a different dictionary.
            if (!same_plain_value(last_key, key)) return false;
            const size_t stat = stat_of(key);
            // For a tracked stat the raw value is left out of the comparison. With raw str 10
            // worked to 12.0, last has to hold the real 12.0; an integer 12 there would not match.
            return stat < STAT_COUNT ? same_plain_value(last_value, Variant(work[stat]))
                                     : same_plain_value(last_value, value);
        });
}

// Whether the kept values of the tracked stats are these reals, bit for bit (absent ones not kept).
bool kept_holds(const std::array<Variant*, STAT_COUNT>& kept, const std::array<double, STAT_COUNT>& work) {
    for (size_t i = 0; i < STAT_COUNT; ++i) {
        // A null place marks a stat that the raw stats did not have, so there is nothing to
        // compare.
        if (kept[i] == nullptr) continue;
        // get_if gives null when the place no longer holds a real, for example after a reader
        // wrote an integer into the dictionary. That counts as changed, like a value with other
        // bits.
        const double* value = kept[i]->get_if<double>();
        if (value == nullptr || std::bit_cast<uint64_t>(*value) != std::bit_cast<uint64_t>(work[i]))
            return false;
    }
    return true;
}

} // namespace

namespace {
// The breakdown of a live pass (none) and the reason lines it never writes, shared by every unit.
const Dictionary& no_breakdown() {
    static Dictionary none;
    if (!none.is_empty()) none = Dictionary(); // someone wrote into the last one handed out
    return none;
}

const Array& no_lines() {
    static Array none;
    // Replaced rather than emptied, so whoever wrote into the array handed out before keeps those
    // lines, and the next pass starts from an empty one.
    if (none.size() != 0) none = Array();
    return none;
}

// The rules' own result dictionary of a live pass, made when first needed and again when a reader changed
// its shape.
Dictionary& result_slot(std::optional<Dictionary>& slot, int64_t entries) {
    // Looks at the number of entries, not at their values; the callers overwrite the values
    // anyway. A dictionary with an added or missing key is dropped and a new, empty one takes its
    // place.
    if (!slot.has_value() || slot->size() != entries) slot.emplace();
    return *slot;
}
} // namespace

// Puts the stats and an empty breakdown into one dictionary that is used again for each live pass.
// A caller that holds on to the returned dictionary sees its contents replaced by the next live
// call.
Dictionary TagCheckManager::live_stats_result(const Dictionary& stats) {
    const StatNames& s = stat_names();
    Dictionary& out = result_slot(live_.stats_out, 2);
    // The two stored pointers are good only for the layout they were taken from. When the version
    // differs they are fetched again; otherwise the writes below go straight to the values without
    // a lookup.
    if (out.layout_version() != live_.stats_out_layout) {
        // Both keys are there before either place is taken: adding one may move the other.
        static_cast<void>(out[s.stats]);
        static_cast<void>(out[s.breakdown]);
        live_.stats_out_at = {out.getptr(s.stats), out.getptr(s.breakdown)};
        live_.stats_out_layout = out.layout_version();
    }
    *live_.stats_out_at[0] = Variant(stats);
    *live_.stats_out_at[1] = Variant(no_breakdown());
    return out;
}

Dictionary TagCheckManager::live_health_result(double max_hp) {
    const StatNames& s = stat_names();
    Dictionary& out = result_slot(live_.health_out, 1);
    if (out.layout_version() != live_.health_out_layout) {
        // With a single key no later insertion can move the value, so its address can be taken as
        // the key is added.
        live_.health_out_at = &out[s.max_hp];
        live_.health_out_layout = out.layout_version();
    }
    *live_.health_out_at = Variant(max_hp);
    return out;
}

// One temporary-stats pass of the rules' unit: the working values of the six stats, the pre-pass that
// changes them at once, the accumulation of factors and additions measured against the pre-pass result,
// and with the breakdown the reason lines of every stat.
class TempStatsPass {
public:
    // Keeps references to the arguments and to the unit's data instead of copies, so the object
    // must not outlive the call that makes it. A live pass gets no text catalogue and the shared
    // empty record.
    TempStatsPass(TagCheckManager& rules, const Dictionary& status, const Dictionary& passive,
                  const Dictionary& items, bool with_breakdown)
        : s_(stat_names()), n_(tag_rule_names()), unit_(*rules.parent_char), gm_(rules.game()),
          ast_(rules.skills()), mods_(rules.map_mods()), status_(status), passive_(passive), items_(items),
          with_breakdown_(with_breakdown), texts_(with_breakdown ? &rules.breakdown_texts() : nullptr),
          record_(with_breakdown ? Dictionary() : no_breakdown()), acc_(with_breakdown) {
        const PassTables& tables = pass_tables();
        // Each scan returns a bit mask of the names found and fills in pointers to their values.
        // These point into the scanned dictionaries, which therefore must not change until the
        // pass is over.
        in_status_ = rules.temp_scans_[0].scan(tables.status, status_, status_values_);
        in_items_ = rules.temp_scans_[1].scan(tables.items, items_, item_values_);
        in_skills_ = rules.temp_scans_[2].scan(tables.skills, ast_, skill_values_);
    }

    // The stats after every step, in the work array (and the record with the breakdown).
    // stats: the raw stats' values of the six tracked stats, null where absent.
    void run(const std::array<const Variant*, STAT_COUNT>& stats, int64_t fatigue, bool evolved,
             bool ascended, bool ultimate) {
        // The order below matters. The working values are read first, the pre-pass then changes
        // them in place, and the result becomes the base that the collected factors are applied to
        // in totals().
        read(stats);
        if (unit_.is_hero())
            hero_pre_pass();
        else if (unit_.is_mob())
            difficulty_pre_pass();
        // From here on the rules collect factors and leave work_ alone until totals(). Taken
        // before the pre-pass, the base would lose the skills and the difficulty.
        base_ = work_;
        // Set ahead of battle_statuses(), which uses it for the three single auras. The presence
        // of the item raises the bonus from 0.1 to 0.125; its value is not read.
        aura_e_ = has_item(ITEM_AURAS) ? 0.125 : 0.1;
        growth(evolved, ascended);
        map_and_buildings();
        party_idols();
        type_items();
        battle_statuses(ultimate);
        stat_statuses();
        if (ultimate) acc_.mult_all_but_con(2.0, [] { return std::string("Ultimate active"); });
        // Each point takes a tenth off all tracked stats but con: a fatigue of 3 gives the factor
        // 0.7.
        if (fatigue > 0)
            acc_.mult_all_but_con(1.0 - 0.1 * static_cast<double>(fatigue),
                                  [] { return std::string("Fatigued"); });
        // Has to come last, because it turns the collected products and sums into the values that
        // work() returns.
        totals();
    }

    const std::array<double, STAT_COUNT>& work() const { return work_; }
    const Dictionary& record() const { return record_; }
    // Whether the stats read held stat i.
    bool held(size_t i) const { return (held_ & (1u << i)) != 0; }

private:
    // The reasons' words, in the catalogue of the sheet's pass (only a pass with the breakdown says any).
    std::string join(std::string_view group, std::string_view name) const {
        return breakdown::join(*texts_, group, name);
    }
    std::string text(std::string_view key) const { return breakdown::text(*texts_, key); }

    void read(const std::array<const Variant*, STAT_COUNT>& stats) {
        for (size_t i = 0; i < STAT_COUNT; ++i) {
            const Variant* v = stats[i];
            // Remembers which stats were really there. An absent one is worked as 0, and without
            // this bit get_temp_stats could not tell it from a present 0 and would add a key that
            // the raw stats lack.
            if (v != nullptr) held_ |= 1u << i;
            work_[i] = v != nullptr ? TagParser::number(*v) : 0.0;
            if (with_breakdown_) record_[s_.stat[i]] = Variant(breakdown::make_entry(work_[i]));
        }
    }
    Array entry_lines(size_t i) const {
        // The returned array shares its contents with the one in the record, so lines appended to
        // it appear there without being written back.
        return record_.get(s_.stat[i]).as_dictionary().get(n_.lines).as_array();
    }
    void set_total(size_t i) {
        if (!with_breakdown_) return;
        Dictionary e = record_.get(s_.stat[i]).as_dictionary();
        e[n_.total] = Variant(work_[i]);
    }
    // The pre-pass changes the working values at once; its lines carry the unrounded change.
    template <class Reason> void pre_mult(size_t i, double factor, Reason&& reason) {
        const double before = work_[i];
        work_[i] *= factor;
        pre_line(i, before, reason);
    }
    template <class Reason> void pre_add(size_t i, double add, Reason&& reason) {
        const double before = work_[i];
        // The addition is rounded before it is added, unlike the factor in pre_mult: an add of 2.5
        // raises the value by 3.
        work_[i] += round_half_away(add);
        pre_line(i, before, reason);
    }
    template <class Reason> void pre_line(size_t i, double before, Reason& reason) {
        if (!with_breakdown_) return;
        Array lines = entry_lines(i);
        // The change is worked out from the value before the step, so the lines of the pre-pass
        // follow one another and add up, in contrast to those written by totals().
        breakdown::append_line(lines, reason(), work_[i] - before);
        set_total(i);
    }
    template <class Reason> void pre_mult_all(double factor, Reason&& reason) {
        std::string t;
        if (with_breakdown_) t = reason();
        // Covers con too, which the collected whole-stat factors mostly leave out through
        // mult_all_but_con.
        for (size_t i = 0; i < STAT_COUNT; ++i)
            pre_mult(i, factor, [&] { return t; });
    }

    // A hero's boost skills, battle hardening and whole-stat skills.
    void hero_pre_pass() {
        static constexpr const char* BOOST_REASONS[STAT_COUNT] = {"Improved Strength", "Improved Health",
                                                                  "Improved Agility",  "Improved Magic",
                                                                  "Improved Defense",  "Improved Wisdom"};
        // The table's order: str, dex, con, mag, def, mdf.
        static constexpr size_t BOOST_ORDER[STAT_COUNT] = {STR, DEX, CON, MAG, DEF, MDF};
        for (size_t i : BOOST_ORDER) {
            if (!has_skill(BOOST_FIRST + i)) continue;
            // The skill is a percentage, and every full 5 points of mastery add half of it again.
            // A boost of 20 with a mastery of 10 gives a = 0.2 and k = 2, so the factor is 1.4; a
            // mastery of 4 gives k = 0 and 1.2.
            const double a = skill(BOOST_FIRST + i) / 100.0;
            const double k = std::floor(TagParser::number(ast_, s_.mastery[i]) / 5.0);
            pre_mult(i, 1.0 + a * (1.0 + k / 2.0), [&] { return join("Skill", BOOST_REASONS[i]); });
        }
        if (has_skill(BATTLE_HARDENED) && unit_.chara_type == keys::STR) {
            // Reads str after the boosts above, so a boosted str brings more defence. The amount
            // is fixed once and added to both stats: a str of 100 and a skill of 10 add 10 to def
            // and 10 to mdf.
            const double add = work_[STR] * skill(BATTLE_HARDENED) / 100.0;
            pre_add(DEF, add, [this] { return join("Skill", "Battle Hardened"); });
            pre_add(MDF, add, [this] { return join("Skill", "Battle Hardened"); });
        }
        // These come after the added defence, so they scale it as well.
        if (has_skill(ALL_STATS_UP))
            pre_mult_all(1.0 + skill(ALL_STATS_UP) / 100.0,
                         [this] { return join("Skill", "All Stats Increase"); });
        if (has_skill(TEMP_FALSE_IDOLS))
            pre_mult_all(1.0 + skill(TEMP_FALSE_IDOLS) / 100.0,
                         [this] { return join("Skill", "False Idols"); });
    }

    // A mob's stats grow with the difficulty, bosses more.
    void difficulty_pre_pass() {
        const double difficulty = gm_ != nullptr ? gm_->run().difficulty_mod : 0.0;
        // Measured from a difficulty of 1, which leaves the stats as they are. At 3 the growth is
        // 0.3; a boss doubles it to 0.6, for a factor of 1.6.
        double d = 0.15 * (difficulty - 1.0);
        if (unit_.character_manager != nullptr) {
            const double learning =
                TagParser::number(unit_.character_manager->scope_item_tags("heroes"), s_.idol_of_learning);
            // Three points of learning leave 0.7 of the growth. The floor at 0 stops ten or more
            // points from turning the growth around.
            if (learning > 0.0) d *= std::max(1.0 - 0.1 * learning, 0.0);
        }
        // Tested before is_boss, so a unit with both flags gets just the final boss's multiplier
        // and not the two multiplied together.
        if (unit_.is_final_boss)
            d *= (gm_ != nullptr && gm_->run().game_mode == GameManager::BATTLE) ? 1.5 : 2.5;
        else if (unit_.is_boss)
            d *= 2.0;
        pre_mult_all(1.0 + d, [this] { return text("Difficulty Scaling"); });
    }

    // The dictionaries' entries found by the scan: absent ones count as 0.
    bool in_status(uint32_t name) const { return (in_status_ & (1u << name)) != 0; }
    double status(uint32_t name) const {
        return in_status(name) ? TagParser::number(*status_values_[name]) : 0.0;
    }
    bool has_item(uint32_t name) const { return (in_items_ & (1u << name)) != 0; }
    double item(uint32_t name) const { return has_item(name) ? TagParser::number(*item_values_[name]) : 0.0; }
    bool has_skill(uint32_t name) const { return (in_skills_ & (1u << name)) != 0; }
    double skill(uint32_t name) const {
        return has_skill(name) ? TagParser::number(*skill_values_[name]) : 0.0;
    }

    // The scaling of an ascended or evolved unit by its grades.
    void growth(bool evolved, bool ascended) {
        if (ascended || evolved) {
            for (size_t i = 0; i < STAT_COUNT; ++i) {
                // A stat beyond the end of the scaling array gets grade 0. That still means 1.1
                // for an ascended unit, while the evolved factor is then 1.0.
                const double g =
                    i < static_cast<size_t>(unit_.growth().scaling_array().size())
                        ? TagParser::number(unit_.growth().scaling_array().get(static_cast<int64_t>(i)))
                        : 0.0;
                // Both factors can apply. With grade 2, ascending gives 1.3 and evolving 1.1,
                // together 1.43.
                if (ascended)
                    acc_.mult(i, 1.0 + 0.1 * (g + 1.0), [this] { return text("Ascended Scaling"); });
                if (evolved) acc_.mult(i, 1.0 + 0.05 * g, [this] { return text("Synergy Scaling"); });
            }
        }
        if (evolved && has_item(IDOL_OF_GODS))
            acc_.mult_many({STR, CON, DEX, MAG, DEF, MDF}, 1.15,
                           [this] { return text("Idol of False Gods"); });
    }

    // A building's factor on its stats, rounded up.
    template <class Reason>
    void building(uint32_t key, std::initializer_list<size_t> stats, Reason&& reason) {
        // Leaves before the rounding flags too: a building that is not there must not change how
        // the stat is rounded.
        if (!has_skill(key)) return;
        acc_.mult_many(stats, 1.0 + 0.01 * skill(key), reason);
        for (size_t i : stats)
            acc_.round_up(i);
    }
    // A hero's map modifier and the buildings of the base.
    void map_and_buildings() {
        if (!unit_.is_hero()) return;
        // The modifier is a percentage taken away: 20 gives the factor 0.8 on all tracked stats
        // but con.
        if (mods_.has(s_.reduced_stats))
            acc_.mult_all_but_con(1.0 - 0.01 * TagParser::number(mods_, s_.reduced_stats),
                                  [this] { return text("Map: Reduced Stats"); });
        building(BUILDING_MAG_MDF, {MAG, MDF}, [this] { return join("Building", "Arcane Academy"); });
        building(BUILDING_STR_CON, {STR, CON}, [this] { return join("Building", "Barracks"); });
        building(BUILDING_DEX_DEF, {DEX, DEF}, [this] { return join("Building", "Dojo"); });
        // Differs from the three buildings above by not asking for rounding up, so it does not go
        // through building().
        if (has_skill(BUILDING_ALL_STATS))
            acc_.mult_all_but_con(1.0 + 0.01 * skill(BUILDING_ALL_STATS),
                                  [this] { return join("Building", "Farm"); });
    }

    // The idols that count the party and the supply.
    void party_idols() {
        BattleDirectorInterface* director = unit_.character_manager;
        if (has_item(IDOL_OF_UNITY)) {
            const int64_t shared = director != nullptr ? director->get_shared_classes_count(&unit_) : 0;
            // One is taken off the shared count, and the floor keeps a count of 0 from turning
            // into a penalty. A count of 4 with two idols gives 1 + 0.02 * 3 * 2 = 1.12.
            const double others = static_cast<double>(std::max<int64_t>(shared - 1, 0));
            acc_.mult_all_but_con(1.0 + 0.02 * others * item(IDOL_OF_UNITY),
                                  [this] { return text("Idol of Unity"); });
        }
        if (has_item(IDOL_OF_INDIVIDUALISM)) {
            const double u =
                director != nullptr ? static_cast<double>(director->get_unique_heroes_count()) : 0.0;
            acc_.mult_all_but_con(1.0 + 0.01 * u * item(IDOL_OF_INDIVIDUALISM),
                                  [this] { return text("Idol of Individualism"); });
        }
        // Counts the supply missing to 20: at 15 one idol gives 1 + 0.02 * 5 = 1.1. From 20 upward
        // the condition fails, which keeps the factor from sinking below 1.
        if (has_item(IDOL_OF_LONELINESS) && gm_ != nullptr && gm_->resources().supply_current < 20)
            acc_.mult_all_but_con(1.0 + 0.02 * item(IDOL_OF_LONELINESS) *
                                            static_cast<double>(20 - gm_->resources().supply_current),
                                  [this] { return text("Idol of Loneliness"); });
    }

    // The champion idol's factor on the unit's own stats, rounded up.
    void champion() {
        // Each idol adds a quarter, so two give 1.5. A unit of a type not listed below gets
        // neither the factor nor the rounding.
        const double m = 1.0 + 0.25 * item(IDOL_OF_THE_CHAMPION);
        auto reason = [this] { return text("Idol of The Champion"); };
        const std::string& type = unit_.chara_type;
        if (type == keys::STR) {
            acc_.mult(STR, m, reason);
            acc_.round_up(STR);
        } else if (type == keys::DEX) {
            acc_.mult(DEX, m, reason);
            acc_.round_up(DEX);
        } else if (type == keys::DEF) {
            // The def type has two own stats, so both get the full factor.
            acc_.mult_many({DEF, MDF}, m, reason);
            acc_.round_up(DEF);
            acc_.round_up(MDF);
        } else if (type == keys::MAG) {
            acc_.mult(MAG, m, reason);
            acc_.round_up(MAG);
        }
    }
    void item_row(uint32_t key, std::initializer_list<size_t> stats, double per, const char* name) {
        if (!has_item(key)) return;
        acc_.mult_many(stats, 1.0 + per * item(key), [this, name] { return join("Item", name); });
        // Sets the flag for the final value, not for this factor. Together with the early return
        // it lets an item that is present round its stats up and an absent one leave the rounding
        // alone.
        for (size_t i : stats)
            acc_.round_up(i);
    }
    // The items for the unit's type and the items on single stats.
    void type_items() {
        const std::string& type = unit_.chara_type;
        if (has_item(IDOL_OF_THE_CHAMPION)) champion();
        // The four type items leave the rounding as it is, unlike the rows below, and each does
        // nothing for a unit of another type.
        if (has_item(STR_STATS) && type == keys::STR)
            acc_.mult_all_but_con(1.0 + 0.02 * item(STR_STATS),
                                  [this] { return join("Item", "Heavy Weapons"); });
        if (has_item(DEX_STATS) && type == keys::DEX)
            acc_.mult_all_but_con(1.0 + 0.02 * item(DEX_STATS),
                                  [this] { return join("Item", "Hooded Garb"); });
        if (has_item(MAG_STATS) && type == keys::MAG)
            acc_.mult_all_but_con(1.0 + 0.02 * item(MAG_STATS),
                                  [this] { return join("Item", "Arcane Wardrobe"); });
        if (has_item(DEF_STATS) && type == keys::DEF)
            acc_.mult_all_but_con(1.0 + 0.02 * item(DEF_STATS),
                                  [this] { return join("Item", "Protector's Shield"); });
        item_row(STR_UP, {STR}, 0.05, "Fine Weapons");
        item_row(ITEM_DEX_UP, {DEX}, 0.05, "Cape of Agility");
        item_row(MAG_UP, {MAG}, 0.05, "Improved Staves");
        item_row(ITEM_DEF_UP, {DEF}, 0.1, "Plate Armor");
        // The same item also gives 0.01 maximum health per point in get_health_adjustments, so a
        // change to it may concern both places.
        item_row(ITEM_DEF_HP, {DEF}, 0.05, "Defender's Charm");
        item_row(ITEM_MAG_MDF, {MAG, MDF}, 0.05, "Magician's Charm");
        item_row(DEFENSE_UP, {DEF, MDF}, 0.05, "Ring of Defense");
    }

    // The statuses a battle brings: thrill, money, power, vengeance, duels, auras and buffs.
    void battle_statuses(bool ultimate) {
        if (in_status(THRILL_INTENSITY)) {
            const double m = 1.0 + 0.2 * status(THRILL_INTENSITY);
            auto reason = [this] { return join("Status", "Thrilling Victory"); };
            acc_.mult(STR, m, reason);
            acc_.round_up(STR);
            // With this skill the same factor also goes to dex, under the same reason.
            if (has_skill(MOD_THRILLING_SPEED)) {
                acc_.mult(DEX, m, reason);
                acc_.round_up(DEX);
            }
        }
        if (passive_.has(s_.money_motivated) || in_status(MONEY_MOTIVATED)) {
            const double coins = gm_ != nullptr ? static_cast<double>(gm_->resources().coins) : 0.0;
            // A quarter of the coins, but no more than the dex after the pre-pass: 100 coins would
            // give 25, and a dex of 18 holds it to 18. As a sum it is not multiplied by the other
            // factors.
            acc_.add(DEX, round_half_away(std::min(coins / 4.0, base_[DEX])),
                     [this] { return text("Money Motivated"); });
        }
        if (in_status(POWER_INTENSITY))
            acc_.mult_all_but_con(1.0 + 0.01 * status(POWER_INTENSITY),
                                  [this] { return join("Status", "Power Increase"); });
        // The ascended peasant carries "super_vengeance" as a passive, so it counts from either.
        if (passive_.has(s_.super_vengeance) || in_status(SUPER_VENGEANCE))
            acc_.mult_all_but_con(2.0, [this] { return join("Status", "Vengeance"); });
        else if (in_status(VENGEANCE))
            acc_.mult_all_but_con(1.5, [this] { return join("Status", "Vengeance"); });
        if (in_status(HIGH_ROLLER))
            acc_.mult_all_but_con(1.5, [this] { return join("Status", "High Roller"); });
        if (in_status(DUELING)) {
            // The strength comes from the separate intensity entry; without it the bonus is 0 and
            // the factor 1. An intensity of 3 gives 1.3, or 1.6 during the ultimate, whose general
            // doubling in run() comes on top.
            double bonus = 0.1 * status(DUELING_INTENSITY);
            if (ultimate) bonus *= 2.0;
            acc_.mult_all_but_con(1.0 + bonus, [this] { return join("Status", "Focus Target"); });
        }
        if (in_status(AURA_DEFENSE))
            acc_.mult_many({DEF, MDF}, 1.0 + aura_e_, [this] { return join("Aura", "PALADIN_PASSIVE"); });
        if (in_status(AURA_STR))
            acc_.mult(STR, 1.0 + aura_e_, [this] { return join("Aura", "SMITH_PASSIVE"); });
        if (in_status(AURA_MAG))
            acc_.mult(MAG, 1.0 + aura_e_, [this] { return join("Aura", "SHIELD_MAGE_PASSIVE"); });
        if (in_status(AURA_IMPROVED_SUMMONS))
            acc_.mult_all_but_con(has_item(ITEM_AURAS) ? 1.25 : 1.2,
                                  [this] { return join("Aura", "TAMER_PASSIVE"); });
        if (in_status(BUFF)) acc_.mult_all_but_con(1.25, [this] { return join("Status", "Temp Stat Buff"); });
        // The strong curse replaces the plain one: with both present the factor is 0.7, not 0.7 *
        // 0.85.
        if (in_status(STRONG_CURSE))
            acc_.mult_all_but_con(0.7, [this] { return join("Status", "Strongly Cursed"); });
        else if (in_status(CURSED))
            acc_.mult_all_but_con(0.85, [this] { return join("Status", "Cursed"); });
    }

    // The statuses on single stats, and the summon's cut.
    void stat_statuses() {
        // Statuses on the same stat multiply rather than cancel: haste and slow together leave
        // 1.25 * 0.75 = 0.9375 of dex.
        if (in_status(HASTE)) acc_.mult(DEX, 1.25, [this] { return join("Status", "Haste"); });
        if (in_status(SLOW)) acc_.mult(DEX, 0.75, [this] { return join("Status", "SLOW_STATUS"); });
        if (in_status(BLINDED)) acc_.mult(DEX, 0.5, [this] { return join("Status", "Blinded"); });
        if (in_status(DEF_UP)) acc_.mult(DEF, 1.25, [this] { return join("Status", "Defense Up"); });
        if (in_status(MDF_UP)) acc_.mult(MDF, 1.25, [this] { return join("Status", "Magic Defense Up"); });
        if (in_status(DOUBLE_STR)) acc_.mult(STR, 2.0, [this] { return join("Status", "Strength Doubled"); });
        if (in_status(DOUBLE_DEX)) acc_.mult(DEX, 2.0, [this] { return join("Status", "Dex Doubled"); });
        if (in_status(DOUBLE_MAG)) acc_.mult(MAG, 2.0, [this] { return join("Status", "Magic Doubled"); });
        if (in_status(DOUBLE_DEF)) {
            acc_.mult(DEF, 2.0, [this] { return join("Status", "Defense Doubled"); });
            acc_.mult(MDF, 2.0, [this] { return join("Status", "Magic Defense Doubled"); });
        }
        if (in_status(FEAR)) acc_.mult_many({DEF, MDF}, 0.8, [this] { return join("Status", "Fear"); });
        if (in_status(DAZED)) acc_.mult_many({STR, DEX}, 0.8, [this] { return join("Status", "Dazed"); });
        if (in_status(ARMOR_BREAK)) {
            // A tenth for each stack, held between 0.1 and 0.5: no stack entry still costs 10
            // percent, 3 stacks cost 30, and 8 cost 50.
            const double r = std::clamp(status(ARMOR_BREAK_STACKS) / 10.0, 0.1, 0.5);
            acc_.mult(DEF, 1.0 - r, [this] { return join("Status", "Armor Break"); });
        }
        // Looks at the statuses, whereas get_health_adjustments looks for the same name among the
        // passive tags.
        if (in_status(SUMMONED)) acc_.mult_all_but_con(0.75, [this] { return text("Summon"); });
    }

    // The values, and with the breakdown one line per reason measured against the base alone; a frozen
    // unit has no dexterity.
    void totals() {
        for (size_t i = 0; i < STAT_COUNT; ++i) {
            if (with_breakdown_) {
                Array lines = entry_lines(i);
                for (const auto& [reason, m] : acc_.mult_reasons(i)) {
                    // Each factor is measured as if it stood alone, so the lines need not add up
                    // to the total. A base of 100 with factors 1.25 and 2.0 shows 25 and 100,
                    // while the value becomes 250.
                    const double delta = round_half_away(base_[i] * (m - 1.0));
                    if (delta != 0.0) breakdown::append_line(lines, reason, delta);
                }
                for (const auto& [reason, add] : acc_.add_reasons(i))
                    breakdown::append_line(lines, reason, add);
            }
            const double raw = base_[i] * acc_.product(i) + acc_.sum(i);
            // The one place where collected factors are rounded, which keeps errors from piling up
            // step by step. A raw 10.2 becomes 11 with the flag and 10 without it.
            work_[i] = acc_.up(i) ? std::ceil(raw) : round_half_away(raw);
            set_total(i);
        }
        // Done after the totals, so no factor or sum can bring the dex back. A dex that is already
        // 0 gets no line.
        if (in_status(FROZEN) && work_[DEX] != 0.0) {
            const double former = work_[DEX];
            work_[DEX] = 0.0;
            if (with_breakdown_) {
                Array lines = entry_lines(DEX);
                breakdown::append_line(lines, join("Status", "Frozen"), -former);
                set_total(DEX);
            }
        }
    }

    const StatNames& s_;
    const TagRuleNames& n_;
    const Character& unit_;
    const GameManager* gm_;
    const Dictionary& ast_;
    const Dictionary& mods_;
    const Dictionary& status_;
    const Dictionary& passive_;
    const Dictionary& items_;
    bool with_breakdown_;
    // Null in a live pass; join() and text() dereference it, so they may be called from reason
    // makers alone.
    const engine::TranslationServer* texts_;
    Dictionary record_;
    Accumulator acc_;
    std::array<double, STAT_COUNT> work_{};
    std::array<double, STAT_COUNT> base_{};
    double aura_e_ = 0.1;
    uint32_t held_ = 0;
    // Which of the pass's names the status, item and skill dictionaries hold, and their values.
    NameSet<PASS_STATUSES>::Bits in_status_ = 0;
    NameSet<PASS_ITEMS>::Bits in_items_ = 0;
    NameSet<PASS_SKILLS>::Bits in_skills_ = 0;
    // An entry is filled in by the scan and read only behind its mask bit, so the null of an
    // absent name is not dereferenced.
    const Variant* status_values_[PASS_STATUSES] = {};
    const Variant* item_values_[PASS_ITEMS] = {};
    const Variant* skill_values_[PASS_SKILLS] = {};
};

Dictionary TagCheckManager::get_temp_stats(const Dictionary& current_stats, const Dictionary& status,
                                           const Dictionary& passive, const Dictionary& items,
                                           int64_t fatigue, bool evolved, bool ascended, bool ultimate,
                                           bool with_breakdown) {
    const StatNames& s = stat_names();
    // Finds the tracked stats in the raw dictionary first, since the pass reads its starting
    // values through these pointers.
    const LiveResults::StatSlots& slots = stat_slots(current_stats);
    TempStatsPass pass(*this, status, passive, items, with_breakdown);
    pass.run(slots.at, fatigue, evolved, ascended, ultimate);
    const std::array<double, STAT_COUNT>& work = pass.work();
    if (with_breakdown) {
        // The character sheet gets dictionaries of its own, so nothing it does to them reaches the
        // results kept for live passes.
        Dictionary out_stats = sized_copy(current_stats);
        for (size_t i = 0; i < STAT_COUNT; ++i)
            if (pass.held(i)) out_stats[s.stat[i]] = Variant(work[i]);
        return Dictionary{{Variant(s.stats), Variant(out_stats)},
                          {Variant(s.breakdown), Variant(pass.record())}};
    }
    // Live: the same stats as the last live pass of this kind hand back that dictionary again.
    const size_t kind = ultimate ? 1 : 0;
    // Passes with and without the ultimate keep separate results, so a unit asked for both in turn
    // does not replace one with the other each time.
    std::optional<Dictionary>& last = live_.last_stats[kind];
    LiveResults::KeptSlots& kept = live_.kept[kind];
    // Made from raw stats of this very layout that hold nothing but tracked stats, and not reshaped since:
    // the same keys in the same order, so only the stats' values are to be compared or written.
    auto in_place = [&](const Dictionary& made, const LiveResults::KeptSlots& at) {
        // No other keys are allowed here because kept_holds looks at the tracked stats alone; a
        // changed value under another key would go unnoticed.
        return slots.others == 0 && at.source_layout == slots.layout && at.layout == made.layout_version();
    };
    // If the caller passes the last result itself as the raw stats, it is not handed back, as it
    // would only be compared with itself. The quick comparison is used when the layouts still
    // match, the full walk otherwise.
    if (last.has_value() && !last->is_same(current_stats)) {
        if (in_place(*last, kept) ? kept_holds(kept.at, work) : same_stats(*last, current_stats, work))
            return live_stats_result(*last);
    }
    // A new stats dictionary: one made before that nobody holds any more, else a new one.
    LiveResults::Made* free = nullptr;
    for (LiveResults::Made& m : live_.made) {
        // A count of 1 means that this list is the only holder. A result still kept in
        // live_.last_stats or by a caller has more and must not be overwritten, because the holder
        // would see its numbers change.
        if (!m.stats.has_value() || m.stats->reference_count() != 1) continue;
        if (in_place(*m.stats, m.slots)) {
            // The keys are already right, so writing the tracked values through the stored
            // pointers completes the result.
            for (size_t i = 0; i < STAT_COUNT; ++i)
                if (m.slots.at[i] != nullptr) *m.slots.at[i] = Variant(work[i]);
            last = *m.stats;
            kept = m.slots;
            return live_stats_result(*last);
        }
        // The first free one is just noted. The search goes on, since a later one may fit in place
        // and spare the copying.
        if (free == nullptr) free = &m;
    }
    // Nothing free yet: take a place not used so far. If all are in use, the result below is a
    // dictionary outside the list, which later passes cannot take over once it is replaced as the
    // last one.
    if (free == nullptr)
        for (LiveResults::Made& m : live_.made)
            if (!m.stats.has_value()) {
                free = &m;
                free->stats.emplace();
                break;
            }
    Dictionary made = free != nullptr ? *free->stats : Dictionary();
    // Emptied but not released, so copying the raw stats in can use the storage that is already
    // there.
    made.clear_keeping_storage();
    made.assign(current_stats);
    // The copy keeps the raw stats' order: each stat stands where it stands there.
    for (size_t i = 0; i < STAT_COUNT; ++i) {
        kept.at[i] = nullptr;
        if (!pass.held(i)) continue;
        // Uses the position found in the raw stats instead of a lookup by name, which holds
        // because the copy above has the same order.
        Variant& value = made.value_at(slots.index[i]);
        value = Variant(work[i]);
        kept.at[i] = &value;
    }
    // Both versions are stored together: this one shows whether the pointers still fit the result,
    // the other whether the raw stats still have the shape it was made from.
    kept.layout = made.layout_version();
    kept.source_layout = slots.layout;
    if (free != nullptr) free->slots = kept;
    last = std::move(made);
    return live_stats_result(*last);
}

const TagCheckManager::LiveResults::StatSlots& TagCheckManager::stat_slots(const Dictionary& raw_stats) {
    // The array size is set in the header and the number of stats here; a mismatch stops the build
    // instead of overrunning the array.
    static_assert(std::tuple_size_v<decltype(LiveResults::StatSlots::at)> == STAT_COUNT);
    LiveResults::StatSlots& slots = live_.source;
    // An equal version is taken to mean that the positions and value pointers found before still
    // hold, so the keys are not walked again. The values themselves may have changed, as they are
    // read through the pointers.
    if (slots.layout == raw_stats.layout_version()) return slots;
    // Starts afresh, so that a stat missing from this dictionary does not keep a pointer from the
    // one before and the count of other keys begins at 0.
    slots = LiveResults::StatSlots{};
    const int64_t n = raw_stats.size();
    for (int64_t i = 0; i < n; ++i) {
        const size_t stat = stat_of(raw_stats.key_at(i));
        if (stat < STAT_COUNT) {
            slots.index[stat] = i;
            slots.at[stat] = &raw_stats.value_at(i);
        } else {
            ++slots.others;
        }
    }
    slots.layout = raw_stats.layout_version();
    return slots;
}

// Writes the tags as one line in dictionary order: {a: true, b: 3, c: false} becomes "a, b:3". A
// true flag shows by its name alone, a false one is left out, and texts, containers and other
// kinds are passed over.
std::string TagCheckManager::parse_tags_as_string(const Dictionary& tags) {
    std::string out;
    tags.for_each([&out](const Variant& key, const Variant& value) {
        std::string part;
        if (value.is_bool()) {
            if (!value.as_bool()) return;
            part = key.as_string();
        } else if (value.is_int()) {
            part = key.as_string() + ":" + std::to_string(value.as_int());
        } else if (value.is_float()) {
            char buffer[32];
            // Without a given precision to_chars writes the shortest text that reads back as the
            // same real, which fits well within 32 characters. It adds no closing zero, hence the
            // string is cut at written.ptr.
            const auto written = std::to_chars(buffer, buffer + sizeof(buffer), value.as_float());
            part = key.as_string() + ":" + std::string(buffer, written.ptr);
        } else {
            return;
        }
        if (!out.empty()) out += ", ";
        out += part;
    });
    return out;
}

std::vector<std::string> TagCheckManager::split_tags(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    // Runs while start equals the size too, so a text ending in a comma takes one more round with
    // an empty part, which is dropped. The step past the last part then ends the loop.
    while (start <= text.size()) {
        // find gives npos when no comma is left; min turns that into the end of the text, which
        // makes the rest the last part.
        const size_t comma = std::min(text.find(',', start), text.size());
        std::string_view part = text.substr(start, comma - start);
        // Checked before trimming: "a,,b" gives two parts, while a part made of spaces alone
        // passes and comes out as an empty string.
        if (!part.empty()) {
            while (!part.empty() && part.front() == ' ')
                part.remove_prefix(1);
            while (!part.empty() && part.back() == ' ')
                part.remove_suffix(1);
            out.emplace_back(part);
        }
        start = comma + 1;
    }
    return out;
}

// Works the maximum health step by step on one running value, in contrast to the stats pass, which
// collects factors first. With a record it also writes the lines and the total there; without one
// it returns the reused live dictionary.
Dictionary TagCheckManager::get_health_adjustments(const Dictionary& items, const Dictionary& passive,
                                                   double max_hp, bool evolved, bool ascended,
                                                   Dictionary* record) {
    const StatNames& s = stat_names();
    const TagRuleNames& n = tag_rule_names();
    const bool recording = record != nullptr;
    const engine::TranslationServer* texts = recording ? &breakdown_texts() : nullptr;
    double hp = max_hp;
    Array lines = recording ? Array() : no_lines();
    if (recording) {
        Dictionary entry = breakdown::make_entry(max_hp);
        (*record)[s.hp] = Variant(entry);
        // Shares its contents with the entry just stored, so the lines appended below land in the
        // record.
        lines = entry.get(n.lines).as_array();
    }
    auto mult = [&](double factor, auto reason) {
        const double before = hp;
        hp *= factor;
        // Measured against the value just before the step. The rounding up after an item is not
        // part of its line, so the lines can fall short of the total by those fractions.
        if (recording) breakdown::append_line(lines, reason(), hp - before);
    };
    // Ascending takes the place of evolving here; with both flags the factor is 2 and not 2.5,
    // although growth() applies both to the stats.
    if (ascended)
        mult(2.0, [texts] { return breakdown::text(*texts, "Ascended Scaling"); });
    else if (evolved)
        mult(1.25, [texts] { return breakdown::text(*texts, "Synergy Scaling"); });
    auto item_ceil = [&](const StringName& key, double per, const char* name) {
        if (!items.has(key)) return;
        mult(1.0 + per * TagParser::number(items, key),
             [texts, name] { return breakdown::join(*texts, "Item", name); });
        // Rounded after each item, and the next one builds on the rounded value: 100 evolved is
        // 125, one Ring of Health makes it 137.5 and then 138.
        hp = std::ceil(hp);
    };
    item_ceil(s.idol_of_giants, 0.3, "Idol of Giants");
    item_ceil(s.idol_of_blood, 0.1, "Idol of Blood");
    item_ceil(s.hp_up, 0.1, "Ring of Health");
    item_ceil(s.item_def_hp, 0.01, "Defender's Charm");
    // Comes after the items, so it cuts their bonus as well, and its fraction stays until the
    // rounding at the end.
    if (passive.has(s.summoned)) mult(0.65, [] { return std::string("Summoned"); });
    if (recording) {
        Dictionary entry = record->get(s.hp).as_dictionary();
        // The record keeps the value before the last rounding, while max_hp in the result is the
        // rounded one.
        entry[n.total] = Variant(hp);
    }
    if (!recording) return live_health_result(round_half_away(hp));
    Dictionary out{{Variant(s.max_hp), Variant(round_half_away(hp))}};
    out[s.breakdown] = Variant(*record);
    return out;
}

} // namespace game
