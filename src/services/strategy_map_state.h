#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2i.h"
#include "engine/random/random_number_generator.h"
#include "interfaces/adventure_battle_interface.h"
#include "interfaces/adventure_loot_interface.h"
#include "tile_world/map_data.h"

namespace game {

class GameManager;
class RNG;
class SaveSystem;

// The strategy map's state that outlives its screen: the screen is freed when a battle starts, and what
// it hands on lives here for the whole process (the world itself in `current_map_data` of the game
// state). The point records by cell, the hero's cell, the roaming enemies' dictionaries, whether a
// battle met on the map runs, the difficulty and loot of the map's run (which its battles read as their
// adventure state), and the generator the worlds and roamers draw from, seeded from the adventure
// stream so that a seed replays a world.
//
// It also reads and writes the save slot "Default": a slot read from disk is checked entry by entry, so
// a damaged or hostile slot gives no world, or a world without the entries it could not use, never a
// read out of bounds.
class StrategyMapState : public AdventureBattleState, public AdventureLootInterface {
public:
    static constexpr std::string_view SLOT = "Default";
    // Waves of a battle met on the map.
    static constexpr int64_t BATTLE_WAVES = 5;
    // More than any world's enemy groups; a slot with more is cut with a warning.
    static constexpr int64_t MAX_ENEMIES = 512;
    static constexpr int64_t MAX_DIFFICULTY = 100000;
    static constexpr int64_t LOOT_SIZES = 6;

    // `rng`: the game's random streams, from which the worlds' own generator is seeded.
    explicit StrategyMapState(std::shared_ptr<RNG> rng = nullptr);

    // --- Carry-over state -----------------------------------------------------------------------
    // Cell -> {"building": the building node (while a screen shows it), "point_owner", "upgrades"}.
    engine::Dictionary points_of_interest;
    // (0, 0): none (the hero then stands below the castle).
    engine::Vector2i adventure_hero_cell{0, 0};
    engine::Array adventure_enemies;
    // A battle met on the map is about to start (set by the map as it leaves for the battle).
    bool battle_pending = false;

    // The adventure state of the battle scene being made in the given frame: this state for the battle
    // the map started (the pending one, asked for as often as the scene likes while it is made), null for
    // any other battle.
    AdventureBattleInterface* take_battle(uint64_t frame);
    // Whether the battle running now is the map's.
    bool map_battle_running() const { return map_battle_; }
    // The running map battle has ended (its end flow leads on).
    void end_map_battle() { map_battle_ = false; }

    // The draws of world generation and of the map's rolls (roamers, enemy counts, battle maps).
    engine::RandomNumberGenerator& world_rng();
    // Forgets the carry-over (not the generator).
    void reset();

    // A point record as the screen makes it: no building, owner -1, three false upgrades.
    static engine::Dictionary new_point();
    // A copy of the point records without their live building references, as a slot stores them.
    static engine::Dictionary points_without_buildings(const engine::Dictionary& points);

    // --- Save slot ------------------------------------------------------------------------------
    struct Slot {
        engine::Ref<MapData> map;
        engine::Array party;
        int64_t difficulty = 0;
        engine::Array stats;
        engine::Dictionary points_of_interest;
        engine::Vector2i hero_cell{0, 0};
        engine::Array enemies;
    };
    // The slot's payload checked and repaired, or nullopt (with an error) when it holds no usable world.
    static std::optional<Slot> read_slot(const engine::Dictionary& payload);
    // Writes the slot from the given world and the game state's party and statistics.
    bool save_slot(SaveSystem& saves, const MapData& world, const GameManager& gm, engine::Vector2i hero_cell,
                   const engine::Array& enemies) const;

    // --- What a battle met on the map reads as its adventure (the plain record's fields: a few
    // waves at the map's difficulty); a lost battle of the map deletes nothing, the slot stays as it was
    // written at the battle's start.
    int64_t wave_count() const override { return AdventureBattleState::wave_count(); }
    // The loot a battle met on the map leaves waiting is the adventure's: its pickups fall into the
    // adventure's loot tiers, and the map's after-battle reward screen pays them out. Without the
    // adventure (a state made on its own) the tiers are all 0.
    engine::Array current_loot() const override;
    void set_run_loot(std::function<engine::Array()> run_loot) { run_loot_ = std::move(run_loot); }

private:
    bool map_battle_ = false;
    uint64_t battle_frame_ = 0;
    bool rng_seeded_ = false;
    engine::RandomNumberGenerator rng_{0};
    std::function<engine::Array()> run_loot_;
    std::shared_ptr<RNG> streams_;
};

} // namespace game
