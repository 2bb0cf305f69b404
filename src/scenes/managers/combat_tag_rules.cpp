/*
 * Turns a snapshot dictionary into a changed copy of the status tags and an ordered list of effect
 * records, plus a final amount for damage checks. Each entry point builds a Pass over the
 * snapshot, lets the step functions edit its status copy and append records, and returns both in a
 * new dictionary. Random outcomes come from numbers stored in the snapshot, so equal snapshots
 * give equal results. The damage check runs its steps in a fixed order in which later ones see the
 * amount left by earlier ones. The targeted check walks the incoming tags in key order, by a full
 * or a fast path, and then rolls for statuses that depend on chance.
 */
#include "scenes/managers/combat_tag_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/array.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// One pass over one snapshot: the snapshot (read only), the pass's own copies and its records.
class Pass {
public:
    // The status tags are duplicated because the steps write to them and the snapshot must stay as
    // it was. The input itself is held by reference, so it has to outlive the Pass.
    explicit Pass(const Dictionary& input) : in_(input) {
        status_ = dict("status_tags").duplicate();
        skills_ = dict("active_skill_tags");
        buff_tags_ = in_.get("buff_tags");
        debuff_tags_ = in_.get("debuff_tags");
        source_id_ = whole("source_id", 0);
    }

    // ---- snapshot fields ----
    Dictionary dict(const Variant& key) const {
        // An absent key and a value of another type both give an empty dictionary, so callers can
        // test for tags without checking that the group exists.
        const Variant* v = in_.getptr(key);
        return v != nullptr && v->is_dictionary() ? v->as_dictionary() : Dictionary();
    }
    bool flag(const Variant& key, bool fallback = false) const {
        // Nil counts as absent and gives the fallback; other values are converted to a bool.
        const Variant* v = in_.getptr(key);
        return v != nullptr && !v->is_nil() ? v->as_bool() : fallback;
    }
    double real(const Variant& key, double fallback = 0.0) const {
        // Text, nil and other non-numbers are treated like a missing key, so a malformed field
        // gives the fallback instead of being converted.
        const Variant* v = in_.getptr(key);
        return v != nullptr && v->is_num() ? v->as_float() : fallback;
    }
    int64_t whole(const Variant& key, int64_t fallback = 0) const {
        const Variant* v = in_.getptr(key);
        return v != nullptr && v->is_num() ? v->as_int() : fallback;
    }
    std::string text(const Variant& key) const {
        const Variant* v = in_.getptr(key);
        return v != nullptr && v->is_text() ? v->as_string() : std::string();
    }
    // A drawn number; a missing roll reads as 1.0.
    double roll(const Variant& key) const {
        // Most chances pass when the roll is below a limit, so 1.0 makes them fail as long as the
        // limit is no higher than 1. A snapshot without rolls therefore skips those effects.
        const Variant* rolls = in_.getptr(Variant("rolls"));
        if (rolls == nullptr || !rolls->is_dictionary()) return 1.0;
        const Variant* v = rolls->as_dictionary().getptr(key);
        return v != nullptr && v->is_num() ? v->as_float() : 1.0;
    }
    double skill(const Variant& name) const { return value_of(skills_, name); }
    bool has_skill(const Variant& name) const { return skills_.has(name); }

    static double value_of(const Dictionary& tags, const Variant& name) {
        // A missing tag and a tag holding 0 both read as 0.0. Callers for which presence itself
        // matters test has() as well.
        const Variant* v = tags.getptr(name);
        return v != nullptr ? v->as_float() : 0.0;
    }
    // A tag value handed on in a record: whole numbers stay whole.
    static Variant amount_of(const Dictionary& tags, const Variant& name) {
        // An integer 3 is passed on as 3 and 2.5 as a float, while a missing tag gives the integer
        // 0.
        const Variant* v = tags.getptr(name);
        if (v == nullptr) return Variant(int64_t(0));
        if (v->is_int()) return *v;
        return Variant(v->as_float());
    }
    static int64_t length_of(const Dictionary& tags, const Variant& name) {
        // A missing tag gives length 0, which add_status raises to 1 when it stores the status.
        const Variant* v = tags.getptr(name);
        return v != nullptr ? v->as_int() : 0;
    }

    // ---- records ----
    void record(const char* type) {
        Dictionary r;
        r["type"] = Variant(type);
        effects_.push_back(r);
    }
    // Records keep the order in which the steps ran. Some steps rely on this, such as haste, where
    // an animation reset has to come before the new speed.
    void record(Dictionary r) { effects_.push_back(r); }
    static Dictionary make(const char* type) {
        Dictionary r;
        r["type"] = Variant(type);
        return r;
    }
    void stat_source(const char* stat, const Variant& amount) {
        // Id 0 stands for no source, so there is nobody to credit and no record is made. special
        // differs: it records the id even when it is 0.
        if (source_id_ == 0) return;
        Dictionary r = make("store_special_stat_source");
        r["source_id"] = source_id_;
        r["stat"] = Variant(stat);
        r["amount"] = amount;
        record(r);
    }
    void forced_status_source(std::string_view tag, int64_t length) {
        if (source_id_ == 0) return;
        Dictionary r = make("forced_status_source");
        r["source_id"] = source_id_;
        r["tag"] = Variant(tag);
        r["length"] = length;
        record(r);
    }
    void special(const StringName& tag) {
        Dictionary r = make("add_special_character");
        r["tag"] = tag;
        r["source_id"] = source_id_;
        record(r);
    }

    // ---- status operations ----
    static bool list_holds(const Variant& list, const StringName& name) {
        // A list may come as a dictionary keyed by name or as an array of names. Anything else,
        // nil included, holds nothing.
        if (list.is_dictionary()) return list.as_dictionary().has(name);
        if (list.is_array()) {
            const Array a = list.as_array();
            for (int64_t i = 0; i < a.size(); ++i)
                if (a[i].is_text() && a[i].as_string_name() == name) return true;
        }
        return false;
    }
    CombatTagRules::StatusType status_type(const StringName& name) const {
        // The buff list is asked first, so a name in both lists counts as a buff. A name in
        // neither gets DEFAULT, which leaves it out of the resistance test and the aura scaling in
        // add_status.
        if (list_holds(buff_tags_, name)) return CombatTagRules::BUFF;
        if (list_holds(debuff_tags_, name)) return CombatTagRules::DEBUFF;
        return CombatTagRules::DEFAULT;
    }

    void raise_counter(const StringName& key, int64_t cap) {
        const Variant* present = status_.getptr(key);
        // The first raise stores 1 and later ones add 1 up to the cap: with a cap of 3 the values
        // run 1, 2, 3, 3. A counter already above a lowered cap drops to it, so 5 becomes 3.
        // INT64_MAX serves as no cap.
        int64_t value = present != nullptr ? std::min(present->as_int() + 1, cap) : 1;
        status_[key] = value;
    }

