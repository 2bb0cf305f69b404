#include "scenes/objects/char_collider.h"

#include "engine/scene/scene_tree.h"
#include "resources/connection_faults.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/character.h"
#include "scenes/objects/dice_holder.h"

namespace game {

using engine::DiceWorld;
using engine::StringName;

CharCollider::CharCollider() : engine::Node("CharCollider") {}

CharCollider::~CharCollider() {
    if (DiceHolder* h = holder_.get(); h != nullptr && body_ != DiceWorld::NO_BODY) {
        h->unregister_body(body_);
        h->world().remove_body(body_);
    }
}

void CharCollider::place(DiceHolder* holder, const engine::Vec3& position) {
    if (holder == nullptr || body_ != DiceWorld::NO_BODY) return;
    holder_ = holder;
    body_ = holder->world().add_box(HALF_EXTENTS, 0.0f, position, 0.5f, 0.3f);
    holder->register_body(body_, this);
}

void CharCollider::_enter_tree() {
    Character* unit = collider_owner.get();
    if (unit == nullptr) return;
    owner_character_id = unit->character_id;
    owner_was_in_play_ = unit->active;
    unit->character_died.connect(this, [this] { remove_later(); });
    unit->ran_away.connect(this, [this] { remove_later(); });
    // A unit freed without dying (a boss that fled) takes its proxy with it.
    unit->tree_exiting.connect(this, [this] { remove_later(); });
    if (unit->is_boss)
        if (DiceHolder* h = holder_.get())
            h->world().set_box_scale(body_, engine::Vec3(BOSS_SCALE, BOSS_SCALE, BOSS_SCALE));
}

void CharCollider::_exit_tree() {
    leave_world();
}

void CharCollider::leave_world() {
    if (DiceHolder* h = holder_.get(); h != nullptr && body_ != DiceWorld::NO_BODY) {
        h->unregister_body(body_);
        h->world().remove_body(body_);
    }
    body_ = DiceWorld::NO_BODY;
}

bool CharCollider::stands_for_live_owner() {
    const Character* unit = collider_owner.get();
    if (unit == nullptr) return false;
    if (!owner_was_in_play_) {
        // Still entering: the unit takes its battle id as it enters play, and that life is the proxy's.
        if (!unit->active) return true;
        owner_was_in_play_ = true;
        owner_character_id = unit->character_id;
        owner_was_in_play_ = unit->active;
    }
    // Out of play after it was in it, or reused under a new id: not this proxy's unit any more.
    return unit->active && unit->character_id == owner_character_id;
}

void CharCollider::remove_later() {
    if (removing_) return;
    removing_ = true;
    // It strikes nothing from now on: the dice pass where it stood.
    leave_world();
    queue_free();
}

void CharCollider::collided(const engine::Dictionary& stats, Character* thrower, double force) {
    if (thrower == nullptr) return;
    Character* unit = collider_owner.get();
    // A pooled mob reused under a new id, or a unit out of play, is not this proxy's unit any more; a
    // unit still entering cannot be hit yet.
    if (unit == nullptr || !stands_for_live_owner() || !unit->active) return;
    static const StringName strong("strong"), weak("weak");
    if (force >= 5.0)
        hit_tags.set(strong, 5);
    else if (force >= 4.0)
        hit_tags.set(strong, 4);
    else if (force >= 3.0)
        hit_tags.set(strong, 3);
    else if (force >= 2.0)
        hit_tags.set(strong, 2);
    else if (force <= 1.0)
        hit_tags.set(weak, 2);
    AbilityManager* am = thrower->ability_queue();
    if (am == nullptr) {
        ConnectionFaults::missing("ability delivery queue", "a die's strike");
        return;
    }
    static const StringName dice("Dice");
    am->submit_simple(thrower, {unit}, stats, hit_tags, force, dice, 0, dice);
    if (DiceHolder* h = holder_.get()) h->unit_struck.emit(unit);
}

} // namespace game
