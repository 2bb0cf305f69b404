// The evaluation tick, the level clock, the final boss, the end of a battle and its results.
#include <algorithm>
#include <cmath>

#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// Decides on each tick whether the battle is over. A completed map is a success; an adventure with
// no heroes left and game_active off is a failure; otherwise the battle goes on. finish_map also
// calls this directly, so it must work outside the timer's own rhythm.
void CharacterManager::_on_evaluate_timer_timeout() {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    // Under "mana_frenzy" the frenzy is on with chance 0.25 each tick, whatever it was before.
    if (gm->active_map_mods.has(StringName("mana_frenzy"))) {
        if (services_.spells != nullptr) services_.spells->set_mana_frenzy(false);
        // The number is drawn even when there is no spell service, so the COMBAT stream advances
        // the same way in both cases.
        const bool on = RNG::singleton().randf(RNG::COMBAT) < 0.25;
        if (services_.spells != nullptr) services_.spells->set_mana_frenzy(on);
    }
    if (services_.store != nullptr) services_.store->store_steam_data();
    // Consumable 1 is spent automatically only when it is owned, a boss is active, the game is
    // idling and the player has turned "auto_bomb" on.
    if (gm->owned_consumables[1] && gm->active_boss && gm->idle_mode &&
        gm->autoplay_settings.get(StringName("auto_bomb"), false).as_bool())
        gm->use_consumable(1);
    get_highest_mag();
    _rebuild_inactive_mobs();
    // Before the map starts an empty hero list only means that nobody has entered yet, so no
    // verdict is reached.
    if (!map_started) return;
    if (map_completed) {
        battle_stats.set(StringName("success"), true);
        // Winning the final battle ends the run, so its stored data goes, just as it does after a
        // defeat. A win on an earlier map keeps the data for the next battle.
        if (gm->final_battle && services_.adventure != nullptr) services_.adventure->delete_adventure_data();
    } else if (gm->game_mode == GameManager::ADVENTURE && !gm->game_active && heroes.empty()) {
        if (services_.adventure != nullptr) services_.adventure->delete_adventure_data();
        battle_stats.set(StringName("success"), false);
    } else {
        return;
    }
    // The end flow runs once per battle, however many ticks or flashes reach it.
    if (end_flow_started) return;
    // Set before the task starts, so that a tick arriving while the flow is waiting returns above.
    end_flow_started = true;
    start_task(_end_flow());
}

// Rebuilds the table of mobs that are not both active and targetable, bosses left out, keyed by
// instance id. Record dictionaries are recycled from tick to tick, so a steady number of inactive
// mobs needs few new ones.
void CharacterManager::_rebuild_inactive_mobs() {
    static const StringName MOB_CLASS("mob_class"), LEVEL("level"), INACTIVITY_LEVEL("inactivity_level");
    // The records of the last tick that only this dictionary holds are filled again for this one.
    for (int64_t i = 0; i < inactive_mobs.size(); ++i) {
        Variant& record = inactive_mobs.value_at(i);
        // A record that someone else still holds has a higher count and is left to them; refilling
        // it would change data under its reader.
        if (record.is_dictionary() && record.as_dictionary().reference_count() == 2)
            spare_inactive_records_.push_back(record.as_dictionary());
    }
    // Clearing has to follow the harvest above, because the spare list is then what keeps the
    // recycled records alive.
    inactive_mobs.clear_keeping_storage();
    for (Mob* m : mobs) {
        if (m->is_boss || (m->active && m->targetable)) continue;
        Dictionary record =
            spare_inactive_records_.empty() ? Dictionary() : std::move(spare_inactive_records_.back());
        if (!spare_inactive_records_.empty()) spare_inactive_records_.pop_back();
        // All three keys are written on every refill, so a recycled record shows nothing of the
        // mob it described before.
        record.set(MOB_CLASS, StringName(m->character_class_name)); // interned: no text copied
        record.set(LEVEL, m->level);
        record.set(INACTIVITY_LEVEL, int64_t{1});
        inactive_mobs.set(Variant(static_cast<int64_t>(m->get_instance_id().value)), record);
    }
    // Records left over wait for a tick with more inactive mobs, as many as the field holds.
    if (spare_inactive_records_.size() > mobs.size()) spare_inactive_records_.resize(mobs.size());
}