    // Adds or extends a status in four stages: mob resistance, counters, length, records. A
    // resisted debuff returns before anything has changed, so it raises no counter and leaves no
    // record.
    void add_status(const StringName& name, int64_t length) {
        const CombatTagRules::StatusType type = status_type(name);
        if (type == CombatTagRules::DEBUFF && flag("target_is_mob")) {
            const Dictionary resist = dict("mob_resistances");
            if (const Variant* r = resist.getptr(name)) {
                // A resistance of 30 blocks rolls up to and including 30. The default roll of 101
                // lies above any percentage, so a snapshot without the roll resists nothing up to
                // 100.
                if (double(whole("mob_resistance_roll", 101)) <= r->as_float()) return;
            }
        }
        if (name.equals(keys::status::THRILL)) {
            // mod_win_more raises the cap, so 2 points give 7, but mod_thrilling_speed then sets
            // it to 3 whatever was added.
            int64_t cap = 5 + int64_t(skill("mod_win_more"));
            if (has_skill("mod_thrilling_speed")) cap = 3;
            raise_counter("thrill_intensity", cap);
        } else if (name.equals(keys::status::DUELING)) {
            raise_counter("dueling_intensity", INT64_MAX);
        } else if (name.equals(keys::status::ARMOR_BREAK)) {
            raise_counter("armor_break_stacks", INT64_MAX);
        }

        int64_t stored = length;
        // A negative length skips the scaling and is stored as it came. Shields and armor break
        // pass -1, so adding them again leaves the length at -1 instead of extending it.
        if (length >= 0) {
            double x = double(length);
            if (type == CombatTagRules::BUFF && status_.has("aura_improved_buffs"))
                x += 1.0;
            else if (type == CombatTagRules::DEBUFF && status_.has("aura_reduced_debuff"))
                x *= 0.7;
            if (type == CombatTagRules::DEBUFF && flag("target_is_mob") && has_skill("key_longer_debuffs"))
                x *= 2.0;
            // Adding a status that is already there extends it by two thirds of the new length,
            // capped at one and a half times that length. A new 6 on a present 4 gives min(4 + 4,
            // 9) = 8; on a present 8 it gives min(12, 9) = 9.
            if (const Variant* present = status_.getptr(name))
                x = std::min(present->as_float() + x / 1.5, 1.5 * x);
            // Fractions round up and the result is at least 1, so a scaled status cannot be stored
            // with no length. A debuff of 5 under aura_reduced_debuff becomes 3.5 and is stored as
            // 4.
            stored = std::max(int64_t(std::ceil(x)), int64_t(1));
        }
        status_[name] = stored;

        // The stack count for the display comes from the intensity key, or failing that from the
        // stacks key, or is 0. It is looked up after the counters were raised, so the refresh
        // shows the new value. SIMULACRUM shows the length passed in, not the scaled one.
        if (!name.equals(keys::status::ASSIST) && !name.equals(keys::status::DEBUFFED)) {
            Variant stacks = int64_t(0);
            if (name.equals(keys::status::SIMULACRUM)) {
                stacks = length;
            } else if (const Variant* i = status_.getptr(StringName(name.str() + "_intensity"))) {
                stacks = *i;
            } else if (const Variant* s = status_.getptr(StringName(name.str() + "_stacks"))) {
                stacks = *s;
            }
            ui_refresh(name, stacks);
        }
        record("stats_require_update");
    }

    void simple_add(const StringName& name, int64_t length) {
        // Stores the length as given, without the resistance, counter and scaling stages of
        // add_status. The divine shield step uses it to grant its shield.
        status_[name] = length;
        if (!name.equals(keys::status::ASSIST) && !name.equals(keys::status::DEBUFFED))
            ui_refresh(name, int64_t(0));
        record("stats_require_update");
    }

    void ui_refresh(const StringName& name, const Variant& stacks) {
        Dictionary r = make("status_ui_refresh");
        r["tag"] = name;
        r["stacks"] = stacks;
        record(r);
    }

    void remove_status(const StringName& name) {
        // Taking this status away is expressed as setting health to 0. The method returns at once,
        // so the status stays in the copy and no removal records are made.
        if (name.equals(keys::status::SIMULACRUM)) {
            Dictionary r = make("change_health");
            r["health"] = 0.0;
            record(r);
            return;
        }
        // The intensity goes even when the status itself is absent, so a later add does not pick
        // up a leftover value.
        status_.erase(StringName(name.str() + "_intensity"));
        if (status_.has(name)) {
            if (name.equals(keys::status::FROZEN)) record("unfreeze");
            if (name.equals(keys::status::HASTE) || name.equals(keys::status::SUPER_HASTE) ||
                name.equals(keys::status::SLOW))
                record("reset_animation_speed");
            Dictionary forget = make("remove_special_character");
            forget["tag"] = name;
            record(forget);
            Dictionary gone = make("status_ui_remove");
            gone["tag"] = name;
            record(gone);
            status_.erase(name);
        }
        // Recorded whether or not the status was present, so callers may remove a status without
        // testing for it first.
        record("stats_require_update");
    }

    void intensity_copy(const Dictionary& incoming, const StringName& name) {
        const StringName key(name.str() + "_intensity");
        // Overwrites the stored intensity instead of adding to it. If the incoming tags carry
        // none, the present value stays.
        if (const Variant* v = incoming.getptr(key)) status_[key] = *v;
    }

    void mark(const StringName& name, int64_t length) {
        special(name);
        // The four marks exclude one another, so the old ones are cleared first. This also means
        // that repeating a mark starts afresh: without auras, a new 6 over a present 4 stores 6,
        // not the 8 that the extension rule in add_status would give.
        for (std::string_view m : {keys::status::MARKED, keys::status::AEGIS_MARK,
                                   keys::status::REVERBERATING_MARK, keys::status::RUNIC_MARK})
            remove_status(m);
        add_status(name, length);
    }

    void freeze() {
        record("freeze");
        stat_source("enemies_frozen", int64_t(1));
        special(keys::status::FROZEN);
        // The length is fixed at 5; the value of an incoming FROZEN tag is not used.
        add_status(keys::status::FROZEN, 5);
    }

    void remove_by_list(const Variant& list, const char* stat) {
        int64_t removed = 0;
        // The loop walks a list of names taken beforehand because remove_status erases from the
        // dictionary. The has() test skips names that an earlier removal has already erased, such
        // as an intensity key.
        const Array names = status_.keys();
        for (int64_t i = 0; i < names.size(); ++i) {
            if (!names[i].is_text()) continue;
            const StringName name = names[i].as_string_name();
            if (!status_.has(name) || !list_holds(list, name)) continue;
            remove_status(name);
            ++removed;
        }
        // One record carries the total, so removing three statuses gives a single record with
        // amount 3, and removing none gives no record.
        if (removed > 0) stat_source(stat, removed);
    }

    const Dictionary& input() const { return in_; }
    Dictionary& status() { return status_; }
    const Variant& buff_tags() const { return buff_tags_; }
    const Variant& debuff_tags() const { return debuff_tags_; }
    int64_t source_id() const { return source_id_; }
    Array& effects() { return effects_; }

private:
    const Dictionary& in_;
    Dictionary status_;
    Dictionary skills_;
    Variant buff_tags_;
    Variant debuff_tags_;
    int64_t source_id_ = 0;
    Array effects_;
};

