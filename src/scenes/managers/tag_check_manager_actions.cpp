// What a cast carries and what follows it: the enrichment of an action's tags by the caster, the end of
// a cast, the reactions of a unit that was attacked, the battle-event reactions and the element
// combinations.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "interfaces/battle_director_interface.h"
#include "interfaces/tag_follow_up_interface.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/character.h"
#include "scenes/managers/tag_check_manager.h"
#include "scenes/managers/tag_check_manager_names.h"
#include "scenes/managers/tag_name_set.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// The names this file's passes look up, built once so that a pass compares ready names instead of
// making them from text on each call. The text is the key itself: a lookup finds a tag only under
// exactly this spelling, so a name changed here must change wherever the tag is written.
struct ActionNames {
    const StringName dex_cit_chance{"dex_cit_chance"};
    const StringName crit_mult{"crit_mult"};
    const StringName burn_chance{"burn_chance"};
    const StringName burn_intensity{"burn_intensity"};
    const StringName ice_type{"ice_type"};
    const StringName freeze_chance{"freeze_chance"};
    const StringName lightning_type{"lightning_type"};
    const StringName stun_chance{"stun_chance"};
    const StringName curse_type{"curse_type"};
    const StringName curse_chance{"curse_chance"};
    const StringName doom_type{"doom_type"};
    const StringName doom_chance{"doom_chance"};
    const StringName fire_type{"fire_type"};
    const StringName auto_crit{keys::status::AUTO_CRIT};
    const StringName crit_str{keys::status::CRIT_STR};
    const StringName crit_up{keys::status::CRIT_UP};
    const StringName on_hit_brittle{"on_hit_brittle"};
    const StringName wet{keys::status::WET};
    const StringName wet_attacker{"wet_attacker"};
    const StringName random_element{"random_element"};
    const StringName aura_combo_trigger_chance{"aura_combo_trigger_chance"};
    const StringName combo_chance_up{"combo_chance_up"};
    const StringName aura_crit_chance{"aura_crit_chance"};
    const StringName aura_crit_up{"aura_crit_up"};
    const StringName critical_up{"critical_up"};
    const StringName crit_dam_up{"crit_dam_up"};
    const StringName marked_on_hit{"marked_on_hit"};
    const StringName item_phys_oily{"item_phys_oily"};
    const StringName oily_chance{"oily_chance"};
    const StringName item_magic_wet{"item_magic_wet"};
    const StringName wet_chance{"wet_chance"};
    const StringName item_brittle_on_crit{"item_brittle_on_crit"};
    const StringName brittle_on_crit{"brittle_on_crit"};
    const StringName item_boss_damage{"item_boss_damage"};
    const StringName no_crit{"no_crit"};
    const StringName oily_duration_bonus{"oily_duration_bonus"};
    const StringName oily{keys::status::OILY};
    const StringName idol_of_magic{"idol_of_magic"};
    const StringName idol_of_steel{"idol_of_steel"};
    const StringName idol_of_poison{"idol_of_poison"};
    const StringName ultimate{"ultimate"};
    const StringName poison{keys::status::POISON};
    const StringName focus_target{keys::status::FOCUS_TARGET};
    const StringName tough{keys::status::TOUGH};
    const StringName evade_next{keys::status::EVADE_NEXT};
    const StringName ammo{"ammo"};
    const StringName counter_up{"counter_up"};
    const StringName skill_counterpoint{"skill_counterpoint"};
    const StringName penance{"penance"};
    const StringName grudge{"grudge"};
    const StringName orc_rage{"orc_rage"};
    const StringName idol_of_cowards{"idol_of_cowards"};
    const StringName scavenge{"scavenge"};
    const StringName mulch{"mulch"};
    const StringName vengeful{"vengeful"};
    const StringName vengeance{keys::status::VENGEANCE};
    const StringName group_reliant{"group_reliant"};
    const StringName bloodthirst{"bloodthirst"};
    const StringName bloodthirst_up{"bloodthirst_up"};
    const StringName alert{"alert"};
    const StringName alert_up{"alert_up"};
    const StringName magic_charge{"magic_charge"};
    const StringName motivated{"motivated"};
    const StringName ignite_oily{"ignite_oily"};
    const StringName armor_break{keys::status::ARMOR_BREAK};
};

// Built at the first call, not at program start, so the names do not depend on the order in which
// static objects of different files are set up.
const ActionNames& action_names() {
    static const ActionNames names;
    return names;
}

// The chance that at least one of n independent tries at p succeeds.
double any_of(double p, int64_t n) {
    // One minus the chance that all n tries fail: p 0.5 and n 2 give 1 - 0.25 = 0.75. The clamp
    // keeps the base of the power within 0 to 1 when a large item value pushes p past 1. One roll
    // against this result stands in for n separate rolls.
    return 1.0 - std::pow(1.0 - std::clamp(p, 0.0, 1.0), static_cast<double>(n));
}

// The enrichment of an action, kept as its writes over the action's own tags so that the result can be
// told apart from the last one before any dictionary is made. Reads see the writes first.
class AttackOverlay {
public:
    using Writes = std::vector<std::pair<StringName, Variant>>;
    // The list may still hold the writes of the previous action, so it is emptied first. Clearing
    // keeps its storage for the new writes.
    AttackOverlay(const Dictionary& base, Writes& writes) : base_(base), writes_(writes) { writes_.clear(); }

