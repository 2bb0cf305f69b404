#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "interfaces/ability_effect_interface.h"

namespace engine {
class AnimatedSprite2D;
class AnimationPlayer;
class Area2D;
class CollisionShape2D;
class Sprite2D;
class Timer;
} // namespace engine

namespace game {

class Character;
class UltimateEffect;

// The battle's pooled ability effect: plays an ability's animation on its target from baked strips.
// An area effect that carries its own gameplay also collects the units in its area and hands them to
// the sender's aoe_impact, at once by distance (int(1.2 x size) x 5 around the target), or, for an
// area ultimate, by its area shapes when the ultimate's animation says so. One use delivers at most
// one area hit. `available` fires once per start, when the effect is idle again.
class AbilityEffect : public engine::Node2D, public AbilityEffectInterface {
public:
    static constexpr double SELF_DESTRUCT_SEC = 2.0;
    static constexpr double RED_EXPLOSION_SCALE = 1.2;
    static constexpr double ULTIMATE_GROWTH = 1.2;
    static constexpr double DISTANCE_FACTOR = 1.2;
    static constexpr int64_t DISTANCE_UNIT = 5;
    static constexpr int FRAME_SIZE = 32;
    static constexpr float AREA_RADIUS = 40.0f;
    static constexpr const char* DEFAULT_ANIMATION = "slash";

    AbilityEffect();
    const char* get_class_name() const override { return "AbilityEffect"; }

    // --- State of one use ---
    bool aoe = false;
    int64_t aoe_size = 15;
    engine::StringName animation{DEFAULT_ANIMATION};
    engine::WeakRef<Character> sender;
    engine::WeakRef<Character> target;
    bool triggered = false;
    bool ultimate = false;
    int64_t ability_index = 0;
    int64_t aoe_type = -1;
    double speed_scale = 1.0;
    bool should_hit_mobs = false;
    bool should_hit_heroes = false;
    int64_t cast_id = 0;
    engine::StringName ability_name;
    bool active = false;
    bool suppress_gameplay_callback = false;
    // What the animation player offers (the sprite's animations are its sprite frames').
    std::set<engine::StringName> anim_player_names;

    void setup_fx(const AbilityFxSetup& setup) override;
    void reset();

    // The area hit, by distance from the target (distance x 5 pixels).
    void aoe_trigger_distance(int64_t distance);
    // The area hit of an area ultimate, through its shapes, two physics frames after they show.
    void aoe_trigger_overlap();

    // The shape set an animation uses: the normal area, the pierce line or the beam column.
    enum class AreaShape { AREA, PIERCE, BEAM };
    static AreaShape shape_for(const engine::StringName& anim);
    // The strip an animation plays, for the sprite's own animations.
    static std::string strip_for(const engine::StringName& anim);

    engine::AnimatedSprite2D* get_sprite() const { return sprite_; }
    engine::AnimationPlayer* get_anim_player() const { return anim_player_; }
    engine::Area2D* get_area() const { return area_; }
    UltimateEffect* get_ultimate_effect() const;
    engine::CollisionShape2D* get_shape(AreaShape shape) const;
    // Gives the sprite and the player their animations (once; entering the tree does it otherwise). An
    // effect made ahead of a battle has them built then, so joining the manager mid-battle costs less.
    void build_animations();

protected:
    void _enter_tree() override;

private:
    void deliver(const std::vector<Character*>& targets);
    void finish_reset();
    engine::Task overlap_collection();
    engine::Task reset_after_frames();

    engine::AnimatedSprite2D* sprite_ = nullptr;
    engine::AnimationPlayer* anim_player_ = nullptr;
    engine::Sprite2D* ring_ = nullptr;
    engine::Area2D* area_ = nullptr;
    engine::CollisionShape2D* area_shape_ = nullptr;
    engine::CollisionShape2D* pierce_shape_ = nullptr;
    engine::CollisionShape2D* beam_shape_ = nullptr;
    engine::Timer* self_destruct_ = nullptr;
    engine::WeakRef<UltimateEffect> ultimate_effect_;
    engine::Connection ultimate_triggered_;
    engine::Connection ultimate_finished_;
    bool built_ = false;
    // The sprite's and the ring's art, loaded from the tree's texture cache once the effect is in one.
    bool art_loaded_ = false;
    // A use counter: a wait that outlives its use does nothing.
    uint64_t use_ = 0;
};

} // namespace game
