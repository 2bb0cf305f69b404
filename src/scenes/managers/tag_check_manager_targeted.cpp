// The targeted passes: what an arriving ability puts on its receiver (statuses, marks, element side
// effects, charge and coin effects) before and after its hit.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/random/global_rng.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/tag_follow_up_interface.h"
#include "resources/data_catalog.h"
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

double num(const Dictionary& tags, const StringName& key) {
    return TagParser::number(tags, key);
}

int64_t ticks(const Variant& value) {
    return TagParser::to_whole(TagParser::number(value), -1, 1000000);
}

// The statuses the tag table adds for their value, recording the source under the same name.
bool is_plain_status_tag(const StringName& key) {
    const TagRuleNames& n = tag_rule_names();
    static const StringName* const plain[] = {
        &n.evasive,    &n.parry_stance, &n.double_str, &n.double_dex,  &n.double_mag,
        &n.double_def, &n.def_up,       &n.goading,    &n.highlighted, &n.enchanted_damage,
        &n.moneybags,  &n.major_regen,  &n.riposte};
    for (const StringName* p : plain)
        if (*p == key) return true;
    return false;
}

// Statuses the table adds only when the receiver does not resist them.
bool is_resistible_status_tag(const StringName& key) {
    const TagRuleNames& n = tag_rule_names();
    static const StringName* const list[] = {&n.slow,        &n.rooted, &n.curse, &n.strong_curse,
                                             &n.off_balance, &n.oily,   &n.wet,   &n.brittle};
    for (const StringName* p : list)
        if (*p == key) return true;
    return false;
}