    // The pointer may lead into the list of writes, which can move when set() appends. Read the
    // value before the next write and do not keep the pointer.
    const Variant* get(const StringName& key) const {
        for (const auto& [k, v] : writes_)
            if (k == key) return &v;
        return base_.getptr(key);
    }
    bool has(const StringName& key) const { return get(key) != nullptr; }
    // An absent key reads as 0, the same as a held 0; ask has() first where the two must differ.
    double number(const StringName& key) const {
        const Variant* v = get(key);
        return v != nullptr ? TagParser::number(*v) : 0.0;
    }
    // A key is written at most once in the list: a second write replaces the value in place.
    // built_as() counts the added keys on that basis, and the first write fixes a key's position.
    void set(const StringName& key, const Variant& value) {
        for (auto& [k, v] : writes_)
            if (k == key) {
                v = value;
                return;
            }
        writes_.emplace_back(key, value);
    }

    // The action's tags with the writes: written keys the action holds keep their place, the others
    // follow in the order they were first written.
    // Written into out, which nobody else holds.
    void build_into(Dictionary& out) const {
        // An upper bound, since a written key the action already holds is counted twice: 6 tags
        // and 4 writes with one in common reserve 10 places for 9 entries.
        out.reserve(base_.size() + static_cast<int64_t>(writes_.size()));
        // The action's own tags go in first and the writes second, so a write to a held key
        // replaces its value and keeps its place. built_as() walks in this same order and must
        // change together with it.
        base_.for_each([&out](const Variant& key, const Variant& value) { out.set(key, value); });
        for (const auto& [k, v] : writes_)
            out[k] = v;
    }

    // Whether last holds exactly what build_into() would write.
    bool built_as(const Dictionary& last) const {
        // Only writes to keys the action lacks make the result longer. With 6 tags and 4 writes,
        // one of them over a held key, the size to expect is 6 + 3 = 9.
        int64_t added = 0;
        for (const auto& [k, v] : writes_)
            if (!base_.has(k)) ++added;
        if (last.size() != base_.size() + added) return false;
        auto held = last.begin();
        // First part: the action's tags walked in step with the kept result. The iterator moves
        // along with the walk, so after a full match it stands on the first added entry, where the
        // second part goes on.
        bool same = matches_alongside(base_, held,
                                      [&](const Variant& key, const Variant& value, const Variant& last_key,
                                          const Variant& last_value) {
                                          // The value to expect is the written one where a write
                                          // covers the key, otherwise the action's own.
                                          const Variant* now = &value;
                                          for (const auto& [k, v] : writes_)
                                              if (key_names(key, k)) now = &v;
                                          return same_plain_value(last_key, key) &&
                                                 same_plain_value(last_value, *now);
                                      });
        // Second part: the added keys in the order they were first written. The size check above
        // guarantees an entry for each of them, and the loop stops at a mismatch before it reads
        // further.
        for (const auto& [k, v] : writes_) {
            if (!same) break;
            if (base_.has(k)) continue;
            const auto [last_key, last_value] = *held;
            ++held;
            same = same_plain_value(last_key, Variant(k)) && same_plain_value(last_value, v);
        }
        return same;
    }

private:
    const Dictionary& base_;
    Writes& writes_;
};

// Sets key to value unless the tags already hold it (a value written in the ability wins).
void add_if_absent(AttackOverlay& tags, const StringName& key, const Variant& value) {
    if (!tags.has(key)) tags.set(key, value);
}

// The same plain entries in the same order.
bool same_entries(const Dictionary& a, const Dictionary& b) {
    // The same dictionary needs no walk, which is the quick way out when an action passes the same
    // tags cast after cast.
    if (a.is_same(b)) return true;
    if (a.size() != b.size()) return false;
    auto held = b.begin();
    // Order counts: equal entries in another order are a different action here, because the
    // enriched result keeps the order of its action.
    return matches_alongside(
        a, held,
        [](const Variant& key, const Variant& value, const Variant& other_key, const Variant& other_value) {
            return same_plain_value(key, other_key) && same_plain_value(value, other_value);
        });
}

// The passives, statuses and items an attack's enrichment asks about, numbered: each of the unit's three
// dictionaries is walked once in place of a look-up per name, and again only when its layout changed.
enum AttackPassive : uint32_t {
    // The position of a name here is its bit in the scan's mask and its index in the value array.
    // It must match the position of the name in the list in attack_tables(): a name added or moved
    // in one place only would make a lookup answer for another tag. The masks are 32 bits wide, so
    // a list can hold at most 32 names.
    P_FIRE_TYPE,
    P_ICE_TYPE,
    P_LIGHTNING_TYPE,
    P_CURSE_TYPE,
    P_DOOM_TYPE,
    P_AUTO_CRIT,
    P_CRIT_STR,
    P_CRIT_UP,
    P_ON_HIT_BRITTLE,
    P_BRITTLE,
    P_WET,
    P_OIL_BONUS,
    P_BRITTLE_BOOST,
    P_FROZEN_BOOST,
    P_BRING_LOW,
    P_MARK_BOOST,
    P_OILY_DURATION_BONUS,
    ATTACK_PASSIVES
};
// The statuses have numbers of their own: wet is 10 among the passives and 4 here, so the two
// kinds must not be swapped in a call.
enum AttackStatus : uint32_t {
    S_AUTO_CRIT,
    S_CRIT_STR,
    S_CRIT_UP,
    S_BRITTLE,
    S_WET,
    S_DUELING_INTENSITY,
    S_AURA_COMBO_TRIGGER_CHANCE,
    S_AURA_CRIT_CHANCE,
    S_BRING_LOW,
    ATTACK_STATUSES
};
enum AttackItem : uint32_t {
    I_CRITICAL_UP,
    I_CRIT_DAM_UP,
    I_MARKED_ON_HIT,
    I_DROP_COINS_CHARM,
    I_ITEM_PHYS_OILY,
    I_ITEM_MAGIC_WET,
    I_ITEM_BRITTLE_ON_CRIT,
    I_ITEM_BOSS_DAMAGE,
    I_IDOL_OF_GLASS,
    I_IDOL_OF_SIEGES,
    I_IDOL_OF_LINEAGE,
    I_IDOL_OF_MAGIC,
    I_IDOL_OF_POWER,
    I_IDOL_OF_STEEL,
    I_IDOL_OF_POISON,
    // The closing entry of each list is its length and sizes the name set and the value array, so
    // new names go before it.
    ATTACK_ITEMS
};

