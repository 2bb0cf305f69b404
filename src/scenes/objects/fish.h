#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"

namespace game {

// A fish that an item drop or an ultimate's fish hook leaves on the field: it flops about on a
// shadow, hopping toward the middle of the field along an arc, then fades and removes itself. Purely
// cosmetic; its draws come from the process-wide generator.
class Fish : public engine::Node2D {
public:
    static constexpr const char* ART = "assets/sprites/objects/fish.png";
    static constexpr int FRAME_SIZE = 16;
    static constexpr int FLOP_FRAMES = 2;
    // fish_variations: looks of the fish, each FLOP_FRAMES frames of the strip, side by side.
    static constexpr int VARIATIONS = 3;
    static constexpr float CENTRE_X = 180.0f;
    static constexpr float HOP_RISE = 40.0f;
    static constexpr float HANDLE = 18.0f;
    static constexpr double HOP_SEC = 0.5;
    static constexpr double FADE_WAIT_SEC = 6.0;
    static constexpr double FADE_SEC = 1.0;

    Fish();
    const char* get_class_name() const override { return "Fish"; }

    // -1 hops left, +1 right, 0 either way (a position exactly at the middle).
    static int hop_direction(float x_in_parent);

    // One hop: where it ends, the arc to it, the spin, and the next hop's wait.
    void flop();

    int variation() const { return variation_; }
    bool mirrored() const { return mirrored_; }
    double anim_speed() const { return anim_speed_; }
    double next_hop_in() const { return hop_wait_; }
    bool hopping() const { return hopping_; }
    engine::Vector2 hop_end() const { return hop_end_; }
    engine::Vector2 hop_middle() const { return hop_mid_; }
    // The sprite's place on its path and its turn; the shadow's place (all relative to the fish).
    engine::Vector2 sprite_offset() const { return sprite_offset_; }
    float sprite_rotation() const { return sprite_rotation_; }
    engine::Vector2 shadow_offset() const { return shadow_offset_; }
    float target_rotation() const { return target_rotation_; }
    bool fading() const { return fading_; }

protected:
    void _ready() override;
    void _process(double delta) override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    void end_hop();

    engine::Ref<engine::Texture> strip_;
    int variation_ = 0;
    bool mirrored_ = false;
    double anim_speed_ = 1.0;
    double hop_wait_ = 1.0;
    double life_ = 0.0;
    bool hopping_ = false;
    double hop_elapsed_ = 0.0;
    engine::Vector2 hop_end_;
    engine::Vector2 hop_mid_;
    engine::Vector2 hop_handle_;
    engine::Vector2 sprite_offset_;
    engine::Vector2 shadow_offset_;
    engine::Vector2 shadow_from_;
    float sprite_rotation_ = 0.0f;
    float rotation_from_ = 0.0f;
    float target_rotation_ = 0.0f;
    double frame_time_ = 0.0;
    int frame_ = 0;
    bool fading_ = false;
    double fade_elapsed_ = 0.0;
};

} // namespace game
