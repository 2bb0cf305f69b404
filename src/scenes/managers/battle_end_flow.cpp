// The evaluation tick, the level clock, the final boss, the end of a battle and its results.
#include "scenes/managers/battle_end_flow.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/unit_keys.h"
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

// Keeps a reference to the director without owning it, so the director must outlive this object.
BattleEndFlow::BattleEndFlow(CharacterManager& director) : director_(director) {}

// May return null; the callers test it before each use.
DifficultyManager* BattleEndFlow::_diff() const {
    return director_.services().difficulty;
}

// Latches the defeat: a second call, or one after the map was won or the end flow began, returns
// at once. An adventure goes on through evaluate() to the end flow and its results, while other
// modes end here with the game-over display and no end flow.
void BattleEndFlow::party_gone() {
    GameManager* gm = director_.game();
    if (gm == nullptr || party_fallen_ || map_completed_ || end_flow_started_) return;
    party_fallen_ = true;
    // Read before the flag is cleared on the next line. If the run was already inactive, the HUD
    // is not asked to show the defeat again, though it is still counted and battle_over_ is still
    // set.
    const bool state_showed_defeat = !gm->run().game_active;
    gm->run().game_active = false;
    if (director_.services().play_music) director_.services().play_music(GameManager::GAME_OVER_MUSIC.data());
    if (gm->run().game_mode == GameManager::ADVENTURE) {
        map_completed_ = false;
        // With game_active now false and the hero list empty, evaluate() takes its defeat branch,
        // provided the map has started.
        evaluate();
    } else {
        ++game_over_shown_;
        battle_over_ = true;
        if (!state_showed_defeat && director_.services().hud != nullptr)
            director_.services().hud->show_game_over();
    }
}

// Does the periodic work first, then decides whether the battle has ended. finish_map() and
// party_gone() also call it directly, so an ending need not wait for the next tick.
void BattleEndFlow::evaluate() {
    GameManager* gm = director_.game();
    if (gm == nullptr) return;
    // Under "mana_frenzy" the frenzy is on with chance 0.25 each tick, whatever it was before.
    if (gm->run().active_map_mods.has(StringName("mana_frenzy"))) {
        if (director_.services().spells != nullptr) director_.services().spells->set_mana_frenzy(false);
        RNG* rng = director_.random();
        // Without a generator the frenzy stays off. With one, a number is drawn from the combat
        // stream on each tick under this modifier, so an added or removed draw would shift later
        // combat rolls.
        const bool on = rng != nullptr && rng->randf(RNG::COMBAT) < 0.25;
        if (director_.services().spells != nullptr) director_.services().spells->set_mana_frenzy(on);
    }
    if (director_.services().store != nullptr) director_.services().store->store_steam_data();
    // Slot 1 is spent automatically only when one is owned, a boss is active, the run is idle and
    // the setting is on; a missing setting counts as off.
    if (gm->run().owned_consumables[1] && gm->battle().active_boss && gm->run().idle_mode &&
        gm->setup().autoplay_settings.get(StringName(keys::autoplay::AUTO_BOMB), false).as_bool())
        gm->use_consumable(1);
    director_.get_highest_mag();
    // Comes before the map_started test, so the inactive records are also kept current before the
    // map starts.
    _rebuild_inactive_mobs();
    if (!director_.map_started) return;
    // A win is tested before a defeat, so a completed map counts as a success even if no hero is
    // left on the field.
    if (map_completed_) {
        director_.battle_stats.set(StringName("success"), true);
        if (gm->run().final_battle && director_.services().adventure != nullptr)
            director_.services().adventure->delete_adventure_data();
    } else if (gm->run().game_mode == GameManager::ADVENTURE && !gm->run().game_active &&
               director_.heroes().empty()) {
        if (director_.services().adventure != nullptr)
            director_.services().adventure->delete_adventure_data();
        director_.battle_stats.set(StringName("success"), false);
    } else {
        return;
    }
    // The end flow runs once per battle, however many ticks or flashes reach it.
    if (end_flow_started_) return;
    // Set before the task is started, so an evaluate() reached while the flow runs stops at the
    // test above.
    end_flow_started_ = true;
    director_.start_task(_end_flow());
}