// ---- the damage pass ----

double fraction_damage(Pass& p, double d) {
    // Replaces the incoming amount with a share of the target's health. demi_damage is tested
    // first and wins if both tags are there. The final boss is tested before the boss so that a
    // target with both flags gets the smaller share: at 800 current health the results are 80, 160
    // and 400 for other targets.
    const Dictionary attack = p.dict("attack_tags");
    if (attack.has("demi_damage")) {
        const double health = p.real("target_current_health");
        if (p.flag("target_is_final_boss")) return health / 10.0;
        if (p.flag("target_is_boss")) return health / 5.0;
        return health / 2.0;
    }
    if (attack.has("instant_death")) {
        // Works on maximum health, so wounds make no difference. With a maximum of 800, a final
        // boss takes 100, a sidekick 400, a boss 200 and any other target the full 800. The
        // sidekick test comes before the boss test and decides when both flags are set.
        const double max_health = std::max(p.real("target_max_health", 1.0), 1.0);
        if (p.flag("target_is_final_boss")) return max_health / 8.0;
        if (p.flag("target_sidekick")) return max_health / 2.0;
        if (p.flag("target_is_boss")) return max_health / 4.0;
        return max_health;
    }
    return d;
}

// What every step of a hit reads of its pass.
struct HitView {
    // Reads the snapshot groups once for all steps of a hit. Maximum health is kept at 1 or more
    // because boost_steps divides by it.
    explicit HitView(Pass& pass)
        : p(pass), attack(pass.dict("attack_tags")), passive(pass.dict("passive_tags")),
          items(pass.dict("item_tags")), maps(pass.dict("active_map_mods")), status(pass.status()),
          source_hero(pass.flag("source_is_hero")), target_hero(pass.flag("target_is_hero")),
          current(pass.real("target_current_health")),
          max_health(std::max(pass.real("target_max_health", 1.0), 1.0)) {}
    static double v(const Dictionary& tags, std::string_view name) { return Pass::value_of(tags, name); }
    void spawn_coins() const {
        Dictionary r = Pass::make("spawn_coins");
        r["scatter"] = true;
        p.record(r);
    }

    Pass& p;
    const Dictionary attack;
    const Dictionary passive;
    const Dictionary items;
    const Dictionary maps;
    // A reference to the pass's own copy, so a shield removed during the hit is gone for whatever
    // reads the status afterwards, and for the returned status tags.
    Dictionary& status;
    const bool source_hero;
    const bool target_hero;
    const double current;
    const double max_health;
};

// The skills and boosts of a hero attacker.
double hero_source_steps(const HitView& h, double d) {
    Pass& p = h.p;
    const bool str_type = p.text("source_chara_type") == keys::STR;
    // The skill is a percentage: 25 gives 0.25, and rolls up to and including 0.25 double the hit.
    const double fraction = str_type ? p.skill("str_double_damage") / 100.0 : 0.0;
    if (p.roll("str_double_damage") <= fraction) d *= 2.0;
    if (str_type) {
        if (p.has_skill("key_wide_arcs") && !p.has_skill("mod_scythe")) d *= 0.8;
        // The row falls back to -1, so a snapshot that does not name one gets no bonus.
        if (p.whole("source_row", -1) == 1 && !p.flag("back_row_empty")) d *= 1.1;
    }
    if (p.has_skill("key_unlucky")) d *= 1.0 + p.skill("key_unlucky") / 100.0;
    if (h.attack.has("counterattack") && p.has_skill("key_counterattacks"))
        d *= 1.0 + p.skill("key_counterattacks") / 100.0;
    // All three tests are needed: a ranged hit that is both physical and magic gets no bonus.
    if (h.attack.has("ranged") && h.attack.has("physical") && !h.attack.has("magic") &&
        p.has_skill("key_robinhood"))
        d *= 1.5;
    if (h.attack.has("fire") && p.has_skill("key_fire_damage")) d *= 1.0 + p.skill("key_fire_damage") / 100.0;
    if (h.attack.has("ice") && p.has_skill("key_ice_damage")) d *= 1.0 + p.skill("key_ice_damage") / 100.0;
    if (h.attack.has("lightning") && p.has_skill("key_lightning_damage"))
        d *= 1.0 + p.skill("key_lightning_damage") / 100.0;
    // An exact comparison, so the bonus ends as soon as the target has lost any health.
    if (h.current == h.max_health && p.has_skill("skill_opening_move"))
        d *= 1.0 + p.skill("skill_opening_move") / 100.0;
    if (p.flag("hero_boost")) d *= 1.4;
    return d;
}

// Any other attacker.
double other_source_steps(const HitView& h, double d) {
    Pass& p = h.p;
    // The flag that multiplies a hero's hits by 1.4 weakens hits from other attackers to 0.6.
    if (p.flag("hero_boost")) d *= 0.6;
    // Each point takes off 0.2 percent, so 50 points leave 90 percent of the damage.
    if (p.has_skill("all_dmg_red")) d *= 1.0 - 0.002 * p.skill("all_dmg_red");
    if (h.target_hero && h.maps.has("lethal_enemies"))
        d *= 1.0 + HitView::v(h.maps, "lethal_enemies") / 100.0;
    if (p.text("target_chara_type") == keys::DEF && h.attack.has("physical") &&
        p.has_skill("key_def_physical"))
        d *= 0.5;
    return d;
}

// Idols, single-target hits, marks, the healthy hurter and honour.
double boost_steps(const HitView& h, double d) {
    const auto v = HitView::v;
    const Dictionary& attack = h.attack;
    if (h.items.has("idol_of_ruin") && h.p.flag("target_is_debuffed"))
        d *= 1.0 + 0.2 * v(h.items, "idol_of_ruin");
    // The idol counts separately in the item tags and in the attack tags, and the factors
    // multiply: a value of 1 in both gives 1.5 * 1.5 = 2.25.
    if (h.items.has("idol_of_glass")) d *= 1.0 + 0.5 * v(h.items, "idol_of_glass");
    if (attack.has("idol_of_glass")) d *= 1.0 + 0.5 * v(attack, "idol_of_glass");
    if (attack.has("idol_of_lineage")) d *= 1.0 + 0.3 * v(attack, "idol_of_lineage");
    if (attack.has("idol_of_sieges")) d *= 1.0 + 0.25 * v(attack, "idol_of_sieges");
    if (attack.has("idol_of_power")) d *= 1.0 + 0.25 * v(attack, "idol_of_power");
    // A hit counts as single-target when it carries neither tag. The ROOTED bonus applies once,
    // even if the target has the status both as a passive and as a status tag.
    if (!attack.has("aoe") && !attack.has("multiple")) {
        if (h.source_hero && h.p.has_skill("skill_single_out"))
            d *= 1.0 + h.p.skill("skill_single_out") / 100.0;
        if (h.passive.has(keys::status::ROOTED) || h.status.has(keys::status::ROOTED)) d *= 1.2;
    }
    // mark_boost is added to the mark's factor, not multiplied with it: a boost of 10 turns 1.35
    // into 1.45 and 1.25 into 1.35. The stronger pair is tested first, so one mark factor applies
    // at most.
    const double mark_boost = v(attack, "mark_boost") / 100.0;
    if (h.status.has(keys::status::RUNIC_MARK) || h.status.has(keys::status::REVERBERATING_MARK))
        d *= 1.35 + mark_boost;
    else if (h.status.has(keys::status::MARKED) || h.status.has(keys::status::AEGIS_MARK))
        d *= 1.25 + mark_boost;
    if (attack.has("healthy_hurter") && h.current / h.max_health > 0.5) d *= 1.25;
    const double dueling = v(attack, "dueling_intensity");
    if (dueling > 0.0) {
        // An intensity of 4 gives a bonus of 0.2, halved to 0.1 against a target that is not a
        // hero. extra_honor then multiplies by 1.1 and super_honor by 1.2; with both tags the
        // factors combine to 1.32.
        double bonus = 0.05 * dueling;
        if (!h.target_hero) bonus /= 2.0;
        if (attack.has("extra_honor")) d *= 1.0 + bonus;
        if (attack.has("super_honor")) d *= 1.0 + 2.0 * bonus;
    }
    return d;
}

