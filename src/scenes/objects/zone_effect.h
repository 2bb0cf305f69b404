#pragma once

#include <array>

#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "engine/nodes2d/node2d.h"

namespace engine {
class AnimationPlayer;
class CPUParticles2D;
class Sprite2D;
class TextureCache;
} // namespace engine

namespace game {

// One ground cell of a zone: brambles that sway, a flickering flame, or one of four drifting motes
// emitters (delirium, regen, storm, slow), chosen by the zone's kind. Pooled by the zone manager.
class ZoneEffect : public engine::Node2D {
public:
    static constexpr const char* BRAMBLES_TEXTURE = "res://assets/effects/zone_brambles.png";
    static constexpr const char* FIRE_TEXTURE = "res://assets/effects/zone_fire.png";
    static constexpr const char* MOTES_TEXTURE = "res://assets/effects/zone_motes.png";
    static constexpr int BRAMBLE_FRAMES = 3;
    static constexpr int FIRE_FRAMES = 4;
    // The flame strip is drawn at a fifth of the particle size the scale range was made for.
    static constexpr float FIRE_ART_SCALE = 5.0f;
    static constexpr const char* EMITTER_NAMES[4] = {"DeliriumEffect", "RegenEffect", "StormEffect",
                                                     "SlowEffect"};

    // textures: where the motes' art is loaded.
    explicit ZoneEffect(engine::TextureCache* textures);
    const char* get_class_name() const override { return "ZoneEffect"; }

    engine::StringName fx_type{"None"};

    void setup_from_zone_candidate(const engine::Dictionary& candidate);
    void on_pool_taken();
    void on_pool_returned();
    // A cell given back while it stands in the manager's tree waits there, hidden and out of every
    // per-frame list (its emitters frozen as if it had left the tree); one taken again wakes as if it
    // had entered the tree anew, with the same draws. Its emitters with nothing to do stay frozen
    // until its kind starts one.
    void rest_in_tree();
    void wake_in_tree();
    bool is_resting() const { return resting_; }
    void play_random_fire();

    engine::Sprite2D* get_sprite() const { return sprite_; }
    engine::AnimationPlayer* get_animation_player() const { return anim_; }
    engine::CPUParticles2D* get_emitter(int i) const { return emitters_[static_cast<size_t>(i)]; }

protected:
    void _enter_tree() override;

private:
    void reset_cell();
    void apply_type();

    engine::Sprite2D* sprite_ = nullptr;
    engine::AnimationPlayer* anim_ = nullptr;
    std::array<engine::CPUParticles2D*, 4> emitters_{};
    bool resting_ = false;
};

} // namespace game