// Rebuilds the dictionary from the current mobs while reusing last tick's record objects, which
// avoids allocating one per mob per tick.
void BattleEndFlow::_rebuild_inactive_mobs() {
    static const StringName MOB_CLASS("mob_class"), LEVEL("level"), INACTIVITY_LEVEL("inactivity_level");
    // The records of the last tick that only this dictionary holds are filled again for this one.
    for (int64_t i = 0; i < inactive_mobs_.size(); ++i) {
        Variant& record = inactive_mobs_.value_at(i);
        // A count of 2 is the dictionary's own reference plus the handle this call makes. A higher
        // count means someone else still holds the record, and refilling it would change the data
        // under that holder.
        if (record.is_dictionary() && record.as_dictionary().reference_count() == 2)
            spare_inactive_records_.push_back(record.as_dictionary());
    }
    // Must follow the loop above, which reads the old records; after this the spare list is what
    // keeps them alive.
    inactive_mobs_.clear_keeping_storage();
    for (Mob* m : director_.mobs()) {
        // Bosses are left out in any state. Another mob is recorded when it is out of play, or in
        // play but not targetable.
        if (m->is_boss || (m->active && m->presence().targetable())) continue;
        Dictionary record =
            spare_inactive_records_.empty() ? Dictionary() : std::move(spare_inactive_records_.back());
        // Removes the slot just moved from. The list has not changed size since the line above
        // tested it, so both tests agree.
        if (!spare_inactive_records_.empty()) spare_inactive_records_.pop_back();
        record.set(MOB_CLASS, StringName(m->character_class_name)); // interned: no text copied
        record.set(LEVEL, m->level);
        record.set(INACTIVITY_LEVEL, int64_t{1});
        inactive_mobs_.set(Variant(static_cast<int64_t>(m->get_instance_id().value)), record);
    }
    // Records left over wait for a tick with more inactive director_.mobs, as many as the field holds.
    if (spare_inactive_records_.size() > director_.mobs().size())
        spare_inactive_records_.resize(director_.mobs().size());
}

