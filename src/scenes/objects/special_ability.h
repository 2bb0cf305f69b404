#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/string_name.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/notification_hud_interface.h"
#include "interfaces/pickup_services_interface.h"
#include "interfaces/service_ref.h"

namespace engine {
class AnimationPlayer;
class Area2D;
class CPUParticles2D;
class Label;
class Sprite2D;
class TextureButton;
} // namespace engine

namespace game {

class AbilityManager;
class AudioManagerInterface;
class Character;
class GameManager;

// A boss's telegraphed special attack. In adventure battles a warning and a disable button come
// first: one press weakens the attack, or, in the counting mode, the eleventh press cancels it. When
// its animation strikes (`activate`) it reports the units inside its area to the delivery queue's
// pending impact, once; an area that is empty at the strike stays armed until a unit enters it.
// Its animation runs at the game speed's rate (÷1.25 from 2.0 up) and frees the attack at its end.
class SpecialAbility : public engine::Node2D {
public:
    static constexpr int64_t CLICKS_NEEDED = 10;
    static constexpr double HOVER_RATE = 0.8;
    static constexpr double TUTORIAL_RATE = 0.1;
    static constexpr int WEAK_PARTICLES = 25;
    static constexpr float WEAK_BEAM_ALPHA = 0.5f;
    static constexpr double NOTICE_FADE_SEC = 0.5;
    static constexpr double WARNING_SEC = 1.5;
    static constexpr double STRIKE_SEC = 0.8;
    static constexpr double KILL_SEC = 0.3;

    SpecialAbility();
    ~SpecialAbility() override;
    const char* get_class_name() const override { return "SpecialAbility"; }

    engine::StringName animation{"boss_beam"};
    engine::WeakRef<Character> sender;
    // The delivery queue that waits for the impact (the one that made the scene).
    engine::WeakRef<AbilityManager> queue;
    bool triggered = false;
    bool enabled = false;
    bool ultimate = false;
    int64_t ability_index = 0;
    bool weakened = false;
    int64_t speed_scale = 1;
    int64_t mode = 0;
    int64_t clicks_needed = CLICKS_NEEDED;
    int64_t click_count = 0;
    bool include_warning = true;
    int64_t cast_id = 0;
    int64_t ability_impact_token = 0;
    engine::StringName ability_name;

    // Takes the delivery queue's set-up.
    void configure(const SpecialSceneSetup& setup);
    // What the battle hands the attack as it places it: the game state (its speed, mode and settings)
    // and the sounds, the lessons that explain it, the HUD whose focus a press gives back, and the
    // middle of the party, where a centred attack stands.
    struct Battle {
        GameManager* game = nullptr;
        AudioManagerInterface* audio = nullptr;
        ServiceRef<PickupTutorialInterface> lessons;
        ServiceRef<NotificationHudInterface> hud;
        engine::Vector2 heroes_middle{90.0f, 140.0f};
    };
    void set_battle(Battle battle) { battle_ = std::move(battle); }

    // --- Called by the animations and the scene's controls ---
    void activate();
    void screen_shake(double amount);
    void make_weak();
    void _on_disable_button_pressed();
    void _on_disable_button_mouse_entered();
    void set_modes(int64_t new_mode, bool centre, double lowest_angle, double highest_angle);

    // The animation rate of a game-speed step: its speed, ÷1.25 from 2.0 up; 0 at step 0.
    static double rate_for(int64_t step);

    engine::AnimationPlayer* get_anim_player() const { return anim_player_; }
    engine::Area2D* get_area() const { return aoe_; }
    engine::TextureButton* get_disable_button() const { return disable_button_; }
    engine::Label* get_count_label() const { return count_label_; }
    engine::Node2D* get_warning_holder() const { return warning_holder_; }
    engine::Sprite2D* get_beam_sprite() const { return beam_sprite_; }
    engine::CPUParticles2D* get_beam_particles() const { return beam_particles_; }
    engine::CPUParticles2D* get_area_particles() const { return area_particles_; }

protected:
    void _enter_tree() override;
    void _physics_process(double delta) override;

private:
    // The queue waiting for the impact, reported missing when the scene was made without one.
    AbilityManager* impact_queue() const;
    void build_animations();
    void apply_rate();
    void report(const std::vector<Character*>& targets);
    std::vector<Character*> units_inside() const;
    engine::Task strike_after_frame();

    engine::AnimationPlayer* anim_player_ = nullptr;
    engine::Area2D* aoe_ = nullptr;
    engine::Label* count_label_ = nullptr;
    engine::Sprite2D* notify_sprite_ = nullptr;
    engine::Node2D* warning_holder_ = nullptr;
    engine::TextureButton* disable_button_ = nullptr;
    engine::CPUParticles2D* beam_particles_ = nullptr;
    engine::CPUParticles2D* area_particles_ = nullptr;
    engine::Sprite2D* beam_sprite_ = nullptr;
    engine::Node2D* mouse_warning_ = nullptr;
    engine::Node2D* ability_art_ = nullptr;
    engine::Connection speed_connection_;
    bool hovered_ = false;
    bool armed_ = false;
    Battle battle_;
};

// The battle's maker of special attacks for the delivery queue.
class SpecialAttackFactory : public SpecialSceneFactory {
public:
    std::unique_ptr<engine::Node> instantiate(const SpecialSceneSetup& setup) const override;
    static const SpecialAttackFactory& instance();
};

} // namespace game
