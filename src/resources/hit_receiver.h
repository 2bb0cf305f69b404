#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "resources/combat_unit.h"
#include "resources/hit_calc.h"
#include "resources/target_hit_report.h"

namespace game {

class RNG;

// The receiving end of one delivered hit: turns it into its effects on the unit in a fixed order (tag
// pre-pass, base amount, damage-tag pass, minimum-damage floor, evade and block rolls, spawn
// protection, critical roll, row caps, tag post-pass, statistics, records, texts, health).
class HitReceiver {
public:
    // HitResult flags of the delivery queue.
    enum HitResult : int64_t {
        NONE = 0,
        INVALID = 1,
        CONNECTED = 2,
        KILLED = 4,
        EVADED = 8,
        BLOCKED = 16,
        HEALED = 32,
        STATUS_ONLY = 64,
    };

    static constexpr double CRIT_BONUS = 1.5;
    static constexpr double FLOOR_HEALTH_DIVISOR = 100.0;
    static constexpr double BOSS_FLOOR_DIVISOR = 25.0;
    static constexpr double FINAL_BOSS_FLOOR_DIVISOR = 10.0;
    static constexpr double FLOOR_STEP = 1.5;
    static constexpr double FLOOR_TOLERANCE = 0.000001;
    static constexpr double SPAWN_PROTECTION_CAP = 0.75;
    static constexpr double ROW_CAP_OPEN = 0.5;            // front row, or either row empty
    static constexpr double ROW_CAP_SHELTERED = 1.0 / 3.0; // back row behind a standing front row
    static constexpr int64_t CRIT_BLAST_SIZE = 10;
    // A blast grown by a run's skill values never passes this size.
    static constexpr int64_t MAX_CRIT_BLAST_SIZE = 1000;
    static constexpr int64_t CRIT_BLAST_AOE_TYPE = 1;
    static constexpr int64_t BRITTLE_LENGTH = 5;
    static constexpr int64_t TEXT_PLAIN = 1;
    static constexpr int64_t TEXT_CRIT = 2;
    static constexpr int64_t TEXT_HEAL = 3;

    // The parts of a delivered request that receiving reads; none of them is changed.
    struct Hit {
        const engine::Dictionary& attack_stats;
        const engine::Dictionary& attack_tags;
        double attack_mult = 1.0;
        int64_t cast_id = 0;
        std::string_view ability_key;
        int64_t sender_character_id = 0;
        const engine::Dictionary& source_snapshot;
    };

    // What the hit path needs of the battle around the unit: the delivery queue's registry, the battle
    // director, the game state's skill tags and the store statistics.
    class Battle {
    public:
        virtual ~Battle() = default;
        // The sender if it is still registered, in the scene, active and above 0 health; else null.
        virtual CombatUnit* get_living_character(int64_t character_id) = 0;
        // The shared placeholder attacker for a sender that is gone (may be null).
        virtual CombatUnit* get_dummy_attacker() = 0;
        virtual bool back_row_empty() const = 0;
        virtual bool front_row_empty() const = 0;
        virtual const CombatSkills& skills() const = 0;
        // The game's random streams the hit's rolls take (null: none handed over, a reported fault).
        virtual RNG* random() const = 0;
        // Summed per event name until the director's next delivery.
        virtual void queue_event_report(std::string_view event, double amount) = 0;
        // Store statistics; always adding.
        virtual void set_statistic(std::string_view name, double amount) = 0;
        // Adds the report to the cast's ability report, opening one when the cast has none.
        virtual void add_target_hit_report(int64_t cast_id, const engine::Ref<TargetHitReport>& report) = 0;
        // The developer economy fast-forward; when on, every hit but those on the final boss goes there.
        virtual bool economy_fast_forward() const { return false; }
        virtual int64_t receive_economy_fast_forward(CombatUnit& /*unit*/, const Hit& /*hit*/) {
            return NONE;
        }
    };

    // One hit on unit; returns HitResult flags.
    static int64_t receive_ability(CombatUnit& unit, const Hit& hit, Battle& battle);

    // Once a cast has ended, each target it touched reacts once, knowing how many hits it took.
    static void process_after_attacked_reaction(CombatUnit& unit, const engine::Dictionary& summary,
                                                Battle& battle);

    // Hands a hero's hit report to the director (nothing for a missing report).
    static void send_target_report(int64_t cast_id, const engine::Ref<TargetHitReport>& report,
                                   Battle& battle);

    // --- the formula steps, shared with tick damage and area impacts ---
    // 1/100 of the maximum health, /25 for a boss and /10 more for the final boss.
    static double minimum_damage_floor(double max_health, bool is_boss, bool is_final_boss);
    // The smallest 1.5^n step of amount that reaches floor (amounts at or above it, or at most 0, stay).
    static double apply_damage_floor(double amount, double floor);
    // ceiling(amount x (1 - min(time_left / wait_time, 0.75))) while the timer runs.
    static double apply_spawn_protection(double amount, double time_left, double wait_time);
    // Most health one hit may take from a hero.
    static double row_cap(double max_health, int64_t row, bool back_row_empty, bool front_row_empty);
};

} // namespace game