// Runs as a coroutine in a fixed order: save the party, walk the heroes off, gather the
// statistics, merge them into the run, show the results. It spans several waits, so state read
// before one may have changed after it.
engine::Task BattleEndFlow::_end_flow() {
    GameManager* gm = director_.game();
    ++end_flows_run_;
    // The battle is decided, so the evaluation ticks stop here.
    director_.evaluate_timer()->stop();
    if (director_.services().hud != nullptr) director_.services().hud->cover_ui(0);
    if (gm == nullptr) co_return;
    // The player finishes (or leaves) an open ascension before the director_.heroes walk off.
    while (director_.ascension().screen() != nullptr)
        co_await engine::wait_signal(director_.finished_ascending);
    // Has to come before the heroes walk off, because it reads the director's list and keeps
    // heroes by their state on the field.
    gm->run().party_array = save_hero_array();
    if (director_.services().adventure != nullptr && director_.services().item_manager != nullptr)
        director_.services().adventure->set_item_array(director_.services().item_manager->get_item_names());
    // A copy, since the director's list may change while heroes leave during the pauses.
    const std::vector<Hero*> leaving = director_.heroes();
    for (Hero* h : leaving) {
        engine::WeakRef<Hero> weak(h);
        if (Hero* hero = weak.get()) {
            if (hero->is_simulacrum)
                hero->change_health(0.0);
            else
                hero->leave_map();
        }
        // One pause per hero, the last included, so the statistics are gathered a full pause after
        // the last departure.
        co_await engine::wait_seconds(CharacterManager::HERO_LEAVE_PAUSE_SEC);
    }
    const engine::Array list = get_stats();
    // Fills the director's battle totals, which the merge and the results screen below read.
    update_battle_stats(list);
    const bool adventure = gm->run().game_mode == GameManager::ADVENTURE;
    if (adventure) {
        // The battle joins the run's totals: the director_.heroes' own first, then the run's.
        gm->merge_battle_into_adventure(list, true);
        if (director_.services().adventure != nullptr)
            director_.services().adventure->merge_battle_results_into_adventure(director_.battle_stats, list);
    }
    // True for the run's last battle and for a lost one, false for a win along the way. An
    // adventure that wins a battle before the final one therefore returns to the route, and the
    // others end the run.
    const bool final_stats =
        adventure &&
        (gm->run().final_battle || !director_.battle_stats.get(StringName("success"), false).as_bool());
    gm->battle().game_speed = 0;
    gm->game_speed_changed.emit(0);
    battle_over_ = true;
    if (director_.services().results != nullptr) {
        // The callback runs later, when the director may already be gone; the weak reference lets
        // it return without touching it.
        engine::WeakRef<CharacterManager> self(&director_);
        const bool to_route = adventure && !final_stats;
        director_.services().results->show_results(
            director_.battle_stats, list, director_.dead_mobs, director_.unlocks_dict, final_stats,
            [self, to_route] {
                CharacterManager* me = self.get();
                if (me == nullptr) return;
                GameManager* g = me->game();
                if (to_route && me->services().adventure != nullptr) {
                    // Winning raises the difficulty by one step for the next battle, for example
                    // from 3 to 4, before the route scene is loaded.
                    me->services().adventure->set_adventure_difficulty(
                        me->services().adventure->adventure_difficulty() + 1);
                    if (g != nullptr) g->left_battle.emit();
                    if (me->services().fade_to_scene)
                        me->services().fade_to_scene(GameManager::TRAVERSE_SCENE);
                } else if (me->services().hud != nullptr && me->services().hud->leave_run()) {
                    // The run's HUD led the run out to the main menu.
                } else if (g != nullptr) {
                    g->restart_game();
                    if (me->services().fade_to_scene)
                        me->services().fade_to_scene(GameManager::MAIN_MENU_SCENE);
                }
            });
    }
    // Emitted even when there is no results service, so listeners learn of the end either way.
    director_.battle_finished.emit();
}

engine::Array BattleEndFlow::save_hero_array() {
    GameManager* gm = director_.game();
    // The final battle keeps every hero on the list, simulacra included. Otherwise simulacra are
    // dropped, and so are heroes neither active nor entering play.
    const bool final_battle = gm != nullptr && gm->run().final_battle;
    engine::Array out;
    for (Hero* h : director_.heroes())
        if (final_battle || (!h->is_simulacrum && (h->active || h->presence().entering_play())))
            out.append(h->convert_to_dict());
    // Developer builds keep a dump of every party they hand on ("hero_save_debug").
    if (GameManager::DEBUG_MODE && gm != nullptr && gm->get_file_manager() != nullptr)
        gm->get_file_manager()->write_save_hero_array_debug(out);
    return out;
}

engine::Array BattleEndFlow::get_stats() {
    GameManager* gm = director_.game();
    if (gm != nullptr) gm->change_engine_speed(GameManager::DEFAULT_GAME_SPEED);
    BattleStoreInterface* store = director_.services().store;
    if (store != nullptr) {
        // Without a scene tree the start time stands in for the present, which gives a length of 0
        // seconds.
        const double now = director_.get_tree() != nullptr
                               ? director_.get_tree()->get_elapsed_time(engine::Clock::REAL)
                               : battle_start_sec_;
        // Whole seconds, rounded down and never negative: a start at 10.0 and an end at 135.7 give
        // 125.
        const auto seconds = static_cast<int64_t>(std::max(now - battle_start_sec_, 0.0));
        store->set_statistic("battle_time_total", seconds, true);
        store->set_statistic("battles_completed", int64_t{1}, true);
        store->store_steam_data();
    }
    engine::Array list;
    // Heroes still on the director's list come first, then the stored statistics of the dead.
    // update_battle_stats() lets the earlier entry win a tie, so this order can decide the MVP.
    for (Hero* h : director_.heroes())
        list.append(h->battle_stats);
    for (int64_t i = 0; i < director_.dead_hero_stats.size(); ++i)
        list.append(director_.dead_hero_stats[i]);
    // The daily run's score is the wave reached; the best one of the day is kept.
    if (store != nullptr && gm != nullptr && gm->run().daily_run && !store->is_on_leaderboard())
        store->upload_score_today(director_.waves().current_wave(), true);
    return list;
}

