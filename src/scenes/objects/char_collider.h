#pragma once

#include <cstdint>

#include "engine/core/dictionary.h"
#include "engine/core/weak_ref.h"
#include "engine/physics/dice_world.h"
#include "engine/scene/node.h"

namespace game {

class Character;
class DiceHolder;

// The invisible body of a mob or boss in the dice world, standing where the unit is shown: a die
// that strikes it hard enough deals the unit a "Dice" hit. It is placed as the unit spawns and stands
// for it while it enters and while it is in play; it stands for one life of its unit only: once the
// unit dies, leaves play or is reused under a new id, the proxy strikes nothing and is removed.
class CharCollider : public engine::Node {
public:
    static constexpr engine::Vec3 HALF_EXTENTS{0.8f, 6.0f, 0.8f};
    static constexpr float BOSS_SCALE = 2.0f;

    CharCollider();
    ~CharCollider() override;
    const char* get_class_name() const override { return "CharCollider"; }

    engine::WeakRef<Character> collider_owner;
    // The owner's battle id when the proxy was placed.
    int64_t owner_character_id = 0;
    engine::Dictionary hit_tags{{engine::StringName("physical"), 1},
                                {engine::StringName("damage"), 1},
                                {engine::StringName("ranged"), 1}};

    void place(DiceHolder* holder, const engine::Vec3& position);
    engine::DiceWorld::BodyId get_body() const { return body_; }
    // Whether the proxy still stands for its unit: entering play or in it, in the same life.
    bool stands_for_live_owner();
    // A die struck the proxy with the impact multiplier force.
    void collided(const engine::Dictionary& stats, Character* thrower, double force);
    // Takes the proxy's body out of the dice world at once and the proxy out of the tree at the end of
    // the frame.
    void remove_later();
    bool is_removing() const { return removing_; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    void leave_world();

    engine::WeakRef<DiceHolder> holder_;
    engine::DiceWorld::BodyId body_ = engine::DiceWorld::NO_BODY;
    bool removing_ = false;
    bool owner_was_in_play_ = false; // the unit has been in play since the proxy was placed
};

} // namespace game
