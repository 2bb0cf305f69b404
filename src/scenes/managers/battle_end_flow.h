#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/scene/task.h"

namespace game {

class CharacterManager;
class DifficultyManager;

// The end of a battle: the evaluation tick that sees the map won (or an adventure's party gone) and
// runs the end flow once (the heroes walk off, the results are booked and the statistics screen
// shows), the level clock that finishes a map whose waves are all beaten, the fall of the party, and
// the final boss's phases and its end.
class BattleEndFlow {
public:
    explicit BattleEndFlow(CharacterManager& director);

    // The battle started at this engine time (the store's battle time).
    void mark_start(double engine_sec) { battle_start_sec_ = engine_sec; }
    // The evaluation tick.
    void evaluate();
    // The level clock's second.
    void level_tick();
    void finish_map();
    // The last hero left the field: the battle is lost (once).
    void party_gone();
    engine::Array save_hero_array();
    engine::Array get_stats();
    engine::Dictionary update_battle_stats(const engine::Array& hero_stats);

    // --- the final boss ---
    void final_boss_phase_changed(int64_t new_phase);
    void clear_trash_mobs();
    void final_boss_dying();
    void final_boss_finished(bool last_flash);

    bool map_completed() const { return map_completed_; }
    bool started() const { return end_flow_started_; }
    bool battle_over() const { return battle_over_; }
    bool party_fallen() const { return party_fallen_; }
    int64_t game_over_shown() const { return game_over_shown_; }
    int64_t end_flows_run() const { return end_flows_run_; }
    // Seconds of the level clock (twice as fast in turbo runs).
    int64_t time_elapsed() const { return time_elapsed_; }
    // A record of each mob out of play or untargetable (not bosses), by instance id.
    const engine::Dictionary& inactive_mobs() const { return inactive_mobs_; }

private:
    void _rebuild_inactive_mobs();
    engine::Task _end_flow();
    engine::Task _final_boss_finished_battle();
    engine::Task _final_boss_finished_adventure();
    DifficultyManager* _diff() const;

    CharacterManager& director_;
    bool map_completed_ = false;
    bool end_flow_started_ = false;
    bool battle_over_ = false;
    bool party_fallen_ = false;
    int64_t game_over_shown_ = 0;
    int64_t end_flows_run_ = 0;
    int64_t time_elapsed_ = 0;
    double battle_start_sec_ = 0.0;
    engine::Dictionary inactive_mobs_;
    // Records of inactive mobs that nobody else holds, filled again at the next evaluation tick.
    std::vector<engine::Dictionary> spare_inactive_records_;
};

} // namespace game
