#pragma once

#include <cstdint>
#include <limits>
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

// One straight hop of a chain: a bolt (type 0) or a lava seam (type 1) from the effect's origin to
// its target, with sparks along it while few effects are live. Pooled class-wide; its animation
// ("burst" or "lava") returns it to the pool at its end.
class ChainLightningFX : public engine::Node2D {
public:
    static constexpr int64_t MAX_PARTICLE_EFFECTS = 25;
    static constexpr float WIDE = 64.0f;
    static constexpr float NARROW = 32.0f;
    static constexpr double BURST_SEC = 0.3;
    static constexpr double LAVA_SEC = 0.5;
    static constexpr const char* BOLT_TEXTURE = "res://assets/effects/chain_lightning.png";
    static constexpr const char* LAVA_TEXTURE = "res://assets/effects/lava_line.png";

    // A line of two points in its own node's space; point 0 sits at the effect's origin.
    struct Line {
        engine::Vector2 point1;
        float width = NARROW;
        bool visible = false;
    };
    // The sparks: amount, a box emission along the line, placed at its middle and turned along it.
    struct Particles {
        int amount = 8;
        bool enabled = true;
        bool emitting = false;
        bool visible = false;
        bool box_emission = false;
        engine::Vector2 position;
        float rotation = 0.0f;
        engine::Vector2 half_extents;
    };

    ChainLightningFX();
    const char* get_class_name() const override { return "ChainLightningFX"; }

    engine::Vector2 target_position{1.0f, 1.0f};
    bool big = false;
    int64_t type = 0;
    float step_px = 18.0f;
    bool include_end_point = true;
    bool rebuild_every_frame = false;

    Line lit_line;
    Line lava_line;
    Line lava_line2;
    Particles particles;
    engine::Vector2 last_p0_global_{std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::infinity()};
    engine::Vector2 last_p1_global_ = last_p0_global_;
    bool particles_enabled_ = true;

    // The idle effects of the class (weak: an entry whose node went away is dropped when met).
    static std::vector<engine::WeakRef<ChainLightningFX>>& pool();
    static ChainLightningFX* get_instance(engine::Node* parent);

    void setup();
    void release_to_pool();
    // Rebuilds the sparks' emission from the line's global end points.
    void rebuild_emission(const engine::Vector2& p0, const engine::Vector2& p1);

    engine::AnimationPlayer* get_animation_player() const { return anim_; }
    // How often the effect went back to its pool, and how often it was handed out.
    int64_t releases = 0;
    int64_t uses = 0;

protected:
    // The bolt's and the lava's art come from the tree's texture cache.
    void _enter_tree() override;
    void _process(double delta) override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    const Line& _chosen_line() const { return type == 1 ? lava_line : lit_line; }

    engine::AnimationPlayer* anim_ = nullptr;
    int frame_ = 0;
    float alpha_ = 1.0f;
    engine::Ref<engine::Texture> bolt_;
    engine::Ref<engine::Texture> lava_;
};

} // namespace game