// The duel, the additions and the reductions by the target's passives.
double duel_and_passive_steps(const HitView& h, double d) {
    Pass& p = h.p;
    // A duel ignores everyone but the duellist.
    if (h.status.has(keys::status::DUEL) && p.flag("target_current_target_active") &&
        p.source_id() != p.whole("target_current_target_id"))
        d = 0.0;
    // A flat addition, placed after the boosts so that they do not scale it; the steps below still
    // do. With 300 current health it adds 3.75 for a final boss, 10 for a boss and 30 for others.
    if (h.attack.has(keys::status::BRING_LOW) || h.status.has(keys::status::BRING_LOW)) {
        if (p.flag("target_is_final_boss"))
            d += h.current / 80.0;
        else if (p.flag("target_is_boss"))
            d += h.current / 30.0;
        else
            d += h.current / 10.0;
    }
    // The extra damage follows the attacker's share of health: at full health the hit doubles and
    // at half health it grows by 50 percent. The floor of 1 prevents a division by zero.
    if (h.status.has(keys::status::RAGE))
        d += d * p.real("source_current_health") / std::max(p.real("source_max_health", 1.0), 1.0);
    // The shield needs company: with two or more active normal bosses the target takes 60 percent,
    // otherwise 125 percent.
    if (h.passive.has("boss_shield")) d *= p.whole("active_normal_bosses") > 1 ? 0.6 : 1.25;
    // Each skeleton takes off 4 percent, so five of them leave 80 percent of the damage.
    if (h.passive.has("skeleton_shield")) d *= 1.0 - 0.04 * double(p.whole("skeleton_count"));
    if (h.passive.has("intangible") && h.attack.has("physical")) d *= 0.5;
    return d;
}

// Reactive shields and the moneybags.
void reaction_steps(const HitView& h) {
    Pass& p = h.p;
    // These reactions do not look at the amount, so they also happen on hits that end up dealing
    // nothing. They are recorded against the attacker, and forced_status_source drops the record
    // if there is none.
    if (h.status.has(keys::status::FEAR_SHIELD) && p.roll("fear_shield") < 0.5)
        p.forced_status_source(keys::status::FEAR, 4);
    if (h.status.has(keys::status::FIRE_SHIELD) && p.roll("fire_shield") < 0.5)
        p.forced_status_source(keys::status::BURN, 4);
    if (h.status.has(keys::status::AEGIS_MARK)) p.forced_status_source(keys::status::SHIELD, -1);
    if ((h.passive.has(keys::status::MONEYBAGS) || h.status.has(keys::status::MONEYBAGS)) &&
        p.roll("moneybags") < CombatTagRules::MONEYBAGS_CHANCE)
        h.spawn_coins();
    // Rolled apart from the larger moneybags and at half its chance, so a target with both kinds
    // can drop coins twice in one hit.
    if ((h.passive.has("small_moneybags") || h.status.has("small_moneybags")) &&
        p.roll("small_moneybags") < CombatTagRules::MONEYBAGS_CHANCE / 2.0)
        h.spawn_coins();
}

// Thorns, from the amount before a shield takes it.
void thorns_step(const HitView& h, double d, bool invulnerable) {
    const auto v = HitView::v;
    Pass& p = h.p;
    // The parts are percentages and add up. A passive of 10, an item value of 5 and one
    // idol_of_blood give 35; idol_of_pain makes it 85, and a hit of 40 then returns 34.
    double percent = v(h.passive, keys::status::THORNS) + v(h.items, keys::status::THORNS) +
                     20.0 * v(h.items, "idol_of_blood");
    if (h.items.has("idol_of_pain")) percent += 50.0;
    if (h.target_hero && p.text("target_chara_type") == keys::DEF) percent += p.skill("def_thorns");
    if (!h.target_hero) percent += v(h.maps, "thorny_enemies");
    // The status without a stored intensity counts as 1 percent.
    if (h.status.has(keys::status::THORNS))
        percent += h.status.has("thorns_intensity") ? v(h.status, "thorns_intensity") : 1.0;
    // Thorns need an attacker from the other side and a target that is not invulnerable. An
    // ordinary shield does not prevent them, because shield_step runs later.
    if (!(percent > 0.0 && p.source_id() != 0 && h.target_hero != h.source_hero && !invulnerable)) return;
    double thorns = std::ceil(d * percent / 100.0);
    if (!h.source_hero) {
        // Divided after rounding up, so the recorded damage may be fractional: 33 becomes 6.6.
        if (p.flag("source_is_final_boss")) thorns /= 5.0;
        if (p.has_skill("key_prickly_personality")) {
            // The chain carries the thorns amount in STR and DEX, after any final boss reduction,
            // and zero in the other four stats.
            Dictionary stats;
            stats[keys::STR] = thorns;
            stats[keys::DEX] = thorns;
            for (const char* s : {keys::CON, keys::MAG, keys::DEF, keys::MDF})
                stats[s] = 0.0;
            Dictionary r = Pass::make("spawn_thorns_chain");
            r["source_id"] = p.source_id();
            r["stats"] = stats;
            p.record(r);
        }
    }
    Dictionary r = Pass::make("apply_thorns_damage");
    r["source_id"] = p.source_id();
    r["damage"] = thorns;
    r["source_is_hero"] = h.source_hero;
    p.record(r);
}

// Immunities and shields take the whole hit.
double shield_step(const HitView& h, double d, bool invulnerable) {
    Pass& p = h.p;
    if ((h.passive.has(keys::status::DEFLECT_MISSILES) && h.attack.has("ranged") &&
         h.attack.has("physical")) ||
        invulnerable) {
        // A deflected missile is dropped without a record, while invulnerability records the
        // amount it stopped. Both return here, ahead of the shield test, so no shield is used up.
        if (invulnerable) {
            Dictionary r = Pass::make("store_special_stat_parent");
            r["stat"] = Variant("damage_negated");
            r["amount"] = d;
            p.record(r);
        }
        return 0.0;
    }
    if (h.status.has(keys::status::ICE_SHIELD) || h.status.has(keys::status::SHIELD)) {
        // One hit uses up one shield, the ice shield first. A target with both keeps the plain one
        // for the next hit.
        if (h.status.has(keys::status::ICE_SHIELD)) {
            if (p.roll("ice_shield") < 0.5) p.forced_status_source(keys::status::FROZEN, 5);
            p.remove_status(keys::status::ICE_SHIELD);
        } else {
            p.remove_status(keys::status::SHIELD);
        }
        return 0.0;
    }
    return d;
}

