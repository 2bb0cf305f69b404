#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"
#include "interfaces/ability_effect_interface.h"
#include "scenes/characters/character.h"

namespace game {

// The battle's stock ability effect: a short baked burst on the target, picked by the animation's
// family (slash, bite, fire, frost, heal, dark, spark, or a plain hit). An area effect that carries its
// hit reports it once, at its hit moment, on the target and the target's neighbours within reach
// (int(1.2 x size) x 5 pixels). It returns itself through `available` when it has played, and at once
// when it has no target.
class BattleEffect : public engine::Node2D, public AbilityEffectInterface {
public:
    static constexpr double DURATION = 0.4;
    static constexpr double HIT_SHARE = 0.4;
    static constexpr int FRAME_SIZE = 32;
    static constexpr int FRAME_COUNT = 5;
    static constexpr const char* EFFECT_FOLDER = "assets/sprites/effects/";

    BattleEffect() : engine::Node2D("BattleEffect") {}
    const char* get_class_name() const override { return "BattleEffect"; }

    void setup_fx(const AbilityFxSetup& setup) override;

    // The baked strip an animation name uses ("fx_hit", "fx_fire", ...).
    static std::string family_of(std::string_view anim);
    // The reach of an area of that size, in pixels.
    static double reach_of(int64_t target_size);

    bool is_playing() const { return playing_; }

protected:
    void _process(double delta) override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    void deliver_area_hit();
    void finish();

    AbilityFxSetup setup_;
    engine::WeakRef<Character> sender_;
    engine::WeakRef<Character> target_;
    engine::Ref<engine::Texture> strip_;
    double elapsed_ = 0.0;
    double speed_ = 1.0;
    bool playing_ = false;
    bool hit_done_ = false;
    int frame_ = 0;
};

} // namespace game
