/*
 * Holds the accepted tag names in two sets, one for ordinary tags and one for target tags, and
 * reports names in record texts that are in neither the chosen set nor, for ordinary tags, the
 * numbered auras. A check_record overload picks the fields of one record type and passes each to
 * check_tag_string, which lets unknown_tags split the text and then logs one warning per name
 * found. The sets are filled once, when get is first called, and stay constant afterwards.
 * Checking changes nothing in the record.
 */
#include "resources/tag_registry.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "resources/ability_resource.h"
#include "resources/char_class.h"
#include "resources/item_resource.h"
#include "resources/keys/status_keys.h"

namespace game {

namespace {

// Every tag name the rules, the hit calculation, casting and the kill rules read, by family, besides
// the statuses (keys::STATUSES).
constexpr std::string_view TAG_NAMES[] = {
    // companions and aura counters
    "poison_intensity", "burn_intensity", "regen_intensity", "lifelink_intensity", "confusion_intensity",
    "thrill_intensity", "dueling_intensity", "power_intensity", "thorns_intensity", "armor_break_stacks",
    "aura_regen", "aura_speed", "aura_skirmish", "aura_crit_chance", "aura_combo_trigger_chance",
    "aura_improved_buffs", "aura_reduced_debuff", "aura_defense", "aura_str", "aura_mag",
    "aura_improved_summons",
    // hit kinds and flags
    "damage", "heal", "physical", "magic", "fire", "ice", "lightning", "curse_damage", "melee", "ranged",
    "aoe", "multiple", "reverb", "ultimate", "special", "counterattack", "bypass_def", "no_crit", "bounce",
    "unstoppable", "no_aoe", "truestrike", "surestrike", "unblockable", "antihero", "spell",
    // chances and fractions
    "burn_chance", "freeze_chance", "stun_chance", "curse_chance", "doom_chance", "oily_chance",
    "brittle_chance", "wet_chance", "marked_on_hit", "item_chance", "potion_chance", "drop_coins",
    "drop_coins_charm", "chain_lightning", "demi_damage", "instant_death", "demi_heal",
    // modifiers carried by hits
    "weak", "strong", "crit_mult", "mark_boost", "extra_honor", "super_honor", "healthy_hurter",
    "oil_explosion", "oil_bonus", "brittle_boost", "frozen_boost", "brittle_attacker", "wet_attacker",
    "boost_boss_damage", "dex_cit_chance", "aura_crit_up", "critical_up", "crit_dam_up", "brittle_on_crit",
    "combo_chance_up", "attack_lifelink", "random_element", "ricochet", "bounce_min", "bounce_max",
    // status granting, spawners and utility
    "summon_buff", "stun_if_wet", "divine_shield", "summon", "summon_doom_skeletons", "command_wolf",
    "command_warg", "summon_turret", "mob_brambles", "mob_confusion", "slowing_area", "magma_fault", "gamble",
    "remove_poison", "remove_debuffs", "remove_buffs", "distract", "focus_me", "inspire", "reload", "collect",
    "draught_drop", "random_buff", "random_debuff", "oily_area", "curse_spread", "ignite_oily",
    // passives
    "fire_type", "ice_type", "lightning_type", "curse_type", "doom_type", "on_hit_brittle",
    "oily_duration_bonus", "ammo", "boss_shield", "skeleton_shield", "skeleton_damage_reduction",
    "intangible", "small_moneybags", "thorny", "pressure_reload", "aura", "penance", "grudge", "orc_rage",
    "scavenge", "mulch", "vengeful", "group_reliant", "bloodthirst", "alert", "magic_charge", "motivated",
    "indomitable", "infernal_strength",
    // read by casting and by the kill rules
    "repeat", "multiple_optional", "multiple_fallback", "combo_chain", "skeleton_on_kill",
    "axe_skeleton_on_kill", "kill_chain", "block_damage_buff", "heal_on_kill",
    // items
    "item_buff_duration", "healing_up", "speed_on_crit", "item_phys_oily", "item_magic_wet",
    "item_brittle_on_crit", "item_boss_damage", "counter_up", "speed_up", "item_auras", "str_stats",
    "dex_stats", "mag_stats", "def_stats", "str_up", "item_dex_up", "mag_up", "item_def_hp", "item_mag_mdf",
    "defense_up", "hp_up", "slow_immune", "stun_immune", "item_freeze_immune", "item_burn_immune",
    "item_ignore_debuffs", "heal_when_buffed", "bloodthirst_up", "alert_up", "def_block_chance", "deflect_up",
    "evasion_up", "item_block_damage_up", "item_crit_on_dodge", "mag_deflect_up", "dex_exp", "str_exp",
    "def_exp", "mag_exp", "item_evasion_up", "item_reduce_crit",
    // idols
    "idol_of_glass", "idol_of_ruin", "idol_of_lineage", "idol_of_sieges", "idol_of_power", "idol_of_magic",
    "idol_of_steel", "idol_of_poison", "idol_of_cowards", "idol_of_unity", "idol_of_individualism",
    "idol_of_loneliness", "idol_of_the_champion", "idol_of_gods", "idol_of_giants", "idol_of_blood",
    "idol_of_draining", "idol_of_fear", "idol_of_pain", "idol_of_learning", "idol_of_apprentices",
    "idol_of_skill", "idol_of_second_chances", "idol_of_shapeshifting", "idol_of_greed",
    // skills
    "action_speed_up", "mod_tradeoff", "dex_speed", "mag_speed_boost", "mod_win_more", "mod_thrilling_speed",
    "key_longer_debuffs", "key_regen", "key_last_ditch_effort", "key_heroic_defenders", "skill_counterpoint",
    "status_resist_chance", "skill_lifesteal", "key_bloodletting", "mod_pure_blood", "mod_vampires",
    "skill_first_aid", "str_double_damage", "key_wide_arcs", "mod_scythe", "key_unlucky",
    "key_counterattacks", "key_robinhood", "key_fire_damage", "key_ice_damage", "key_lightning_damage",
    "skill_opening_move", "all_dmg_red", "key_def_physical", "skill_single_out", "def_thorns",
    "key_prickly_personality", "key_arcane_repetition", "mod_predicted_outcome", "mod_invigorating_magic",
    "key_ricochet_shot", "mod_perfect_bounce", "mod_trickshot", "boost_str", "boost_dex", "boost_con",
    "boost_mag", "boost_def", "boost_mdf", "key_str_mastery", "key_dex_mastery", "key_def_mastery",
    "key_mag_mastery", "def_mastery", "key_battle_hardened", "all_stats_up", "temp_false_idols",
    "building_mag_mdf", "building_str_con", "building_dex_def", "building_all_stats", "key_worthy_cause",
    "key_revenge", "key_false_idols", "mod_true_falsehoods", "mod_best_of_both", "reroll", "boost_spells",
    "key_critical_blasts", "key_deflective_dodge", "key_desperate_measures", "mod_gamblers_fallacy",
    "mod_preparation", "skill_quick_learners", "ult_speed_up", "key_ultimate_charge", "key_thrilling_victory",
    "mod_wider_arcs", "kill_frenzy", "ultimate_rush",
    // map modifiers
    "no_back_row", "extra_bosses", "starters_only", "doom_enemies", "freezing_enemies", "cursed_enemies",
    "burning_enemies", "tougher_waves", "mana_frenzy", "no_ascensions", "lethal_enemies", "thorny_enemies",
    "better_healing", "reduced_healing", "reduced_stats", "scary_enemies", "shielded_enemies"};

// Kept apart from the ordinary names, so a target name in an ordinary tag field is reported and
// the other way round. A name valid in both, such as "multiple", has to stand in both lists.
constexpr std::string_view TARGET_NAMES[] = {"ally",          "all_allies", "all_enemies",  "front_heroes",
                                             "back_heroes",   "skirmish",   "prefer_back",  "self",
                                             "optional_self", "category",   "lowest_hp",    "highest_hp",
                                             "lowest_def",    "multiple",   "multi_chance", "aura_targets"};

std::string_view trim(std::string_view s) {
    // The emptiness test comes first because front and back are undefined on an empty view. The
    // range trimmed, codes 0 to 32, is the same one the parser uses, so both see the same entry
    // ends.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    return s;
}

// "aura2", "aura3" ... are the parser's renumbered repeats of "aura".
bool is_renumbered_aura(std::string_view name) {
    // The length test is needed because all_of is true for an empty range: without it plain "aura"
    // would count as a numbered one. "aura12" passes, while "aura_regen" stops at the underscore
    // and is known only through the list.
    if (name.size() <= 4 || name.substr(0, 4) != "aura") return false;
    return std::all_of(name.begin() + 4, name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

} // namespace

const TagRegistry& TagRegistry::get() {
    // Built on the first call, and the language makes that happen once even if several threads
    // arrive together. Later use only reads it, so lookups need no lock.
    static const TagRegistry registry;
    return registry;
}

TagRegistry::TagRegistry() {
    // The sets store views, not copies, so the characters behind each name must live as long as
    // the registry does. The string literals in the tables do; a name built at run time would not.
    // A name listed twice is stored once.
    names_.insert(std::begin(TAG_NAMES), std::end(TAG_NAMES));
    // Status names come from their own table, so a status added there is accepted here without a
    // second entry. The loop variable is a reference, so what is stored does not depend on a
    // temporary copy.
    for (const keys::StatusKey& status : keys::STATUSES)
        names_.insert(status.name);
    target_names_.insert(std::begin(TARGET_NAMES), std::end(TARGET_NAMES));
}

bool TagRegistry::is_known(std::string_view name) const {
    // The set is asked first and the number pattern covers the rest, as the numbered names have no
    // fixed upper end. The name must already be trimmed and cut at its colon, since the comparison
    // is exact and case-sensitive.
    return names_.count(name) != 0 || is_renumbered_aura(name);
}

bool TagRegistry::is_known_target(std::string_view name) const {
    // Numbered auras get no special treatment here: "aura2" is unknown as a target tag.
    return target_names_.count(name) != 0;
}

std::vector<std::string> TagRegistry::unknown_tags(std::string_view text, bool target_tags) const {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        // Parentheses split like commas, so grouped and flat texts take the same path.
        // "(damage:5,fier),(heal:3,fier)" yields damage, fier, heal and fier again, with empty
        // pieces between the groups that are skipped below; the result is just "fier".
        size_t end = text.find_first_of(",()", start);
        // Moves start past the size after the last piece, which ends the loop. Empty text makes
        // one pass and finds nothing.
        if (end == std::string_view::npos) end = text.size();
        std::string_view entry = text.substr(start, end - start);
        start = end + 1;
        // Without a colon, find returns npos and substr keeps the whole entry. Only the name is
        // checked; whatever follows the first colon is ignored.
        const std::string_view name = trim(entry.substr(0, entry.find(':')));
        if (name.empty()) continue;
        const bool known = target_tags ? is_known_target(name) : is_known(name);
        // The search through out keeps each name once, at its first place. emplace_back copies the
        // characters, so the result stays valid after text is gone.
        if (!known && std::find(out.begin(), out.end(), name) == out.end()) out.emplace_back(name);
    }
    return out;
}

int64_t TagRegistry::check_tag_string(std::string_view text, std::string_view file, std::string_view field,
                                      bool target_tags) {
    // The count returned at the end is of distinct names, not of occurrences: a misspelling used
    // three times in one text gives one warning and counts as 1.
    const std::vector<std::string> unknown = get().unknown_tags(text, target_tags);
    for (const std::string& name : unknown)
        engine::push_warning("Unknown tag \"" + name + "\" in " + std::string(field) + " of " +
                             std::string(file));
    return static_cast<int64_t>(unknown.size());
}

void TagRegistry::check_record(const AbilityResource& record, std::string_view file) {
    // The fields are checked one by one, so a name unknown in two of them is warned about twice,
    // each time with its own field name. The counts are dropped here: an unknown tag does not stop
    // the load.
    check_tag_string(record.ability_tags, file, "ability_tags");
    check_tag_string(record.combined_tags, file, "combined_tags");
    // The final true selects the target names; without it, valid targets such as "front_heroes"
    // would be reported as unknown.
    check_tag_string(record.ability_target_tags, file, "ability_target_tags", true);
    check_tag_string(record.combined_target_tags, file, "combined_target_tags", true);
}

void TagRegistry::check_record(const CharClass& record, std::string_view file) {
    // Resistances and weaknesses use the ordinary names, the same set as ability tags.
    check_tag_string(record.resistances, file, "resistances");
    check_tag_string(record.weaknesses, file, "weaknesses");
}

void TagRegistry::check_record(const ItemResource& record, std::string_view file) {
    // A consumable's passive tag is its slot number and a spellbook's its spell's name, not tags.
    if (record.consumable || record.item_spell) return;
    // Reached only by items that are neither consumables nor spellbooks, whose text really is a
    // tag list.
    check_tag_string(record.passive_tags, file, "passive_tags");
}

} // namespace game