// The order matters. The multipliers run before the flat additions, and reactions and thorns run
// before shield_step, which may set the amount to 0 and would otherwise leave the thorns nothing
// to work from.
double hit_steps(Pass& p, double d) {
    const HitView h(p);
    d = h.source_hero ? hero_source_steps(h, d) : other_source_steps(h, d);
    // The charm that shakes coins loose.
    if (h.attack.has("drop_coins_charm") &&
        p.roll("drop_coins_charm") < HitView::v(h.attack, "drop_coins_charm") / 100.0)
        h.spawn_coins();
    d = boost_steps(h, d);
    d = duel_and_passive_steps(h, d);
    reaction_steps(h);
    const bool invulnerable =
        h.passive.has(keys::status::INVULNERABLE) || h.status.has(keys::status::INVULNERABLE);
    thorns_step(h, d, invulnerable);
    return shield_step(h, d, invulnerable);
}

double heal_steps(Pass& p, double d) {
    const Dictionary items = p.dict("item_tags");
    const Dictionary maps = p.dict("active_map_mods");
    Dictionary& status = p.status();
    // The factors multiply, so a heal of 100 with both the aura and DOOM becomes 100 * 1.1 * 0.75
    // = 82.5. The skill and the map modifiers below apply to hero targets alone.
    if (status.has("aura_improved_buffs")) d *= 1.1;
    if (status.has(keys::status::DOOM)) d *= 0.75;
    if (items.has("healing_up")) d *= 1.0 + 0.1 * Pass::value_of(items, "healing_up");
    if (p.flag("target_is_hero")) {
        if (p.has_skill("skill_first_aid")) d *= 1.0 + p.skill("skill_first_aid") / 100.0;
        if (maps.has("better_healing")) d *= 1.0 + Pass::value_of(maps, "better_healing") / 100.0;
        if (maps.has("reduced_healing")) d *= 1.0 - Pass::value_of(maps, "reduced_healing") / 100.0;
    }
    return d;
}

// ---- the targeted passes ----

struct Targeted {
    Pass& p;
    // A copy of the snapshot's tags, since the random buff and debuff are written into it before
    // the tag loop.
    Dictionary incoming;
    Dictionary resist;
    // Stays false on the fast path. On the full path a hero target may roll it true, which drops
    // incoming debuffs but lets the helpful statuses through.
    bool ignore_debuffs = false;
    // Holds one label, so a later step replaces an earlier one: a target both inspired and frozen
    // in the same pass reports FROZEN.
    std::string special_text;

    // Presence alone decides; the value stored under the name is not read.
    bool resisted(const StringName& name) const { return resist.has(name); }
    int64_t len(const StringName& name) const { return Pass::length_of(incoming, name); }
    double val(const StringName& name) const { return Pass::value_of(incoming, name); }
    bool frozen() { return p.status().has(keys::status::FROZEN); }

    void haste(const StringName& name, bool with_records) {
        // Clearing SLOW records an animation reset when SLOW was present, so it has to come before
        // the new speed is recorded. SUPER_HASTE also replaces HASTE, but plain HASTE leaves
        // SUPER_HASTE in place.
        p.remove_status(keys::status::SLOW);
        if (name.equals(keys::status::SUPER_HASTE)) p.remove_status(keys::status::HASTE);
        if (with_records) p.stat_source("targets_hasted", int64_t(1));
        Dictionary r = Pass::make("set_animation_speed");
        r["speed"] = p.real("target_haste_scale", 1.0);
        r["duration"] = -1.0;
        r["force"] = true;
        p.record(r);
        if (with_records) p.special(name);
        p.add_status(name, len(name));
    }

    void set_ammunition() {
        Dictionary r = Pass::make("set_ammunition");
        r["amount"] = int64_t(1);
        p.record(r);
    }

    void armor_break(bool with_records) {
        const int64_t times = len(keys::status::ARMOR_BREAK);
        if (with_records) {
            p.stat_source("armor_breaks", Pass::amount_of(incoming, keys::status::ARMOR_BREAK));
            p.special(keys::status::ARMOR_BREAK);
        }
        // The tag's value is a number of stacks, not a length: 3 calls add_status three times, and
        // each call raises the stack counter by 1. Zero or less adds no stack.
        for (int64_t i = 0; i < times; ++i)
            p.add_status(keys::status::ARMOR_BREAK, -1);
    }

    // The marks step; the fast pass has no chance of a mark on hit.
    void marks(bool with_mark_on_hit) {
        // Each of these marks clears the earlier one, so if several arrive together the later in
        // this list takes over from the one before it.
        for (std::string_view m :
             {keys::status::AEGIS_MARK, keys::status::REVERBERATING_MARK, keys::status::RUNIC_MARK})
            if (incoming.has(m)) p.mark(m, len(m));
        if (incoming.has(keys::status::RUNIC_MARK)) return;
        Dictionary& status = p.status();
        // Read after the loop, so a stronger mark set just now also keeps a plain MARKED from
        // replacing it.
        const bool other_mark = status.has(keys::status::AEGIS_MARK) ||
                                status.has(keys::status::REVERBERATING_MARK) ||
                                status.has(keys::status::RUNIC_MARK);
        if (incoming.has(keys::status::MARKED) && !resisted(keys::status::MARKED)) {
            if (!other_mark) p.mark(keys::status::MARKED, len(keys::status::MARKED));
        } else if (with_mark_on_hit && incoming.has("marked_on_hit") && !p.flag("target_is_hero") &&
                   p.flag("source_is_hero") && !resisted(keys::status::MARKED) && !other_mark) {
            // Each point is worth 2 percent, so 10 points mark on rolls below 0.2, for a fixed
            // length of 5.
            if (p.roll("marked_on_hit") < 0.02 * val("marked_on_hit")) p.mark(keys::status::MARKED, 5);
        }
    }

    void zone(const StringName& tag, const char* zone_type, Dictionary tags, double base_lifetime) {
        Dictionary options;
        // Game seconds, counted down by the zone at the game speed.
        options["lifetime"] = base_lifetime;
        Dictionary r = Pass::make("spawn_zone_random");
        // The tag's value is the number of zones, not their strength or lifetime.
        r["count"] = Pass::amount_of(incoming, tag);
        r["tags"] = tags;
        r["damage"] = int64_t(0);
        r["zone_type"] = Variant(zone_type);
        r["options"] = options;
        p.record(r);
    }

    void drop_potion(int64_t type, const Variant& amount) {
        Dictionary r = Pass::make("drop_potion");
        r["potion_type"] = type;
        r["amount"] = amount;
        p.record(r);
    }

