// The wave engine, bosses and the booking of deaths.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/timer.h"
#include "resources/connection_faults.h"
#include "resources/item_resource.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "services/game_manager.h"
#include "services/game_time.h"

namespace game {

using engine::Dictionary;
using engine::StringName;

namespace {

// v.as_string() == text, without copying the text of a string entry.
bool same_text(const engine::Variant& v, const std::string& text) {
    if (const std::string* s = v.get_if<std::string>()) return *s == text;
    if (const StringName* s = v.get_if<StringName>()) return s->str() == text;
    return v.as_string() == text;
}

} // namespace

void CharacterManager::_on_spawn_trigger(double total) {
    GameManager* gm = _gm();
    const int64_t cap =
        gm != nullptr && gm->is_economy_fast_forward_enabled() ? FAST_FORWARD_SPAWN_TICKS : SPAWN_TICK_CAP;
    const int64_t attempts = std::min<int64_t>(static_cast<int64_t>(total), cap);
    if (!map_started) return;
    if (spawning) {
        if (spawn_quota > 0) {
            for (int64_t i = 0; i < attempts; ++i)
                if (spawn_mob()) --spawn_quota;
        } else {
            spawn_protection->stop();
            spawning = false;
        }
        return;
    }
    if ((current_wave_ < total_waves || total_waves == -1) && get_active_heroes() > 0) {
        // The wave's own mobs: what mobs called in mid-wave (their summons) holds no wave back.
        int64_t non_boss = 0;
        for (Mob* m : mobs)
            if (!m->is_boss && !m->is_summon) ++non_boss;
        const int64_t threshold = std::max<int64_t>(2, std::min<int64_t>(max_enemies / 5, 25));
        if (non_boss < threshold) start_new_wave();
    }
}

void CharacterManager::start_new_wave() {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    // A boss that a mob called in mid-wave holds nothing back: a summoner could otherwise stop the
    // waves for good with a boss the party cannot beat (the worm priests' wormlords in endless runs).
    const bool wave_boss_alive = gm->active_boss && active_normal_bosses > summoned_bosses;
    const bool held =
        wave_boss_alive && !gm->boss_rush && gm->game_mode != GameManager::ADVENTURE && !vezeveradu_active;
    if (!held) {
        if (gm->game_mode == GameManager::ADVENTURE && services_.adventure != nullptr)
            services_.adventure->set_wave_count(services_.adventure->wave_count() + 1);
        ++current_wave_;
        queue_event_report("new_wave", 1.0);
        _report_wave_progress();
        wave_started.emit(current_wave_);
    }
    _update_spawn_quota();
    if (!held) _apply_wave_difficulty_growth();
    choose_new_wave();
    _on_evaluate_timer_timeout();
    if (!held) _handle_post_wave_progression();
    spawning = true;
    spawn_protection->start(std::max(SPAWN_PROTECTION_PER_MOB_SEC * static_cast<double>(max_enemies), 0.01));
}

void CharacterManager::_report_wave_progress() {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    BattleStoreInterface* store = services_.store;
    if (store == nullptr) ConnectionFaults::missing("store client", "the battle director's wave reports");
    if (current_wave_ >= 101) {
        if (store != nullptr) store->fire_steam_achievement("survivor");
        if (special_quest_info.has(StringName("force_of_will")) &&
            special_quest_info.get(StringName("no_ascended"), false).as_bool())
            gm->event_report("special_quest_5", 1.0);
    }
    if (gm->game_mode == GameManager::ADVENTURE) return;
    if (gm->game_mode == GameManager::BATTLE) {
        gm->event_report("map_" + std::to_string(gm->current_map) + "_wave", 1.0, false);
        gm->event_report("wave_reached", 1.0, false);
        if (current_wave_ == 25 || current_wave_ == 50 || current_wave_ == 75) boss_ready = true;
    } else if (gm->game_mode == GameManager::ENDLESS) {
        if (gm->daily_run) {
            gm->event_report("daily_wave_reached", 1.0, false);
        } else {
            if (store != nullptr) store->set_statistic("highest_endless_wave", current_wave_, false);
            gm->event_report("endless_wave_reached", 1.0, false);
        }
    }
    if (store == nullptr) return;
    _report_wave_milestones(*store);
    store->set_statistic(gm->turbo_mode ? "turbo_waves_completed" : "normal_waves_completed", int64_t{1},
                         true);
}

void CharacterManager::_report_wave_milestones(BattleStoreInterface& store) {
    // Each milestone is set once its wave is beaten, at the start of the wave after it.
    static constexpr std::pair<int64_t, const char*> MILESTONES[] = {
        {26, "beat_wave25"},   {51, "beat_wave50"},   {76, "beat_wave75"},   {101, "beat_wave100"},
        {151, "beat_wave150"}, {201, "beat_wave200"}, {251, "beat_wave250"}, {301, "beat_wave300"},
        {401, "beat_wave400"}, {501, "beat_wave500"}};
    for (const auto& [wave, statistic] : MILESTONES) {
        if (current_wave_ != wave) continue;
        store.set_statistic(statistic, int64_t{1}, false);
        if (wave == 101) store.fire_steam_achievement("survivor");
    }
}

void CharacterManager::_update_spawn_quota() {
    GameManager* gm = _gm();
    if (gm == nullptr || _diff() == nullptr) return;
    const int64_t hero_count = gm->get_party_hero_count();
    int64_t wave = current_wave_;
    if (gm->game_mode == GameManager::ADVENTURE && services_.adventure != nullptr &&
        services_.adventure->wave_count() > 0)
        wave = services_.adventure->wave_count() / 2;
    spawn_quota = _diff()->get_spawn_amount(hero_count, assigned_wave_type, wave);
    if (gm->active_final_boss) spawn_quota = static_cast<int64_t>(std::trunc(spawn_quota * 0.75));
    if (gm->active_boss)
        spawn_quota = static_cast<int64_t>(std::trunc(spawn_quota * (gm->boss_rush ? 0.75 : 0.5)));
    max_enemies = spawn_quota;
}

void CharacterManager::_apply_wave_difficulty_growth() {
    GameManager* gm = _gm();
    if (gm == nullptr || current_wave_ <= 51) return;
    double add = 0.1;
    if (current_wave_ > 75) add += 0.2;
    if (current_wave_ > 150) add += 0.35;
    if (current_wave_ > 200) add += 0.5;
    if (current_wave_ > 250) add += 0.65;
    if (current_wave_ > 300) add += 0.8;
    if (current_wave_ > 400) add += 1.0;
    if (gm->turbo_mode) add *= 1.25;
    gm->difficulty_mod += add;
}

engine::Task CharacterManager::_boss_group(int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        spawn_boss();
        co_await wait_game_seconds(BOSS_GROUP_PAUSE_SEC);
    }
}

