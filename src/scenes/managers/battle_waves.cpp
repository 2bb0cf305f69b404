// The wave engine: the plan, the spawn clock, new waves, the endless run's map changes and the bosses.
#include "scenes/managers/battle_waves.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/timer.h"
#include "resources/connection_faults.h"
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

BattleWaves::BattleWaves(CharacterManager& director) : director_(director) {}

DifficultyManager* BattleWaves::_diff() const {
    return director_.services().difficulty;
}

// Adventure runs get a fixed number of waves and perhaps a list of boss waves. The other modes get
// random countdowns to the next boss or map change, and a total of -1, which on_spawn_trigger
// reads as no last wave.
void BattleWaves::plan(GameManager& game, AdventureBattleInterface* adventure) {
    GameManager* gm = &game;
    RNG* streams = director_.random();
    if (streams == nullptr) return;
    RNG& rng = *streams;
    if (gm->run().game_mode == GameManager::ADVENTURE) {
        if (AdventureBattleInterface* adv = adventure) {
            if (gm->run().current_map != 5 && gm->run().current_map != -1) {
                total_waves_ = adv->waves_override();
                if (_diff() != nullptr) _diff()->set_waves(total_waves_);
                const int64_t n =
                    gm->run().active_map_mods.get(StringName("extra_bosses"), int64_t{0}).as_int();
                if (n > 0) {
                    // The first extra boss comes at four fifths of the run: 20 waves put it on
                    // wave 16. The others are drawn from waves 4 to 19 without 16.
                    const int64_t first = static_cast<int64_t>(std::floor(total_waves_ * 0.8));
                    boss_waves_.push_back(first);
                    engine::Array free_waves;
                    for (int64_t w = 4; w <= total_waves_ - 1; ++w)
                        if (w != first) free_waves.append(w);
                    // Starts at 1 because the first boss is already placed. Each drawn wave is
                    // removed, so no two bosses share one, and the loop stops early when a short
                    // run has no waves left.
                    for (int64_t b = 1; b < n && !free_waves.is_empty(); ++b) {
                        const int64_t pick = rng.randi_range(RNG::SPAWNING, 0, free_waves.size() - 1);
                        boss_waves_.push_back(free_waves[pick].as_int());
                        free_waves.remove_at(pick);
                    }
                }
            }
        }
    } else {
        if (gm->run().boss_rush) waves_til_boss_ = rng.randi_range(RNG::BATTLE, 5, 10);
        if (gm->run().game_mode == GameManager::ENDLESS && !gm->run().boss_rush)
            waves_til_boss_ = rng.randi_range(RNG::BATTLE, CharacterManager::MIN_WAVES_TIL_BOSS,
                                              CharacterManager::MAX_WAVES_TIL_BOSS);
        if (gm->run().game_mode == GameManager::ENDLESS)
            waves_til_transition_ = rng.randi_range(RNG::BATTLE, CharacterManager::MIN_WAVES_TIL_TRANSITION,
                                                    CharacterManager::MAX_WAVES_TIL_TRANSITION);
        total_waves_ = -1;
    }
}

// Turns elapsed time into whole spawn ticks and keeps the remainder. With a wait of 0.5, a step of
// 1.2 seconds gives 2 ticks and leaves 0.2 for the next call.
void BattleWaves::spawn_clock(double delta) {
    if (!allowed_to_spawn_) return;
    double wait = spawn_wait_time_;
    // Late waves spawn faster: twice as fast from wave 101 and three times as fast from wave 200.
    if (current_wave_ >= 200)
        wait /= 3.0;
    else if (current_wave_ >= 101)
        wait /= 2.0;
    // A wait of zero would never use up the stored time in the loop below.
    if (wait <= 0.0) wait = 0.001;
    spawn_current_time_ += delta;
    int64_t ticks = 0;
    // The limit of 1000 bounds the work of one call; time not yet used stays stored.
    while (spawn_current_time_ >= wait - engine::TIME_EPSILON && ticks < 1000) {
        spawn_current_time_ -= wait;
        ++ticks;
    }
    if (ticks > 0) on_spawn_trigger(static_cast<double>(ticks));
}

