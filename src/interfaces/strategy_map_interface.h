#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2i.h"
#include "tile_world/map_data.h"

namespace engine {
class Node;
}

namespace game {

// What the strategy map's units and buildings, and the HUD's building window, ask of the screen that
// owns them: move costs, the taking of points, the start of a battle, the end of a building's
// close-up, and the world and masks a roamer plans its moves on.
class StrategyMapInterface {
public:
    virtual ~StrategyMapInterface() = default;
    // The cell's move cost, or 1.0 for a cell outside the cost array.
    virtual double get_cell_move_speed(engine::Vector2i cell) const = 0;
    virtual void hero_touched_point(engine::Vector2i cell) = 0;
    virtual void enemy_ended_at_point(engine::Vector2i cell) = 0;
    // The hero touched a roaming enemy (the enemy's node).
    virtual void start_battle(engine::Vector2i hero_cell, engine::Vector2i enemy_cell,
                              engine::Node* enemy) = 0;
    // The building window closed on this building.
    virtual void building_exited(engine::Node* building) = 0;

    virtual engine::Ref<MapData> world() const = 0;
    virtual const std::vector<uint8_t>& passability_mask() const = 0;
    virtual const std::vector<float>& move_cost() const = 0;
    virtual int64_t map_width() const = 0;
    virtual int64_t map_height() const = 0;
};

} // namespace game