// One set of names for each of the unit's three dictionaries, shared by all units; what a given
// unit holds is kept in that unit's own scans.
struct AttackTables {
    NameSet<ATTACK_PASSIVES> passive;
    NameSet<ATTACK_STATUSES> status;
    NameSet<ATTACK_ITEMS> items;
};

const AttackTables& attack_tables() {
    static const AttackTables tables = [] {
        const ActionNames& a = action_names();
        const TagRuleNames& n = tag_rule_names();
        // The three lists follow the enums entry by entry. Some names come from this file and some
        // from the shared rule names, but the order is decided by the enums alone.
        return AttackTables{
            NameSet<ATTACK_PASSIVES>({&a.fire_type, &a.ice_type, &a.lightning_type, &a.curse_type,
                                      &a.doom_type, &a.auto_crit, &a.crit_str, &a.crit_up, &a.on_hit_brittle,
                                      &n.brittle, &a.wet, &n.oil_bonus, &n.brittle_boost, &n.frozen_boost,
                                      &n.bring_low, &n.mark_boost, &a.oily_duration_bonus}),
            NameSet<ATTACK_STATUSES>({&a.auto_crit, &a.crit_str, &a.crit_up, &n.brittle, &a.wet,
                                      &n.dueling_intensity, &a.aura_combo_trigger_chance, &a.aura_crit_chance,
                                      &n.bring_low}),
            NameSet<ATTACK_ITEMS>({&a.critical_up, &a.crit_dam_up, &a.marked_on_hit, &n.drop_coins_charm,
                                   &a.item_phys_oily, &a.item_magic_wet, &a.item_brittle_on_crit,
                                   &a.item_boss_damage, &n.idol_of_glass, &n.idol_of_sieges,
                                   &n.idol_of_lineage, &a.idol_of_magic, &n.idol_of_power, &a.idol_of_steel,
                                   &a.idol_of_poison})};
    }();
    return tables;
}

// Which of the enrichment's names the unit's passives, statuses and items hold, and their values.
class AttackNames {
public:
    // Each place in kept belongs to one kind of dictionary, 0 passives, 1 statuses and 2 items,
    // because a scan reuses what it found there last time. The values are pointers, so this object
    // is for use within one pass, while the three dictionaries are left unchanged.
    AttackNames(std::array<KeptScan, 3>& kept, const Dictionary& passive, const Dictionary& status,
                const Dictionary& items) {
        const AttackTables& tables = attack_tables();
        in_passive_ = kept[0].scan(tables.passive, passive, passive_values_);
        in_status_ = kept[1].scan(tables.status, status, status_values_);
        in_items_ = kept[2].scan(tables.items, items, item_values_);
    }
    // The value held, or null.
    const Variant* passive(uint32_t name) const {
        // The mask decides, and the value is read only when its bit is set. For P_WET, number 10,
        // the bit is 1024.
        return (in_passive_ & (1u << name)) != 0 ? passive_values_[name] : nullptr;
    }
    const Variant* status(uint32_t name) const {
        return (in_status_ & (1u << name)) != 0 ? status_values_[name] : nullptr;
    }
    const Variant* item(uint32_t name) const {
        return (in_items_ & (1u << name)) != 0 ? item_values_[name] : nullptr;
    }
    // Held as a passive or as a status.
    bool holds(uint32_t as_passive, uint32_t as_status) const {
        // Takes the number of a tag in each list, since the same tag can be a passive of the unit
        // or a status put on it, and either is enough.
        return passive(as_passive) != nullptr || status(as_status) != nullptr;
    }

private:
    uint32_t in_passive_ = 0, in_status_ = 0, in_items_ = 0;
    const Variant* passive_values_[ATTACK_PASSIVES] = {};
    const Variant* status_values_[ATTACK_STATUSES] = {};
    const Variant* item_values_[ATTACK_ITEMS] = {};
};

} // namespace

// --- the tags a hit carries ---------------------------------------------------------------------