// Alternates between two states. While spawning_ is set, ticks become spawn attempts, and the
// first trigger that finds the quota used up ends the state. Only later triggers check whether a
// new wave may start.
void BattleWaves::on_spawn_trigger(double total) {
    GameManager* gm = director_.game();
    const int64_t cap = gm != nullptr && gm->is_economy_fast_forward_enabled()
                            ? CharacterManager::FAST_FORWARD_SPAWN_TICKS
                            : CharacterManager::SPAWN_TICK_CAP;
    // Ticks above the cap are dropped, not saved for the next trigger.
    const int64_t attempts = std::min<int64_t>(static_cast<int64_t>(total), cap);
    if (!director_.map_started) return;
    if (spawning_) {
        if (spawn_quota_ > 0) {
            // A failed attempt leaves the quota as it is, so the mob is tried again on a later
            // tick.
            for (int64_t i = 0; i < attempts; ++i)
                if (director_.spawn_mob()) --spawn_quota_;
        } else {
            director_.spawn_protection()->stop();
            spawning_ = false;
        }
        return;
    }
    if ((current_wave_ < total_waves_ || total_waves_ == -1) && director_.get_active_heroes() > 0) {
        // The wave's own mobs: what mobs called in mid-wave (their summons) holds no wave back.
        int64_t non_boss = 0;
        for (Mob* m : director_.mobs())
            if (!m->is_boss && !m->is_summon) ++non_boss;
        // The next wave starts when fewer than a fifth of the wave's size are left, kept between 2
        // and 25. A size of 60 gives 12, a size of 5 gives 2 and a size of 200 gives 25.
        const int64_t threshold = std::max<int64_t>(2, std::min<int64_t>(max_enemies_ / 5, 25));
        if (non_boss < threshold) start_new_wave();
    }
}

void BattleWaves::start_new_wave() {
    GameManager* gm = director_.game();
    if (gm == nullptr) return;
    // A boss that a mob called in mid-wave holds nothing back: a summoner could otherwise stop the
    // waves for good with a boss the party cannot beat (the worm priests' wormlords in endless runs).
    const bool wave_boss_alive = gm->battle().active_boss && active_normal_bosses_ > summoned_bosses_;
    // A held start still refills the field with mobs, but the wave number, the reports, the
    // difficulty growth and the countdowns stand still. Boss rush, adventure and the fight begun
    // at wave 101 are never held.
    const bool held = wave_boss_alive && !gm->run().boss_rush &&
                      gm->run().game_mode != GameManager::ADVENTURE && !vezeveradu_active_;
    if (!held) {
        if (gm->run().game_mode == GameManager::ADVENTURE && director_.services().adventure != nullptr)
            director_.services().adventure->set_wave_count(director_.services().adventure->wave_count() + 1);
        // Raised before the steps below, because the reports, the quota, the growth and the boss
        // choice all read the new number.
        ++current_wave_;
        director_.queue_event_report("new_wave", 1.0);
        _report_wave_progress();
        director_.wave_started.emit(current_wave_);
    }
    // Runs before choose_new_wave, so the quota uses the wave type chosen at the previous start,
    // and a boss this wave brings does not reduce it.
    _update_spawn_quota();
    if (!held) _apply_wave_difficulty_growth();
    choose_new_wave();
    director_.end_flow().evaluate();
    if (!held) _handle_post_wave_progression();
    spawning_ = true;
    // The protection time grows with the size of the wave. The minimum keeps the timer's duration
    // above zero when the quota is 0.
    director_.spawn_protection()->start(
        std::max(CharacterManager::SPAWN_PROTECTION_PER_MOB_SEC * static_cast<double>(max_enemies_), 0.01));
}