// Adds the heroes' figures to the totals already in the director's statistics. Calling it twice
// with the same list would count their kills and damage twice.
Dictionary BattleEndFlow::update_battle_stats(const engine::Array& hero_stats) {
    GameManager* gm = director_.game();
    auto number = [](const Dictionary& d, const char* key) { return d.get(StringName(key), 0.0).as_float(); };
    if (gm != nullptr) {
        director_.battle_stats.set(StringName("coins_collected"),
                                   number(gm->run().temp_events, "coins_collected"));
        director_.battle_stats.set(StringName("skill_gems_collected"),
                                   number(gm->run().temp_events, "skill_gems_collected"));
        // Zeroed once booked, so the same coins and gems are not counted again by a later call.
        gm->run().temp_events.set(StringName("coins_collected"), int64_t{0});
        gm->run().temp_events.set(StringName("skill_gems_collected"), int64_t{0});
    }
    director_.battle_stats.set(StringName("wave_reached"), director_.waves().current_wave());
    int64_t kills = director_.battle_stats.get(StringName("kills"), int64_t{0}).as_int();
    double damage = number(director_.battle_stats, "damage_dealt");
    double highest = number(director_.battle_stats, "highest_hero_level");
    // Below any real score, so a hero with no kills and no assists can still be the MVP.
    double best = -1.0;
    for (int64_t i = 0; i < hero_stats.size(); ++i) {
        if (!hero_stats[i].is_dictionary()) continue;
        const Dictionary d = hero_stats[i].as_dictionary();
        const double k = number(d, keys::ENEMIES_KILLED), a = number(d, keys::KILL_ASSISTS);
        kills += static_cast<int64_t>(k);
        damage += number(d, keys::DAMAGE_DEALT);
        highest = std::max(highest, number(d, keys::END_LVL));
        // Kills and assists weigh the same: 12 and 3 make 15 and beat 10 and 4. A later hero who
        // also has 15 does not replace the first, as the score must be higher.
        if (k + a > best) {
            best = k + a;
            director_.battle_stats.set(StringName("mvp"), d.get(StringName(keys::HERO_NAME), std::string()));
            director_.battle_stats.set(StringName("mvp_icon"),
                                       d.get(StringName(keys::IS_ASCENDED), false).as_bool()
                                           ? d.get(StringName(keys::ASCENSION_TEXTURE), Variant())
                                           : d.get(StringName(keys::CHARACTER_TEXTURE), Variant()));
            director_.battle_stats.set(StringName("mvp_kills"), k);
            director_.battle_stats.set(StringName("mvp_assists"), a);
        }
    }
    director_.battle_stats.set(StringName("kills"), kills);
    director_.battle_stats.set(StringName("damage_dealt"), damage);
    director_.battle_stats.set(StringName("highest_hero_level"), highest);
    return director_.battle_stats;
}

void BattleEndFlow::level_tick() {
    GameManager* gm = director_.game();
    if (gm == nullptr || !gm->run().game_active) return;
    time_elapsed_ += gm->run().turbo_mode ? 2 : 1;
    if (_diff() != nullptr) _diff()->set_time(time_elapsed_);
    if (gm->run().idle_mode &&
        gm->setup().autoplay_settings.get(StringName(keys::autoplay::AUTO_MAGIC), false).as_bool())
        director_.battle_spells().auto_cast_magic();
    // A total of 0 waves never finishes the map here. The spawning test matters when the field is
    // empty for a moment: without it, a gap before the last wave's mobs arrive would count as a
    // win.
    if (director_.waves().total_waves() > 0 &&
        director_.waves().current_wave() >= director_.waves().total_waves() && !map_completed_ &&
        director_.mobs().empty() && !director_.waves().spawning())
        finish_map();
}