Dictionary TagCheckManager::append_attack_tags(const Dictionary& passive, const Dictionary& status,
                                               const Dictionary& items, const Dictionary& attack_tags) {
    // The caster's passives, statuses, items and skills are turned into writes over the action's
    // tags, and enriched() then makes or finds the dictionary. Most writes go through
    // add_if_absent(), so the ability's own value wins and, between two sources of one key, the
    // earlier one does. The order of the steps below therefore matters.
    const TagRuleNames& n = tag_rule_names();
    const ActionNames& a = action_names();
    const Character& unit = *parent_char;
    const Dictionary& ast = skills();
    // The writes are made over the action's tags; the result is built only when it is not the last one.
    AttackOverlay::Writes writes = std::move(attack_writes_);
    // The overlay holds references to the action's tags and to the local list, so both must
    // outlive it. The list goes back to the member only after the result is built.
    AttackOverlay out(attack_tags, writes);
    const AttackNames p(attack_scans_, passive, status, items);

    if (unit.is_hero() && unit.chara_type == keys::DEX)
        if (const Variant* v = ast.getptr(a.dex_cit_chance)) add_if_absent(out, a.dex_cit_chance, *v);
    // Set outright, replacing a value in the action: the critical multiplier is the caster's at
    // this moment.
    out.set(a.crit_mult, Variant(unit.crit_mult));
    // An element passive gives the hit its element and a 20 chance of the matching status. The
    // chance is left out when the ability already carries the status or a chance of its own, so an
    // ability with burn_chance 50 keeps 50. Curse and doom below add only the chance and no
    // element tag.
    if (p.passive(P_FIRE_TYPE)) {
        add_if_absent(out, n.fire, Variant(int64_t{1}));
        if (!out.has(a.burn_chance) && !out.has(n.burn)) {
            out.set(a.burn_chance, Variant(int64_t{20}));
            add_if_absent(out, a.burn_intensity, Variant(int64_t{2}));
        }
    }
    if (p.passive(P_ICE_TYPE)) {
        add_if_absent(out, n.ice, Variant(int64_t{1}));
        if (!out.has(a.freeze_chance) && !out.has(n.frozen)) out.set(a.freeze_chance, Variant(int64_t{20}));
    }
    if (p.passive(P_LIGHTNING_TYPE)) {
        add_if_absent(out, n.lightning, Variant(int64_t{1}));
        if (!out.has(a.stun_chance) && !out.has(n.stun)) out.set(a.stun_chance, Variant(int64_t{20}));
    }
    if (p.passive(P_CURSE_TYPE) && !out.has(a.curse_chance) && !out.has(n.curse))
        out.set(a.curse_chance, Variant(int64_t{20}));
    if (p.passive(P_DOOM_TYPE) && !out.has(n.doom) && !out.has(a.doom_chance))
        out.set(a.doom_chance, Variant(int64_t{20}));
    if (p.holds(P_AUTO_CRIT, S_AUTO_CRIT)) add_if_absent(out, a.auto_crit, Variant(int64_t{1}));
    if (p.holds(P_CRIT_STR, S_CRIT_STR)) add_if_absent(out, a.crit_str, Variant(int64_t{1}));
    if (p.holds(P_CRIT_UP, S_CRIT_UP)) add_if_absent(out, a.crit_up, Variant(int64_t{1}));
    if (p.passive(P_ON_HIT_BRITTLE)) add_if_absent(out, n.brittle, Variant(int64_t{5}));
    // Asked after on_hit_brittle has had its turn: a unit with both sends brittle itself, and
    // brittle_attacker is then not added.
    if (p.holds(P_BRITTLE, S_BRITTLE) && !out.has(n.brittle))
        add_if_absent(out, n.brittle_attacker, Variant(int64_t{1}));
    if (p.holds(P_WET, S_WET)) add_if_absent(out, a.wet_attacker, Variant(int64_t{1}));
    if (p.passive(P_OIL_BONUS)) add_if_absent(out, n.oil_bonus, Variant(int64_t{1}));
    if (p.passive(P_BRITTLE_BOOST)) add_if_absent(out, n.brittle_boost, Variant(int64_t{1}));
    if (p.passive(P_FROZEN_BOOST)) add_if_absent(out, n.frozen_boost, Variant(int64_t{1}));
    // A random number is drawn only for an action with this tag, so other casts do not move the
    // combat stream. Without a stream the action gets no random element.
    RNG* rng = out.has(a.random_element) ? random() : nullptr;
    if (rng != nullptr) {
        const double r = rng->randf(RNG::COMBAT);
        // Fire above 0.66, ice above 0.33, lightning for the rest, about a third each: 0.5 gives
        // ice. This comes after the element passives, so the element picked here brings no burn,
        // freeze or stun chance with it.
        const StringName& element = r > 0.66 ? n.fire : r > 0.33 ? n.ice : n.lightning;
        out.set(element, Variant(int64_t{1}));
    }
    if (const Variant* v = p.status(S_DUELING_INTENSITY)) add_if_absent(out, n.dueling_intensity, *v);
    if (const Variant* v = p.status(S_AURA_COMBO_TRIGGER_CHANCE)) add_if_absent(out, a.combo_chance_up, *v);
    if (p.status(S_AURA_CRIT_CHANCE)) add_if_absent(out, a.aura_crit_up, Variant(int64_t{5}));
    // From here the items speak. Where a value is passed on as it stands, the number held in the
    // item dictionary becomes the number of the tag.
    if (const Variant* v = p.item(I_CRITICAL_UP)) add_if_absent(out, a.critical_up, *v);
    // The hit multiplies its critical damage by the value / 10: the item's copies carry a value that
    // raises it, 100% a copy.
    if (const Variant* v = p.item(I_CRIT_DAM_UP))
        add_if_absent(out, a.crit_dam_up,
                      Variant(CRIT_DAM_UP_NEUTRAL + CRIT_DAM_UP_PER_COPY * TagParser::number(*v)));
    if (const Variant* v = p.item(I_MARKED_ON_HIT)) add_if_absent(out, a.marked_on_hit, *v);
    if (const Variant* v = p.item(I_DROP_COINS_CHARM)) add_if_absent(out, n.drop_coins_charm, *v);
    // Each point of the item is worth 5: a value of 3 gives an oily_chance of 15. The hit must be
    // physical, as the wet chance below needs a magic one.
    if (const Variant* v = p.item(I_ITEM_PHYS_OILY); v != nullptr && out.has(n.physical))
        add_if_absent(out, a.oily_chance, Variant(TagParser::number(*v) * 5.0));
    if (const Variant* v = p.item(I_ITEM_MAGIC_WET); v != nullptr && out.has(n.magic))
        add_if_absent(out, a.wet_chance, Variant(TagParser::number(*v) * 5.0));
    if (const Variant* v = p.item(I_ITEM_BRITTLE_ON_CRIT)) add_if_absent(out, a.brittle_on_crit, *v);
    if (const Variant* v = p.item(I_ITEM_BOSS_DAMAGE)) add_if_absent(out, n.boost_boss_damage, *v);
    // no_crit comes with bring_low only when the caster adds it; an ability that already has
    // bring_low is left as written.
    if (p.holds(P_BRING_LOW, S_BRING_LOW) && !out.has(n.bring_low)) {
        out.set(n.bring_low, Variant(int64_t{1}));
        add_if_absent(out, a.no_crit, Variant(int64_t{1}));
    }
    if (const Variant* v = p.passive(P_MARK_BOOST)) add_if_absent(out, n.mark_boost, *v);
    // Lengthens oil the action already applies and never adds it: oily 6 becomes 11. It uses set()
    // because the held value has to change.
    if (p.passive(P_OILY_DURATION_BONUS) && out.has(a.oily))
        out.set(a.oily, Variant(out.number(a.oily) + 5.0));
    if (const Variant* v = p.item(I_IDOL_OF_GLASS)) add_if_absent(out, n.idol_of_glass, *v);
    BattleDirectorInterface* director = unit.character_manager;
    // The idol counts only while row 0 has fewer heroes than row 1; equal rows give nothing, and
    // neither does a unit without a director.
    if (const Variant* v = p.item(I_IDOL_OF_SIEGES)) {
        if (director != nullptr && director->row_hero_count(0) < director->row_hero_count(1))
            add_if_absent(out, n.idol_of_sieges, *v);
    }
    if (const Variant* v = p.item(I_IDOL_OF_LINEAGE)) {
        // An evolved unit is counted under its synergy class, any other under its character class.
        const std::string& cls = unit.has_evolved ? unit.synergy_class_name : unit.character_class_name;
        if (director != nullptr && director->am_in_largest_class_group(cls))
            add_if_absent(out, n.idol_of_lineage, *v);
    }
    if (const Variant* v = p.item(I_IDOL_OF_MAGIC)) add_if_absent(out, a.idol_of_magic, *v);
    if (const Variant* v = p.item(I_IDOL_OF_POWER))
        if (attack_tags.has(a.ultimate)) add_if_absent(out, n.idol_of_power, *v);
    if (const Variant* v = p.item(I_IDOL_OF_STEEL)) add_if_absent(out, a.idol_of_steel, *v);
    // Raises poison the hit already has by 2, or starts it at 5 when there is none: 3 becomes 5,
    // and so does no poison at all.
    if (p.item(I_IDOL_OF_POISON) && attack_tags.has(n.physical))
        out.set(a.poison, out.has(a.poison) ? Variant(out.number(a.poison) + 2.0) : Variant(int64_t{5}));
    // Building must come before the list is handed back, because the overlay still reads it.
    // Returning the list keeps its storage for the next cast.
    Dictionary result = enriched(attack_tags, out);
    attack_writes_ = std::move(writes);
    return result;
}

