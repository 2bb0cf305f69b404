#pragma once

#include <vector>

#include "engine/core/vector2.h"

namespace engine {
class Area2D;
class Node;
} // namespace engine

namespace game {

class Character;

// The units in play that an effect's area covers or that stand near a point. Units carry no hit
// areas of their own, so an area is tested against each unit's position: a unit is inside when its
// position lies in one of the area's enabled shapes. Units are found in the whole scene tree of
// `scope`, in tree order.
class AreaUnits {
public:
    enum class Side { ANY, HEROES, MOBS };

    // Active units of the side inside the area's enabled shapes.
    static std::vector<Character*> inside(const engine::Area2D& area, Side side);
    // Active units of the side within distance of the point, `except` left out.
    static std::vector<Character*> near(const engine::Node& scope, engine::Vector2 point, double distance,
                                        Side side, const Character* except);
    // Every active unit of the scope's tree.
    static std::vector<Character*> in_play(const engine::Node& scope);
    static bool on_side(const Character& unit, Side side);
};

} // namespace game
