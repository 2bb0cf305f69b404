#pragma once

#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/tween.h"

namespace engine {
class AnimatedSprite2D;
class AnimationPlayer;
class Animation;
template <class T> class Ref;
} // namespace engine

namespace game {

class EffectServiceInterface;
class RNG;

class ZoneManager;

class AudioManagerInterface;

class GameManager;

class Character;

// The visual of one ultimate: a missile strip that an animation plays once. The animation's method
// keys call the hooks below (the area hit, a burning patch, a screen shake, a sound, small random
// variations). When the animation ends the effect fades out, emits `finished` and frees itself, or,
// when its holder keeps it for another use, hides until play_again().
class UltimateEffect : public engine::Node2D {
public:
    static constexpr double LENGTH_SEC = 0.9;
    static constexpr double STRIKE_AT_SEC = 0.45;
    static constexpr double FADE_SEC = 0.25;
    static constexpr double LINGER_SIZE = 0.6;
    static constexpr double LINGER_LIFETIME_SEC = 5.0;
    static constexpr double FISH_CHANCE = 0.3;
    static constexpr double FISH_MIN_FPS = 45.0;
    static constexpr int FRAME_SIZE = 32;

    UltimateEffect();
    const char* get_class_name() const override { return "UltimateEffect"; }

    engine::StringName target_animation{"default"};
    double speed = 1.0;
    engine::WeakRef<Character> from;
    // The battle's game state (the shake), sound service, zones and effects, from the effect that
    // plays this visual.
    GameManager* game_manager = nullptr;
    AudioManagerInterface* audio = nullptr;
    ZoneManager* zones = nullptr;
    EffectServiceInterface* effects = nullptr;
    // The game's random streams (the strike's speed), from the effect that plays this visual.
    RNG* rng = nullptr;

    engine::Signal<> triggered;
    engine::Signal<> finished;

    // Kept (hidden) after its use instead of freed, for the holder to play it again.
    bool kept_for_reuse = false;
    // Done with its use and hidden: play_again() may start the next one.
    bool is_spent() const { return spent_; }
    // Starts a new use with the current target_animation, speed and from, as a new effect would.
    void play_again();

    // --- Hooks the animations call ---
    void aoe_trigger();
    void linger_fire();
    void random_speed(double variation);
    void random_missile_scale();
    void fish();
    void randomize_flip_h(engine::AnimatedSprite2D* sprite);
    void play_audio(int64_t index);
    void screen_shake(double amount);

    // The timeline an ultimate animation of that name follows.
    engine::Ref<engine::Animation> make_animation(const engine::StringName& name);
    // Whether the name leaves a burning patch, shakes hard, or may bring a fish.
    static bool lingers(std::string_view name);
    static bool shakes_hard(std::string_view name);
    static bool watery(std::string_view name);

    engine::AnimationPlayer* get_anim_player() const { return anim_player_; }
    engine::AnimatedSprite2D* get_missile() const { return missile_; }

protected:
    void _enter_tree() override;

private:
    void on_animation_finished();
    void begin_use();

    engine::AnimationPlayer* anim_player_ = nullptr;
    engine::AnimatedSprite2D* missile_ = nullptr;
    bool ending_ = false;
    bool entered_ = false;
    bool spent_ = false;
    engine::StringName missile_for_; // the animation whose strip the missile shows
    // The fade at the end of a use, made once and played again at each later use.
    engine::Ref<engine::Tween> fade_;
    engine::PropertyTweener<engine::Color>* fade_to_ = nullptr;
};

} // namespace game