void CharacterManager::choose_new_wave() {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    RNG& rng = RNG::singleton();
    auto boss_group = [&] {
        int64_t n = 1 + rng.randi_range(RNG::SPAWNING, 0, current_wave_ / 100);
        n = std::min<int64_t>(n, MAX_BOSSES);
        start_task(_boss_group(n));
    };
    if (gm->boss_rush && waves_til_boss <= 0) {
        waves_til_boss = rng.randi_range(RNG::BATTLE, 5, 10);
        boss_group();
    } else if (gm->game_mode == GameManager::ADVENTURE) {
        if (std::find(boss_waves.begin(), boss_waves.end(), current_wave_) != boss_waves.end()) spawn_boss();
    } else if (gm->game_mode == GameManager::ENDLESS) {
        if (waves_til_boss == 0) {
            waves_til_boss = rng.randi_range(RNG::BATTLE, MIN_WAVES_TIL_BOSS, MAX_WAVES_TIL_BOSS);
            boss_group();
        }
    } else if (gm->game_mode == GameManager::BATTLE) {
        if (current_wave_ == 101 && !final_boss_node.get() && !vezeveradu_active) {
            vezeveradu_active = true;
            spawn_boss(RecordLoader::singleton().load<CharClass>(FINAL_BOSS_RECORD), true);
        }
        if (boss_ready && _diff() != nullptr) {
            const int64_t index = current_wave_ == 25   ? 0
                                  : current_wave_ == 50 ? 1
                                  : current_wave_ == 75 ? 2
                                                        : -1;
            if (index >= 0)
                if (engine::Ref<CharClass> boss = _diff()->spawn_battle_boss(index, index)) spawn_boss(boss);
            _diff()->wave_beaten(current_wave_ - 1);
            boss_ready = false;
        }
    }
    if (gm->active_boss && !vezeveradu_active) {
        assigned_wave_type = Normal;
    } else {
        engine::Array items{int64_t{Normal}, int64_t{Swarm}};
        engine::Array weights{2.0, 1.0};
        if (_diff() != nullptr && _diff()->difficulty >= 5) {
            items.append(int64_t{Tough});
            weights.append(1.0 + TagParser::number(gm->active_map_mods, StringName("tougher_waves")) * 0.01);
        }
        assigned_wave_type = rng.pick_weighted(RNG::SPAWNING, items, weights).as_int();
    }
    spawn_wait_time = _wave_spawn_gap();
}

