#pragma once

namespace engine {
class Node2D;
}

namespace game {

// What a boss's special attack tells the battle tutorial (group "tutorial_manager") the first time
// one shows its warning: the attack to point at, then the lesson's start. While the lesson is up the
// attack runs at a tenth of its speed.
class SpecialAttackTutorialInterface {
public:
    virtual ~SpecialAttackTutorialInterface() = default;
    virtual void set_boss_attack(engine::Node2D* attack) = 0;
    virtual void trigger_tutorial() = 0;
};

} // namespace game