    void bounce(double power_mult, int64_t min_bounces, int64_t max_bounces, double chance, int64_t type,
                int64_t range) {
        Dictionary r = Pass::make("spawn_bounce");
        r["source_id"] = p.source_id();
        r["stats"] = p.dict("stats");
        r["incoming_tags"] = incoming;
        r["cast_id"] = p.whole("cast_id");
        r["ability_name"] = p.input().get("ability_name", StringName());
        r["power_mult"] = power_mult;
        r["min_bounces"] = min_bounces;
        r["max_bounces"] = max_bounces;
        r["bounce_chance"] = chance;
        r["bounce_type"] = type;
        r["max_range"] = range;
        p.record(r);
    }

    // Handles one incoming tag on the full path. Tags without a branch here do nothing at this
    // stage; chances, elements, marks and FROZEN are dealt with in full_debuffs once the loop is
    // done.
    void full_tag(const StringName& tag) {
        Dictionary& status = p.status();
        if (tag.equals("summon")) {
            summon_mob();
        } else if (tag.equals("mob_brambles")) {
            zone(tag, "brambles",
                 Dictionary{{keys::status::ROOTED, int64_t(5)}, {keys::status::SLOW, int64_t(5)}}, 12.0);
        } else if (tag.equals("mob_confusion")) {
            zone(tag, "delirium", Dictionary{{keys::status::CONFUSION, int64_t(5)}}, 8.0);
        } else if (tag.equals(keys::status::BUFF)) {
            p.stat_source("heroes_buffed", int64_t(1));
            p.special(keys::status::BUFF);
            p.add_status(keys::status::BUFF, len(tag));
            special_text = "BUFFED";
        } else if (tag.equals("remove_poison")) {
            if (status.has(keys::status::POISON)) {
                p.stat_source("poisonings_cured", int64_t(1));
                p.remove_status(keys::status::POISON);
            }
        } else if (tag.equals(keys::status::EVASIVE)) {
            p.special(tag);
            // The status is stored as EVADE_NEXT, while the special record keeps the name of the
            // incoming tag.
            p.add_status(keys::status::EVADE_NEXT, len(tag));
        } else if (tag.equals(keys::status::PARRY_STANCE) || tag.equals(keys::status::DOUBLE_STR) ||
                   tag.equals(keys::status::DOUBLE_DEX) || tag.equals(keys::status::DOUBLE_MAG) ||
                   tag.equals(keys::status::DOUBLE_DEF) || tag.equals(keys::status::DEF_UP) ||
                   tag.equals(keys::status::GOADING) || tag.equals(keys::status::HIGHLIGHTED) ||
                   tag.equals(keys::status::ENCHANTED_DAMAGE) || tag.equals(keys::status::MONEYBAGS) ||
                   tag.equals(keys::status::MAJOR_REGEN) || tag.equals(keys::status::RIPOSTE) ||
                   tag.equals(keys::status::STRONG_CURSE) || tag.equals(keys::status::OFF_BALANCE)) {
            p.special(tag);
            p.add_status(tag, len(tag));
        } else if (tag.equals(keys::status::LIFELINK) || tag.equals(keys::status::REGEN) ||
                   tag.equals(keys::status::CONFUSION) || tag.equals(keys::status::POISON) ||
                   tag.equals(keys::status::BURN)) {
            // LIFELINK and REGEN share this branch with three debuffs but must land even when the
            // hero has shrugged off debuffs. An entry in the resistances still blocks any of the
            // five.
            const bool helpful = tag.equals(keys::status::LIFELINK) || tag.equals(keys::status::REGEN);
            if ((!ignore_debuffs || helpful) && !resisted(tag)) {
                p.special(tag);
                p.add_status(tag, len(tag));
                p.intensity_copy(incoming, tag);
                if (tag.equals(keys::status::BURN) && frozen()) p.record("unfreeze");
            }
        } else if (tag.equals("inspire")) {
            p.add_status(keys::status::ASSIST, 1);
            p.special(keys::status::ASSIST);
            // Charge is filled up to 100 at most: at 80 an inspire of 30 adds 20. Less than 1
            // point of room, as at 99.5, adds nothing and sets no text, though ASSIST has been
            // given by then.
            const double added = std::min(100.0 - p.real("target_current_charge"), val(tag));
            if (added >= 1.0) {
                Dictionary r = Pass::make("add_current_charge");
                r["amount"] = added;
                p.record(r);
                p.stat_source("charged_heroes", int64_t(std::round(added)));
                special_text = "INSPIRED";
            }
        } else if (tag.equals(keys::status::HASTE) || tag.equals(keys::status::SUPER_HASTE)) {
            haste(tag, true);
        } else if (tag.equals(keys::status::INVULNERABLE)) {
            p.special(tag);
            p.add_status(tag, len(tag));
        } else if (tag.equals(keys::status::SHIELD) || tag.equals(keys::status::ICE_SHIELD)) {
            // The tag's own value is ignored and the shield gets length -1, which add_status
            // stores unscaled.
            p.add_status(tag, -1);
            p.stat_source("shields_granted", int64_t(1));
        } else if (tag.equals(keys::status::DUEL)) {
            p.add_status(tag, len(tag));
        } else if (tag.equals(keys::status::GAIN_POWER)) {
            // An existing power intensity grows by the tag's value, so 2 and 3 make 5, without
            // another add_status. The first time, the status is added with length -1 and the
            // intensity is copied from the incoming tags.
            if (const Variant* power = status.getptr("power_intensity")) {
                status["power_intensity"] = power->as_float() + val(tag);
            } else {
                p.add_status(keys::status::GAIN_POWER, -1);
                p.intensity_copy(incoming, keys::status::POWER);
            }
        } else if (tag.equals("reload")) {
            set_ammunition();
        } else if (tag.equals("collect")) {
            p.record("collect_coins");
        } else if (tag.equals("drop_coins")) {
            if (p.roll("drop_coins") < (p.flag("target_is_hero") ? 0.25 : 0.5)) {
                Dictionary r = Pass::make("spawn_coins");
                r["scatter"] = true;
                p.record(r);
            }
        } else if (tag.equals("draught_drop")) {
            drop_potion(5, Pass::amount_of(incoming, tag));
        } else if (tag.equals("potion_chance")) {
            if (p.roll("potion_chance") < 0.5) drop_potion(1, int64_t(1));
        } else if (tag.equals("remove_debuffs")) {
            // Works on the status as it stands at this point of the loop, so debuffs added by
            // earlier tags are removed too, while those from later tags stay.
            p.remove_by_list(p.debuff_tags(), "debuffs_removed");
        } else if (tag.equals("remove_buffs")) {
            p.remove_by_list(p.buff_tags(), "buffs_removed");
        } else if (tag.equals("distract")) {
            Dictionary r = Pass::make("subtract_current_charge");
            r["amount"] = Pass::amount_of(incoming, tag);
            p.record(r);
        } else if (tag.equals("focus_me")) {
            Dictionary r = Pass::make("set_current_target");
            r["source_id"] = p.source_id();
            p.record(r);
        } else if (tag.equals(keys::status::BOUNTY_CLAIM)) {
            p.special(tag);
            p.add_status(tag, 1);
        } else if (tag.equals(keys::status::ARMOR_BREAK)) {
            armor_break(true);
        } else if (tag.equals("chain_lightning")) {
            // This roll counts from the top, unlike the other chances: 0.7 spawns the chain and
            // 0.6 does not.
            if (p.roll("chain_lightning") > 0.6) {
                Dictionary r = Pass::make("spawn_chain_lightning");
                r["source_id"] = p.source_id();
                r["stats"] = p.dict("stats");
                r["cast_id"] = p.whole("cast_id");
                r["ability_name"] = p.input().get("ability_name", StringName());
                r["power"] = Pass::amount_of(incoming, tag);
                p.record(r);
            }
        }
    }