// The result of an enrichment: the last result for the same action when it holds the same, else a new one
// (kept for next time in place of the oldest).
template <class Overlay> Dictionary TagCheckManager::enriched(const Dictionary& action, const Overlay& out) {
    // A match only picks the kept pair. Whether its output can be handed out again is decided by
    // built_as(), since the caster's tags may have changed while the action stayed the same.
    for (auto& [input, output] : last_attacks_)
        if (same_entries(input, action)) {
            if (!out.built_as(output)) {
                // A changed result goes into another dictionary and not over the old one, which an
                // earlier hit may still hold and read.
                output = attack_copies_.blank();
                out.build_into(output);
            }
            // Keeps the dictionary of this call as the input, so the next cast with the same one
            // matches without a walk over its entries.
            input = action;
            return output;
        }
    Dictionary made = attack_copies_.blank();
    out.build_into(made);
    // Up to eight actions are kept. The ninth different one takes place 0, the next place 1, and
    // so on round. The turn follows when pairs were stored: a pair reused often is not spared.
    if (last_attacks_.size() < MAX_KEPT_ACTIONS) {
        last_attacks_.emplace_back(action, made);
    } else {
        last_attacks_[next_kept_action_] = {action, made};
        next_kept_action_ = (next_kept_action_ + 1) % MAX_KEPT_ACTIONS;
    }
    return made;
}

// --- the end of a cast --------------------------------------------------------------------------

