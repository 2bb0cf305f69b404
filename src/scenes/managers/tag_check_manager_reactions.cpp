// Lifesteal and fear after a dealt hit, and the zero-health survival and bounty.
#include <algorithm>
#include <cmath>

#include "interfaces/store_stats_interface.h"
#include "resources/kept_names.h"
#include "resources/keys/status_keys.h"
#include "resources/tag_parser.h"
#include "scenes/characters/character.h"
#include "scenes/managers/tag_check_manager.h"
#include "scenes/managers/tag_check_manager_names.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// The names lifesteal asks about, numbered, and what the skills, the attack and the dealer's passives,
// statuses and items hold of them (kept per thread: the hits of one attack share its dealer and its tags).
enum LifestealName : uint32_t {
    LS_SKILL_LIFESTEAL,
    LS_KEY_BLOODLETTING,
    LS_MOD_PURE_BLOOD,
    LS_MOD_VAMPIRES,
    LS_ATTACK_LIFELINK,
    LS_LIFELINK,
    LS_LIFELINK_INTENSITY,
    LS_IDOL_OF_BLOOD,
    LS_IDOL_OF_DRAINING,
    LIFESTEAL_NAMES
};

struct LifestealKept {
    KeptNames<LIFESTEAL_NAMES> skills, attack, passive, status, items;
};

LifestealKept& lifesteal_kept() {
    thread_local LifestealKept kept = [] {
        const TagRuleNames& n = tag_rule_names();
        static const StringName skill_lifesteal("skill_lifesteal"), key_bloodletting("key_bloodletting"),
            mod_pure_blood("mod_pure_blood"), mod_vampires("mod_vampires"),
            attack_lifelink("attack_lifelink"), lifelink_intensity("lifelink_intensity"),
            idol_of_draining("idol_of_draining");
        const KeptNames<LIFESTEAL_NAMES> names({&skill_lifesteal, &key_bloodletting, &mod_pure_blood,
                                                &mod_vampires, &attack_lifelink, &n.lifelink,
                                                &lifelink_intensity, &n.idol_of_blood, &idol_of_draining});
        return LifestealKept{names, names, names, names, names};
    }();
    return kept;
}

} // namespace

void TagCheckManager::check_on_damage_dealt(const Dictionary& attack, const Dictionary& passive,
                                            const Dictionary& status, const Dictionary& items,
                                            double damage) {
    const TagRuleNames& n = tag_rule_names();
    Character& unit = *parent_char;
    if (!unit.active) return;
    static const StringName idol_of_fear("idol_of_fear");
    // Only read until the heal below.
    LifestealKept& k = lifesteal_kept();
    k.skills.see(skills());
    k.attack.see(attack);
    k.passive.see(passive);
    k.status.see(status);
    k.items.see(items);
    double percent = 0.0;
    if (unit.is_hero()) {
        percent += k.skills.number(LS_SKILL_LIFESTEAL);
        const bool low = unit.max_health > 0.0 && unit.current_health / unit.max_health < 0.5;
        if (k.skills.has(LS_KEY_BLOODLETTING) && (low || k.skills.has(LS_MOD_PURE_BLOOD)))
            percent += k.skills.number(LS_KEY_BLOODLETTING) + k.skills.number(LS_MOD_VAMPIRES);
    }
    percent += k.attack.number(LS_ATTACK_LIFELINK);
    percent += k.passive.number(LS_LIFELINK);
    if (k.status.has(LS_LIFELINK))
        percent += k.status.has(LS_LIFELINK_INTENSITY) ? k.status.number(LS_LIFELINK_INTENSITY) : 1.0;
    percent += k.items.number(LS_LIFELINK);
    percent += 5.0 * k.items.number(LS_IDOL_OF_BLOOD);
    percent += 10.0 * k.items.number(LS_IDOL_OF_DRAINING);
    if (percent > 0.0) {
        const double regained = std::max(std::ceil(damage * percent / 100.0), 1.0);
        const double real = std::min(regained, unit.max_health - unit.current_health);
        if (real > 0.0) {
            unit.store_special_stat("health_drained", std::round(real));
            if (StoreStatsInterface* store = unit.store_stats()) store->set_statistic("healing", real);
            if (unit.is_hero()) unit.record_heal_received(real, "Lifesteal", false, &unit, 0);
        }
        unit.heal(regained, 0.0, true, false);
    }
    if (items.has(idol_of_fear)) unit.status_tags = add_status(unit.status_tags, n.fear, 3);
}

void TagCheckManager::check_on_zero_health(const Dictionary& passive, const Dictionary& status) {
    const TagRuleNames& n = tag_rule_names();
    Character& unit = *parent_char;
    static const StringName resilient(keys::status::RESILIENT);
    if (passive.has(resilient) || status.has(resilient)) {
        unit.change_health(1.0);
        unit.passive_tags.erase(Variant(resilient));
        unit.status_tags.erase(Variant(resilient));
        return;
    }
    if (status.has(n.bounty_claim)) {
        if (Character* claimer = unit.get_special_character(keys::status::BOUNTY_CLAIM))
            claimer->store_special_stat("bounties_claimed", 1.0);
        unit.spawn_coins(false, true);
    }
}

} // namespace game
