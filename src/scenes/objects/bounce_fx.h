#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"

namespace engine {
class AnimationPlayer;
}

namespace game {

// One arcing hop of a bounce or a thorns chain: an orb (type 0 "bounce"), a violet echo (1
// "replicate") or a thorn (3 "thorns") flying along a curve from the effect's origin to its target.
// Pooled class-wide; every arc carries all three animations, each returning it to the pool at its end.
class BounceFX : public engine::Node2D {
public:
    static constexpr double ARC_SEC = 0.3;
    static constexpr float ARC_HEIGHT = 0.35f;
    static constexpr const char* ORB_TEXTURE = "res://assets/effects/bounce_orb.png";

    BounceFX();
    const char* get_class_name() const override { return "BounceFX"; }

    engine::Vector2 target_position{1.0f, 1.0f};
    int64_t type = 0;
    // The curve: point 0 at the origin, point 1 at the (local) target.
    engine::Vector2 curve_point1;

    static std::vector<engine::WeakRef<BounceFX>>& pool();
    static BounceFX* get_instance(engine::Node* parent);

    void setup(int64_t effect_type);
    void release_to_pool();
    // The point at t (0..1) of the arc, in local space.
    engine::Vector2 arc_point(float t) const;

    engine::AnimationPlayer* get_animation_player() const { return anim_; }
    int64_t releases = 0;
    int64_t uses = 0;

protected:
    // The orb's art comes from the tree's texture cache.
    void _enter_tree() override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    engine::AnimationPlayer* anim_ = nullptr;
    float travel_ = 0.0f;
    engine::Ref<engine::Texture> orb_;
};

} // namespace game
