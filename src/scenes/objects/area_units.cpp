/*
 * Finds characters by walking the scene tree and filtering them by activity, side and position.
 * Both area and distance queries start from in_play, then apply on_side and a geometric test.
 * Nothing is kept between calls, so each query walks the tree afresh.
 */
#include "scenes/objects/area_units.h"

#include <cmath>

#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/scene/scene_tree.h"
#include "scenes/characters/character.h"

namespace game {

namespace {

// Depth first, a parent before its children. An inactive unit is left out, but its children are
// still visited.
void collect(engine::Node* node, std::vector<Character*>& out) {
    if (auto* unit = dynamic_cast<Character*>(node); unit != nullptr && unit->active) out.push_back(unit);
    // Walked in place: nothing here changes the tree.
    for (int i = 0; i < node->get_child_count(); ++i)
        collect(node->get_child(i), out);
}

// The point is brought into the shape's own space, so sizes are compared in local units. Edges
// count as inside: a 20 by 10 rectangle holds local (10, -5) but not (11, 0).
bool shape_holds(const engine::CollisionShape2D& shape, engine::Vector2 global_point) {
    const engine::Shape2D& s = shape.get_shape();
    const engine::Vector2 local = shape.to_local(global_point);
    if (s.type == engine::Shape2D::CIRCLE) return local.length() <= s.radius;
    if (s.type == engine::Shape2D::RECTANGLE)
        return std::fabs(local.x) <= s.size.x * 0.5f && std::fabs(local.y) <= s.size.y * 0.5f;
    // A shape of another type holds no point.
    return false;
}

} // namespace

bool AreaUnits::on_side(const Character& unit, Side side) {
    switch (side) {
        case Side::HEROES:
            return unit.is_hero();
        case Side::MOBS:
            return unit.is_mob();
        case Side::ANY:
            return true;
    }
    return false;
}

std::vector<Character*> AreaUnits::in_play(const engine::Node& scope) {
    std::vector<Character*> out;
    engine::SceneTree* tree = scope.get_tree();
    // A scope outside any tree is searched from itself downwards.
    collect(tree != nullptr ? tree->get_root() : const_cast<engine::Node*>(&scope), out);
    return out;
}

std::vector<Character*> AreaUnits::inside(const engine::Area2D& area, Side side) {
    std::vector<Character*> out;
    const std::vector<engine::CollisionShape2D*> shapes = area.get_active_shapes();
    if (shapes.empty()) return out;
    for (Character* unit : in_play(area)) {
        if (!on_side(*unit, side)) continue;
        const engine::Vector2 at = unit->get_global_position();
        for (const engine::CollisionShape2D* shape : shapes) {
            if (shape_holds(*shape, at)) {
                out.push_back(unit);
                // One hit is enough; without the break a unit under two overlapping shapes would
                // be listed twice.
                break;
            }
        }
    }
    return out;
}

std::vector<Character*> AreaUnits::near(const engine::Node& scope, engine::Vector2 point, double distance,
                                        Side side, const Character* except) {
    std::vector<Character*> out;
    for (Character* unit : in_play(scope)) {
        if (unit == except || !on_side(*unit, side)) continue;
        if (static_cast<double>(unit->get_global_position().distance_to(point)) <= distance)
            out.push_back(unit);
    }
    return out;
}

} // namespace game
