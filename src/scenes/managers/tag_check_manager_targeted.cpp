// The targeted passes: what an arriving ability puts on its receiver (statuses, marks, element side
// effects, charge and coin effects) before and after its hit.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/random/global_rng.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/tag_follow_up_interface.h"
#include "resources/data_catalog.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/character.h"
#include "scenes/characters/mob_drops.h"
#include "scenes/managers/effect_manager.h"
#include "scenes/managers/tag_check_manager.h"
#include "scenes/managers/tag_check_manager_names.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// Lifetimes of the zones the targeted tags lay, in game seconds.
constexpr double BRAMBLES_LIFETIME_SEC = 12.0;
constexpr double DELIRIUM_LIFETIME_SEC = 8.0;
constexpr double SLOWING_AREA_LIFETIME_SEC = 16.0;

double num_field(const Dictionary& tags, const StringName& key) {
    return TagParser::number(tags, key);
}

// The lower limit of -1 lets a tag ask for a status without an end, since the countdown skips
// negative lengths. The upper limit keeps a huge tag value within a usable number of ticks.
int64_t ticks(const Variant& value) {
    return TagParser::to_whole(TagParser::number(value), -1, 1000000);
}

// The statuses the tag table adds for their value, recording the source under the same name.
std::span<const StringName* const> plain_status_tags() {
    const TagRuleNames& n = tag_rule_names();
    // Holds pointers to the shared names and is set up once, so the returned span stays valid
    // after the call. A name added here also reaches in_tag_table, which reads this list.
    static const StringName* const plain[] = {
        &n.evasive,    &n.parry_stance, &n.double_str, &n.double_dex,  &n.double_mag,
        &n.double_def, &n.def_up,       &n.goading,    &n.highlighted, &n.enchanted_damage,
        &n.moneybags,  &n.major_regen,  &n.riposte};
    return plain;
}

// Statuses the table adds only when the receiver does not resist them.
std::span<const StringName* const> resistible_status_tags() {
    const TagRuleNames& n = tag_rule_names();
    static const StringName* const list[] = {&n.slow,        &n.rooted, &n.curse, &n.strong_curse,
                                             &n.off_balance, &n.oily,   &n.wet,   &n.brittle};
    return list;
}

// Names are compared one by one, which is enough for lists this short and is reached only by tags
// that in_tag_table let through.
bool listed(std::span<const StringName* const> list, const StringName& key) {
    for (const StringName* p : list)
        if (*p == key) return true;
    return false;
}

bool is_plain_status_tag(const StringName& key) {
    return listed(plain_status_tags(), key);
}

bool is_resistible_status_tag(const StringName& key) {
    return listed(resistible_status_tags(), key);
}

// Every tag a group of the tag table knows (TargetedPostPass::apply_tag): most incoming tags (the
// damage kinds, the hit's own flags) are none of theirs and go past the table at one look-up.
bool in_tag_table(const StringName& key) {
    static const std::unordered_set<StringName> known = [] {
        const TagRuleNames& n = tag_rule_names();
        // Names that a group of the table tests for by hand. The two status lists are joined in
        // below, so a tag added to one of those needs no entry here.
        const StringName* const grouped[] = {&n.armor_break,    &n.buff,
                                             &n.burn,           &n.chain_lightning,
                                             &n.collect,        &n.command_warg,
                                             &n.command_wolf,   &n.confusion,
                                             &n.distract,       &n.draught_drop,
                                             &n.drop_coins,     &n.duel,
                                             &n.evasive,        &n.focus_me,
                                             &n.gain_power,     &n.gamble,
                                             &n.haste,          &n.ice_shield,
                                             &n.inspire,        &n.invulnerable,
                                             &n.item_chance,    &n.lifelink,
                                             &n.magma_fault,    &n.mob_brambles,
                                             &n.mob_confusion,  &n.poison,
                                             &n.potion_chance,  &n.regen,
                                             &n.reload,         &n.remove_buffs,
                                             &n.remove_debuffs, &n.remove_poison,
                                             &n.shield,         &n.slowing_area,
                                             &n.stun_if_wet,    &n.summon,
                                             &n.summon_buff,    &n.summon_doom_skeletons,
                                             &n.summon_turret,  &n.super_haste};
        std::unordered_set<StringName> out;
        for (std::span<const StringName* const> list :
             {std::span<const StringName* const>(grouped), plain_status_tags(), resistible_status_tags()})
            for (const StringName* name : list)
                out.insert(*name);
        return out;
    }();
    return known.contains(key);
}

// The receiver's items make it immune for the rest of its life: written into its resistances.
void write_item_immunities(const Dictionary& items, Dictionary& resistances) {
    // Each item flag becomes an entry under the name of the status it blocks. The passes ask only
    // whether the entry is there, so the value true is just a marker.
    const TagRuleNames& n = tag_rule_names();
    if (items.has(n.slow_immune)) resistances[n.slow] = Variant(true);
    if (items.has(n.stun_immune)) resistances[n.stun] = Variant(true);
    if (items.has(n.item_freeze_immune)) resistances[n.frozen] = Variant(true);
    if (items.has(n.item_burn_immune)) resistances[n.burn] = Variant(true);
}

