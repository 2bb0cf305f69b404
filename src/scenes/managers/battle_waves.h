#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/task.h"

namespace game {

class AdventureBattleInterface;
class BattleStoreInterface;
class CharacterManager;
class CharClass;
class DifficultyManager;
class GameManager;
class Mob;

// The wave engine of a battle: the plan of its waves and boss waves, the spawn clock that places a
// wave's mobs, the start of each new wave (its type, its quota, the reports and the difficulty's
// growth), the endless run's map changes, the stall breaker, and the bosses on the field, which hold
// the next wave back while they stand.
class BattleWaves {
public:
    explicit BattleWaves(CharacterManager& director);

    // The plan of the battle's waves, at its start.
    void plan(GameManager& gm, AdventureBattleInterface* adventure);
    // One frame of the spawn clock: the spawn ticks due in delta.
    void spawn_clock(double delta);
    // Places the running wave's mobs, or starts a new wave once few of the wave's own mobs are left.
    void on_spawn_trigger(double total);
    void start_new_wave();
    void choose_new_wave();
    void endless_mode_teleport();
    // The stall breaker: nothing died for a minute and no boss stands, so a flood of mobs comes.
    void on_kill_timer_timeout();
    // The placement gap of the wave's type at the current speed.
    double wave_spawn_gap() const;
    void refresh_spawn_gap() { spawn_wait_time_ = wave_spawn_gap(); }

    // --- the bosses on the field ---
    // A boss is coming: its name draws the mobs that come with it.
    void add_boss_name(const std::string& name) { boss_names_.push_back(name); }
    // A boss that holds the waves back came (summoned: a mob called it in mid-wave).
    void count_boss(bool summoned) {
        ++active_normal_bosses_;
        if (summoned) ++summoned_bosses_;
    }
    // A boss called in mid-wave is gone.
    void summoned_boss_gone() { summoned_bosses_ = std::max<int64_t>(summoned_bosses_ - 1, 0); }
    void boss_died(const engine::Ref<CharClass>& cls, bool is_sidekick, Mob* boss_node);
    int64_t active_normal_bosses() const { return active_normal_bosses_; }
    const std::vector<std::string>& boss_names() const { return boss_names_; }
    int64_t bosses_beaten() const { return bosses_beaten_; }
    Mob* final_boss() const { return final_boss_node_.get(); }
    void set_final_boss(Mob* boss) { final_boss_node_ = boss; }

    // --- the wave's state ---
    int64_t current_wave() const { return current_wave_; }
    int64_t total_waves() const { return total_waves_; }
    // The waves end (the final stage and the final battle have none).
    void end_waves() { total_waves_ = -1; }
    const std::vector<int64_t>& boss_waves() const { return boss_waves_; }
    int64_t wave_type() const { return wave_type_; }
    bool spawning() const { return spawning_; }
    void set_spawning(bool spawning) { spawning_ = spawning; }
    bool allowed_to_spawn() const { return allowed_to_spawn_; }
    void set_allowed_to_spawn(bool allowed) { allowed_to_spawn_ = allowed; }
    // Nothing more spawns: the quota and the wave's size go to 0 and the clock stops.
    void stop_spawning() {
        spawn_quota_ = 0;
        max_enemies_ = 0;
        allowed_to_spawn_ = false;
    }
    void clear_quota() { spawn_quota_ = 0; }
    double spawn_wait_time() const { return spawn_wait_time_; }
    int64_t endless_teleports() const { return endless_teleports_; }
    int64_t stall_floods() const { return stall_floods_; }

    // For tests: the state a case starts from.
    void set_current_wave(int64_t wave) { current_wave_ = wave; }
    void set_wave_type(int64_t type) { wave_type_ = type; }
    void set_max_enemies(int64_t count) { max_enemies_ = count; }
    void set_active_normal_bosses(int64_t count) { active_normal_bosses_ = count; }

private:
    void _report_wave_progress();
    void _report_wave_milestones(BattleStoreInterface& store);
    void _update_spawn_quota();
    void _apply_wave_difficulty_growth();
    void _handle_post_wave_progression();
    engine::Task _boss_group(int64_t count);
    DifficultyManager* _diff() const;

    CharacterManager& director_;
    int64_t total_waves_ = 3;
    int64_t waves_til_boss_ = 10;
    int64_t waves_til_transition_ = 5;
    std::vector<int64_t> boss_waves_;
    int64_t current_wave_ = 0;
    int64_t wave_type_ = 0;
    int64_t spawn_quota_ = 0;
    int64_t max_enemies_ = 0;
    bool spawning_ = false;
    bool allowed_to_spawn_ = false;
    double spawn_wait_time_ = 1.0;
    double spawn_current_time_ = 0.0;
    bool boss_ready_ = false;
    bool vezeveradu_active_ = false;
    std::vector<std::string> boss_names_;
    int64_t active_normal_bosses_ = 0;
    // Of those, the bosses mobs called in mid-wave.
    int64_t summoned_bosses_ = 0;
    int64_t bosses_beaten_ = 0;
    engine::WeakRef<Mob> final_boss_node_;
    // Tallies of the battle (digests and tests).
    int64_t endless_teleports_ = 0;
    int64_t stall_floods_ = 0;
};

} // namespace game
