#pragma once

#include "interfaces/scene_groups.h"
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class Node;
}

namespace game {

class PanZoomCamera;
class SkillNode;

// What a skill-tree node asks of the screen that holds the tree (the screen hands itself to each node
// of its tree as it starts): the cheapest unlock path to it, the tree's other nodes, and a parent and
// a camera for its tooltip.
class SkillScreenInterface {
public:
    virtual ~SkillScreenInterface() = default;
    // The total cost of the cheapest unlock path to the node; empty when there is none.
    virtual std::optional<int64_t> check_activation_cost(SkillNode* target) = 0;
    // Pays for the cheapest path to the node and unlocks it; false (nothing changed) when there is no
    // path or the player cannot pay.
    virtual bool activate_path_to(SkillNode* target) = 0;
    // Where node tooltips are added (in the tree's world coordinates).
    virtual engine::Node* get_tooltip_parent() = 0;
    // The camera whose zoom the tooltips follow; null without one.
    virtual PanZoomCamera* get_tooltip_camera() = 0;
    // The nodes of the tree that are in the scene tree, in the tree's order (into out, cleared first).
    virtual void list_skill_nodes(std::vector<SkillNode*>& out) const = 0;
};

} // namespace game
