#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "resources/tag_parser.h"
#include "scenes/characters/hero.h"
#include "services/game_manager.h"

namespace game {

using engine::StringName;
using engine::Variant;

namespace {

bool usable_partner(const Hero* partner) {
    return partner != nullptr && partner->active;
}

} // namespace

void Hero::check_synergy(const std::vector<Hero*>& heroes) {
    if (has_evolved || is_ascended) return;
    const bool three = is_three_synergy();
    int64_t needed = three ? THREE_SYNERGY_PARTNERS : 1;
    if (static_cast<int64_t>(syn_characters.size()) >= needed || syn_ability_tags.is_empty()) return;
    const bool first_sighting = syn_exp_to_evolve <= 0.0;
    const size_t before = syn_characters.size();
    double shown_total = 0.0;
    for (Hero* candidate : heroes) {
        if (candidate == nullptr || !candidate->active) continue;
        const bool known =
            std::any_of(syn_characters.begin(), syn_characters.end(),
                        [candidate](const engine::WeakRef<Hero>& p) { return p.get() == candidate; });
        if (known) continue;
        // Partners are matched by class key, never by a translated name.
        const bool match = three ? candidate->has_evolved : (syn_from == candidate->character_class_name);
        if (!match) continue;
        syn_characters.emplace_back(candidate);
        if (--needed > 0) continue;
        if (first_sighting) {
            if (battle_hooks != nullptr) battle_hooks->report_synergy(this, false);
            if (syn_exp_to_evolve == 0.0) {
                syn_exp_to_evolve =
                    THRESHOLD_MULT *
                    get_exp_to_level(candidate->level + std::max(THRESHOLD_MIN_LEVEL_ADD, level / 10.0));
            }
            if (candidate->syn_experience == 0.0)
                candidate->syn_experience = syn_exp_to_evolve * HEAD_START_FRACTION;
        }
        const bool connected =
            std::any_of(syn_connected_.begin(), syn_connected_.end(),
                        [candidate](const engine::WeakRef<Hero>& p) { return p.get() == candidate; });
        if (!connected) {
            candidate->synergy_used.connect(this, [this] { synergy_used_up(); });
            syn_connected_.emplace_back(candidate);
        }
        shown_total += three ? candidate->syn_experience / 3.0 : candidate->syn_experience;
        synergy_bar_max = syn_exp_to_evolve;
        synergy_bar_visible = true;
        if (GameManager* gm = game_manager()) {
            const Variant key(character_class_name);
            if (!gm->known_synergies.has(key)) gm->known_synergies.push_back(key);
        }
        ++synergy_notices;
        break;
    }
    if (needed > 0) {
        syn_characters.resize(before);
        return;
    }
    if (shown_total > 0.0) synergy_bar_value = shown_total;
    if (!syn_characters.empty()) {
        std::string names;
        for (const auto& p : syn_characters)
            if (const Hero* h = p.get()) names += (names.empty() ? "" : ", ") + h->hero_name;
        engine::print("{} Synergy detected! [{}]", hero_name, names);
    }
}

void Hero::add_synergy_exp(double amount) {
    if (has_evolved) return;
    GameManager* gm = game_manager();
    const double idols =
        gm != nullptr ? TagParser::number(item_tags, StringName("idol_of_apprentices")) : 0.0;
    double a = amount * (1.0 + APPRENTICE_BONUS * idols);
    const bool three = is_three_synergy();
    int64_t highest = 0;
    int64_t running_total = 0;
    for (size_t i = syn_characters.size(); i-- > 0;) {
        Hero* partner = syn_characters[i].get();
        if (!usable_partner(partner)) {
            syn_characters.erase(syn_characters.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (three) a /= 3.0;
        partner->syn_experience += a;
        highest = std::max(highest, static_cast<int64_t>(partner->syn_experience));
        if (three) {
            running_total =
                static_cast<int64_t>(static_cast<double>(running_total) + partner->syn_experience / 3.0);
            if (static_cast<double>(running_total) >= syn_exp_to_evolve && !ready_to_evolve) _become_ready();
        } else if (partner->syn_experience >= syn_exp_to_evolve && !ready_to_evolve) {
            _become_ready();
        }
    }
    if (syn_characters.empty()) {
        synergy_bar_visible = false;
        if (ready_to_evolve) {
            ready_to_evolve = false;
            disable_evolve_effects();
        }
    }
    synergy_bar_value = static_cast<double>(three ? running_total : highest);
}

void Hero::_become_ready() {
    evolve_effects_on = true;
    ready_to_evolve = true;
    GameManager* gm = game_manager();
    const bool automatic =
        gm != nullptr && (TagParser::number(gm->settings, StringName("auto_synergy")) != 0.0 ||
                          gm->system == "Mobile" || gm->idle_mode);
    if (automatic) {
        start_task(
            _auto_evolve_task(engine::global_rng().randf_range(AUTO_EVOLVE_MIN_SEC, AUTO_EVOLVE_MAX_SEC)));
    } else if (battle_hooks != nullptr) {
        battle_hooks->report_synergy(this, true);
    }
}

engine::Task Hero::_auto_evolve_task(double delay) {
    co_await engine::wait_seconds(delay, engine::Clock::GAME);
    start_evolve();
}

void Hero::start_evolve() {
    if (!ready_to_evolve) return;
    for (const auto& p : syn_characters) {
        Hero* partner = p.get();
        if (usable_partner(partner) && partner->syn_experience >= syn_exp_to_evolve) {
            synergy_evolve(partner);
            return;
        }
    }
    evolve_effects_on = false;
    ready_to_evolve = false;
}

void Hero::synergy_evolve(Hero* partner, bool quiet) {
    disable_evolve_effects();
    syn_characters.clear();
    ready_to_evolve = false;
    has_evolved = true;
    if (is_peasant && !synergy_abilities.empty()) {
        change_ability();
    } else {
        ability_tags = syn_ability_tags;
        ability_target_tags = syn_ability_target_tags;
        ability_animation = syn_ability_animation;
        ability_sfx = syn_ability_sfx;
        if (synergy_ability) ability = synergy_ability;
        recache_ability();
    }
    store_stat("character_class", Variant(synergy_class_name));
    if (!syn_sprite.is_nil()) {
        const Variant modded = battle_stats.get(Variant(StringName("modded_syn_path")), Variant());
        store_stat("character_texture", modded.is_nil() ? syn_sprite : modded);
    }
    synergy_bar_visible = false;
    if (partner != nullptr) {
        partner->syn_experience -= syn_exp_to_evolve;
        if (partner->syn_experience < syn_exp_to_evolve) partner->synergy_used.emit();
    }
    if (!quiet) {
        if (GameManager* gm = game_manager()) gm->screen_shake(EVOLVE_SHAKE);
        if (battle_hooks != nullptr) battle_hooks->report_evolved(this);
    }
    recalculate_stats();
}

void Hero::synergy_used_up() {
    if (has_evolved) return;
    ready_to_evolve = false;
    for (size_t i = 0; i < syn_characters.size();) {
        Hero* partner = syn_characters[i].get();
        if (!usable_partner(partner)) {
            syn_characters.erase(syn_characters.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        synergy_bar_visible = true;
        if (partner->syn_experience >= syn_exp_to_evolve) break;
        ++i;
    }
    disable_evolve_effects();
}

void Hero::disable_evolve_effects() {
    evolve_effects_on = false;
}

void Hero::clicked() {
    GameManager* gm = game_manager();
    if (gm != nullptr && gm->system == "Mobile") {
        if (battle_hooks != nullptr) {
            battle_hooks->compile_stats();
            sprite_holder->set_z_index(static_cast<int>(SHEET_Z_INDEX));
            battle_hooks->show_character_sheet(this);
        }
        return;
    }
    if (ready_to_evolve) {
        start_evolve();
        return;
    }
    if (GameManager::DEBUG_MODE && !has_evolved && !is_ascended && !synergy_class_name.empty()) {
        synergy_evolve(nullptr);
        return;
    }
    magic_clicked.emit(this);
}

} // namespace game