    void summon_mob() {
        Dictionary r = Pass::make("summon_mob");
        r["mob"] = incoming.get("summon");
        r["source_id"] = p.source_id();
        p.record(r);
    }

    // The reduced counterpart of full_tag: it handles fewer tags and leaves out the special and
    // stat records, but changes the status through the same add_status.
    void fast_tag(const StringName& tag) {
        if (tag.equals("summon")) {
            summon_mob();
        } else if (tag.equals(keys::status::EVASIVE)) {
            p.add_status(keys::status::EVADE_NEXT, len(tag));
        } else if (tag.equals(keys::status::BUFF) || tag.equals(keys::status::PARRY_STANCE) ||
                   tag.equals(keys::status::DEF_UP) || tag.equals(keys::status::STRONG_CURSE) ||
                   tag.equals(keys::status::OFF_BALANCE)) {
            p.add_status(tag, len(tag));
        } else if (tag.equals(keys::status::LIFELINK) || tag.equals(keys::status::REGEN) ||
                   tag.equals(keys::status::CONFUSION) || tag.equals(keys::status::POISON) ||
                   tag.equals(keys::status::BURN)) {
            if (!resisted(tag)) {
                p.add_status(tag, len(tag));
                p.intensity_copy(incoming, tag);
            }
        } else if (tag.equals(keys::status::HASTE) || tag.equals(keys::status::SUPER_HASTE)) {
            haste(tag, false);
        } else if (tag.equals(keys::status::INVULNERABLE)) {
            p.add_status(tag, len(tag));
        } else if (tag.equals(keys::status::SHIELD) || tag.equals(keys::status::ICE_SHIELD)) {
            p.add_status(tag, -1);
        } else if (tag.equals("reload")) {
            set_ammunition();
        } else if (tag.equals(keys::status::ARMOR_BREAK)) {
            armor_break(false);
        }
    }

    // A status the pass rolls for: the tag is there, the status not resisted, the roll below v / 100.
    bool chance(std::string_view tag, std::string_view status) {
        // The roll is stored under the tag's own name. A value of 25 passes on rolls below 0.25.
        return incoming.has(tag) && !resisted(status) && p.roll(tag) < val(tag) / 100.0;
    }
    bool element(std::string_view tag, std::string_view status) {
        // The tag's value plays no part: an element has the same fixed chance at any strength.
        return incoming.has(tag) && !resisted(status) && p.roll(tag) <= CombatTagRules::ELEM_INFLICT_CHANCE;
    }

    void full_debuffs() {
        // A successful roll skips the explicit FROZEN tag, so the target is frozen at most once
        // per pass. The explicit tag also clears haste and slow first, which the rolled freeze
        // does not do.
        if (chance("freeze_chance", keys::status::FROZEN)) {
            p.freeze();
            special_text = "FROZEN";
        } else if (incoming.has(keys::status::FROZEN) && !resisted(keys::status::FROZEN)) {
            for (std::string_view s : {keys::status::HASTE, keys::status::SUPER_HASTE, keys::status::SLOW})
                p.remove_status(s);
            p.freeze();
            special_text = "FROZEN";
        }
        if (chance("burn_chance", keys::status::BURN)) {
            p.special(keys::status::BURN);
            // Copied before add_status so that the display refresh it records already shows the
            // new intensity.
            p.intensity_copy(incoming, keys::status::BURN);
            p.add_status(keys::status::BURN, 5);
            if (frozen()) p.record("unfreeze");
        }
        if (chance("stun_chance", keys::status::STUN)) {
            p.stat_source("enemies_stunned", int64_t(1));
            p.special(keys::status::STUN);
            p.add_status(keys::status::STUN, 6);
        }
        if (chance("doom_chance", keys::status::DOOM)) {
            p.stat_source("enemies_doomed", int64_t(1));
            p.special(keys::status::DOOM);
            p.add_status(keys::status::DOOM, 6);
        }
        if (chance("curse_chance", keys::status::CURSE)) {
            p.stat_source("enemies_curseed", int64_t(1));
            p.special(keys::status::CURSE);
            p.add_status(keys::status::CURSE, 6);
        }
        marks(true);
        if (element("fire", keys::status::BURN)) {
            p.special(keys::status::BURN);
            p.intensity_copy(incoming, keys::status::BURN);
            p.add_status(keys::status::BURN, 3);
            // Fire takes the frozen status away, so the ice test further down can still slow the
            // target in the same pass.
            if (frozen()) p.remove_status(keys::status::FROZEN);
        }
        if (element("lightning", keys::status::STUN)) {
            p.stat_source("enemies_stunned", int64_t(1));
            p.special(keys::status::STUN);
            p.add_status(keys::status::STUN, 2);
        }
        // A target that is still frozen is not slowed as well.
        if (!frozen() && element("ice", keys::status::SLOW)) {
            p.stat_source("enemies_slowed", int64_t(1));
            p.special(keys::status::SLOW);
            p.add_status(keys::status::SLOW, 2);
        }
    }

    void hero_attacker() {
        if (!p.flag("source_is_hero")) return;
        const std::string type = p.text("source_chara_type");
        // A hit that already carries the bounce tag starts no further bounce, and neither does the
        // DEX branch below.
        if (type == keys::MAG && !incoming.has("bounce") && p.has_skill("key_arcane_repetition")) {
            // The same number is the limit for the roll and the bounce chance handed on in the
            // record: 1.0 with mod_predicted_outcome, otherwise 0.5.
            const double odds = p.has_skill("mod_predicted_outcome") ? 1.0 : 0.5;
            if (p.roll("key_arcane_repetition") <= odds) {
                bounce(1.0, 1, 1, odds, 1, 200);
                if (p.has_skill("mod_invigorating_magic")) {
                    const double charge = p.skill("mod_invigorating_magic");
                    // The charge goes into a different record while the attacker is using an
                    // ability, so it is not added to the current charge in that case.
                    Dictionary r = Pass::make(p.flag("source_using_ability") ? "set_excess_charge_max"
                                                                             : "add_current_charge_source");
                    r["source_id"] = p.source_id();
                    r["amount"] = charge;
                    p.record(r);
                }
            }
        } else if (type == keys::DEX && !incoming.has("bounce") && !incoming.has("aoe") &&
                   p.has_skill("key_ricochet_shot")) {
            const int64_t min_bounces = p.has_skill("mod_perfect_bounce") ? 3 : 1;
            // The two skills add up, so 2 and 1 allow up to 3 bounces.
            const int64_t max_bounces = int64_t(p.skill("key_ricochet_shot") + p.skill("mod_trickshot"));
            bounce(0.75, min_bounces, max_bounces, 0.65, 0, 120);
        }
    }