// The receiver's items make it immune for the rest of its life: written into its resistances.
void write_item_immunities(const Dictionary& items, Dictionary& resistances) {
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

Dictionary TagCheckManager::check_targeted_tags_pre(const Dictionary& status, const Dictionary& attack,
                                                    Character* sender) {
    const TagRuleNames& n = tag_rule_names();
    if (!attack.has(n.bounty_claim)) return status;
    parent_char->add_special_character("bounty_claim", sender);
    return add_status(status, n.bounty_claim, 1);
}

CombatUnit::PostTagResult TagCheckManager::check_targeted_tags_post(
    const Dictionary& status_in, const Dictionary& incoming_in, const Dictionary& stats,
    const Dictionary& items, const Dictionary& resistances_in, Character* from, bool target_alive,
    bool hit_connected, bool sender_alive, int64_t cast_id, std::string_view ability_name) {
    const TagRuleNames& n = tag_rule_names();
    Dictionary status = status_in;
    Dictionary incoming = incoming_in;
    Dictionary resistances = resistances_in;
    Character& unit = *parent_char;
    RNG& rng = RNG::singleton();
    const Dictionary& ast = skills();
    std::string text;

    // 1-2. Source and gate.
    sender_alive = sender_alive && from != nullptr;
    const bool process = incoming.has(n.damage) || incoming.has(n.heal);
    if (!incoming.has(n.unstoppable) && (!target_alive || !hit_connected))
        return {process, std::string(), status};
    // 3. A random status goes onto a copy, never onto the request's own tags.
    if (incoming.has(n.random_buff) || incoming.has(n.random_debuff)) incoming = incoming.duplicate();
    // 4. Item immunities.
    write_item_immunities(items, resistances);
    auto resists = [&](const StringName& name) { return resistances.has(name); };
    auto record = [&](std::string_view tag) { unit.add_special_character(tag, from); };
    auto credit = [&](std::string_view stat, double amount) {
        if (from != nullptr) from->store_special_stat(stat, amount);
    };

    // 5. Hero receivers: the ignore-debuff roll, and fear from a scary map.
    bool ignore_debuff = false;
    if (unit.is_hero()) {
        const double chance =
            skill_percentage(n.status_resist_chance) + 0.2 * num(items, n.item_ignore_debuffs);
        ignore_debuff = rng.randf(RNG::COMBAT) <= chance;
        const Dictionary& mods = map_mods();
        if (mods.has(n.scary_enemies) && rng.randf(RNG::COMBAT) < num(mods, n.scary_enemies) * 0.01) {
            record("fear");
            status = add_status(status, n.fear, 3);
        }
    }
    // 6. Random buff and debuff.
    auto pick_missing = [&](auto list) -> std::string_view {
        std::vector<std::string_view> left;
        for (std::string_view c : list)
            if (!incoming.has(StringName(c)) && !status.has(StringName(c))) left.push_back(c);
        if (left.empty()) return {};
        return left[static_cast<size_t>(
            rng.randi_range(RNG::COMBAT, 0, static_cast<int64_t>(left.size()) - 1))];
    };
    auto add_random = [&](std::string_view name) {
        if (name.empty()) return;
        const StringName key(name);
        incoming[key] = Variant(int64_t{10});
        incoming[intensity_key(key)] = Variant(int64_t{5});
    };
    if (incoming.has(n.random_buff)) add_random(pick_missing(DataCatalog::buffs));
    if (incoming.has(n.random_debuff) && !ignore_debuff)
        add_random(pick_missing(DataCatalog::control_debuffs));

    // 7. The tag table, in the order of the incoming tags.
    TagFollowUpInterface* battle =
        unit.character_manager != nullptr ? unit.character_manager->tag_follow_ups() : nullptr;
    // A zone's lifetime is in game seconds and the zone counts it down at the game speed, so it is not
    // divided by the speed here too (that made a zone at speed 5 last a fifth of its game time).
    auto summon_for = [&](std::string_view record_path, int64_t fleeting, bool always_personal) {
        if (battle == nullptr) return;
        const bool had = unit.personal_summon.get() != nullptr;
        Character* made = battle->summon_hero(&unit, record_path, fleeting);
        if (made != nullptr && (!had || always_personal) && unit.personal_summon.get() == nullptr)
            unit.personal_summon = engine::WeakRef<Character>(made);
    };
    const int64_t count = incoming.size();
    for (int64_t i = 0; i < count; ++i) {
        const StringName key = incoming.key_at(i).as_string_name();
        const Variant& value = incoming.value_at(i);
        if (key == n.gamble) {
            if (from != nullptr && from->is_hero() && battle != nullptr) battle->spawn_dice(stats, from);
        } else if (key == n.summon) {
            if (battle != nullptr) battle->summon_mob(value.as_string(), from);
        } else if (key == n.summon_doom_skeletons) {
            for (int s = 0; s < 3; ++s)
                summon_for("resources/mobs/undead/doom_skeleton_mage", 40, false);
        } else if (key == n.command_wolf || key == n.command_warg) {
            if (unit.is_hero()) {
                Character* pet = unit.personal_summon.get();
                if (pet == nullptr) {
                    summon_for(key == n.command_wolf ? "resources/mobs/animals/direwolf"
                                                     : "resources/mobs/animals/warg",
                               0, true);
                } else if (pet->active) {
                    pet->excess_charge = pet->current_charge / 2.0;
                    pet->current_charge = Character::FULL_BAR;
                }
            }
        } else if (key == n.summon_turret) {
            static constexpr std::string_view TURRET = "resources/heroes/element_update_heroes/turret";
            if (unit.personal_summon.get() == nullptr)
                summon_for(TURRET, 30, true);
            else if (battle != nullptr)
                battle->summon_hero(&unit, TURRET, 45);
        } else if (key == n.mob_brambles || key == n.mob_confusion) {
            if (battle != nullptr && battle->has_zones()) {
                const bool brambles = key == n.mob_brambles;
                static const Dictionary bramble_tags{{StringName("rooted"), int64_t{5}},
                                                     {StringName("slow"), int64_t{5}}};
                static const Dictionary delirium_tags{{StringName("confusion"), int64_t{5}}};
                battle->spawn_zones_random(TagParser::to_whole(TagParser::number(value), 0, 1000),
                                           brambles ? bramble_tags : delirium_tags,
                                           brambles ? "brambles" : "delirium", from,
                                           brambles ? BRAMBLES_LIFETIME_SEC : DELIRIUM_LIFETIME_SEC);
            }
        } else if (key == n.slowing_area) {
            if (battle != nullptr && battle->has_zones()) {
                static const Dictionary slow_tags{{StringName("slow"), int64_t{8}}};
                battle->spawn_zone_at(&unit, slow_tags, "slow", from, 0.8, SLOWING_AREA_LIFETIME_SEC);
            }
        } else if (key == n.collect) {
            if (battle != nullptr) {
                const double found = battle->collect_coins(&unit);
                if (found > 0.0) unit.store_special_stat("coins_found", found);
            }
        } else if (key == n.buff || (key == n.summon_buff && unit.is_summon)) {
            credit(key == n.buff ? "heroes_buffed" : "summons_buffed", 1.0);
            record("buff");
            status = add_status(status, n.buff, ticks(value));
            text = "BUFFED";
        } else if (key == n.summon_buff) {
            credit("heroes_buffed", 1.0);
            record("buff");
            status = add_status(status, n.buff, ticks(value));
            text = "BUFFED";
        } else if (key == n.remove_poison) {
            if (status.has(n.poison)) {
                credit("poison_cured", 1.0);
                status = remove_status(status, n.poison);
            }
        } else if (is_plain_status_tag(key)) {
            record(key.str());
            status = add_status(status, key == n.evasive ? n.evade_next : key, ticks(value));
        } else if (key == n.stun_if_wet) {
            if (status.has(n.wet) && !resists(n.stun)) {
                credit("targets_stunned", 1.0);
                record("stun");
                status = add_status(status, n.stun, 4);
            }
        } else if (is_resistible_status_tag(key)) {
            if (!resists(key)) {
                record(key.str());
                status = add_status(status, key, ticks(value));
            }
        } else if (key == n.lifelink || key == n.regen || key == n.confusion || key == n.poison ||
                   key == n.burn) {
            const bool allowed = key == n.lifelink ? sender_alive : key == n.regen ? true : !ignore_debuff;
            if (allowed && !resists(key)) {
                record(key.str());
                status = add_status(status, key, ticks(value));
                status = add_intensity(status, incoming, key);
                if (key == n.burn && status.has(n.frozen)) unit.unfreeze();
            }
        } else if (key == n.inspire) {
            status = add_status(status, n.assist, 1);
            record("assist");
            const double added =
                std::min(Character::FULL_BAR - unit.current_charge, TagParser::number(value));
            if (added >= 1.0) {
                unit.current_charge += added;
                credit("charged_heroes", std::round(added));
                text = "INSPIRED";
            }
        } else if (key == n.haste || key == n.super_haste) {
            status = remove_status(status, n.slow);
            if (key == n.super_haste) status = remove_status(status, n.haste);
            credit("targets_hasted", 1.0);
            unit.change_animation_speed(Character::HASTE_SCALE, -1.0, true);
            record(key.str());
            status = add_status(status, key, ticks(value));
        } else if (key == n.invulnerable) {
            record("invulnerable");
            status = add_status(status, key, ticks(value));
        } else if (key == n.shield || key == n.ice_shield) {
            status = add_status(status, key, -1);
            credit("shields_granted", 1.0);
        } else if (key == n.duel) {
            status = add_status(status, n.duel, ticks(value));
        } else if (key == n.gain_power) {
            if (const Variant* power = status.getptr(n.power_intensity)) {
                status[n.power_intensity] = Variant(TagParser::number(*power) + TagParser::number(value));
            } else {
                status = add_status(status, n.gain_power, -1);
                status = add_intensity(status, incoming, n.gain_power);
            }
        } else if (key == n.reload) {
            unit.ammunition = 1;
        } else if (key == n.distract) {
            unit.current_charge = std::max(unit.current_charge - TagParser::number(value), 0.0);
        } else if (key == n.focus_me) {
            unit.current_target = engine::WeakRef<Character>(from);
        } else if (key == n.drop_coins) {
            if (rng.randf(RNG::COMBAT) < (unit.is_hero() ? 0.25 : 0.5)) unit.spawn_coins(true);
        } else if (key == n.item_chance) {
            const double chance = TagParser::number(value);
            const bool dropped = chance == 100.0 || rng.randf(RNG::LOOT) <= chance / 150.0;
            if (dropped) {
                MobDrops::drop_item(unit, 1);
                credit("items_found", 1.0);
            }
            // A fish now and then, more often after a find; only a look, so the process-wide generator.
            if (engine::global_rng().randf() < (dropped ? 0.5 : 0.05) && unit.is_inside_tree())
                if (EffectServiceInterface* effects = unit.battle_effects("the item finds of the tag rules"))
                    effects->spawn_fish(unit.get_global_position());
        } else if (key == n.draught_drop) {
            MobDrops::drop_potion(unit, 5, TagParser::to_whole(TagParser::number(value), 0, 1000));
        } else if (key == n.potion_chance) {
            if (rng.randf(RNG::COMBAT) < 0.5) MobDrops::drop_potion(unit, 1, 1);
        } else if (key == n.remove_debuffs || key == n.remove_buffs) {
            const bool debuffs = key == n.remove_debuffs;
            std::vector<StringName> matching;
            for (int64_t s = 0; s < status.size(); ++s) {
                const StringName held = status.key_at(s).as_string_name();
                if (debuffs ? in_list(DataCatalog::debuffs, held.str())
                            : in_list(DataCatalog::buffs, held.str())) {
                    matching.push_back(held);
                    credit(debuffs ? "debuffs_removed" : "buffs_removed", 1.0);
                }
            }
            for (const StringName& held : matching)
                status = remove_status(status, held);
        } else if (key == n.armor_break) {
            credit("armor_breaks", TagParser::number(value));
            record("armor_break");
            const int64_t times = TagParser::to_whole(TagParser::number(value), 0, 1000);
            for (int64_t t = 0; t < times; ++t)
                status = add_status(status, n.armor_break, -1);
        } else if (key == n.chain_lightning) {
            if (rng.randf(RNG::COMBAT) > 0.6 && from != nullptr && unit.character_manager != nullptr)
                if (TagFollowUpInterface* follow = unit.character_manager->tag_follow_ups())
                    follow->spawn_chain_lightning(from, &unit, stats, cast_id, ability_name,
                                                  TagParser::number(value));
        } else if (key == n.magma_fault) {
            if (from != nullptr && unit.character_manager != nullptr)
                if (TagFollowUpInterface* follow = unit.character_manager->tag_follow_ups())
                    follow->spawn_magma_fault(from, &unit, stats, cast_id, ability_name);
        }
    }

    // 8. Elements and chances.
    auto freeze = [&] {
        status = apply_freeze(from, status);
        text = "FROZEN";
    };
    auto combine = [&](std::string_view element) {
        check_combination_tags(from, stats, cast_id, ability_name, element, incoming, status, resistances);
    };
    auto roll_below = [&](double chance) { return rng.randf(RNG::COMBAT) < chance; };
    auto add_mark = [&](const StringName& mark, const Variant& duration) {
        credit("targets_marked", 1.0);
        record(mark.str());
        status = add_status(status, mark, ticks(duration));
    };
    if (!ignore_debuff) {
        if (incoming.has(n.fire) && !resists(n.fire)) {
            combine("fire");
            if (!resists(n.burn) && rng.randf(RNG::COMBAT) <= ELEM_INFLICT_CHANCE) {
                record("burn");
                status = add_intensity(status, incoming, n.burn);
                status = add_status(status, n.burn, 3);
                if (status.has(n.frozen)) status = remove_status(status, n.frozen);
            }
        }
        if (incoming.has(n.lightning) && !resists(n.lightning)) {
            combine("lightning");
            if (!resists(n.stun) && rng.randf(RNG::COMBAT) <= ELEM_INFLICT_CHANCE) {
                credit("targets_stunned", 1.0);
                record("stun");
                status = add_status(status, n.stun, 3);
            }
        }
        if (incoming.has(n.ice) && !resists(n.ice)) {
            combine("ice");
            if (!status.has(n.frozen) && !resists(n.slow) && rng.randf(RNG::COMBAT) <= ELEM_INFLICT_CHANCE) {
                credit("targets_slowed", 1.0);
                record("slow");
                status = add_status(status, n.slow, 3);
            }
        }
        if (incoming.has(n.ignite_oily)) combine("ignite_oily");
        if (incoming.has(n.freeze_chance) && !resists(n.frozen) &&
            roll_below(num(incoming, n.freeze_chance) * 0.01)) {
            freeze();
        } else if (incoming.has(n.frozen) && !resists(n.frozen)) {
            freeze();
        }
        const bool hero_on_mob = from != nullptr && from->is_hero() && !unit.is_hero();
        auto spread = [&](double distance, std::string_view what) {
            if (battle == nullptr) return;
            std::vector<Character*> near;
            battle->nearby_characters(&unit, distance, near);
            for (Character* other : near)
                if (other != nullptr && other != &unit) other->add_forced_status(what, 6);
        };
        if (hero_on_mob) {
            if (incoming.has(n.oily_chance) && !resists(n.oily) &&
                roll_below(num(incoming, n.oily_chance) * 0.01)) {
                record("oily");
                status = add_status(status, n.oily, 5);
            }
            if (incoming.has(n.brittle_chance) && !resists(n.brittle) &&
                roll_below(num(incoming, n.brittle_chance) * 0.01)) {
                record("brittle");
                status = add_status(status, n.brittle, 5);
            }
            if (incoming.has(n.wet_chance) && !resists(n.wet) &&
                roll_below(num(incoming, n.wet_chance) * 0.05)) {
                record("wet");
                status = add_status(status, n.wet, 5);
            }
        }
        if (incoming.has(n.burn_chance) && !resists(n.burn) &&
            roll_below(num(incoming, n.burn_chance) * 0.01)) {
            record("burn");
            status = add_intensity(status, incoming, n.burn);
            status = add_status(status, n.burn, 5);
            if (status.has(n.frozen)) unit.unfreeze();
        }
        if (incoming.has(n.oily_area)) spread(80.0, "oily");
        if (incoming.has(n.curse_spread) && !resists(n.curse)) spread(30.0, "curse");
        if (incoming.has(n.stun) && !resists(n.stun)) {
            credit("targets_stunned", 1.0);
            record("stun");
            status = add_status(status, n.stun, ticks(incoming.get(n.stun)));
        } else if (incoming.has(n.stun_chance) && !resists(n.stun) &&
                   roll_below(num(incoming, n.stun_chance) * 0.01)) {
            credit("targets_stunned", 1.0);
            record("stun");
            status = add_status(status, n.stun, 6);
        }
        if (incoming.has(n.doom_chance) && !resists(n.doom) &&
            roll_below(num(incoming, n.doom_chance) * 0.01)) {
            credit("targets_doomed", 1.0);
            record("doom");
            status = add_status(status, n.doom, 6);
        }
        if (incoming.has(n.curse_chance) && !resists(n.curse) &&
            roll_below(num(incoming, n.curse_chance) * 0.01)) {
            credit("targets_cursed", 1.0);
            record("curse");
            status = add_status(status, n.curse, 6);
        }
        // Marks: the three strong marks stack with one another; the plain mark only on an unmarked unit.
        const bool strong_marks =
            incoming.has(n.aegis_mark) || incoming.has(n.reverberating_mark) || incoming.has(n.runic_mark);
        if (incoming.has(n.aegis_mark)) add_mark(n.aegis_mark, incoming.get(n.aegis_mark));
        if (incoming.has(n.reverberating_mark))
            add_mark(n.reverberating_mark, incoming.get(n.reverberating_mark));
        if (incoming.has(n.runic_mark)) add_mark(n.runic_mark, incoming.get(n.runic_mark));
        if (!strong_marks) {
            const bool carries =
                status.has(n.runic_mark) || status.has(n.aegis_mark) || status.has(n.reverberating_mark);
            if (incoming.has(n.marked) && !resists(n.marked)) {
                if (!carries) status = add_status(status, n.marked, ticks(incoming.get(n.marked)));
            } else if (incoming.has(n.marked_on_hit) && !unit.is_hero() && from != nullptr &&
                       from->is_hero() && !resists(n.marked) && !carries &&
                       roll_below(0.02 * num(incoming, n.marked_on_hit))) {
                status = add_status(status, n.marked, 5);
            }
        }
    }

    // 9. The source's bounce skills.
    if (from != nullptr && from->is_hero()) {
        TagFollowUpInterface* follow =
            unit.character_manager != nullptr ? unit.character_manager->tag_follow_ups() : nullptr;
        if (from->chara_type == "mag" && !incoming.has(n.bounce) && !incoming.has(n.no_aoe) &&
            ast.has(n.key_arcane_repetition)) {
            const double chance = ast.has(n.mod_predicted_outcome) ? 1.0 : 0.5;
            if (rng.randf(RNG::COMBAT) <= chance) {
                if (follow != nullptr)
                    follow->spawn_bounce(from, &unit, stats, incoming, cast_id, ability_name, 1.0, 1, 1,
                                         chance, 1, 200);
                if (ast.has(n.mod_invigorating_magic)) {
                    const double v = num(ast, n.mod_invigorating_magic);
                    if (from->using_ability)
                        from->excess_charge = std::max(v, from->excess_charge);
                    else
                        from->current_charge += v;
                }
            }
        }
        if (from->chara_type == "dex" && !incoming.has(n.bounce) && !incoming.has(n.aoe) &&
            !incoming.has(n.no_aoe) && ast.has(n.key_ricochet_shot) && follow != nullptr) {
            const int64_t most =
                static_cast<int64_t>(num(ast, n.key_ricochet_shot) + num(ast, n.mod_trickshot));
            follow->spawn_bounce(from, &unit, stats, incoming, cast_id, ability_name, 0.75,
                                 ast.has(n.mod_perfect_bounce) ? 3 : 1, most, 0.65, 0, 120);
        }
    }

    // 10. Healing when buffed.
    if (!incoming.has(n.heal) && items.has(n.heal_when_buffed) && !incoming.has(n.thrill) &&
        from != nullptr) {
        bool any_buff = false;
        for (int64_t i = 0; i < incoming.size() && !any_buff; ++i)
            any_buff = in_list(DataCatalog::buffs, incoming.key_at(i).as_string_name().str());
        if (any_buff) {
            const double amount = num(from->stats, n.mag) * (num(items, n.heal_when_buffed) / 5.0);
            const double real = std::min(amount, unit.max_health - unit.current_health);
            if (real > 0.0) {
                from->store_stat("healing_dealt", real);
                unit.heal(real, 0.0, false, true);
            }
        }
    }
    return {process, text, status};
}

CombatUnit::PostTagResult TagCheckManager::check_targeted_tags_fast(
    const Dictionary& status_in, const Dictionary& incoming, const Dictionary& stats, const Dictionary& items,
    const Dictionary& resistances_in, Character* from, int64_t, std::string_view) {
    const TagRuleNames& n = tag_rule_names();
    Dictionary status = status_in;
    Dictionary resistances = resistances_in;
    Character& unit = *parent_char;
    const bool process = incoming.has(n.damage) || incoming.has(n.heal);
    write_item_immunities(items, resistances);
    auto resists = [&](const StringName& name) { return resistances.has(name); };
    auto credit = [&](std::string_view stat, double amount) {
        if (from != nullptr) from->store_special_stat(stat, amount);
    };
    TagFollowUpInterface* battle =
        unit.character_manager != nullptr ? unit.character_manager->tag_follow_ups() : nullptr;
    (void)stats;
    for (int64_t i = 0; i < incoming.size(); ++i) {
        const StringName key = incoming.key_at(i).as_string_name();
        const Variant& value = incoming.value_at(i);
        if (key == n.summon) {
            if (battle != nullptr) battle->summon_mob(value.as_string(), from);
        } else if (key == n.buff || key == n.evasive || key == n.parry_stance || key == n.def_up ||
                   key == n.off_balance || key == n.oily || key == n.wet || key == n.brittle ||
                   key == n.burn) {
            status = add_status(status, key == n.evasive ? n.evade_next : key, ticks(value));
        } else if (key == n.lifelink || key == n.regen || key == n.confusion || key == n.poison) {
            if (!resists(key)) {
                status = add_status(status, key, ticks(value));
                status = add_intensity(status, incoming, key);
            }
        } else if (key == n.haste || key == n.super_haste) {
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
            unit.ammunition = 1;
        } else if (key == n.armor_break) {
            const int64_t times = TagParser::to_whole(TagParser::number(value), 0, 1000);
            for (int64_t t = 0; t < times; ++t)
                status = add_status(status, n.armor_break, -1);
        }
    }
    RNG& rng = RNG::singleton();
    if (incoming.has(n.frozen) && !resists(n.frozen))
        status = apply_freeze(from, status);
    else if (incoming.has(n.freeze_chance) && !resists(n.frozen) &&
             rng.randf(RNG::COMBAT) < num(incoming, n.freeze_chance) * 0.01)
        status = apply_freeze(from, status);
    if (incoming.has(n.stun_chance) && !resists(n.stun) &&
        rng.randf(RNG::COMBAT) < num(incoming, n.stun_chance) * 0.01)
        status = add_status(status, n.stun, 6);
    auto add_mark = [&](const StringName& mark) {
        credit("targets_marked", 1.0);
        unit.add_special_character(mark.str(), from);
        status = add_status(status, mark, ticks(incoming.get(mark)));
    };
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
