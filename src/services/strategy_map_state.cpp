/*
 * Carries the strategy map's state across screens and battles, and turns the save slot's loose
 * data into a checked Slot. read_slot builds the world first, because each cell in the slot is
 * then tested against that world's bounds. The helpers at the top decide what becomes of a bad
 * value: a default, a skipped entry or an empty list. A battle is handed over in two steps:
 * battle_pending is raised, then take_battle claims it for one frame. The world generator is
 * seeded on its first use, so the moment of the first world_rng call fixes which adventure draws
 * it takes.
 */
#include "services/strategy_map_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/variant.h"
#include "resources/connection_faults.h"
#include "resources/rng.h"
#include "services/game_manager.h"
#include "services/save_system.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::Variant;
using engine::Vector2i;

namespace {

const engine::StringName K_BUILDING("building");
const engine::StringName K_OWNER("point_owner");
const engine::StringName K_UPGRADES("upgrades");

// A number out of range gives the fallback and is not clamped: a wave size of 250 with the range 1
// to 100 and fallback 4 loads as 4, not 100. A value that yields no whole number ends the same
// way.
int64_t whole_in(const Variant& v, int64_t low, int64_t high, int64_t fallback) {
    const std::optional<int64_t> n = MapData::whole_number(v);
    return n && *n >= low && *n <= high ? *n : fallback;
}

// The type test must come first, so that the coordinates are read only from a variant that holds a
// cell.
bool cell_in(const MapData& map, const Variant& v) {
    return v.get_type() == Variant::VECTOR2I && map.in_bounds(v.as_vector2i().x, v.as_vector2i().y);
}

Array dictionaries_of(const Variant& v, const char* what) {
    Array out;
    if (!v.is_array()) {
        // A missing list is normal and gives an empty one in silence; only a value of another type
        // is worth a warning.
        if (!v.is_nil()) engine::push_warning("The save slot's {} are not a list; none are loaded", what);
        return out;
    }
    for (const Variant& e : v.as_array()) {
        if (e.is_dictionary())
            out.push_back(e.as_dictionary().duplicate(true));
        else
            engine::push_warning("The save slot holds one of its {} that is not a dictionary; it is left out",
                                 what);
    }
    return out;
}

// Entries that are not text are dropped without a warning, and a value that is no list gives an
// empty one.
Array texts_of(const Variant& v) {
    Array out;
    if (v.is_array())
        for (const Variant& e : v.as_array())
            if (e.is_text()) out.push_back(e.as_string());
    return out;
}

} // namespace

StrategyMapState::StrategyMapState(std::shared_ptr<RNG> rng) : streams_(std::move(rng)) {
    // These fields belong to the base class, so they are set here and cannot stand in the
    // initializer list.
    waves = BATTLE_WAVES;
    difficulty = 0;
    adv_difficulty = 1;
}

engine::Array StrategyMapState::current_loot() const {
    if (run_loot_) return run_loot_();
    engine::Array none;
    for (int64_t i = 0; i < LOOT_SIZES; ++i)
        none.push_back(int64_t{0});
    return none;
}

// Only the first call draws: two adventure draws are joined into one seed, the first operand
// shifted up by 32 bits. Later calls leave the adventure stream alone.
engine::RandomNumberGenerator& StrategyMapState::world_rng() {
    if (!rng_seeded_) {
        // Seeded from the adventure stream: a game started with a seed replays its worlds, one started
        // without gets new ones.
        if (streams_)
            rng_.set_seed((uint64_t(streams_->randi(RNG::ADVENTURE)) << 32) |
                          uint64_t(streams_->randi(RNG::ADVENTURE)));
        else
            ConnectionFaults::missing("random streams", "strategy map");
        // Set on both branches, so missing streams are reported once and not at each draw.
        rng_seeded_ = true;
    }
    return rng_;
}

// With a battle pending, a call in frame 120 claims it and returns this state, and so does a
// second call in frame 120. A call in frame 121 returns null and also clears the running flag, so
// map_battle_running then answers false.
AdventureBattleInterface* StrategyMapState::take_battle(uint64_t frame) {
    if (battle_pending) {
        battle_pending = false;
        map_battle_ = true;
        battle_frame_ = frame;
        return this;
    }
    // A battle made later is not the map's, even when the map's ended without leading on.
    if (map_battle_ && frame == battle_frame_) return this;
    map_battle_ = false;
    return nullptr;
}

// The claimed frame needs no reset, since it is read only while map_battle_ is set. The difficulty
// stays too.
void StrategyMapState::reset() {
    points_of_interest = Dictionary();
    adventure_hero_cell = Vector2i(0, 0);
    adventure_enemies = Array();
    battle_pending = false;
    map_battle_ = false;
}

Dictionary StrategyMapState::new_point() {
    return Dictionary{
        {K_BUILDING, Variant()}, {K_OWNER, int64_t{-1}}, {K_UPGRADES, Array{false, false, false}}};
}

