#pragma once

#include <array>
#include <string>

#include "engine/core/ref_counted.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "resources/char_class.h"

namespace engine {
class AnimatedSprite2D;
class AnimationPlayer;
} // namespace engine

namespace game {

// A class shown for promotional footage: it plays the class's strip and a few looks ("entered",
// "animate_ability", "animate_ultimate", "fly", "mob", "evolve") without fighting. After wait_time it
// shows itself: a hero plays its ability look (its ultimate look once evolved, and enters with the
// combining effect of two classes when ascended), a monster flies or sways from a random point of its
// loop, a boss stands still. All of its randomness is cosmetic (the process-wide generator).
class TrailerCharacter : public engine::Node2D {
public:
    static constexpr float GLOW_PADDING = 12.0f;
    static constexpr const char* ENTERED = "entered";
    static constexpr const char* ANIMATE_ABILITY = "animate_ability";
    static constexpr const char* ANIMATE_ULTIMATE = "animate_ultimate";
    static constexpr const char* FLY = "fly";
    static constexpr const char* MOB = "mob";
    static constexpr const char* EVOLVE = "evolve";
    static constexpr const char* COMBINE = "combine";
    static constexpr double COMBINE_LENGTH = 4.0;

    explicit TrailerCharacter(std::string name = "TrailerCharacter");
    const char* get_class_name() const override { return "TrailerCharacter"; }

    // Set before it enters the tree.
    engine::Ref<CharClass> char_resource;
    double wait_time = 0.1;
    bool is_evolved = false;
    bool is_ascended = false;

    // The strip (the synergy strip once evolved), the glow of an emissive class and the look.
    void show_character();
    // Plays "evolve", which turns the figure into its synergy form half-way.
    void evolve();
    void change_to_evolved();
    // Keeps the glow copy on the main sprite's frame.
    void _on_sprite_frame_changed();

    engine::AnimatedSprite2D* sprite = nullptr;
    engine::AnimatedSprite2D* glow_sprite = nullptr;
    engine::Node2D* wings = nullptr;
    engine::Node2D* glow_effect = nullptr;
    engine::Node2D* combine_effect = nullptr;
    engine::AnimationPlayer* anim_player = nullptr;
    engine::AnimationPlayer* combine_player = nullptr;
    bool shown = false;

protected:
    void _ready() override;

private:
    void build_animations();
    engine::Task show_after_wait();
};

} // namespace game