void CharacterManager::_handle_post_wave_progression() {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    if (gm->game_mode == GameManager::ENDLESS) {
        --waves_til_transition;
        --waves_til_boss;
        if (_diff() != nullptr) _diff()->wave_beaten(current_wave_ - 1);
        if (waves_til_transition == 1 && services_.stage != nullptr)
            services_.stage->prepare_for_transition();
        if (waves_til_transition == 0) endless_mode_teleport();
    } else if (gm->game_mode == GameManager::BATTLE) {
        if (gm->boss_rush) --waves_til_boss;
        if (_diff() != nullptr) _diff()->wave_beaten(current_wave_ - 1);
    } else if (_diff() != nullptr) {
        _diff()->new_wave(total_waves - current_wave_);
    }
}

void CharacterManager::endless_mode_teleport() {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    engine::Array maps{int64_t{1}, int64_t{2}, int64_t{3}};
    if (current_wave_ > 75) {
        maps.append(int64_t{4});
        maps.append(int64_t{5});
    }
    if (current_wave_ > 150)
        for (int64_t m : {7, 8, 9, 10})
            maps.append(m);
    maps.erase(gm->current_map);
    RNG& rng = RNG::singleton();
    gm->current_map = rng.pick_random(RNG::BATTLE, maps).as_int();
    ++endless_teleports;
    if (services_.transition_level) services_.transition_level(gm->current_map);
    if (services_.stage != nullptr) services_.stage->transition_background(gm->current_map);
    if (_diff() != nullptr) _diff()->raise_difficulty(current_wave_);
    waves_til_transition = rng.randi_range(RNG::BATTLE, MIN_WAVES_TIL_TRANSITION, MAX_WAVES_TIL_TRANSITION);
}