void BattleEndFlow::finish_map() {
    GameManager* gm = director_.game();
    if (gm == nullptr) return;
    // Before boss phase 6 a win needs an active hero who is not a simulacrum; from phase 6 on the
    // map is finished even with nobody standing.
    if (gm->battle().boss_phase < 6) {
        bool living = false;
        for (Hero* h : director_.heroes())
            if (h->active && !h->is_simulacrum) living = true;
        if (!living) return;
    }
    director_.change_game_speed(1.0);
    if (director_.ascension().kills_needed() > 0) {
        if (director_.ascension().kills() >= static_cast<double>(director_.ascension().kills_needed()) &&
            director_.services().hud != nullptr)
            director_.services().hud->hide_ascension();
        if (director_.services().adventure != nullptr) {
            // Carries the partly filled ascension meter over to the run's next battle.
            director_.services().adventure->set_current_asc_kills(director_.ascension().kills());
            director_.services().adventure->set_asc_kills_needed(director_.ascension().kills_needed());
        }
    }
    // Set before evaluate() is reached below, which reads it to choose the win; from here on
    // party_gone() also returns without effect.
    map_completed_ = true;
    // The spell column's arrangement goes with the run to its next battle.
    if (director_.services().spells != nullptr && director_.services().adventure != nullptr) {
        const engine::Dictionary arrangement = director_.services().spells->save_magic_settings();
        // An empty arrangement is not stored, so it cannot overwrite the one the run already has.
        if (!arrangement.is_empty()) director_.services().adventure->set_current_magic_settings(arrangement);
    }
    for (Hero* h : director_.heroes())
        h->drop_character(true);
    if (director_.services().stage != nullptr) director_.services().stage->set_input_disabled(true);
    // Also stops level_tick(), which returns at once while the run is inactive.
    gm->run().game_active = false;
    // Map 5 is where the final boss ends, and it is evaluated at once in any mode. On other maps
    // only battle mode evaluates here; an adventure is picked up by the next evaluation tick.
    if (gm->run().current_map != 5) {
        if (_diff() != nullptr) _diff()->battle_end();
        if (director_.services().play_music) director_.services().play_music("Victory Music");
        if (gm->run().game_mode == GameManager::BATTLE) evaluate();
    } else {
        if (director_.services().play_music) director_.services().play_music("Final Victory");
        evaluate();
    }
}

// --- the final boss --------------------------------------------------------------------------------

void BattleEndFlow::final_boss_phase_changed(int64_t phase) {
    GameManager* gm = director_.game();
    if (gm == nullptr) return;
    // Compounds with each phase change: six calls multiply the modifier by about 1.77.
    gm->run().difficulty_mod *= 1.1;
    if (phase >= 1 && phase <= 4) {
        // Phases 1 to 4 lead to maps 7 to 10.
        gm->run().current_map = phase + 6;
        if (director_.services().stage != nullptr)
            director_.services().stage->teleport_background(gm->run().current_map);
        clear_trash_mobs();
        // Marks spawning as under way while the field may be empty, so level_tick() does not take
        // the cleared field for a finished map.
        director_.waves().set_spawning(true);
        director_.spawn_boss();
    } else if (phase == 5) {
        // finish_map() later looks for this 5 to play the final victory; phase 6 changes just the
        // background and leaves the number alone.
        gm->run().current_map = 5;
        if (director_.services().stage != nullptr) director_.services().stage->teleport_background(5);
        clear_trash_mobs();
        director_.waves().set_spawning(true);
        director_.final_boss_timer()->start(CharacterManager::FINAL_BOSS_RETURN_TIMER_SEC);
    } else if (phase == 6) {
        if (director_.services().stage != nullptr) director_.services().stage->set_background(6);
    }
}