// Runs the end of a battle as a coroutine: stop the tick, wait for an open ascension, save the
// party, send the heroes off, total the statistics, then show the results. The order matters, as
// later steps read what earlier ones stored.
engine::Task CharacterManager::_end_flow() {
    GameManager* gm = _gm();
    ++end_flows_run;
    evaluate_timer->stop();
    if (services_.hud != nullptr) services_.hud->cover_ui(0);
    if (gm == nullptr) co_return;
    // The player finishes (or leaves) an open ascension before the heroes walk off.
    while (ascension_.screen() != nullptr)
        co_await engine::wait_signal(finished_ascending);
    // save_hero_array reads the live hero list, so the party is taken down before the loop below
    // sends anyone away.
    gm->party_array = save_hero_array();
    if (services_.adventure != nullptr && services_.item_manager != nullptr)
        services_.adventure->set_item_array(services_.item_manager->get_item_names());
    // The loop pauses after each hero and the live list can change meanwhile, so it walks a copy.
    const std::vector<Hero*> leaving = heroes;
    for (Hero* h : leaving) {
        engine::WeakRef<Hero> weak(h);
        if (Hero* hero = weak.get()) {
            if (hero->is_simulacrum)
                hero->change_health(0.0);
            else
                hero->leave_map();
        }
        co_await engine::wait_seconds(HERO_LEAVE_PAUSE_SEC);
    }
    const engine::Array list = get_stats();
    // The totals must be in battle_stats before the merge and the results screen below read them.
    update_battle_stats(list);
    const bool adventure = gm->game_mode == GameManager::ADVENTURE;
    if (adventure) {
        // The battle joins the run's totals: the heroes' own first, then the run's.
        gm->merge_battle_into_adventure(list, true);
        if (services_.adventure != nullptr)
            services_.adventure->merge_battle_results_into_adventure(battle_stats, list);
    }
    // Final statistics are for a run that ends here. A won adventure map that is not the final
    // battle gives false, and to_route below becomes true; a lost one gives true and no route. In
    // BATTLE mode both are false.
    const bool final_stats =
        adventure && (gm->final_battle || !battle_stats.get(StringName("success"), false).as_bool());
    gm->game_speed = 0;
    gm->game_speed_changed.emit(0);
    battle_over = true;
    if (services_.results != nullptr) {
        // The results screen can call back much later, so the callback holds a weak reference and
        // does nothing if this manager is gone by then.
        engine::WeakRef<CharacterManager> self(this);
        const bool to_route = adventure && !final_stats;
        services_.results->show_results(
            battle_stats, list, dead_mobs, unlocks_dict, final_stats, [self, to_route] {
                CharacterManager* me = self.get();
                if (me == nullptr) return;
                GameManager* g = me->_gm();
                // There are three ways out: an adventure that goes on raises its difficulty by one
                // and fades to the route; otherwise the HUD may lead the run out itself, which
                // leave_run() reports by returning true; failing that, the game restarts and fades
                // to the main menu.
                if (to_route && me->services_.adventure != nullptr) {
                    me->services_.adventure->set_adventure_difficulty(
                        me->services_.adventure->adventure_difficulty() + 1);
                    if (g != nullptr) g->left_battle.emit();
                    if (me->services_.fade_to_scene) me->services_.fade_to_scene(GameManager::TRAVERSE_SCENE);
                } else if (me->services_.hud != nullptr && me->services_.hud->leave_run()) {
                    // The run's HUD led the run out to the main menu.
                } else if (g != nullptr) {
                    g->restart_game();
                    if (me->services_.fade_to_scene)
                        me->services_.fade_to_scene(GameManager::MAIN_MENU_SCENE);
                }
            });
    }
    // This is emitted once the results have been handed over, without waiting for their callback,
    // and also when there is no results service.
    battle_finished.emit();
}