TagCheckManagerInterface::PassiveAndStatus
TagCheckManager::after_ability_effects(const Dictionary& passive, const Dictionary& status_in, double) {
    const TagRuleNames& n = tag_rule_names();
    const ActionNames& a = action_names();
    Character& unit = *parent_char;
    Dictionary status = status_in;
    // A unit with focus_target duels its target while that target is active; a target that is gone
    // or inactive ends the duel. For such a unit attack_mult is left as it is, while other units
    // go back to 1 after the cast.
    if (passive.has(a.focus_target)) {
        Character* target = unit.casting().current_target().get();
        if (target != nullptr && target->active)
            status = add_status(status, n.dueling, -1);
        else
            status = remove_status(status, n.dueling);
    } else {
        unit.attack_mult = 1.0;
    }
    // Both multipliers return to 1 before tough is looked at, so its 1.1 is set afresh after each
    // cast and does not build up.
    unit.defense_mult = 1.0;
    unit.crit_mult = 1.0;
    if (holds_tag(passive, status, a.tough)) unit.defense_mult = 1.1;
    // Readied at the end of a cast; after_attacked_effects() takes it away when the unit is next
    // attacked.
    if (holds_tag(passive, status, n.evasive)) status = add_status(status, a.evade_next, -1);
    // Reloading ends before the ammunition is counted below, so the cast that ends it also counts
    // from 1.
    if (status.has(n.reloading)) {
        status = remove_status(status, n.reloading);
        unit.growth().set_ammunition(1);
    }
    // With a magazine of 3 and a count of 1, casts leave 2, then 3, then 0 with reloading set. The
    // next cast clears reloading, puts the count at 1 and raises it to 2 in the same call.
    if (passive.has(a.ammo)) {
        const double magazine = TagParser::number(passive, a.ammo);
        if (static_cast<double>(unit.growth().ammunition()) < magazine) {
            unit.store_special_stat("bullets_fired", 1.0);
            unit.growth().set_ammunition(unit.growth().ammunition() + 1);
        } else {
            unit.growth().set_ammunition(0);
            status = add_status(status, n.reloading, -1);
            unit.store_special_stat("reloads", 1.0);
        }
    }
    return {passive, status};
}

// --- after being attacked -----------------------------------------------------------------------

CombatUnit::AfterAttackedResult TagCheckManager::after_attacked_effects(const Dictionary& passive,
                                                                        const Dictionary& status_in,
                                                                        const Dictionary& items, double,
                                                                        Character* from,
                                                                        int64_t attacks_taken) {
    const ActionNames& a = action_names();
    const TagRuleNames& n = tag_rule_names();
    Character& unit = *parent_char;
    RNG* streams = random();
    // Without the random streams the whole reaction is left out, including the parts that need no
    // roll, and evade_next stays.
    if (streams == nullptr) return {passive, status_in};
    RNG& rng = *streams;
    Dictionary status = status_in;
    // Counts as one attack at least, so a count of 0 does not cancel the reactions.
    const int64_t times = std::max<int64_t>(attacks_taken, 1);
    const double nd = static_cast<double>(times);

    if (status.has(a.evade_next)) status = remove_status(status, a.evade_next);
    bool counter = false;
    // Only a hero struck by a mob can counter. The three sources are tried in turn, and a later
    // one rolls only if the earlier ones gave no counter, so each has its own chance.
    if (from != nullptr && unit.is_hero() && from->is_mob()) {
        if (holds_tag(passive, status, n.riposte))
            counter = rng.randf(RNG::COMBAT) < any_of(COUNTER_CHANCE, times);
        // Each point is worth 5% per attack: a value of 2 over two attacks gives 1 - 0.9 * 0.9 =
        // 0.19. The skill below is worth 1% per point.
        if (!counter && items.has(a.counter_up))
            counter = rng.randf(RNG::COMBAT) < any_of(TagParser::number(items, a.counter_up) * 0.05, times);
        if (!counter && skills().has(a.skill_counterpoint))
            counter = rng.randf(RNG::COMBAT) <
                      any_of(TagParser::number(skills(), a.skill_counterpoint) * 0.01, times);
    }
    if (holds_tag(passive, status, a.penance) && from != nullptr && from->is_mob()) {
        // Gives 4% of the missing ultimate charge per attack: at 50, one attack adds 2. A gain of
        // 1 or less is dropped, so a single attack helps only below 75.
        const double amount = (100.0 - unit.casting().current_ult()) * 0.04 * nd;
        if (amount > 1.0) unit.casting().set_current_ult(unit.casting().current_ult() + amount);
    }
    // A unit that is inactive or already using an ability does not counter, even after a won roll.
    if (counter && unit.active && !unit.casting().using_ability()) {
        unit.casting().set_current_target(engine::WeakRef<Character>(from));
        unit.casting().set_counter_attacking(true);
        unit.store_special_stat("countered", 1.0);
        // The cast works on the unit's own statuses, so the local ones are stored before it and
        // read back after it. Without the first step it would not see evade_next removed; without
        // the second its changes would be missing from the result.
        unit.status_tags = status;
        unit.use_ability();
        status = unit.status_tags;
    }
    if (holds_tag(passive, status, a.grudge) && from != nullptr)
        from->add_forced_status(keys::status::MARKED, 6);
    // Adds up over attacks: three attacks raise the multiplier by 0.6. after_ability_effects()
    // sets it back to 1 for a unit without focus_target.
    if (holds_tag(passive, status, a.orc_rage)) unit.attack_mult += 0.2 * nd;
    // A non-boss at a third of its health or less may flee, at 2% per attack: three attacks give
    // about 5.9%. The roll stands last, so a random number is drawn only when the other conditions
    // hold.
    if (items.has(a.idol_of_cowards) && !unit.is_boss && unit.max_health > 0.0 &&
        unit.current_health <= unit.max_health / 3.0 && rng.randf(RNG::COMBAT) < 1.0 - std::pow(0.98, nd))
        unit.running_away(true);
    return {passive, status};
}

// --- battle events ------------------------------------------------------------------------------