void BattleEndFlow::clear_trash_mobs() {
    // Works on a copy because mobs are taken off the field inside the loop. The final boss is
    // spared; if there is none, all mobs go.
    const std::vector<Mob*> copy = director_.mobs();
    Mob* final_boss = director_.waves().final_boss();
    for (Mob* m : copy) {
        if (m == final_boss) continue;
        director_.character_left(m);
        m->instant_leave();
    }
}

void BattleEndFlow::final_boss_dying() {
    if (director_.services().hud != nullptr) director_.services().hud->hide_ascension();
    director_.ascension().reset_meter();
    if (director_.services().hud != nullptr) director_.services().hud->on_game_speed_pressed(0);
    if (director_.services().stage != nullptr) director_.services().stage->start_warble();
    // Spawning stops before the field is emptied, so no new mobs arrive behind the clearing.
    director_.waves().stop_spawning();
    const std::vector<Mob*> copy = director_.mobs();
    for (Mob* m : copy)
        if (m->active && !m->is_boss) m->change_health(0.0);
    for (Hero* h : director_.heroes())
        if (h->active) h->relax();
    clear_trash_mobs();
    // Both clocks stop so that neither can end the battle during the death scene;
    // final_boss_finished() leads on to finish_map().
    director_.evaluate_timer()->stop();
    director_.level_timer()->stop();
}

// Battle mode starts its ending on any call. An adventure closes the ascension screen on each
// flash but waits for the last one before it starts its ending.
void BattleEndFlow::final_boss_finished(bool last_flash) {
    GameManager* gm = director_.game();
    if (gm == nullptr) return;
    if (gm->run().game_mode == GameManager::BATTLE) {
        director_.start_task(_final_boss_finished_battle());
        return;
    }
    // The cast yields null when no screen is open or it is of another type, and then nothing is
    // cancelled. A screen left open would hold up _end_flow(), which waits for it to close.
    if (auto* screen = dynamic_cast<AscensionScreenInterface*>(director_.ascension().screen()))
        screen->cancel_remotely();
    if (director_.services().hud != nullptr) director_.services().hud->hide_ascension();
    if (!last_flash) return;
    // Called here because finish_map() skips it on map 5.
    if (_diff() != nullptr) _diff()->battle_end();
    director_.start_task(_final_boss_finished_adventure());
}

engine::Task BattleEndFlow::_final_boss_finished_battle() {
    if (director_.ascension().kills() >= static_cast<double>(director_.ascension().kills_needed())) {
        if (director_.services().hud != nullptr) director_.services().hud->hide_ascension();
    } else {
        director_.ascension().reset_meter();
    }
    if (director_.services().hud != nullptr) director_.services().hud->on_game_speed_pressed(0);
    clear_trash_mobs();
    director_.waves().stop_spawning();
    director_.waves().set_spawning(false);
    // Started again because final_boss_dying() stopped it.
    director_.evaluate_timer()->start(CharacterManager::BATTLE_END_EVALUATE_SEC);
    director_.level_timer()->stop();
    finish_map();
    const std::vector<Hero*> copy = director_.heroes();
    for (Hero* h : copy) {
        if (!h->active) continue;
        if (h->is_simulacrum)
            h->change_health(0.0);
        else
            h->relax();
    }
    co_await engine::wait_seconds(CharacterManager::BATTLE_END_PAUSE_SEC);
}

engine::Task BattleEndFlow::_final_boss_finished_adventure() {
    co_await engine::wait_seconds(3.0);
    // Copied after the three-second wait, so heroes lost during it are not in the list.
    const std::vector<Hero*> copy = director_.heroes();
    for (Hero* h : copy) {
        engine::WeakRef<Hero> weak(h);
        if (Hero* hero = weak.get()) hero->cheer();
        // The pause between cheers decides when the map is finished, so it replays with the seed.
        RNG* rng = director_.random();
        // Four heroes add between 0.4 and 2.0 seconds before the map is finished; without a
        // generator there is no added delay.
        co_await engine::wait_seconds(rng != nullptr ? rng->randf_range(RNG::COMBAT, 0.1, 0.5) : 0.0);
    }
    finish_map();
}

} // namespace game