    void heal_when_buffed() {
        const Dictionary items = p.dict("item_tags");
        // A hit that heals already, one that brings THRILL and one without a source give no extra
        // heal.
        if (incoming.has("heal") || !items.has("heal_when_buffed") || incoming.has(keys::status::THRILL) ||
            p.source_id() == 0)
            return;
        bool buffed = false;
        const Array keys = incoming.keys();
        // Stops at the first buff found, so several buffs in one hit still give a single heal. A
        // random buff written in earlier counts as well.
        for (int64_t i = 0; i < keys.size() && !buffed; ++i)
            buffed = keys[i].is_text() && Pass::list_holds(p.buff_tags(), keys[i].as_string_name());
        if (!buffed) return;
        // With 50 MAG and an item value of 2 the heal is 20. It is then limited to the health that
        // is missing: at 90 of 100 it becomes 10, and at full health no record is made.
        double amount = p.real("source_stats_mag") * Pass::value_of(items, "heal_when_buffed") / 5.0;
        amount = std::min(amount, p.real("target_max_health") - p.real("target_current_health"));
        if (amount <= 0.0) return;
        Dictionary r = Pass::make("heal_parent_from_source");
        r["source_id"] = p.source_id();
        r["amount"] = amount;
        p.record(r);
    }
};

void add_item_immunities(const Dictionary& items, Dictionary& resist) {
    // The value true is a placeholder, as resisted asks for the key alone.
    if (items.has("slow_immune")) resist[keys::status::SLOW] = true;
    if (items.has("stun_immune")) resist[keys::status::STUN] = true;
}

} // namespace

Dictionary CombatTagRules::check_damage_tags_data(const Dictionary& input) {
    Pass p(input);
    const Dictionary attack = p.dict("attack_tags");
    const bool heal = attack.has("heal");
    double d = p.real("damage");

    if (!heal && d > 0.0) d = fraction_damage(p, d);
    // Values between 0 and 1 leave the amount unchanged because the divisor is at least 1; a value
    // of 2 halves it. This runs after fraction_damage, so shares of health are scaled too.
    const double weak = Pass::value_of(attack, "weak");
    if (weak > 0.0) d /= std::max(weak, 1.0);
    const double strong = Pass::value_of(attack, "strong");
    if (strong > 0.0) d *= strong;

    d = heal ? heal_steps(p, d) : hit_steps(p, d);

    const double current = p.real("target_current_health");
    const double max_health = std::max(p.real("target_max_health", 1.0), 1.0);
    // Replaces whatever the steps worked out, but the records and status changes they made are
    // kept.
    if (attack.has("demi_heal")) d = max_health / 2.0;
    // The shield is granted when the amount would take the target past its maximum: 90 + 20
    // against 100 does, 80 + 20 does not. The absolute value makes the sign of the amount
    // irrelevant.
    if (attack.has("divine_shield") && std::fabs(d) + current > max_health) {
        p.simple_add(keys::status::SHIELD, -1);
        p.stat_source("shields_granted", int64_t(1));
    }
    // Tested after the shields, so a hit that was absorbed completely gives no charge.
    if (!heal && d > 0.0 && p.dict("passive_tags").has("pressure_reload") &&
        (p.flag("target_is_ascended") || p.flag("target_has_evolved")) &&
        p.status().has(keys::status::RELOADING)) {
        Dictionary r = Pass::make("set_current_charge");
        r["amount"] = 100.0;
        p.record(r);
    }
    // Rounding comes last, so thorns and the divine shield test used the exact amount. Halves go
    // away from zero: 2.5 becomes 3.
    d = std::round(d);

    Dictionary out;
    out["damage"] = d;
    out["status_tags"] = p.status();
    out["effects"] = p.effects();
    return out;
}

Dictionary CombatTagRules::check_targeted_tags_data(const Dictionary& input) {
    Pass p(input);
    // Both dictionaries are duplicated because entries are added to them below and the snapshot
    // must not change.
    Targeted t{p, p.dict("incoming_tags").duplicate(), p.dict("resistances").duplicate(), false, {}};
    add_item_immunities(p.dict("item_tags"), t.resist);

    const bool full = p.flag("full_path", true);
    if (full) {
        if (p.flag("target_is_hero")) {
            // Decided before the random debuff and the tag loop, since both depend on it.
            t.ignore_debuffs = p.roll("status_resist_chance") < p.real("status_resist_chance");
            const Dictionary maps = p.dict("active_map_mods");
            if (maps.has("scary_enemies") &&
                p.roll("scary_enemies") < Pass::value_of(maps, "scary_enemies") / 100.0) {
                p.special(keys::status::FEAR);
                p.add_status(keys::status::FEAR, 3);
            }
        }
        const std::string buff = p.text("chosen_random_buff");
        if (t.incoming.has("random_buff") && !buff.empty()) {
            // The chosen name joins the incoming tags with length 10 and intensity 5, replacing
            // values that were already there. The loop then treats it like any other tag.
            t.incoming[StringName(buff)] = int64_t(10);
            t.incoming[StringName(buff + "_intensity")] = int64_t(5);
        }
        const std::string debuff = p.text("chosen_random_debuff");
        if (!t.ignore_debuffs && t.incoming.has("random_debuff") && !debuff.empty()) {
            t.incoming[StringName(debuff)] = int64_t(10);
            t.incoming[StringName(debuff + "_intensity")] = int64_t(5);
        }
    }

    // The names are listed after the random tags went in; listed earlier, the loop would miss
    // them.
    const Array keys = t.incoming.keys();
    for (int64_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].is_text()) continue;
        const StringName tag = keys[i].as_string_name();
        if (full)
            t.full_tag(tag);
        else
            t.fast_tag(tag);
    }

    if (full) {
        if (!t.ignore_debuffs) t.full_debuffs();
        t.hero_attacker();
        t.heal_when_buffed();
    } else {
        // Here the explicit tag is tested before the roll, the reverse of full_debuffs. The else
        // keeps the target from being frozen twice.
        if (t.incoming.has(keys::status::FROZEN) && !t.resisted(keys::status::FROZEN))
            p.freeze();
        else if (t.chance("freeze_chance", keys::status::FROZEN))
            p.freeze();
        if (t.chance("stun_chance", keys::status::STUN)) p.add_status(keys::status::STUN, 6);
        t.marks(false);
    }

    Dictionary out;
    // Tells the caller whether the tags also carry an amount to deal or heal; this check does not
    // compute it.
    out["has_damage"] = t.incoming.has("damage") || t.incoming.has("heal");
    // The fast path reports an empty text even when it froze the target.
    out["special_text"] = Variant(full ? t.special_text : std::string());
    out["status_tags"] = p.status();
    out["effects"] = p.effects();
    return out;
}

} // namespace game