void BattleWaves::_report_wave_progress() {
    GameManager* gm = director_.game();
    if (gm == nullptr) return;
    BattleStoreInterface* store = director_.services().store;
    if (store == nullptr) ConnectionFaults::missing("store client", "the battle director's wave reports");
    if (current_wave_ >= 101) {
        if (store != nullptr) store->fire_steam_achievement("survivor");
        if (director_.quest_info().has(StringName("force_of_will")) &&
            director_.quest_info().get(StringName("no_ascended"), false).as_bool())
            gm->event_report("special_quest_5", 1.0);
    }
    if (gm->run().game_mode == GameManager::ADVENTURE) return;
    if (gm->run().game_mode == GameManager::BATTLE) {
        gm->event_report("map_" + std::to_string(gm->run().current_map) + "_wave", 1.0, false);
        gm->event_report("wave_reached", 1.0, false);
        // Only marks the boss as due; choose_new_wave, later in the same start, spawns it and
        // clears the flag.
        if (current_wave_ == 25 || current_wave_ == 50 || current_wave_ == 75) boss_ready_ = true;
    } else if (gm->run().game_mode == GameManager::ENDLESS) {
        // Daily runs report their own event and leave the highest endless wave untouched.
        if (gm->run().daily_run) {
            gm->event_report("daily_wave_reached", 1.0, false);
        } else {
            if (store != nullptr) store->set_statistic("highest_endless_wave", current_wave_, false);
            gm->event_report("endless_wave_reached", 1.0, false);
        }
    }
    // Placed this late so that the game's own events and boss_ready_ still work without a store.
    if (store == nullptr) return;
    _report_wave_milestones(*store);
    store->set_statistic(gm->run().turbo_mode ? "turbo_waves_completed" : "normal_waves_completed",
                         int64_t{1}, true);
}

void BattleWaves::_report_wave_milestones(BattleStoreInterface& store) {
    // Each milestone is set once its wave is beaten, at the start of the wave after it.
    static constexpr std::pair<int64_t, const char*> MILESTONES[] = {
        {26, "beat_wave25"},   {51, "beat_wave50"},   {76, "beat_wave75"},   {101, "beat_wave100"},
        {151, "beat_wave150"}, {201, "beat_wave200"}, {251, "beat_wave250"}, {301, "beat_wave300"},
        {401, "beat_wave400"}, {501, "beat_wave500"}};
    for (const auto& [wave, statistic] : MILESTONES) {
        // An exact match is enough because the wave number rises by one at a time. Starting wave
        // 26 records wave 25 as beaten, once per run.
        if (current_wave_ != wave) continue;
        store.set_statistic(statistic, int64_t{1}, false);
        if (wave == 101) store.fire_steam_achievement("survivor");
    }
}

void BattleWaves::_update_spawn_quota() {
    GameManager* gm = director_.game();
    if (gm == nullptr || _diff() == nullptr) return;
    const int64_t hero_count = gm->get_party_hero_count();
    int64_t wave = current_wave_;
    // Adventure scales with half of the adventure's own wave count, rounded down, so a count of 9
    // is treated as wave 4. While that count is 0, the current wave is used.
    if (gm->run().game_mode == GameManager::ADVENTURE && director_.services().adventure != nullptr &&
        director_.services().adventure->wave_count() > 0)
        wave = director_.services().adventure->wave_count() / 2;
    spawn_quota_ = _diff()->get_spawn_amount(hero_count, wave_type_, wave);
    // The cuts multiply and each one rounds down: 40 mobs become 30 with the final boss, and 15 if
    // an ordinary boss is active as well. An ordinary boss alone gives 20, or 30 in boss rush.
    if (gm->battle().active_final_boss) spawn_quota_ = static_cast<int64_t>(std::trunc(spawn_quota_ * 0.75));
    if (gm->battle().active_boss)
        spawn_quota_ = static_cast<int64_t>(std::trunc(spawn_quota_ * (gm->run().boss_rush ? 0.75 : 0.5)));
    // Keeps the full size of the wave while spawn_quota_ counts down; the threshold for the next
    // wave and the protection time are taken from it.
    max_enemies_ = spawn_quota_;
}