// Normally keeps only real heroes that are active or still entering, so one just placed is not
// lost. In the final battle every hero in the list is kept, simulacra and inactive ones included.
engine::Array CharacterManager::save_hero_array() {
    GameManager* gm = _gm();
    const bool final_battle = gm != nullptr && gm->final_battle;
    engine::Array out;
    for (Hero* h : heroes)
        if (final_battle || (!h->is_simulacrum && (h->active || h->entering_play)))
            out.append(h->convert_to_dict());
    // Developer builds keep a dump of every party they hand on ("hero_save_debug").
    if (GameManager::DEBUG_MODE && gm != nullptr && gm->get_file_manager() != nullptr)
        gm->get_file_manager()->write_save_hero_array_debug(out);
    return out;
}

// More than a getter: it resets the engine speed, reports one finished battle to the store and may
// upload the daily score, so it belongs once in each battle's end. The list holds the heroes still
// present first, then the stored statistics of the dead.
engine::Array CharacterManager::get_stats() {
    GameManager* gm = _gm();
    if (gm != nullptr) gm->change_engine_speed(GameManager::DEFAULT_GAME_SPEED);
    BattleStoreInterface* store = services_.store;
    if (store != nullptr) {
        // Real time is used, so game speed does not stretch the battle's length. Without a tree
        // the start time stands in for now, which gives 0 seconds.
        const double now =
            get_tree() != nullptr ? get_tree()->get_elapsed_time(engine::Clock::REAL) : _battle_start_sec;
        // A negative span becomes 0 and fractions are cut off, so 125.9 seconds count as 125.
        const auto seconds = static_cast<int64_t>(std::max(now - _battle_start_sec, 0.0));
        store->set_statistic("battle_time_total", seconds, true);
        store->set_statistic("battles_completed", int64_t{1}, true);
        store->store_steam_data();
    }
    engine::Array list;
    for (Hero* h : heroes)
        list.append(h->battle_stats);
    for (int64_t i = 0; i < dead_hero_stats.size(); ++i)
        list.append(dead_hero_stats[i]);
    // The daily run's score is the wave reached; the best one of the day is kept.
    if (store != nullptr && gm != nullptr && gm->daily_run && !store->is_on_leaderboard())
        store->upload_score_today(waves_.current_wave(), true);
    return list;
}

// Adds the heroes' numbers to battle_stats in place. Kills and damage are added to what is already
// there, so a second call with the same list would count them twice.
Dictionary CharacterManager::update_battle_stats(const engine::Array& hero_stats) {
    GameManager* gm = _gm();
    auto number = [](const Dictionary& d, const char* key) { return d.get(StringName(key), 0.0).as_float(); };
    if (gm != nullptr) {
        battle_stats.set(StringName("coins_collected"), number(gm->temp_events, "coins_collected"));
        battle_stats.set(StringName("skill_gems_collected"), number(gm->temp_events, "skill_gems_collected"));
        // The counters are zeroed once copied, so the next battle does not collect the same coins
        // and gems again.
        gm->temp_events.set(StringName("coins_collected"), int64_t{0});
        gm->temp_events.set(StringName("skill_gems_collected"), int64_t{0});
    }
    battle_stats.set(StringName("wave_reached"), waves_.current_wave());
    int64_t kills = battle_stats.get(StringName("kills"), int64_t{0}).as_int();
    double damage = number(battle_stats, "damage_dealt");
    double highest = number(battle_stats, "highest_hero_level");
    // Starting below zero lets a hero with no kills or assists become the MVP when nobody did
    // better. The strict comparison keeps the earlier hero on a tie: 5 kills and 2 assists first,
    // then 4 and 3, leaves the first in place.
    double best = -1.0;
    for (int64_t i = 0; i < hero_stats.size(); ++i) {
        if (!hero_stats[i].is_dictionary()) continue;
        const Dictionary d = hero_stats[i].as_dictionary();
        const double k = number(d, "enemies_killed"), a = number(d, "kill_assists");
        kills += static_cast<int64_t>(k);
        damage += number(d, "damage_dealt");
        highest = std::max(highest, number(d, "end_lvl"));
        if (k + a > best) {
            best = k + a;
            battle_stats.set(StringName("mvp"), d.get(StringName("hero_name"), std::string()));
            battle_stats.set(StringName("mvp_icon"), d.get(StringName("is_ascended"), false).as_bool()
                                                         ? d.get(StringName("ascension_texture"), Variant())
                                                         : d.get(StringName("character_texture"), Variant()));
            battle_stats.set(StringName("mvp_kills"), k);
            battle_stats.set(StringName("mvp_assists"), a);
        }
    }
    battle_stats.set(StringName("kills"), kills);
    battle_stats.set(StringName("damage_dealt"), damage);
    battle_stats.set(StringName("highest_hero_level"), highest);
    return battle_stats;
}