template <size_t N> bool in_list(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

// The one tag handled before the hit is the bounty claim, so that it is already on the receiver,
// with its claimant recorded, when the hit lands. The base length of 1 lets it go at a coming
// countdown. Without the tag the statuses go back untouched.
Dictionary TagCheckManager::check_targeted_tags_pre(const Dictionary& status, const Dictionary& attack,
                                                    Character* sender) {
    const TagRuleNames& n = tag_rule_names();
    if (!attack.has(n.bounty_claim)) return status;
    parent_char->add_special_character_named(n.bounty_claim, sender);
    return add_status(status, n.bounty_claim, 1);
}

// One targeted pass after a hit on the rules' unit: the receiver's statuses as the pass changes them,
// the incoming tags (a copy once a random status is added), and what the pass reads of both sides.
class TargetedPostPass {
public:
    // Stats and items are kept as references and the ability name as a view, so the pass must not
    // outlive the call that made it. The rules must have a unit, which is taken here without a
    // test. A missing sender counts as not alive whatever the flag says.
    TargetedPostPass(TagCheckManager& rules, const Dictionary& status, const Dictionary& incoming,
                     const Dictionary& stats, const Dictionary& items, const Dictionary& resistances,
                     Character* from, bool sender_alive, int64_t cast_id, std::string_view ability_name,
                     RNG& rng)
        : rules_(rules), unit_(*rules.parent_char), n_(tag_rule_names()), rng_(rng), status_(status),
          incoming_(incoming), resistances_(resistances), stats_(stats), items_(items), from_(from),
          sender_alive_(sender_alive && from != nullptr), cast_id_(cast_id), ability_name_(ability_name) {}

    // The order carries meaning. Immunities are written before anything asks resists(), the ignore
    // roll is made before a random debuff is picked, and random statuses join the incoming tags
    // before these are walked, so that the later steps treat them like tags of the hit itself.
    CombatUnit::PostTagResult run(bool process) {
        // A random status goes onto a copy, never onto the request's own tags.
        if (incoming_.has(n_.random_buff) || incoming_.has(n_.random_debuff))
            incoming_ = incoming_.duplicate();
        write_item_immunities(items_, resistances_);
        // Mobs do not roll here, so ignore_debuff_ stays false for them.
        if (unit_.is_hero()) roll_hero_receiver();
        add_random_statuses();
        battle_ = unit_.character_manager != nullptr ? unit_.character_manager->tag_follow_ups() : nullptr;
        // Counted after the random statuses were added, so the table sees them too. The groups
        // change the statuses, not the incoming tags, and the indices therefore hold throughout
        // the walk.
        const int64_t count = incoming_.size();
        for (int64_t i = 0; i < count; ++i) {
            const StringName key = incoming_.key_at(i).as_string_name();
            if (in_tag_table(key)) apply_tag(key, incoming_.value_at(i));
        }
        // A hero who ignores debuffs skips the elements, the chances and the marks altogether,
        // including the combinations and the spreading to others. Support from the tag table has
        // been applied by then.
        if (!ignore_debuff_) {
            apply_elements();
            apply_chances();
            apply_marks();
        }
        // Depends on the sender alone: the bounce goes out even if the receiver ignored the
        // debuffs.
        if (from_ != nullptr && from_->is_hero()) bounce_skills();
        heal_when_buffed();
        // The text is whatever was written last, so a hit that both buffs and freezes reports
        // "FROZEN". The process flag is the caller's and is passed through.
        return {process, text_, status_};
    }

private:
    bool resists(const StringName& name) const { return resistances_.has(name); }
    // Remembers who put the status on. The per-second tick reads this back to name the attacker
    // behind poison and burn.
    void record(const StringName& tag) { unit_.add_special_character_named(tag, from_); }
    // A hit without a sender is simply not counted, so callers need no test of their own.
    void credit(std::string_view stat, double amount) {
        if (from_ != nullptr) from_->store_special_stat(stat, amount);
    }
    // The rules return the changed dictionary, and each of these helpers stores it back, so that
    // the next tag builds on the result of the one before.
    void add(const StringName& name, int64_t length) { status_ = rules_.add_status(status_, name, length); }
    void add_intensity(const StringName& name) { status_ = rules_.add_intensity(status_, incoming_, name); }
    void remove(const StringName& name) { status_ = rules_.remove_status(status_, name); }
    bool roll_below(double chance) { return rng_.randf(RNG::COMBAT) < chance; }
    // The incoming tag is there, the receiver does not resist what it inflicts, and its chance
    // (percent of the tag's value times per_point) comes up.
    bool chance_tag(const StringName& tag, const StringName& inflicts, double per_point) {
        // The roll comes last, so a random number is drawn only when the tag is there and not
        // resisted. A value of 30 at 0.01 per point gives a chance of 0.3.
        return incoming_.has(tag) && !resists(inflicts) && roll_below(num_field(incoming_, tag) * per_point);
    }

    // Hero receivers: the ignore-debuff roll, and fear from a scary map.
    void roll_hero_receiver() {
        // Each point of the item adds 20 percentage points to the skill's chance, so an item value
        // of 2 adds 0.4.
        const double chance = rules_.skill_percentage(n_.status_resist_chance) +
                              0.2 * num_field(items_, n_.item_ignore_debuffs);
        ignore_debuff_ = rng_.randf(RNG::COMBAT) <= chance;
        const Dictionary& mods = rules_.map_mods();
        // The map's value is a percentage: 10 means that one hit in ten also brings fear, with a
        // base length of 3.
        if (mods.has(n_.scary_enemies) &&
            rng_.randf(RNG::COMBAT) < num_field(mods, n_.scary_enemies) * 0.01) {
            record(n_.fear);
            add(n_.fear, 3);
        }
    }

    // A random buff or debuff the receiver has neither as a status nor among the incoming tags.
    template <class List> std::string_view pick_missing(const List& list) {
        // The buffer is reused from call to call on the same thread and must be emptied first. It
        // holds views of the catalog's texts, so the returned view does not depend on the buffer.
        thread_local std::vector<std::string_view> left; // kept room
        left.clear();
        for (std::string_view c : list)
            if (!incoming_.has(StringName(c)) && !status_.has(StringName(c))) left.push_back(c);
        // With every candidate already held or incoming there is nothing to pick. The empty name
        // makes add_random do nothing, and leaving here keeps the roll below from getting an upper
        // limit of -1.
        if (left.empty()) return {};
        return left[static_cast<size_t>(
            rng_.randi_range(RNG::COMBAT, 0, static_cast<int64_t>(left.size()) - 1))];
    }
    void add_random(std::string_view name) {
        if (name.empty()) return;
        const StringName key(name);
        // Only writes tags: length 10 and strength 5. The status itself is put on by the later
        // steps, under the same resistance rules as a tag the hit brought along.
        incoming_[key] = Variant(int64_t{10});
        incoming_[TagCheckManager::intensity_key(key)] = Variant(int64_t{5});
    }
    void add_random_statuses() {
        // The buff is picked first and is among the incoming tags by the time the debuff is
        // chosen.
        if (incoming_.has(n_.random_buff)) add_random(pick_missing(DataCatalog::buffs));
        if (incoming_.has(n_.random_debuff) && !ignore_debuff_)
            add_random(pick_missing(DataCatalog::control_debuffs));
    }

    // The tag table: each incoming tag, in the order of the incoming tags, by the first group that knows it.
    // A tag a group comes to know is listed in in_tag_table too, or it never reaches the groups.
    void apply_tag(const StringName& key, const Variant& value) {
        (void)(summon_tag(key, value) || zone_tag(key, value) || status_tag(key, value) ||
               support_tag(key, value) || charge_tag(key, value) || drop_tag(key, value) ||
               follow_up_tag(key, value));
    }

    // A zone's lifetime is in game seconds and the zone counts it down at the game speed, so it is not
    // divided by the speed here too (that made a zone at speed 5 last a fifth of its game time).
    void summon_for(std::string_view record_path, int64_t fleeting, bool always_personal) {
        if (battle_ == nullptr) return;
        // Noted before the summoning so that a unit which already had a personal summon keeps it.
        // With always_personal false and no summon at first, three calls in a row make the first
        // one personal and leave the other two unlinked.
        const bool had = unit_.relations().personal_summon() != nullptr;
        // The new summon takes the personal place only if that is still free afterwards, since the
        // place is looked at again once summon_hero has returned.
        Character* made = battle_->summon_hero(&unit_, record_path, fleeting);
        if (made != nullptr && (!had || always_personal) && unit_.relations().personal_summon() == nullptr)
            unit_.relations().set_personal_summon(made);
    }
    void command_pet(const StringName& key) {
        // For a hero without a pet the command calls one; with an active pet it readies that pet.
        // An inactive pet is neither replaced nor changed.
        if (!unit_.is_hero()) return;
        Character* pet = unit_.relations().personal_summon();
        if (pet == nullptr) {
            summon_for(key == n_.command_wolf ? "resources/mobs/animals/direwolf"
                                              : "resources/mobs/animals/warg",
                       0, true);
        } else if (pet->active) {
            // Must come before the bar is filled, because the excess is half of what the pet had:
            // a charge of 60 leaves 30 as excess. The other way round it would be half of a full
            // bar.
            pet->casting().set_excess_charge(pet->casting().current_charge() / 2.0);
            pet->casting().set_current_charge(Character::FULL_BAR);
        }
    }
    // Like every group, returns true for a key it knows even if nothing could be done, for example
    // without a battle. That ends the search, so a later group does not see the key.
    bool summon_tag(const StringName& key, const Variant& value) {
        if (key == n_.gamble) {
            if (from_ != nullptr && from_->is_hero() && battle_ != nullptr)
                battle_->spawn_dice(stats_, from_);
        } else if (key == n_.summon) {
            if (battle_ != nullptr) battle_->summon_mob(value.as_string(), from_);
        } else if (key == n_.summon_doom_skeletons) {
            // Three separate summons with 40 as their fleeting value. The first becomes the
            // personal summon if the unit had none.
            for (int s = 0; s < 3; ++s)
                summon_for("resources/mobs/undead/doom_skeleton_mage", 40, false);
        } else if (key == n_.command_wolf || key == n_.command_warg) {
            command_pet(key);
        } else if (key == n_.summon_turret) {
            static constexpr std::string_view TURRET = "resources/heroes/element_update_heroes/turret";
            // The first turret takes the personal place and is given 30. While that place is
            // filled, further ones go straight to the battle with 45 and are not linked here.
            if (unit_.relations().personal_summon() == nullptr)
                summon_for(TURRET, 30, true);
            else if (battle_ != nullptr)
                battle_->summon_hero(&unit_, TURRET, 45);
        } else {
            return false;
        }
        return true;
    }
    bool zone_tag(const StringName& key, const Variant& value) {
        if (key == n_.mob_brambles || key == n_.mob_confusion) {
            if (battle_ != nullptr && battle_->has_zones()) {
                // The two tags share one call and differ in what the zone inflicts, its name and
                // its lifetime: brambles root and slow, delirium confuses.
                const bool brambles = key == n_.mob_brambles;
                static const Dictionary bramble_tags{{StringName(keys::status::ROOTED), int64_t{5}},
                                                     {StringName(keys::status::SLOW), int64_t{5}}};
                static const Dictionary delirium_tags{{StringName(keys::status::CONFUSION), int64_t{5}}};
                battle_->spawn_zones_random(TagParser::to_whole(TagParser::number(value), 0, 1000),
                                            brambles ? bramble_tags : delirium_tags,
                                            brambles ? "brambles" : "delirium", from_,
                                            brambles ? BRAMBLES_LIFETIME_SEC : DELIRIUM_LIFETIME_SEC);
            }
        } else if (key == n_.slowing_area) {
            if (battle_ != nullptr && battle_->has_zones()) {
                static const Dictionary slow_tags{{StringName(keys::status::SLOW), int64_t{8}}};
                // Laid at the receiver itself, unlike the zones above, which are scattered at
                // random.
                battle_->spawn_zone_at(&unit_, slow_tags, "slow", from_, 0.8, SLOWING_AREA_LIFETIME_SEC);
            }
        } else if (key == n_.collect) {
            if (battle_ != nullptr) {
                const double found = battle_->collect_coins(&unit_);
                // Credited to the receiver, who does the collecting, and not to the sender as
                // credit() would do.
                if (found > 0.0) unit_.store_special_stat("coins_found", found);
            }
        } else {
            return false;
        }
        return true;
    }
    // Statuses put on or taken off the receiver as the tag says.
    bool status_tag(const StringName& key, const Variant& value) {
        // Both tags put on the same status, buff. They differ in the statistic: summon_buff on a
        // summon counts under summons_buffed, while on any other unit the next branch counts it
        // under heroes_buffed.
        if (key == n_.buff || (key == n_.summon_buff && unit_.is_summon)) {
            credit(key == n_.buff ? "heroes_buffed" : "summons_buffed", 1.0);
            record(n_.buff);
            add(n_.buff, ticks(value));
            text_ = "BUFFED";
        } else if (key == n_.summon_buff) {
            credit("heroes_buffed", 1.0);
            record(n_.buff);
            add(n_.buff, ticks(value));
            text_ = "BUFFED";
        } else if (key == n_.remove_poison) {
            // The cure is credited only if there was poison to remove.
            if (status_.has(n_.poison)) {
                credit("poison_cured", 1.0);
                remove(n_.poison);
            }
        } else if (is_plain_status_tag(key)) {
            record(key);
            // evasive is the one tag in this list whose status has another name, evade_next. The
            // rest are stored under the tag's own name.
            add(key == n_.evasive ? n_.evade_next : key, ticks(value));
        } else if (key == n_.stun_if_wet) {
            // Looks at the statuses as they are at this moment. Tags are handled in their incoming
            // order, so a wet tag placed earlier in the same hit already counts.
            if (status_.has(n_.wet) && !resists(n_.stun)) {
                credit("targets_stunned", 1.0);
                record(n_.stun);
                add(n_.stun, 4);
            }
        } else if (is_resistible_status_tag(key)) {
            if (!resists(key)) {
                record(key);
                add(key, ticks(value));
            }
        } else if (key == n_.lifelink || key == n_.regen || key == n_.confusion || key == n_.poison ||
                   key == n_.burn) {
            // lifelink needs a living sender and regen has no condition. Confusion, poison and
            // burn are stopped when a hero's ignore roll came up. A resistance blocks any of the
            // five.
            const bool allowed = key == n_.lifelink ? sender_alive_
                                 : key == n_.regen  ? true
                                                    : !ignore_debuff_;
            if (allowed && !resists(key)) {
                record(key);
                add(key, ticks(value));
                add_intensity(key);
                if (key == n_.burn && status_.has(n_.frozen)) unit_.unfreeze();
            }
        } else {
            return false;
        }
        return true;
    }
    // Support the receiver gets: assists, haste, protection and power.
    bool support_tag(const StringName& key, const Variant& value) {
        if (key == n_.inspire) {
            // assist is put on for one tick and has no icon, as add_status keeps it off the row.
            add(n_.assist, 1);
            record(n_.assist);
            const double added =
                std::min(Character::FULL_BAR - unit_.casting().current_charge(), TagParser::number(value));
            // The gain was limited to the room left in the bar: a value of 50 on a hero 20 short
            // of full gives 20. Below one point nothing is added, credited or shown.
            if (added >= 1.0) {
                unit_.casting().set_current_charge(unit_.casting().current_charge() + added);
                credit("charged_heroes", std::round(added));
                text_ = "INSPIRED";
            }
        } else if (key == n_.haste || key == n_.super_haste) {
            // The old speed statuses go first, because remove_status puts the animation back to
            // its default speed. Setting the haste speed before that would lose it again.
            // super_haste also replaces haste, but haste does not remove super_haste.
            remove(n_.slow);
            if (key == n_.super_haste) remove(n_.haste);
            credit("targets_hasted", 1.0);
            unit_.change_animation_speed(Character::HASTE_SCALE, -1.0, true);
            record(key);
            add(key, ticks(value));
        } else if (key == n_.invulnerable) {
            record(n_.invulnerable);
            add(key, ticks(value));
        } else if (key == n_.shield || key == n_.ice_shield) {
            // A length of -1 means that the countdown does not touch the shield, so it stays until
            // something else takes it off.
            add(key, -1);
            credit("shields_granted", 1.0);
        } else if (key == n_.duel) {
            add(n_.duel, ticks(value));
        } else if (key == n_.gain_power) {
            // Power already held grows by the tag's value: 3 and a tag of 2 give 5. The first
            // time, the status is put on without an end and its strength comes from the incoming
            // power_intensity, or is 1 without one.
            if (const Variant* power = status_.getptr(n_.power_intensity)) {
                status_[n_.power_intensity] = Variant(TagParser::number(*power) + TagParser::number(value));
            } else {
                add(n_.gain_power, -1);
                add_intensity(n_.gain_power);
            }
        } else {
            return false;
        }
        return true;
    }
    // The receiver's ammunition, charge and target.
    bool charge_tag(const StringName& key, const Variant& value) {
        if (key == n_.reload) {
            // Sets the ammunition to 1, it does not add to what is there.
            unit_.growth().set_ammunition(1);
        } else if (key == n_.distract) {
            // Charge is taken away down to 0 and no further: 30 less a value of 50 leaves 0.
            unit_.casting().set_current_charge(
                std::max(unit_.casting().current_charge() - TagParser::number(value), 0.0));
        } else if (key == n_.focus_me) {
            // The sender becomes the receiver's target. The reference is weak, so being targeted
            // does not keep the sender in existence.
            unit_.casting().set_current_target(engine::WeakRef<Character>(from_));
        } else {
            return false;
        }
        return true;
    }
    void item_find(const Variant& value) {
        const double chance = TagParser::number(value);
        // 100 is a sure find and makes no roll. Other values are divided by 150, so 75 is a chance
        // of one half. The roll uses the loot stream, which leaves the combat rolls undisturbed.
        const bool dropped = chance == 100.0 || rng_.randf(RNG::LOOT) <= chance / 150.0;
        if (dropped) {
            MobDrops::drop_item(unit_, 1);
            credit("items_found", 1.0);
        }
        // A fish now and then, more often after a find; only a look, so the process-wide generator.
        if (engine::global_rng().randf() < (dropped ? 0.5 : 0.05) && unit_.is_inside_tree())
            if (EffectServiceInterface* effects = unit_.battle_effects("the item finds of the tag rules"))
                effects->spawn_fish(unit_.get_global_position());
    }
    // Drops from the receiver, and what the tag strips off it.
    bool drop_tag(const StringName& key, const Variant& value) {
        if (key == n_.drop_coins) {
            // The chance depends on the receiver, a quarter for a hero and a half for a mob, and
            // not on the tag's value.
            if (rng_.randf(RNG::COMBAT) < (unit_.is_hero() ? 0.25 : 0.5)) unit_.spawn_coins(true);
        } else if (key == n_.item_chance) {
            item_find(value);
        } else if (key == n_.draught_drop) {
            MobDrops::drop_potion(unit_, 5, TagParser::to_whole(TagParser::number(value), 0, 1000));
        } else if (key == n_.potion_chance) {
            if (rng_.randf(RNG::COMBAT) < 0.5) MobDrops::drop_potion(unit_, 1, 1);
        } else if (key == n_.remove_debuffs || key == n_.remove_buffs) {
            remove_matching(key == n_.remove_debuffs);
        } else if (key == n_.armor_break) {
            credit("armor_breaks", TagParser::number(value));
            record(n_.armor_break);
            // Each call of add() puts on one more stack, so a tag of 3 needs three calls. The
            // bound keeps a huge value from running the loop without limit.
            const int64_t times = TagParser::to_whole(TagParser::number(value), 0, 1000);
            for (int64_t t = 0; t < times; ++t)
                add(n_.armor_break, -1);
        } else {
            return false;
        }
        return true;
    }
    // Names are gathered first and removed afterwards, since removal erases entries from the
    // dictionary being walked. Each removed status is credited once.
    void remove_matching(bool debuffs) {
        std::vector<StringName> matching;
        for (int64_t s = 0; s < status_.size(); ++s) {
            const StringName held = status_.key_at(s).as_string_name();
            if (debuffs ? in_list(DataCatalog::debuffs, held.str())
                        : in_list(DataCatalog::buffs, held.str())) {
                matching.push_back(held);
                credit(debuffs ? "debuffs_removed" : "buffs_removed", 1.0);
            }
        }
        for (const StringName& held : matching)
            remove(held);
    }
    // Hits that go on from the receiver to others.
    bool follow_up_tag(const StringName& key, const Variant& value) {
        if (key == n_.chain_lightning) {
            // Rolls above 0.6 pass, which is a chance of about 40 percent. Magma fault below has
            // no roll.
            if (rng_.randf(RNG::COMBAT) > 0.6 && from_ != nullptr && battle_ != nullptr)
                battle_->spawn_chain_lightning(from_, &unit_, stats_, cast_id_, ability_name_,
                                               TagParser::number(value));
        } else if (key == n_.magma_fault) {
            if (from_ != nullptr && battle_ != nullptr)
                battle_->spawn_magma_fault(from_, &unit_, stats_, cast_id_, ability_name_);
        } else {
            return false;
        }
        return true;
    }

    void freeze() {
        status_ = rules_.apply_freeze(from_, status_);
        text_ = "FROZEN";
    }
    void combine(std::string_view element) {
        rules_.check_combination_tags(from_, stats_, cast_id_, ability_name_, element, incoming_, status_,
                                      resistances_);
    }
    // The three elements with their own side effects, the oil ignition, and freezing.
    void apply_elements() {
        // Resisting the element stops the combination as well as the burn. The combination runs
        // before the burn is put on, so it works with the statuses held before this hit's own burn
        // roll.
        if (incoming_.has(n_.fire) && !resists(n_.fire)) {
            combine("fire");
            // Resistance to fire and resistance to burn are separate: a receiver immune only to
            // burn still gets the combination.
            if (!resists(n_.burn) && rng_.randf(RNG::COMBAT) <= TagCheckManager::ELEM_INFLICT_CHANCE) {
                record(n_.burn);
                // The strength goes in before the status, so that the icon row, which add_status
                // updates, can already read it.
                add_intensity(n_.burn);
                add(n_.burn, 3);
                // Goes through remove_status, which thaws the unit and also clears the entry and
                // its icon.
                if (status_.has(n_.frozen)) remove(n_.frozen);
            }
        }
        if (incoming_.has(n_.lightning) && !resists(n_.lightning)) {
            combine("lightning");
            // As with fire, the combination has already run when the stun is rolled, and a
            // resistance to stun alone does not stop it.
            if (!resists(n_.stun) && rng_.randf(RNG::COMBAT) <= TagCheckManager::ELEM_INFLICT_CHANCE) {
                credit("targets_stunned", 1.0);
                record(n_.stun);
                add(n_.stun, 3);
            }
        }
        if (incoming_.has(n_.ice) && !resists(n_.ice)) {
            combine("ice");
            // A frozen receiver is not slowed on top. The tests stand before the roll, so no
            // random number is spent on a slow that could not land.
            if (!status_.has(n_.frozen) && !resists(n_.slow) &&
                rng_.randf(RNG::COMBAT) <= TagCheckManager::ELEM_INFLICT_CHANCE) {
                credit("targets_slowed", 1.0);
                record(n_.slow);
                add(n_.slow, 3);
            }
        }
        if (incoming_.has(n_.ignite_oily)) combine("ignite_oily");
        // The two ways to freeze exclude each other, so a hit freezes at most once. A failed
        // chance still leaves the plain frozen tag to do it.
        if (chance_tag(n_.freeze_chance, n_.frozen, 0.01)) {
            freeze();
        } else if (incoming_.has(n_.frozen) && !resists(n_.frozen)) {
            freeze();
        }
    }
    // Every unit near the receiver takes the status for six ticks.
    void spread(double distance, std::string_view what) {
        if (battle_ == nullptr) return;
        std::vector<Character*> near;
        battle_->nearby_characters(&unit_, distance, near);
        // The receiver itself is left out: the spread is meant for those around it, and the search
        // may list the unit it started from.
        for (Character* other : near)
            if (other != nullptr && other != &unit_) other->add_forced_status(what, 6);
    }
    // A hero's hit on a mob may leave it oily, brittle or wet.
    void hero_on_mob_chances() {
        // Each status is rolled on its own, so one hit can leave several of them, each with a base
        // length of 5.
        if (chance_tag(n_.oily_chance, n_.oily, 0.01)) {
            record(n_.oily);
            add(n_.oily, 5);
        }
        if (chance_tag(n_.brittle_chance, n_.brittle, 0.01)) {
            record(n_.brittle);
            add(n_.brittle, 5);
        }
        // Here a point is worth five percent instead of one: a value of 6 gives 0.3, and 20 is
        // certain.
        if (chance_tag(n_.wet_chance, n_.wet, 0.05)) {
            record(n_.wet);
            add(n_.wet, 5);
        }
    }
    // The chances of the incoming tags, and the statuses spread around the receiver.
    void apply_chances() {
        // These three chances count only for a hero hitting a mob. The others below apply
        // whichever side the sender is on.
        if (from_ != nullptr && from_->is_hero() && !unit_.is_hero()) hero_on_mob_chances();
        if (chance_tag(n_.burn_chance, n_.burn, 0.01)) {
            record(n_.burn);
            // Strength before status, as for the burn from fire, so that the icon shows it.
            add_intensity(n_.burn);
            add(n_.burn, 5);
            if (status_.has(n_.frozen)) unit_.unfreeze();
        }
        if (incoming_.has(n_.oily_area)) spread(80.0, keys::status::OILY);
        // A receiver that resists the curse also stops it from spreading to its neighbours. The
        // oil above has no such test.
        if (incoming_.has(n_.curse_spread) && !resists(n_.curse)) spread(30.0, keys::status::CURSE);
        // A plain stun tag is certain and brings its own length. The chance is looked at only
        // without it and gives a fixed base length of 6, so a hit stuns once at most.
        if (incoming_.has(n_.stun) && !resists(n_.stun)) {
            credit("targets_stunned", 1.0);
            record(n_.stun);
            add(n_.stun, ticks(incoming_.get(n_.stun)));
        } else if (chance_tag(n_.stun_chance, n_.stun, 0.01)) {
            credit("targets_stunned", 1.0);
            record(n_.stun);
            add(n_.stun, 6);
        }
        // The effect of doom lies in the per-second tick, which brings the health down to three
        // quarters of the maximum while the status is held.
        if (chance_tag(n_.doom_chance, n_.doom, 0.01)) {
            credit("targets_doomed", 1.0);
            record(n_.doom);
            add(n_.doom, 6);
        }
        if (chance_tag(n_.curse_chance, n_.curse, 0.01)) {
            credit("targets_cursed", 1.0);
            record(n_.curse);
            add(n_.curse, 6);
        }
    }
    // The tag's value is the length of the mark. The strong marks arrive here without a resistance
    // test.
    void add_mark(const StringName& mark) {
        credit("targets_marked", 1.0);
        record(mark);
        add(mark, ticks(incoming_.get(mark)));
    }
    // Marks: the three strong marks stack with one another; the plain mark only on an unmarked unit.
    void apply_marks() {
        // Any strong mark in the hit ends the step, so a plain mark in the same hit is dropped.
        const bool strong_marks = incoming_.has(n_.aegis_mark) || incoming_.has(n_.reverberating_mark) ||
                                  incoming_.has(n_.runic_mark);
        if (incoming_.has(n_.aegis_mark)) add_mark(n_.aegis_mark);
        if (incoming_.has(n_.reverberating_mark)) add_mark(n_.reverberating_mark);
        if (incoming_.has(n_.runic_mark)) add_mark(n_.runic_mark);
        if (strong_marks) return;
        // A strong mark from an earlier hit also keeps the plain one off.
        const bool carries =
            status_.has(n_.runic_mark) || status_.has(n_.aegis_mark) || status_.has(n_.reverberating_mark);
        if (incoming_.has(n_.marked) && !resists(n_.marked)) {
            // A marked tag blocked by a strong mark ends here: it does not fall through to the
            // marked_on_hit roll.
            if (!carries) add(n_.marked, ticks(incoming_.get(n_.marked)));
        } else if (incoming_.has(n_.marked_on_hit) && !unit_.is_hero() && from_ != nullptr &&
                   from_->is_hero() && !resists(n_.marked) && !carries &&
                   roll_below(0.02 * num_field(incoming_, n_.marked_on_hit))) {
            // Reached by a hero's hit on an unmarked mob when the roll comes up. Each point of
            // marked_on_hit is worth two percent, so 10 gives one chance in five.
            add(n_.marked, 5);
        }
    }

    // The hero source's bounce skills: the magic repetition and the ricochet shot.
    void bounce_skills() {
        const Dictionary& ast = rules_.skills();
        // A hit that carries the bounce tag starts no further bounce here, which keeps one bounce
        // from setting off the next without end.
        if (from_->chara_type == keys::MAG && !incoming_.has(n_.bounce) && !incoming_.has(n_.no_aoe) &&
            ast.has(n_.key_arcane_repetition)) {
            // Certain with mod_predicted_outcome, otherwise one half. The same number is passed on
            // to the bounce.
            const double chance = ast.has(n_.mod_predicted_outcome) ? 1.0 : 0.5;
            if (rng_.randf(RNG::COMBAT) <= chance) {
                if (battle_ != nullptr)
                    battle_->spawn_bounce(from_, &unit_, stats_, incoming_, cast_id_, ability_name_, 1.0, 1,
                                          1, chance, 1, 200);
                if (ast.has(n_.mod_invigorating_magic)) {
                    // While the sender is using its ability the bar is busy, so the gain goes to
                    // the excess, where the larger value wins: with a gain of 20, an excess of 10
                    // becomes 20 and one of 30 stays. Otherwise it is added to the current charge.
                    const double v = num_field(ast, n_.mod_invigorating_magic);
                    if (from_->casting().using_ability())
                        from_->casting().set_excess_charge(std::max(v, from_->casting().excess_charge()));
                    else
                        from_->casting().set_current_charge(from_->casting().current_charge() + v);
                }
            }
        }
        if (from_->chara_type == keys::DEX && !incoming_.has(n_.bounce) && !incoming_.has(n_.aoe) &&
            !incoming_.has(n_.no_aoe) && ast.has(n_.key_ricochet_shot) && battle_ != nullptr) {
            // The skill and its mod add up, for example 2 + 1 = 3. Unlike the magic repetition
            // there is no roll at this point, and hits tagged aoe are excluded too.
            const int64_t most =
                static_cast<int64_t>(num_field(ast, n_.key_ricochet_shot) + num_field(ast, n_.mod_trickshot));
            battle_->spawn_bounce(from_, &unit_, stats_, incoming_, cast_id_, ability_name_, 0.75,
                                  ast.has(n_.mod_perfect_bounce) ? 3 : 1, most, 0.65, 0, 120);
        }
    }

    // The receiver's heal-when-buffed item heals it from the source's magic when a buff arrives.
    void heal_when_buffed() {
        // Healing hits and thrill do not trigger the item, and without a sender there is no magic
        // to reckon from.
        if (incoming_.has(n_.heal) || !items_.has(n_.heal_when_buffed) || incoming_.has(n_.thrill) ||
            from_ == nullptr)
            return;
        bool any_buff = false;
        // Searches the incoming tags, not the statuses, so a random buff added earlier in the pass
        // counts. The walk stops at the first buff.
        for (int64_t i = 0; i < incoming_.size() && !any_buff; ++i)
            any_buff = in_list(DataCatalog::buffs, incoming_.key_at(i).as_string_name().str());
        if (!any_buff) return;
        // The sender's magic times a fifth of the item's value: 50 magic and an item of 2 give 20.
        // It is then cut to the missing health, so the sender is credited for what is really
        // healed.
        const double amount =
            num_field(from_->growth().stats(), n_.mag) * (num_field(items_, n_.heal_when_buffed) / 5.0);
        const double real = std::min(amount, unit_.max_health - unit_.current_health);
        if (real > 0.0) {
            from_->store_stat(keys::HEALING_DEALT, real);
            unit_.heal(real, 0.0, false, true);
        }
    }

    TagCheckManager& rules_;
    Character& unit_;
    const TagRuleNames& n_;
    RNG& rng_;
    // The working statuses. Each step replaces them, and run() returns them at the end.
    Dictionary status_;
    // Starts as the request's tags and is duplicated before a random status is written into it.
    Dictionary incoming_;
    Dictionary resistances_;
    // Belongs to the caller, as the items below do, and is only read.
    const Dictionary& stats_;
    const Dictionary& items_;
    Character* from_;
    // Read for lifelink alone, which needs a living sender at the other end.
    bool sender_alive_;
    int64_t cast_id_;
    std::string_view ability_name_;
    // Null outside a battle, and null until run() sets it just before the tag table. Steps that
    // need it test it first.
    TagFollowUpInterface* battle_ = nullptr;
    // Can become true only through the roll for hero receivers.
    bool ignore_debuff_ = false;
    std::string text_;
};

// The gate in front of the full pass. The first part of the result says whether the hit carries
// damage or healing, and it is filled in even when the pass is skipped.
CombatUnit::PostTagResult TagCheckManager::check_targeted_tags_post(
    const Dictionary& status, const Dictionary& incoming, const Dictionary& stats, const Dictionary& items,
    const Dictionary& resistances, Character* from, bool target_alive, bool hit_connected, bool sender_alive,
    int64_t cast_id, std::string_view ability_name) {
    const TagRuleNames& n = tag_rule_names();
    const bool process = incoming.has(n.damage) || incoming.has(n.heal);
    // A dead target or a missed hit takes nothing, unless the ability is unstoppable, which
    // carries on in both cases.
    if (!incoming.has(n.unstoppable) && (!target_alive || !hit_connected))
        return {process, std::string(), status};
    RNG* rng = random();
    if (rng == nullptr) return {process, std::string(), status};
    // The pass object lives for this one statement, which is what allows it to hold references to
    // the arguments.
    return TargetedPostPass(*this, status, incoming, stats, items, resistances, from, sender_alive, cast_id,
                            ability_name, *rng)
        .run(process);
}

// A shorter pass for the same request. It has no hero rolls, random statuses, elements, zones or
// bounces, records the sender itself for marks alone, and returns an empty text. A tag that should
// work in both passes has to be added to both.
CombatUnit::PostTagResult TagCheckManager::check_targeted_tags_fast(
    const Dictionary& status_in, const Dictionary& incoming, const Dictionary& stats, const Dictionary& items,
    const Dictionary& resistances_in, Character* from, int64_t, std::string_view) {
    const TagRuleNames& n = tag_rule_names();
    Dictionary status = status_in;
    Dictionary resistances = resistances_in;
    Character& unit = *parent_char;
    const bool process = incoming.has(n.damage) || incoming.has(n.heal);
    // Has to come before the loop, because resists() reads the dictionary this fills.
    write_item_immunities(items, resistances);
    auto resists = [&](const StringName& name) { return resistances.has(name); };
    auto credit = [&](std::string_view stat, double amount) {
        if (from != nullptr) from->store_special_stat(stat, amount);
    };
    TagFollowUpInterface* battle =
        unit.character_manager != nullptr ? unit.character_manager->tag_follow_ups() : nullptr;
    (void)stats;
    // There is no look-up in front of this chain: a tag that no branch names simply falls through.
    for (int64_t i = 0; i < incoming.size(); ++i) {
        const StringName key = incoming.key_at(i).as_string_name();
        const Variant& value = incoming.value_at(i);
        if (key == n.summon) {
            if (battle != nullptr) battle->summon_mob(value.as_string(), from);
        } else if (key == n.buff || key == n.evasive || key == n.parry_stance || key == n.def_up ||
                   key == n.off_balance || key == n.oily || key == n.wet || key == n.brittle ||
                   key == n.burn) {
            // These are added for their value without a resistance test, burn included, and burn
            // gets no strength here.
            status = add_status(status, key == n.evasive ? n.evade_next : key, ticks(value));
        } else if (key == n.lifelink || key == n.regen || key == n.confusion || key == n.poison) {
            // The only condition in this pass is the resistance: there is no ignore roll, and
            // lifelink does not ask for a living sender.
            if (!resists(key)) {
                status = add_status(status, key, ticks(value));
                status = add_intensity(status, incoming, key);
            }
        } else if (key == n.haste || key == n.super_haste) {
            // Same order as in the full pass: removing a speed status resets the animation speed,
            // so the haste speed has to be set after it.
            status = remove_status(status, n.slow);
            if (key == n.super_haste) status = remove_status(status, n.haste);
            credit("targets_hasted", 1.0);
            unit.change_animation_speed(Character::HASTE_SCALE, -1.0, true);
            status = add_status(status, key, ticks(value));
        } else if (key == n.invulnerable) {
            status = add_status(status, key, ticks(value));
        } else if (key == n.shield || key == n.ice_shield) {
            status = add_status(status, key, -1);
            credit("shields_granted", 1.0);
        } else if (key == n.reload) {
            unit.growth().set_ammunition(1);
        } else if (key == n.armor_break) {
            const int64_t times = TagParser::to_whole(TagParser::number(value), 0, 1000);
            // One call for each stack, as in the full pass.
            for (int64_t t = 0; t < times; ++t)
                status = add_status(status, n.armor_break, -1);
        }
    }
    // The chances roll only when the hit carries them.
    auto roll_below = [this](double chance) {
        // The streams are fetched at the roll, so a pass without them still applies everything
        // that is certain, and a chance counts as missed.
        RNG* rng = random();
        return rng != nullptr && rng->randf(RNG::COMBAT) < chance;
    };
    // The certain freeze is tested first, so no random number is drawn when the outcome is already
    // settled.
    if (incoming.has(n.frozen) && !resists(n.frozen))
        status = apply_freeze(from, status);
    else if (incoming.has(n.freeze_chance) && !resists(n.frozen) &&
             roll_below(num_field(incoming, n.freeze_chance) * 0.01))
        status = apply_freeze(from, status);
    if (incoming.has(n.stun_chance) && !resists(n.stun) &&
        roll_below(num_field(incoming, n.stun_chance) * 0.01))
        status = add_status(status, n.stun, 6);
    auto add_mark = [&](const StringName& mark) {
        credit("targets_marked", 1.0);
        unit.add_special_character_named(mark, from);
        status = add_status(status, mark, ticks(incoming.get(mark)));
    };
    // The same rule as in the full pass: strong marks stack with one another, while the plain mark
    // needs a hit without them and a receiver that carries none.
    const bool strong_marks =
        incoming.has(n.aegis_mark) || incoming.has(n.reverberating_mark) || incoming.has(n.runic_mark);
    if (incoming.has(n.aegis_mark)) add_mark(n.aegis_mark);
    if (incoming.has(n.reverberating_mark)) add_mark(n.reverberating_mark);
    if (incoming.has(n.runic_mark)) add_mark(n.runic_mark);
    if (!strong_marks && incoming.has(n.marked) && !resists(n.marked) && !status.has(n.runic_mark) &&
        !status.has(n.aegis_mark) && !status.has(n.reverberating_mark))
        status = add_status(status, n.marked, ticks(incoming.get(n.marked)));
    return {process, std::string(), status};
}

} // namespace game