// Growth starts with wave 52 and the steps add up. Wave 160 adds 0.1 + 0.2 + 0.35 = 0.65, or
// 0.8125 in turbo mode. The sum stays in the run's difficulty_mod, so each wave builds on the ones
// before.
void BattleWaves::_apply_wave_difficulty_growth() {
    GameManager* gm = director_.game();
    if (gm == nullptr || current_wave_ <= 51) return;
    double add = 0.1;
    if (current_wave_ > 75) add += 0.2;
    if (current_wave_ > 150) add += 0.35;
    if (current_wave_ > 200) add += 0.5;
    if (current_wave_ > 250) add += 0.65;
    if (current_wave_ > 300) add += 0.8;
    if (current_wave_ > 400) add += 1.0;
    if (gm->run().turbo_mode) add *= 1.25;
    gm->run().difficulty_mod += add;
}

// Runs as a task so that the bosses arrive one after another, with a pause in game time between
// them, while the wave goes on.
engine::Task BattleWaves::_boss_group(int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        director_.spawn_boss();
        co_await wait_game_seconds(director_.game(), CharacterManager::BOSS_GROUP_PAUSE_SEC);
    }
}

void BattleWaves::choose_new_wave() {
    GameManager* gm = director_.game();
    RNG* streams = director_.random();
    if (gm == nullptr || streams == nullptr) return;
    RNG& rng = *streams;
    auto boss_group = [&] {
        // Later waves can bring larger groups: wave 250 draws 0 to 2 extra bosses, so 1 to 3 in
        // all, before the cap.
        int64_t n = 1 + rng.randi_range(RNG::SPAWNING, 0, current_wave_ / 100);
        n = std::min<int64_t>(n, CharacterManager::MAX_BOSSES);
        director_.start_task(_boss_group(n));
    };
    // Tested ahead of the game modes, so boss rush replaces their own boss rules whenever its
    // countdown has run out. The countdown drops in _handle_post_wave_progression, after this
    // method, so a zero reached there brings the bosses at the next wave start.
    if (gm->run().boss_rush && waves_til_boss_ <= 0) {
        waves_til_boss_ = rng.randi_range(RNG::BATTLE, 5, 10);
        boss_group();
    } else if (gm->run().game_mode == GameManager::ADVENTURE) {
        if (std::find(boss_waves_.begin(), boss_waves_.end(), current_wave_) != boss_waves_.end())
            director_.spawn_boss();
    } else if (gm->run().game_mode == GameManager::ENDLESS) {
        if (waves_til_boss_ == 0) {
            waves_til_boss_ = rng.randi_range(RNG::BATTLE, CharacterManager::MIN_WAVES_TIL_BOSS,
                                              CharacterManager::MAX_WAVES_TIL_BOSS);
            boss_group();
        }
    } else if (gm->run().game_mode == GameManager::BATTLE) {
        // Both checks keep the final boss from being spawned twice. Setting vezeveradu_active_
        // first also stops the wave from being held and lets wave types vary during the fight.
        if (current_wave_ == 101 && !final_boss_node_.get() && !vezeveradu_active_) {
            vezeveradu_active_ = true;
            director_.spawn_boss(director_.load_class(CharacterManager::FINAL_BOSS_RECORD), true);
        }
        if (boss_ready_ && _diff() != nullptr) {
            const int64_t index = current_wave_ == 25   ? 0
                                  : current_wave_ == 50 ? 1
                                  : current_wave_ == 75 ? 2
                                                        : -1;
            if (index >= 0)
                if (engine::Ref<CharClass> boss = _diff()->spawn_battle_boss(index, index))
                    director_.spawn_boss(boss);
            _diff()->wave_beaten(current_wave_ - 1);
            boss_ready_ = false;
        }
    }
    // While an ordinary boss is active, its accompanying waves are always of the normal type.
    if (gm->battle().active_boss && !vezeveradu_active_) {
        wave_type_ = CharacterManager::Normal;
    } else {
        engine::Array items{int64_t{CharacterManager::Normal}, int64_t{CharacterManager::Swarm}};
        // Normal comes up two times in three and Swarm one in three. From difficulty 5 Tough joins
        // with weight 1, making it a half, a quarter and a quarter. A tougher_waves value of 50
        // raises Tough's weight to 1.5.
        engine::Array weights{2.0, 1.0};
        if (_diff() != nullptr && _diff()->difficulty >= 5) {
            items.append(int64_t{CharacterManager::Tough});
            weights.append(1.0 +
                           TagParser::number(gm->run().active_map_mods, StringName("tougher_waves")) * 0.01);
        }
        wave_type_ = rng.pick_weighted(RNG::SPAWNING, items, weights).as_int();
    }
    // Must follow the choice above, since the gap depends on wave_type_.
    spawn_wait_time_ = wave_spawn_gap();
}