void CharacterManager::_on_level_timer_timeout() {
    GameManager* gm = _gm();
    if (gm == nullptr || !gm->game_active) return;
    // Turbo mode counts two units per tick, so 30 ticks add 60 to the clock instead of 30.
    time_elapsed += gm->turbo_mode ? 2 : 1;
    if (_diff() != nullptr) _diff()->set_time(time_elapsed);
    if (gm->idle_mode && gm->autoplay_settings.get(StringName("auto_magic"), false).as_bool())
        spells_.auto_cast_magic();
    // The map is won when the last wave is reached, no mob is left and none is being spawned. The
    // test for a total above zero is needed because wave 0 of 0 would otherwise pass at once.
    if (waves_.total_waves() > 0 && waves_.current_wave() >= waves_.total_waves() && !map_completed &&
        mobs.empty() && !waves_.spawning())
        finish_map();
}

// Marks the map as won and puts the battle to rest. On ordinary adventure maps the next evaluation
// tick then starts the end flow; in BATTLE mode and on map 5 the tick is called from here.
void CharacterManager::finish_map() {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    // Below boss phase 6 a win needs at least one active hero that is not a simulacrum. From phase
    // 6 on the map finishes without that check.
    if (gm->boss_phase < 6) {
        bool living = false;
        for (Hero* h : heroes)
            if (h->active && !h->is_simulacrum) living = true;
        if (!living) return;
    }
    change_game_speed(1.0);
    if (ascension_.kills_needed() > 0) {
        if (ascension_.kills() >= static_cast<double>(ascension_.kills_needed()) && services_.hud != nullptr)
            services_.hud->hide_ascension();
        // The meter's progress is handed to the run so that the next battle can carry on from it,
        // whether or not it was full.
        if (services_.adventure != nullptr) {
            services_.adventure->set_current_asc_kills(ascension_.kills());
            services_.adventure->set_asc_kills_needed(ascension_.kills_needed());
        }
    }
    // This must be set before the direct calls to the evaluation tick below. The tick also tests
    // it before the defeat condition, so turning game_active off further down is not taken for a
    // loss.
    map_completed = true;
    // The spell column's arrangement goes with the run to its next battle.
    if (services_.spells != nullptr && services_.adventure != nullptr) {
        const engine::Dictionary arrangement = services_.spells->save_magic_settings();
        // An empty arrangement is not stored, so it cannot overwrite the one the run already has.
        if (!arrangement.is_empty()) services_.adventure->set_current_magic_settings(arrangement);
    }
    for (Hero* h : heroes)
        h->drop_character(true);
    if (services_.stage != nullptr) services_.stage->set_input_disabled(true);
    gm->game_active = false;
    if (gm->current_map != 5) {
        if (_diff() != nullptr) _diff()->battle_end();
        if (services_.play_music) services_.play_music("Victory Music");
        if (gm->game_mode == GameManager::BATTLE) _on_evaluate_timer_timeout();
    } else {
        if (services_.play_music) services_.play_music("Final Victory");
        // final_boss_dying stopped the evaluation timer, so in an adventure no later tick would
        // come to start the end flow.
        _on_evaluate_timer_timeout();
    }
}

// --- the final boss --------------------------------------------------------------------------------

void CharacterManager::final_boss_phase_changed(int64_t phase) {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    // Each phase change compounds the difficulty: from 1.0 it goes to 1.1, 1.21, then 1.331.
    gm->difficulty_mod *= 1.1;
    if (phase >= 1 && phase <= 4) {
        // Phases 1 to 4 play on maps 7 to 10.
        gm->current_map = phase + 6;
        if (services_.stage != nullptr) services_.stage->teleport_background(gm->current_map);
        // The old mobs go before the new boss comes, because clear_trash_mobs spares only the
        // final boss and would sweep the new one away too.
        clear_trash_mobs();
        waves_.set_spawning(true);
        spawn_boss();
    } else if (phase == 5) {
        gm->current_map = 5;
        if (services_.stage != nullptr) services_.stage->teleport_background(5);
        clear_trash_mobs();
        waves_.set_spawning(true);
        final_boss_timer->start(FINAL_BOSS_RETURN_TIMER_SEC);
    } else if (phase == 6) {
        // Only the backdrop changes here. current_map stays at 5 from the phase before, and
        // finish_map reads it to choose the final ending.
        if (services_.stage != nullptr) services_.stage->set_background(6);
    }
}

