#pragma once

#include "interfaces/scene_groups.h"
#include <cstdint>
#include <optional>

namespace engine {
class Node;
}

namespace game {

class SkillNode;

// What a skill-tree node asks of the screen that holds the tree (the first node of the scene group
// "skill_screen"): the cheapest unlock path to it, and a parent for its tooltip.
class SkillScreenInterface {
public:
    static constexpr const char* GROUP = groups::SKILL_SCREEN;

    virtual ~SkillScreenInterface() = default;
    // The total cost of the cheapest unlock path to the node; empty when there is none.
    virtual std::optional<int64_t> check_activation_cost(SkillNode* target) = 0;
    // Pays for the cheapest path to the node and unlocks it; false (nothing changed) when there is no
    // path or the player cannot pay.
    virtual bool activate_path_to(SkillNode* target) = 0;
    // Where node tooltips are added (in the tree's world coordinates).
    virtual engine::Node* get_tooltip_parent() = 0;
};

} // namespace game