Dictionary TagCheckManager::check_event(std::string_view event, double amount, const Dictionary& passive,
                                        const Dictionary& status_in, const Dictionary& items) {
    const ActionNames& a = action_names();
    const TagRuleNames& n = tag_rule_names();
    Character& unit = *parent_char;
    Dictionary status = status_in;
    const double max = unit.max_health;
    // Charge stops at 100 and whatever goes beyond is dropped. A rule that wants to keep some of
    // the surplus must work it out before calling this.
    auto charge_up = [&](double add) {
        unit.casting().set_current_charge(std::min(unit.casting().current_charge() + add, 100.0));
    };
    const BattleEventKind kind = battle_event_kind(event);
    // With 1000 maximum health and an amount of 1, scavenge heals 50 and mulch 20. Each heal
    // starts from the current health, so a unit with both gets both, up to the maximum.
    if (kind == BattleEventKind::HERO_KILLED) {
        if (holds_tag(passive, status, a.scavenge))
            unit.change_health(std::min(unit.current_health + amount * max / 20.0, max));
        if (holds_tag(passive, status, a.mulch))
            unit.change_health(std::min(unit.current_health + amount * max / 50.0, max));
        if (holds_tag(passive, status, a.vengeful)) status = add_status(status, a.vengeance, 10);
    } else if (kind == BattleEventKind::MOB_KILLED) {
        // The unit pays 2% of its maximum health per mob counted in amount, unless it is
        // invulnerable.
        if (holds_tag(passive, status, a.group_reliant) && !holds_tag(passive, status, n.invulnerable))
            unit.change_health(unit.current_health - amount * max / 50.0);
        if (holds_tag(passive, status, a.mulch)) {
            double change = amount * max / 100.0;
            // The two cuts follow each other: above 500 million maximum health the heal is half of
            // 1%, above 50 billion it is a quarter. The heal then happens on one event in ten.
            if (max > 500000000.0) change /= 2.0;
            if (max > 50000000000.0) change /= 2.0;
            RNG* rng = random();
            if (rng != nullptr && rng->randf(RNG::COMBAT) < 0.1)
                unit.change_health(std::min(unit.current_health + change, max));
        }
        if (holds_tag(passive, status, a.bloodthirst)) charge_up(amount * 5.0);
        if (items.has(a.bloodthirst_up)) {
            const double value = TagParser::number(items, a.bloodthirst_up) * amount;
            // Half of what passes 100 is kept as excess, worked out before charge_up() cuts it
            // off. At charge 90 with a value of 30, the excess is (120 - 100) / 2 = 10 and the
            // charge becomes 100. The charge from bloodthirst above is already counted in.
            if (unit.casting().current_charge() + value > 100.0)
                unit.casting().set_excess_charge((unit.casting().current_charge() + value - 100.0) / 2.0);
            charge_up(value);
        }
    } else if (kind == BattleEventKind::MOB_ENTERED) {
        if (holds_tag(passive, status, a.alert)) charge_up(amount * 5.0);
        if (items.has(a.alert_up)) charge_up(TagParser::number(items, a.alert_up) * amount);
    } else if (kind == BattleEventKind::MAGIC_USED) {
        if (holds_tag(passive, status, a.magic_charge)) unit.attack_mult += amount * 0.1;
    } else if (kind == BattleEventKind::HERO_ULTIMATE_USED) {
        if (holds_tag(passive, status, a.motivated)) {
            // Adds 5% of the missing ultimate charge: at 40 that is 3. Gains of 1 or less are
            // dropped, so from 80 upward nothing is added.
            const double added = (100.0 - unit.casting().current_ult()) * 0.05;
            if (added > 1.0) unit.casting().set_current_ult(unit.casting().current_ult() + added);
        }
    }
    return status;
}

namespace {
// The number of the kind is the position of its bit, so kinds must stay below 32 to fit the mask.
constexpr uint32_t event_bit(BattleEventKind kind) {
    return uint32_t{1} << static_cast<unsigned>(kind);
}
// Most events (damage dealt, healing, experience) start no rule at all: those need no look.
constexpr uint32_t RULED_EVENTS =
    event_bit(BattleEventKind::HERO_KILLED) | event_bit(BattleEventKind::MOB_KILLED) |
    event_bit(BattleEventKind::MOB_ENTERED) | event_bit(BattleEventKind::MAGIC_USED) |
    event_bit(BattleEventKind::HERO_ULTIMATE_USED);
} // namespace

// The same answer for every unit: the kinds check_event() has a branch for. Whether one unit cares
// about a kind is told by listens_to_event(). A new branch there needs its bit in this set, or
// listens_to_event() will answer no for it.
uint32_t TagCheckManager::event_kinds_heard() const {
    return RULED_EVENTS;
}

bool TagCheckManager::listens_to_event(BattleEventKind kind, const Dictionary& passive,
                                       const Dictionary& status, const Dictionary& items) {
    auto bit = event_bit;
    if ((RULED_EVENTS & bit(kind)) == 0) return false;
    EventListening& kept = event_listening_;
    // Only the presence of tags matters here, so a changed value in an unchanged layout needs no
    // new look. One difference in any of the three versions works out all kinds again.
    if (kept.passive_version != passive.layout_version() || kept.status_version != status.layout_version() ||
        kept.item_version != items.layout_version()) {
        // Every rule of check_event starts by asking for one of these tags: a unit with none of an
        // event's tags does nothing on it.
        const ActionNames& a = action_names();
        auto holds = [&](const StringName& name) { return holds_tag(passive, status, name); };
        // The conditions mirror the branches of check_event() and must grow with them: a tag
        // missing here would keep its rule from being asked. Too wide is harmless, as for
        // group_reliant on an invulnerable unit, where check_event() finds nothing to do.
        uint32_t kinds = 0;
        if (holds(a.scavenge) || holds(a.mulch) || holds(a.vengeful))
            kinds |= bit(BattleEventKind::HERO_KILLED);
        if (holds(a.group_reliant) || holds(a.mulch) || holds(a.bloodthirst) || items.has(a.bloodthirst_up))
            kinds |= bit(BattleEventKind::MOB_KILLED);
        if (holds(a.alert) || items.has(a.alert_up)) kinds |= bit(BattleEventKind::MOB_ENTERED);
        if (holds(a.magic_charge)) kinds |= bit(BattleEventKind::MAGIC_USED);
        if (holds(a.motivated)) kinds |= bit(BattleEventKind::HERO_ULTIMATE_USED);
        // The versions are stored together with the mask they belong to, so later questions about
        // other kinds are answered from the same look.
        kept = {passive.layout_version(), status.layout_version(), items.layout_version(), kinds};
    }
    return (kept.kinds & bit(kind)) != 0;
}