// Runs once the new wave has been chosen, so the wave reported as beaten is the one before the
// current number.
void BattleWaves::_handle_post_wave_progression() {
    GameManager* gm = director_.game();
    if (gm == nullptr) return;
    if (gm->run().game_mode == GameManager::ENDLESS) {
        --waves_til_transition_;
        --waves_til_boss_;
        if (_diff() != nullptr) _diff()->wave_beaten(current_wave_ - 1);
        // The stage gets one wave of notice: it prepares with one wave left, and the change comes
        // at the next wave that is not held.
        if (waves_til_transition_ == 1 && director_.services().stage != nullptr)
            director_.services().stage->prepare_for_transition();
        if (waves_til_transition_ == 0) endless_mode_teleport();
    } else if (gm->run().game_mode == GameManager::BATTLE) {
        if (gm->run().boss_rush) --waves_til_boss_;
        if (_diff() != nullptr) _diff()->wave_beaten(current_wave_ - 1);
    } else if (_diff() != nullptr) {
        _diff()->new_wave(total_waves_ - current_wave_);
    }
}

void BattleWaves::endless_mode_teleport() {
    GameManager* gm = director_.game();
    if (gm == nullptr) return;
    engine::Array maps{int64_t{1}, int64_t{2}, int64_t{3}};
    // The pool widens as the run goes on, after wave 75 and again after wave 150.
    if (current_wave_ > 75) {
        maps.append(int64_t{4});
        maps.append(int64_t{5});
    }
    if (current_wave_ > 150)
        for (int64_t m : {7, 8, 9, 10})
            maps.append(m);
    // Removing the current map makes sure the run moves to a different one. At wave 80 on map 2
    // the choice is between 1, 3, 4 and 5.
    maps.erase(gm->run().current_map);
    RNG* rng = director_.random();
    if (rng == nullptr) return;
    gm->run().current_map = rng->pick_random(RNG::BATTLE, maps).as_int();
    ++endless_teleports_;
    if (director_.services().transition_level) director_.services().transition_level(gm->run().current_map);
    if (director_.services().stage != nullptr)
        director_.services().stage->transition_background(gm->run().current_map);
    if (_diff() != nullptr) _diff()->raise_difficulty(current_wave_);
    // Drawn again here because a beaten boss can also cause the change; the next one is then a
    // full interval away.
    waves_til_transition_ = rng->randi_range(RNG::BATTLE, CharacterManager::MIN_WAVES_TIL_TRANSITION,
                                             CharacterManager::MAX_WAVES_TIL_TRANSITION);
}