void CharacterManager::boss_died(const engine::Ref<CharClass>& cls, bool is_sidekick, Mob* boss_node) {
    GameManager* gm = _gm();
    if (gm == nullptr || !cls) return;
    if (cls->char_name == FINAL_BOSS_NAME) return;
    ++bosses_beaten;
    if (special_quest_info.has(StringName("tracking_hero_type"))) {
        if (cls->char_name == "Orc Warchief" &&
            special_quest_info.get(StringName("used_only_def_heroes"), false).as_bool())
            gm->event_report("special_quest_1", 1.0);
        if (cls->char_name == "Primal Spirit" &&
            special_quest_info.get(StringName("strike_force"), false).as_bool())
            gm->event_report("special_quest_3", 1.0);
        if (cls->char_name == "Cryogorgon" &&
            special_quest_info.get(StringName("used_only_str_heroes"), false).as_bool())
            gm->event_report("special_quest_4", 1.0);
    }
    ascension_.count_kill(static_cast<double>(ascension_.kills_needed() / 10));
    auto name = std::find(boss_names.begin(), boss_names.end(), cls->char_name);
    if (name != boss_names.end()) boss_names.erase(name);
    --active_normal_bosses;
    if (active_normal_bosses < 1) {
        boss_names.clear();
        gm->boss_beaten.emit();
        gm->active_boss = false;
    }
    if (is_sidekick) return;
    if (gm->active_final_boss) {
        gm->final_boss_phase_increase();
    } else if (gm->game_mode == GameManager::ENDLESS || gm->boss_rush) {
        idols_.count_boss(boss_node);
        if (gm->game_mode == GameManager::ENDLESS && active_normal_bosses <= 0) endless_mode_teleport();
    } else if (gm->game_mode == GameManager::BATTLE) {
        idols_.drop_blueprint(boss_node);
    }
}

void CharacterManager::hero_died(Character* hero) {
    GameManager* gm = _gm();
    if (hero != nullptr && !hero->is_summon)
        battle_stats.set(StringName("heroes_lost"),
                         battle_stats.get(StringName("heroes_lost"), int64_t{0}).as_int() + 1);
    if (gm != nullptr && gm->active_skill_tags.has(StringName("key_revenge")) &&
        revenge_timer->is_stopped()) {
        used_bomb();
        revenge_timer->start(
            std::max(TagParser::number(gm->active_skill_tags, StringName("key_revenge")), 0.01));
    }
}

void CharacterManager::mob_died(Character* mob) {
    GameManager* gm = _gm();
    if (gm == nullptr || mob == nullptr) return;
    auto* m = dynamic_cast<Mob*>(mob);
    const engine::Ref<CharClass> cls = m != nullptr ? m->mob_resource : engine::Ref<CharClass>();
    if (cls) {
        const std::string& name = cls->char_name;
        bool unlocked = false;
        for (int64_t i = 0; i < gm->glossary_unlocks.size(); ++i)
            if (same_text(gm->glossary_unlocks[i], name)) unlocked = true;
        if (!unlocked) {
            const StringName key(name);
            // The first kill only opens the count (so a one-kill record unlocks at the second).
            const bool counted = gm->glossary_counts.has(key);
            const int64_t count = gm->glossary_counts.get(key, int64_t{0}).as_int() + 1;
            gm->glossary_counts.set(key, count);
            if (counted && count >= cls->kills_to_unlock) {
                gm->glossary_unlocks.append(name);
                unlocks_dict.set(key, Dictionary{{StringName("icon"), cls->char_texture},
                                                 {StringName("unlock_text"),
                                                  engine::tr(name) + " " + engine::tr("GLOSSARY_UNLOCK")}});
            }
        }
    }
    ascension_.count_kill(1.0);
}

void CharacterManager::check_against_hero_type() {
    int64_t counted = 0;
    for (Hero* h : heroes) {
        if (!h->active || h->is_summon || h->is_mind_controlled) continue;
        ++counted;
        if (h->chara_type != "def") special_quest_info.set(StringName("used_only_def_heroes"), false);
        if (h->chara_type != "str") special_quest_info.set(StringName("used_only_str_heroes"), false);
        if (h->is_ascended) special_quest_info.set(StringName("no_ascended"), false);
    }
    if (counted > 10) special_quest_info.set(StringName("strike_force"), false);
}

void CharacterManager::_on_kill_timer_timeout() {
    GameManager* gm = _gm();
    if (gm != nullptr && gm->game_active && active_normal_bosses <= 0) {
        spawn_quota = STALL_FLOOD_MOBS;
        spawning = true;
        gm->difficulty_mod += STALL_DIFFICULTY_STEP;
        ++stall_floods;
    }
    kill_timer->start(KILL_TIMER_SEC);
}

} // namespace game