// --- element combinations -----------------------------------------------------------------------

void TagCheckManager::check_combination_tags(Character* from, const Dictionary& stats, int64_t cast_id,
                                             std::string_view ability_name, std::string_view element,
                                             const Dictionary& attack_tags, Dictionary& status,
                                             const Dictionary& resistances) {
    const ActionNames& a = action_names();
    const TagRuleNames& n = tag_rule_names();
    Character& unit = *parent_char;
    // Combinations need an active attacker, who gets the credit and starts the follow-ups. Holding
    // a resistance entry for the element, whatever its number, rules them out as well.
    if (from == nullptr || !from->active) return;
    const StringName element_name(element);
    if (resistances.has(element_name)) return;
    RNG* streams = random();
    if (streams == nullptr) return;
    RNG& rng = *streams;
    // 15%, or 25% when the attack carries combo_chance_up. Each debuff has its own roll, made only
    // if the unit holds it, so one hit can set off two combinations or none.
    const double chance = ELEM_INFLICT_CHANCE + (attack_tags.has(a.combo_chance_up) ? 0.1 : 0.0);
    auto roll = [&] { return rng.randf(RNG::COMBAT) <= chance; };
    // The current statuses are stored in the unit before the icon is converted, and the removal
    // then works on the unit's dictionary, so a change made during the conversion is kept.
    // Whatever follows must go on from the status set here.
    auto use_up = [&](const StringName& held) {
        unit.status_tags = status;
        unit.convert_special_character(held.str(), keys::status::DEBUFFED);
        status = remove_status(unit.status_tags, held);
        from->store_special_stat("comboes_triggered", 1.0);
    };
    // May be null when the unit has no director. The debuff is still used up and counted then, but
    // no chain follows.
    TagFollowUpInterface* follow =
        unit.character_manager != nullptr ? unit.character_manager->tag_follow_ups() : nullptr;
    if (element == "fire") {
        if (status.has(a.oily) && roll()) {
            use_up(a.oily);
            from->spawn_aoe(&unit, NOVA_SIZE, 2, "fire_explosion");
        }
        if (status.has(n.brittle) && roll()) {
            use_up(n.brittle);
            // The mark on the unit and the status entry are two separate steps, and both are
            // needed. They come after use_up(), which has just replaced the local statuses.
            unit.add_special_character(keys::status::ARMOR_BREAK, from);
            status = add_status(status, a.armor_break, -1);
            from->store_special_stat("armor_breaks", 1.0);
        }
    } else if (element == "lightning") {
        if (status.has(a.oily) && roll()) {
            use_up(a.oily);
            if (follow != nullptr)
                follow->spawn_chain_lightning(from, &unit, stats, cast_id, ability_name, 1.0);
        }
        if (status.has(n.wet) && roll()) {
            use_up(n.wet);
            unit.add_special_character(keys::status::STUN, from);
            status = add_status(status, n.stun, 4);
            from->store_special_stat("targets_stunned", 1.0);
        }
    } else if (element == "ice") {
        if (status.has(n.brittle) && roll()) {
            use_up(n.brittle);
            if (follow != nullptr) {
                // Strength counts in full and magic by half: 40 and 20 give a power of 50. A
                // missing stat counts as 0.
                const double power = TagParser::number(stats, n.str) + TagParser::number(stats, n.mag) / 2.0;
                follow->spawn_thorns_chain(from, &unit, power);
            }
        }
        if (status.has(n.wet) && roll()) {
            use_up(n.wet);
            status = apply_freeze(from, status);
        }
    } else if (element == "ignite_oily") {
        // No roll here: oil on the unit is used up for certain, with the same explosion as a won
        // fire roll.
        if (status.has(a.oily)) {
            use_up(a.oily);
            from->spawn_aoe(&unit, NOVA_SIZE, 2, "fire_explosion");
        }
    }
}

// The speed statuses go first, so that none of them is still held beside frozen. A null attacker
// is allowed and only leaves the count of frozen targets out. The caller must take the returned
// dictionary as its status.
Dictionary TagCheckManager::apply_freeze(Character* from, Dictionary status) {
    const TagRuleNames& n = tag_rule_names();
    Character& unit = *parent_char;
    status = remove_status(status, n.haste);
    status = remove_status(status, n.super_haste);
    status = remove_status(status, n.slow);
    unit.freeze();
    if (from != nullptr) from->store_special_stat("targets_frozen", 1.0);
    unit.add_special_character(keys::status::FROZEN, from);
    return add_status(status, n.frozen, FREEZE_TICKS);
}

} // namespace game
