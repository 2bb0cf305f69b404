#pragma once

#include <array>
#include <cstdint>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"

namespace game {

class AudioManagerInterface;

class GameManager;

// The animation of a used consumable: the potion over the heroes, or the bomb that falls among the
// mobs and goes off. The caller sets the mode before adding it; the bomb consumable waits for
// `bomb_detonated` before it hurts the mobs. It removes itself when its animation has played.
class ConsumableEffect : public engine::Node2D {
public:
    // The battle's game state (its speed and shake) and sound service, from the director's context.
    GameManager* game_manager = nullptr;
    AudioManagerInterface* audio = nullptr;
    void set_battle(GameManager* game, AudioManagerInterface* sound);
    enum Mode : int64_t { POTION = 0, BOMB = 1 };
    static constexpr const char* POTION_ART = "assets/effects/consumable_potion.png";
    static constexpr const char* BOMB_ART = "assets/effects/consumable_bomb.png";
    static constexpr int FRAME_SIZE = 32;
    static constexpr int FRAMES = 6;
    static constexpr double POTION_SEC = 0.9;
    static constexpr double BOMB_SEC = 1.0;
    // The bomb's detonation frame, as a share of its animation.
    static constexpr double DETONATION_SHARE = 0.5;
    static constexpr double BOMB_SHAKE = 0.6;
    static constexpr const char* BOMB_SOUND = "boss_bomb";

    ConsumableEffect() : engine::Node2D("ConsumableEffect") {}
    const char* get_class_name() const override { return "ConsumableEffect"; }

    int64_t current_mode = POTION;
    // Where the animations place the effect: the middle of the heroes, of the mobs and of the screen;
    // the maker sets them from its battlefield.
    std::array<engine::Vector2, 3> screen_positions{{{90.0f, 140.0f}, {330.0f, 140.0f}, {240.0f, 135.0f}}};

    // The detonation: the bomb's sound, a screen shake, then bomb_detonated.
    void bomb_emit();
    // 0 over the heroes, 1 over the mobs, 2 the middle of the screen.
    void set_screen_position(int64_t pos_index);

    engine::Signal<> bomb_detonated;
    // Declared for flash bombs; nothing emits it.
    engine::Signal<> flashbang_detonated;

    bool playing() const { return playing_; }
    int frame() const { return frame_; }

protected:
    void _ready() override;
    void _process(double delta) override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    double duration() const { return current_mode == BOMB ? BOMB_SEC : POTION_SEC; }

    engine::Ref<engine::Texture> strip_;
    double elapsed_ = 0.0;
    bool playing_ = false;
    bool detonated_ = false;
    int frame_ = 0;
};

} // namespace game
