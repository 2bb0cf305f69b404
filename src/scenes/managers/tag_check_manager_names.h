/*
 * Holds one shared set of interned tag names and the small helpers with which the tag rules look
 * up, copy and compare dictionaries. A lookup through tag_rule_names() takes a ready name and need
 * not make one from text. matches_alongside walks two dictionaries in step and leaves the judging
 * of each pair to a callback, which can use same_plain_value for keys and values. In the stats
 * rules the two together decide whether an earlier result can be handed out again, so the
 * comparisons are strict about kind, bits and order.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"

namespace game {

// The tag names the tag rules read on their hot paths, interned once.
struct TagRuleNames {
    // A literal has to match the text under which the tag stands in the dictionaries, letter by
    // letter. A misspelt one still compiles and is interned, and a lookup with it then finds no
    // entry instead of reporting an error.
    const engine::StringName heal{"heal"};
    const engine::StringName demi_damage{"demi_damage"};
    const engine::StringName instant_death{"instant_death"};
    const engine::StringName weak{"weak"};
    const engine::StringName strong{"strong"};
    const engine::StringName counterattack{"counterattack"};
    const engine::StringName ranged{"ranged"};
    const engine::StringName physical{"physical"};
    const engine::StringName magic{"magic"};
    const engine::StringName fire{"fire"};
    const engine::StringName ice{"ice"};
    const engine::StringName lightning{"lightning"};
    const engine::StringName boost_boss_damage{"boost_boss_damage"};
    const engine::StringName drop_coins_charm{"drop_coins_charm"};
    const engine::StringName idol_of_glass{"idol_of_glass"};
    const engine::StringName idol_of_lineage{"idol_of_lineage"};
    const engine::StringName idol_of_sieges{"idol_of_sieges"};
    const engine::StringName idol_of_power{"idol_of_power"};
    const engine::StringName aoe{"aoe"};
    const engine::StringName multiple{"multiple"};
    const engine::StringName mark_boost{"mark_boost"};
    const engine::StringName reverb{"reverb"};
    const engine::StringName healthy_hurter{"healthy_hurter"};
    const engine::StringName oil_explosion{"oil_explosion"};
    const engine::StringName oil_bonus{"oil_bonus"};
    const engine::StringName dueling_intensity{"dueling_intensity"};
    const engine::StringName extra_honor{"extra_honor"};
    const engine::StringName super_honor{"super_honor"};
    // Names set from a constant of the keys headers follow that constant when its text changes,
    // whereas the quoted ones have to be edited here by hand.
    const engine::StringName bring_low{keys::status::BRING_LOW};
    const engine::StringName brittle_boost{"brittle_boost"};
    const engine::StringName frozen_boost{"frozen_boost"};
    const engine::StringName brittle_attacker{"brittle_attacker"};
    const engine::StringName demi_heal{"demi_heal"};
    const engine::StringName divine_shield{"divine_shield"};
    const engine::StringName rooted{keys::status::ROOTED};
    const engine::StringName boss_shield{"boss_shield"};
    const engine::StringName skeleton_shield{"skeleton_shield"};
    const engine::StringName skeleton_damage_reduction{"skeleton_damage_reduction"};
    const engine::StringName intangible{"intangible"};
    const engine::StringName moneybags{keys::status::MONEYBAGS};
    const engine::StringName small_moneybags{"small_moneybags"};
    const engine::StringName thorns{keys::status::THORNS};
    const engine::StringName thorny{"thorny"};
    const engine::StringName deflect_missiles{keys::status::DEFLECT_MISSILES};
    const engine::StringName invulnerable{keys::status::INVULNERABLE};
    const engine::StringName pressure_reload{"pressure_reload"};
    const engine::StringName runic_mark{keys::status::RUNIC_MARK};
    const engine::StringName reverberating_mark{keys::status::REVERBERATING_MARK};
    const engine::StringName marked{keys::status::MARKED};
    const engine::StringName aegis_mark{keys::status::AEGIS_MARK};
    const engine::StringName duel{keys::status::DUEL};
    const engine::StringName rage{keys::status::RAGE};
    const engine::StringName brittle{keys::status::BRITTLE};
    const engine::StringName frozen{keys::status::FROZEN};
    const engine::StringName fear_shield{keys::status::FEAR_SHIELD};
    const engine::StringName fire_shield{keys::status::FIRE_SHIELD};
    const engine::StringName thorns_intensity{"thorns_intensity"};
    const engine::StringName ice_shield{keys::status::ICE_SHIELD};
    const engine::StringName shield{keys::status::SHIELD};
    const engine::StringName aura_improved_buffs{"aura_improved_buffs"};
    const engine::StringName doom{keys::status::DOOM};
    const engine::StringName reloading{keys::status::RELOADING};
    const engine::StringName idol_of_ruin{"idol_of_ruin"};
    const engine::StringName idol_of_pain{"idol_of_pain"};
    // Serves two rules: each point adds 5 to the lifesteal percent in check_on_damage_dealt, and
    // get_health_adjustments adds 10 percent of maximum health per point, through a name of the
    // same text in StatNames.
    const engine::StringName idol_of_blood{"idol_of_blood"};
    const engine::StringName item_auras{"item_auras"};
    const engine::StringName healing_up{"healing_up"};
    const engine::StringName str_double_damage{"str_double_damage"};
    const engine::StringName key_wide_arcs{"key_wide_arcs"};
    const engine::StringName mod_scythe{"mod_scythe"};
    const engine::StringName key_unlucky{"key_unlucky"};
    const engine::StringName key_counterattacks{"key_counterattacks"};
    const engine::StringName key_robinhood{"key_robinhood"};
    const engine::StringName key_fire_damage{"key_fire_damage"};
    const engine::StringName key_ice_damage{"key_ice_damage"};
    const engine::StringName key_lightning_damage{"key_lightning_damage"};
    const engine::StringName skill_opening_move{"skill_opening_move"};
    const engine::StringName all_dmg_red{"all_dmg_red"};
    const engine::StringName key_def_physical{"key_def_physical"};
    const engine::StringName skill_single_out{"skill_single_out"};
    const engine::StringName def_thorns{"def_thorns"};
    const engine::StringName key_prickly_personality{"key_prickly_personality"};
    const engine::StringName skill_first_aid{"skill_first_aid"};
    const engine::StringName lethal_enemies{"lethal_enemies"};
    const engine::StringName thorny_enemies{"thorny_enemies"};
    const engine::StringName better_healing{"better_healing"};
    const engine::StringName reduced_healing{"reduced_healing"};
    const engine::StringName is_hero{"is_hero"};
    const engine::StringName chara_type{"chara_type"};
    const engine::StringName row{keys::ROW};
    const engine::StringName current_health{"current_health"};
    const engine::StringName max_health{keys::MAX_HEALTH};
    const engine::StringName antihero{"antihero"};
    // check_on_damage_dealt adds this status to the dealing unit itself, not to its target, when
    // the items hold idol_of_fear. The price is paid in the stats pass, where the status
    // multiplies def and mdf by 0.8.
    const engine::StringName fear{keys::status::FEAR};
    const engine::StringName burn{keys::status::BURN};
    const engine::StringName thrill{keys::status::THRILL};
    const engine::StringName dueling{keys::status::DUELING};
    const engine::StringName armor_break{keys::status::ARMOR_BREAK};
    // StatNames interns this text a second time, as it does with several others here. Interned
    // names of the same text compare equal, so both objects find the same entry as long as the two
    // texts are kept alike.
    const engine::StringName armor_break_stacks{"armor_break_stacks"};
    const engine::StringName thrill_intensity{"thrill_intensity"};
    const engine::StringName mod_win_more{"mod_win_more"};
    const engine::StringName mod_thrilling_speed{"mod_thrilling_speed"};
    const engine::StringName simulacrum{keys::status::SIMULACRUM};
    const engine::StringName fleeting{keys::status::FLEETING};
    const engine::StringName haste{keys::status::HASTE};
    const engine::StringName super_haste{keys::status::SUPER_HASTE};
    const engine::StringName slow{keys::status::SLOW};
    const engine::StringName assist{keys::status::ASSIST};
    const engine::StringName debuffed{keys::status::DEBUFFED};
    const engine::StringName item_buff_duration{"item_buff_duration"};
    const engine::StringName aura_reduced_debuff{"aura_reduced_debuff"};
    const engine::StringName key_longer_debuffs{"key_longer_debuffs"};
    const engine::StringName gain_power{keys::status::GAIN_POWER};
    const engine::StringName power_intensity{"power_intensity"};
    const engine::StringName aura_regen{"aura_regen"};
    const engine::StringName regen{keys::status::REGEN};
    const engine::StringName key_regen{"key_regen"};
    const engine::StringName storm{keys::status::STORM};
    const engine::StringName boost_spells{"boost_spells"};
    const engine::StringName partial_regen{keys::status::PARTIAL_REGEN};
    const engine::StringName unassuming{keys::status::UNASSUMING};
    const engine::StringName goading{keys::status::GOADING};
    const engine::StringName big_target{keys::status::BIG_TARGET};
    const engine::StringName highlighted{keys::status::HIGHLIGHTED};
    const engine::StringName key_last_ditch_effort{"key_last_ditch_effort"};
    const engine::StringName key_heroic_defenders{"key_heroic_defenders"};
    const engine::StringName poison{keys::status::POISON};
    const engine::StringName action_speed_up{"action_speed_up"};
    const engine::StringName mod_tradeoff{"mod_tradeoff"};
    const engine::StringName dex_speed{"dex_speed"};
    const engine::StringName mag_speed_boost{"mag_speed_boost"};
    const engine::StringName parry_stance{keys::status::PARRY_STANCE};
    const engine::StringName aura_speed{"aura_speed"};
    const engine::StringName speed_up{"speed_up"};
    const engine::StringName buff{keys::status::BUFF};
    const engine::StringName stun{keys::status::STUN};
    const engine::StringName ammo{"ammo"};
    const engine::StringName base{"base"};
    // This name and the next are used as keys inside a breakdown entry, not as tags: the stats
    // pass writes a stat's current value under total and fetches the array of its reasons under
    // lines. The second has to agree with what breakdown::make_entry lays out.
    const engine::StringName total{"total"};
    const engine::StringName lines{"lines"};
    const engine::StringName reason{"reason"};
    const engine::StringName delta{"delta"};
    const engine::StringName charge_speed{keys::CHARGE_SPEED};
    // check_on_zero_health tests the status by this name and then fetches the claiming unit by the
    // key constant itself, so both steps rest on the same text.
    const engine::StringName bounty_claim{keys::status::BOUNTY_CLAIM};
    const engine::StringName unstoppable{"unstoppable"};
    const engine::StringName random_buff{"random_buff"};
    const engine::StringName random_debuff{"random_debuff"};
    const engine::StringName slow_immune{"slow_immune"};
    const engine::StringName stun_immune{"stun_immune"};
    const engine::StringName item_freeze_immune{"item_freeze_immune"};
    const engine::StringName item_burn_immune{"item_burn_immune"};
    const engine::StringName status_resist_chance{"status_resist_chance"};
    const engine::StringName item_ignore_debuffs{"item_ignore_debuffs"};
    const engine::StringName scary_enemies{"scary_enemies"};
    const engine::StringName summon_buff{"summon_buff"};
    const engine::StringName remove_poison{"remove_poison"};
    const engine::StringName evasive{keys::status::EVASIVE};
    const engine::StringName evade_next{keys::status::EVADE_NEXT};
    const engine::StringName double_str{keys::status::DOUBLE_STR};
    const engine::StringName double_dex{keys::status::DOUBLE_DEX};
    const engine::StringName double_mag{keys::status::DOUBLE_MAG};
    const engine::StringName double_def{keys::status::DOUBLE_DEF};
    const engine::StringName def_up{keys::status::DEF_UP};
    const engine::StringName enchanted_damage{keys::status::ENCHANTED_DAMAGE};
    const engine::StringName major_regen{keys::status::MAJOR_REGEN};
    const engine::StringName riposte{keys::status::RIPOSTE};
    const engine::StringName stun_if_wet{"stun_if_wet"};
    const engine::StringName curse{keys::status::CURSE};
    const engine::StringName strong_curse{keys::status::STRONG_CURSE};
    const engine::StringName off_balance{keys::status::OFF_BALANCE};
    const engine::StringName oily{keys::status::OILY};
    const engine::StringName wet{keys::status::WET};
    // Read in two ways: in the passive tags and the items the value is the percent itself, while
    // in the statuses the presence counts and the percent comes from lifelink_intensity, or is 1
    // without that entry.
    const engine::StringName lifelink{keys::status::LIFELINK};
    const engine::StringName confusion{keys::status::CONFUSION};
    const engine::StringName inspire{"inspire"};
    const engine::StringName damage{"damage"};
    const engine::StringName reload{"reload"};
    const engine::StringName distract{"distract"};
    const engine::StringName focus_me{"focus_me"};
    const engine::StringName chain_lightning{"chain_lightning"};
    const engine::StringName freeze_chance{"freeze_chance"};
    const engine::StringName oily_chance{"oily_chance"};
    const engine::StringName brittle_chance{"brittle_chance"};
    const engine::StringName wet_chance{"wet_chance"};
    const engine::StringName burn_chance{"burn_chance"};
    const engine::StringName stun_chance{"stun_chance"};
    const engine::StringName doom_chance{"doom_chance"};
    const engine::StringName curse_chance{"curse_chance"};
    const engine::StringName marked_on_hit{"marked_on_hit"};
    const engine::StringName ignite_oily{"ignite_oily"};
    const engine::StringName heal_when_buffed{"heal_when_buffed"};
    const engine::StringName mag{keys::MAG};
    const engine::StringName bounce{"bounce"};
    const engine::StringName no_aoe{"no_aoe"};
    const engine::StringName key_arcane_repetition{"key_arcane_repetition"};
    const engine::StringName mod_predicted_outcome{"mod_predicted_outcome"};
    const engine::StringName mod_invigorating_magic{"mod_invigorating_magic"};
    const engine::StringName key_ricochet_shot{"key_ricochet_shot"};
    const engine::StringName mod_perfect_bounce{"mod_perfect_bounce"};
    const engine::StringName mod_trickshot{"mod_trickshot"};
    const engine::StringName magma_fault{"magma_fault"};
    const engine::StringName drop_coins{"drop_coins"};
    const engine::StringName potion_chance{"potion_chance"};
    const engine::StringName remove_debuffs{"remove_debuffs"};
    const engine::StringName remove_buffs{"remove_buffs"};
    const engine::StringName oily_area{"oily_area"};
    const engine::StringName item_chance{"item_chance"};
    const engine::StringName gamble{"gamble"};
    const engine::StringName summon{"summon"};
    const engine::StringName summon_doom_skeletons{"summon_doom_skeletons"};
    const engine::StringName command_wolf{"command_wolf"};
    const engine::StringName command_warg{"command_warg"};
    const engine::StringName summon_turret{"summon_turret"};
    const engine::StringName mob_brambles{"mob_brambles"};
    const engine::StringName mob_confusion{"mob_confusion"};
    const engine::StringName slowing_area{"slowing_area"};
    const engine::StringName collect{"collect"};

    const engine::StringName draught_drop{"draught_drop"};
    const engine::StringName curse_spread{"curse_spread"};
    const engine::StringName str{keys::STR};
    const engine::StringName dex{keys::DEX};
    const engine::StringName con{keys::CON};
    const engine::StringName def{keys::DEF};
    const engine::StringName mdf{keys::MDF};
};

// The first call builds the set and later calls return the same object. The language makes that
// first build happen once even when several threads arrive together. The reference stays good
// until the statics are destroyed at exit, which lets TempStatsPass keep it as a member.
inline const TagRuleNames& tag_rule_names() {
    // As the function is inline, the files that include this header share this one object instead
    // of each interning a set of their own.
    static const TagRuleNames names;
    return names;
}

// A passive tag or a status of that name.
inline bool holds_tag(const engine::Dictionary& passive, const engine::Dictionary& status,
                      const engine::StringName& name) {
    // Presence alone decides: an entry whose value is 0 or false still counts as held. A caller
    // that needs the strength of a tag has to read the value from the right dictionary itself.
    return passive.has(name) || status.has(name);
}

// A copy of the entries in their order (nested containers shared), sized at once for room more entries,
// so that it is made in three allocations however many entries it has.
inline engine::Dictionary sized_copy(const engine::Dictionary& d, int64_t room = 0) {
    engine::Dictionary out;
    // Room is counted on top of the present entries: 6 entries and a room of 2 reserve space for
    // 8. The walk below then fills the copy without its storage having to grow on the way.
    out.reserve(d.size() + room);
    // The outer dictionary is a new one, so setting or adding keys in the copy leaves d as it was.
    // get_temp_stats relies on this when it writes the worked stats over a copy of the raw ones.
    d.for_each([&out](const engine::Variant& key, const engine::Variant& value) { out.set(key, value); });
    return out;
}

// The same plain value of the same kind (reals by their bits); containers and objects never count as the
// same, since a fresh copy of a dictionary would share the one it was copied from.
inline bool same_plain_value(const engine::Variant& a, const engine::Variant& b) {
    using engine::Variant;
    // Must come first: the cases below dereference get_if on both sides after looking at the type
    // of a alone. It also keeps the integer 1 and the real 1.0 apart, although they are equal as
    // numbers.
    if (a.get_type() != b.get_type()) return false;
    switch (a.get_type()) {
        case Variant::NIL:
            // NIL carries no value, so the equal types checked above settle it.
            return true;
        case Variant::BOOL:
            return *a.get_if<bool>() == *b.get_if<bool>();
        case Variant::INT:
            return *a.get_if<int64_t>() == *b.get_if<int64_t>();
        case Variant::STRING_NAME: // interned: the same name is the same entry
            return *a.get_if<engine::StringName>() == *b.get_if<engine::StringName>();
        // Plain text is compared by content. A text and an interned name with the same letters
        // have already been told apart by their types; key_names is the helper that accepts
        // either.
        case Variant::STRING:
            return *a.get_if<std::string>() == *b.get_if<std::string>();
        case Variant::FLOAT:
            // Comparing bits instead of using == makes a NaN equal to the same NaN, so a result
            // holding one can still be recognised, and it tells 0.0 from -0.0, which == would call
            // equal.
            return std::bit_cast<uint64_t>(a.as_float()) == std::bit_cast<uint64_t>(b.as_float());
        default:
            // A stats dictionary with a container among its values therefore never passes as
            // unchanged in same_stats. That errs on the cheap side: the result is made again,
            // while a wrong true would hand out stale contents.
            return false;
    }
}

// Whether a dictionary key names the same tag as name (a key may be stored as plain text).
inline bool key_names(const engine::Variant& key, const engine::StringName& name) {
    // The usual case: both sides are interned, so no text has to be compared.
    if (const engine::StringName* k = key.get_if<engine::StringName>()) return *k == name;
    // A key kept as plain text is matched by its letters, so the text "heal" and the interned name
    // heal name the same tag.
    if (const std::string* text = key.get_if<std::string>()) return *text == name.str();
    // A key of another kind, such as an integer, names no tag; it is not turned into text first.
    return false;
}

// Walks d in its order alongside the entries from other_at on, moving other_at along: whether
// match(key, value, other_key, other_value) holds for every entry of d (the other side must have as many
// entries left, which a caller makes sure of by comparing sizes first).
template <class Match>
bool matches_alongside(const engine::Dictionary& d, engine::Dictionary::Iterator& other_at, Match&& match) {
    // Shared by the calls of the callback below. For an empty d the callback does not run, so the
    // answer is true and other_at is left untouched.
    bool same = true;
    d.for_each([&](const engine::Variant& key, const engine::Variant& value) {
        // The callback cannot end the walk, so after a mismatch the remaining entries are passed
        // over here. match is not called again and other_at stops moving, which leaves it just
        // behind the pair that differed, not at the end.
        if (!same) return;
        // The other side's pair is taken before the iterator moves on, so match sees two entries
        // from the same position. There is no check for the end here; equal sizes are what keeps
        // this dereference within range.
        const auto [other_key, other_value] = *other_at;
        ++other_at;
        // Position matters as well as content if match compares the keys: {str: 1, con: 2} against
        // {con: 2, str: 1} already fails at the first pair, str against con.
        same = match(key, value, other_key, other_value);
    });
    return same;
}

} // namespace game
