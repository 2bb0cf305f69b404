#pragma once

#include <cstdint>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/physics/dice_world.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "interfaces/scene_groups.h"

namespace game {

class AudioManagerInterface;
class GameManager;
class RNG;

class Character;
class Die;

// The dice table (group "dice_roller"): throws two new dice for a thrower and sums their faces. The
// throws draw from the seeded dice stream, so a seeded battle replays its dice.
class DiceRolling : public engine::Node {
public:
    // The sound service its dice bounce on (the dice table's).
    AudioManagerInterface* audio = nullptr;
    // The game state whose speed its dice follow (the dice table's).
    GameManager* game = nullptr;
    // The game's random streams the throws draw from (the dice table's).
    RNG* rng = nullptr;
    static constexpr const char* GROUP = groups::DICE_ROLLER;
    static constexpr engine::Vec3 SPAWN_POINT1{-10.0f, 1.5f, -4.5f};
    static constexpr engine::Vec3 SPAWN_POINT2{-10.0f, 1.5f, 1.5f};

    DiceRolling();
    const char* get_class_name() const override { return "DiceRolling"; }

    engine::WeakRef<Die> die1;
    engine::WeakRef<Die> die2;
    int64_t total = 0;
    int64_t waiting_for_dice = -1;
    engine::Ref<engine::Texture> background;

    engine::Signal<int64_t> dice_result;

    void spawn_dice(const engine::Dictionary& dice_stats, Character* thrower);
    void roll_dice();
    void set_texture(const engine::Ref<engine::Texture>& new_texture) { background = new_texture; }
    void die_settled(int64_t die_result);

protected:
    void _enter_tree() override;

private:
    // The statistics each die of the last throw was given (one for each die).
    engine::Dictionary thrown_stats_[2];
};

} // namespace game