void BattleWaves::boss_died(const engine::Ref<CharClass>& cls, bool is_sidekick, Mob* boss_node) {
    GameManager* gm = director_.game();
    if (gm == nullptr || !cls) return;
    // The final boss is left out of the count of ordinary bosses, so its death must not lower that
    // count.
    if (cls->char_name == CharacterManager::FINAL_BOSS_NAME) return;
    ++bosses_beaten_;
    if (director_.quest_info().has(StringName("tracking_hero_type"))) {
        if (cls->char_name == "Orc Warchief" &&
            director_.quest_info().get(StringName("used_only_def_heroes"), false).as_bool())
            gm->event_report("special_quest_1", 1.0);
        if (cls->char_name == "Primal Spirit" &&
            director_.quest_info().get(StringName("strike_force"), false).as_bool())
            gm->event_report("special_quest_3", 1.0);
        if (cls->char_name == "Cryogorgon" &&
            director_.quest_info().get(StringName("used_only_str_heroes"), false).as_bool())
            gm->event_report("special_quest_4", 1.0);
    }
    // One boss counts towards the ascension as a tenth of the kills needed.
    director_.ascension().count_kill(static_cast<double>(director_.ascension().kills_needed() / 10));
    // Removes a single entry, so a second living boss of the same name stays listed.
    auto name = std::find(boss_names_.begin(), boss_names_.end(), cls->char_name);
    if (name != boss_names_.end()) boss_names_.erase(name);
    --active_normal_bosses_;
    // Only the death of the last ordinary boss ends the boss state. Listeners of boss_beaten still
    // see active_boss as true, because it is cleared after the signal.
    if (active_normal_bosses_ < 1) {
        boss_names_.clear();
        gm->boss_beaten.emit();
        gm->battle().active_boss = false;
    }
    // Sidekicks count in everything above but bring no phase change, idol progress, blueprint or
    // map change.
    if (is_sidekick) return;
    // Checked first: during the final boss fight, the death of another boss moves the fight to its
    // next phase and brings no idol reward.
    if (gm->battle().active_final_boss) {
        gm->final_boss_phase_increase();
    } else if (gm->run().game_mode == GameManager::ENDLESS || gm->run().boss_rush) {
        director_.idols().count_boss(boss_node);
        // In endless mode a group of bosses must be dead to the last before the map changes.
        if (gm->run().game_mode == GameManager::ENDLESS && active_normal_bosses_ <= 0)
            endless_mode_teleport();
    } else if (gm->run().game_mode == GameManager::BATTLE) {
        director_.idols().drop_blueprint(boss_node);
    }
}

// When the timer runs out with no ordinary boss alive, extra mobs are released and the difficulty
// rises. Setting spawning_ directly skips the check on remaining mobs, and the wave number does
// not change. The timer starts again in every case, so this can repeat.
void BattleWaves::on_kill_timer_timeout() {
    GameManager* gm = director_.game();
    if (gm != nullptr && gm->run().game_active && active_normal_bosses_ <= 0) {
        spawn_quota_ = CharacterManager::STALL_FLOOD_MOBS;
        spawning_ = true;
        gm->run().difficulty_mod += CharacterManager::STALL_DIFFICULTY_STEP;
        ++stall_floods_;
    }
    director_.kill_timer()->start(CharacterManager::KILL_TIMER_SEC);
}

double BattleWaves::wave_spawn_gap() const {
    // The wait shrinks as the battle speeds up: at scale 2 it is halved. The floor of 0.25
    // prevents division by zero and limits the wait to four times its normal length.
    const double scale = std::max(director_.current_speed_scale(), 0.25);
    if (wave_type_ == CharacterManager::Swarm) return CharacterManager::HORDE_WAIT_TIME / scale;
    if (wave_type_ == CharacterManager::Tough) return 3.0 * CharacterManager::NORMAL_WAIT_TIME / scale;
    return CharacterManager::NORMAL_WAIT_TIME / scale;
}

} // namespace game
