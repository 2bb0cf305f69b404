// Lifesteal and fear after a dealt hit, and the zero-health survival and bounty.
#include <algorithm>
#include <cmath>

#include "interfaces/store_stats_interface.h"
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

// Adds up a lifesteal percent from skills, attack, passive tags, statuses and items and heals the
// dealer by that share of the damage. With 40 damage, one idol_of_blood and one idol_of_draining,
// 5 + 10 gives 15 percent and 6 health.
void TagCheckManager::check_on_damage_dealt(const Dictionary& attack, const Dictionary& passive,
                                            const Dictionary& status, const Dictionary& items,
                                            double damage) {
    const TagRuleNames& n = tag_rule_names();
    Character& unit = *parent_char;
    if (!unit.active) return;
    static const StringName skill_lifesteal("skill_lifesteal"), key_bloodletting("key_bloodletting"),
        mod_pure_blood("mod_pure_blood"), mod_vampires("mod_vampires"), attack_lifelink("attack_lifelink"),
        lifelink_intensity("lifelink_intensity"), idol_of_draining("idol_of_draining"),
        idol_of_fear("idol_of_fear");
    const Dictionary& ast = skills();
    double percent = 0.0;
    if (unit.is_hero()) {
        percent += TagParser::number(ast, skill_lifesteal);
        const bool low = unit.max_health > 0.0 && unit.current_health / unit.max_health < 0.5;
        // key_bloodletting counts below half health, or at any health with mod_pure_blood.
        // mod_vampires adds its share inside this condition and does nothing alone.
        if (ast.has(key_bloodletting) && (low || ast.has(mod_pure_blood)))
            percent += TagParser::number(ast, key_bloodletting) + TagParser::number(ast, mod_vampires);
    }
    percent += TagParser::number(attack, attack_lifelink);
    percent += TagParser::number(passive, n.lifelink);
    if (status.has(n.lifelink))
        percent += status.has(lifelink_intensity) ? TagParser::number(status, lifelink_intensity) : 1.0;
    percent += TagParser::number(items, n.lifelink);
    percent += 5.0 * TagParser::number(items, n.idol_of_blood);
    percent += 10.0 * TagParser::number(items, idol_of_draining);
    if (percent > 0.0) {
        // Rounded up and at least 1: 3 damage at 5 percent is 0.15 and heals 1.
        const double regained = std::max(std::ceil(damage * percent / 100.0), 1.0);
        // The records take what the missing health can absorb, measured before heal() runs; heal()
        // itself gets the uncapped amount.
        const double real = std::min(regained, unit.max_health - unit.current_health);
        if (real > 0.0) {
            unit.store_special_stat("health_drained", std::round(real));
            if (StoreStatsInterface* store = unit.store_stats()) store->set_statistic("healing", real);
            if (unit.is_hero()) unit.record_heal_received(real, "Lifesteal", false, &unit, 0);
        }
        unit.heal(regained, 0.0, true, false);
    }
    // Stands outside the percent check, so it happens without any lifesteal, and a second idol
    // does not raise the 3.
    if (items.has(idol_of_fear)) unit.status_tags = add_status(unit.status_tags, n.fear, 3);
}

// A resilient unit comes back with 1 health and the method ends there, so no bounty is paid for
// it.
void TagCheckManager::check_on_zero_health(const Dictionary& passive, const Dictionary& status) {
    const TagRuleNames& n = tag_rule_names();
    Character& unit = *parent_char;
    static const StringName resilient(keys::status::RESILIENT);
    if (passive.has(resilient) || status.has(resilient)) {
        unit.change_health(1.0);
        // Erased from both of the unit's own dictionaries, since a tag left in either would save
        // the unit again.
        unit.passive_tags.erase(Variant(resilient));
        unit.status_tags.erase(Variant(resilient));
        return;
    }
    if (status.has(n.bounty_claim)) {
        // The coins below drop even when no claiming unit is found; just the statistic needs one.
        if (Character* claimer = unit.get_special_character(keys::status::BOUNTY_CLAIM))
            claimer->store_special_stat("bounties_claimed", 1.0);
        unit.spawn_coins(false, true);
    }
}

} // namespace game