// Removes every mob except the final boss, other bosses included. It walks a copy because
// character_left erases from the live list, and it calls character_left first so that points are
// released and the tally kept before the mob vanishes.
void CharacterManager::clear_trash_mobs() {
    const std::vector<Mob*> copy = mobs;
    Mob* final_boss = waves_.final_boss();
    for (Mob* m : copy) {
        if (m == final_boss) continue;
        character_left(m);
        m->instant_leave();
    }
}

// Freezes the fight while the final boss dies. With spawning and both timers stopped, the battle
// moves on only when final_boss_finished is called.
void CharacterManager::final_boss_dying() {
    if (services_.hud != nullptr) services_.hud->hide_ascension();
    ascension_.reset_meter();
    if (services_.hud != nullptr) services_.hud->on_game_speed_pressed(0);
    if (services_.stage != nullptr) services_.stage->start_warble();
    waves_.stop_spawning();
    const std::vector<Mob*> copy = mobs;
    for (Mob* m : copy)
        if (m->active && !m->is_boss) m->change_health(0.0);
    for (Hero* h : heroes)
        if (h->active) h->relax();
    clear_trash_mobs();
    evaluate_timer->stop();
    level_timer->stop();
}

// Can be called for several flashes. BATTLE mode acts on any of them and relies on the end flow
// starting only once; an adventure waits for the last flash.
void CharacterManager::final_boss_finished(bool last_flash) {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    if (gm->game_mode == GameManager::BATTLE) {
        start_task(_final_boss_finished_battle());
        return;
    }
    // An ascension screen left open would hold up the end flow, which waits until it closes. The
    // cast gives null when no screen is open, and nothing is cancelled.
    if (auto* screen = dynamic_cast<AscensionScreenInterface*>(ascension_.screen()))
        screen->cancel_remotely();
    if (services_.hud != nullptr) services_.hud->hide_ascension();
    if (!last_flash) return;
    if (_diff() != nullptr) _diff()->battle_end();
    start_task(_final_boss_finished_adventure());
}

engine::Task CharacterManager::_final_boss_finished_battle() {
    // A full meter is only hidden and keeps its kills, while a partly filled one is reset.
    if (ascension_.kills() >= static_cast<double>(ascension_.kills_needed())) {
        if (services_.hud != nullptr) services_.hud->hide_ascension();
    } else {
        ascension_.reset_meter();
    }
    if (services_.hud != nullptr) services_.hud->on_game_speed_pressed(0);
    clear_trash_mobs();
    waves_.stop_spawning();
    waves_.set_spawning(false);
    evaluate_timer->start(BATTLE_END_EVALUATE_SEC);
    level_timer->stop();
    finish_map();
    // Ending a simulacrum can take it out of the live list, so the loop walks a copy.
    const std::vector<Hero*> copy = heroes;
    for (Hero* h : copy) {
        if (!h->active) continue;
        if (h->is_simulacrum)
            h->change_health(0.0);
        else
            h->relax();
    }
    co_await engine::wait_seconds(BATTLE_END_PAUSE_SEC);
}

// Waits three seconds, lets the heroes cheer one after another, then finishes the map. Five heroes
// add between 0.5 and 2.5 seconds to the wait.
engine::Task CharacterManager::_final_boss_finished_adventure() {
    co_await engine::wait_seconds(3.0);
    const std::vector<Hero*> copy = heroes;
    for (Hero* h : copy) {
        engine::WeakRef<Hero> weak(h);
        if (Hero* hero = weak.get()) hero->cheer();
        // The pause between cheers decides when the map is finished, so it replays with the seed.
        co_await engine::wait_seconds(RNG::singleton().randf_range(RNG::COMBAT, 0.1, 0.5));
    }
    finish_map();
}

} // namespace game