Dictionary StrategyMapState::points_without_buildings(const Dictionary& points) {
    Dictionary out;
    points.for_each([&out](const Variant& cell, const Variant& record) {
        Dictionary copy = record.is_dictionary() ? record.as_dictionary().duplicate(true) : Dictionary();
        // The key is taken from the copy, so the live records keep their building while the slot
        // is written.
        copy.erase(K_BUILDING);
        out.set(cell, copy);
    });
    return out;
}

std::optional<StrategyMapState::Slot> StrategyMapState::read_slot(const Dictionary& payload) {
    const Variant mapdata = payload.get("mapdata");
    if (!mapdata.is_dictionary()) {
        engine::push_error("The save slot holds no world");
        return std::nullopt;
    }
    Slot slot;
    slot.map = MapData::from_dict(mapdata.as_dictionary());
    if (!slot.map) {
        engine::push_error("The save slot's world cannot be loaded");
        return std::nullopt;
    }
    const MapData& map = *slot.map;
    slot.party = dictionaries_of(payload.get("party_array"), "heroes");
    slot.difficulty = whole_in(payload.get("difficulty", int64_t{0}), 0, MAX_DIFFICULTY, 0);
    slot.stats = dictionaries_of(payload.get("stats"), "hero statistics");
    const Variant points = payload.get("points_of_interest");
    if (points.is_dictionary()) {
        points.as_dictionary().for_each([&](const Variant& cell, const Variant& record) {
            if (!cell_in(map, cell) || !record.is_dictionary()) {
                engine::push_warning("The save slot holds a point the world cannot have: " +
                                     cell.stringify());
                return;
            }
            const Dictionary r = record.as_dictionary();
            // The point starts from the defaults and not from the saved record, so unknown keys in
            // the slot never reach the game.
            Dictionary point = new_point();
            const int64_t owner = whole_in(r.get(K_OWNER, int64_t{-1}), -1, 2, -1);
            // Owner 0 is folded into -1: a saved 0 loads as -1, a 2 stays 2, and a 3 is out of
            // range and gives -1 already on the line above.
            point.set(K_OWNER, owner == 0 ? int64_t{-1} : owner);
            const Variant ups = r.get(K_UPGRADES);
            if (ups.is_array()) {
                Array flags = point.get(K_UPGRADES).as_array();
                // Both bounds matter: a longer saved list must not write past the three flags, and
                // a shorter one must not be read past its end.
                for (int64_t i = 0; i < 3 && i < ups.as_array().size(); ++i)
                    flags.set(i, ups.as_array()[i].as_bool());
            }
            slot.points_of_interest.set(cell, point);
        });
    }
    slot.hero_cell =
        cell_in(map, payload.get("hero_cell")) ? payload.get("hero_cell").as_vector2i() : Vector2i(0, 0);
    const Array enemies = dictionaries_of(payload.get("enemies"), "enemies");
    for (const Variant& e : enemies) {
        // Only kept enemies count towards the limit; those outside the world, skipped below, use
        // up no place.
        if (slot.enemies.size() >= MAX_ENEMIES) {
            engine::push_warning("The save slot holds more than {} enemies; the rest are left out",
                                 MAX_ENEMIES);
            break;
        }
        const Dictionary d = e.as_dictionary();
        if (!cell_in(map, d.get("cell"))) {
            engine::push_warning("The save slot holds an enemy outside the world; it is left out");
            continue;
        }
        // Each enemy is rebuilt field by field, so a bad field costs only itself: a wave size of 0
        // becomes 4, and a target outside the world becomes (0, 0).
        slot.enemies.push_back(Dictionary{
            {"cell", d.get("cell")},
            {"wave_size", whole_in(d.get("wave_size", int64_t{4}), 1, 100, 4)},
            {"additional_difficulty", whole_in(d.get("additional_difficulty", int64_t{0}), 0, 100, 0)},
            {"specific_biome", whole_in(d.get("specific_biome", int64_t{-1}), -1, 11, -1)},
            {"buffs", texts_of(d.get("buffs"))},
            {"debuffs", texts_of(d.get("debuffs"))},
            {"target_location", cell_in(map, d.get("target_location"))
                                    ? d.get("target_location").as_vector2i()
                                    : Vector2i(0, 0)}});
    }
    return slot;
}

bool StrategyMapState::save_slot(SaveSystem& saves, const MapData& world, const GameManager& gm,
                                 Vector2i hero_cell, const Array& enemies) const {
    // The difficulty and points come from this object, the party and statistics from the game's
    // run, and the world, hero cell and enemies from the caller.
    return saves.save_game(SLOT, world.to_dict(), gm.run().party_array, difficulty, gm.run().adventure_stats,
                           points_without_buildings(points_of_interest), hero_cell, enemies);
}

} // namespace game
