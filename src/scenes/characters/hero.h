#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/nodes2d/line2d.h"
#include "engine/render/texture.h"
#include "engine/scene/task.h"
#include "engine/scene/tween.h"
#include "interfaces/hero_hooks.h"
#include "resources/char_class.h"
#include "scenes/characters/character.h"
#include "scenes/characters/hero_aura_state.h"
#include "scenes/characters/hero_pointer_state.h"
#include "scenes/characters/hero_synergy_state.h"
#include "scenes/characters/synergy_display.h"

namespace engine {
class InputEvent;
}

namespace game {

// A party member on the battlefield: set up from its class and its hero dictionary, written back with
// convert_to_dict, moved by the player (press and hold, drag over the spawn points, drop on a free
// point or on another hero to swap places), evolving with a synergy partner and giving auras to the
// heroes around it.
class Hero : public Character {
public:
    const char* get_class_name() const override { return "Hero"; }
    Hero* as_hero() override { return this; }

    // Collision layers (bit values) of the hero scene's areas.
    static constexpr uint32_t BODY_LAYER = 1u << 0;
    static constexpr uint32_t POINTER_LAYER = 1u << 1;
    static constexpr uint32_t DROP_ZONE_LAYER = 1u << 2;
    static constexpr uint32_t SWAP_LAYER = 1u << 3;
    static constexpr float BODY_RADIUS = 10.0f;
    static constexpr float POINTER_RADIUS = 4.0f;
    static constexpr float SWAP_RADIUS = 8.0f;
    static constexpr float AURA_RADIUS = 48.0f;
    // Set-up and display.
    static constexpr double HOVER_BRIGHTEN = 1.4;
    static constexpr int64_t HOVER_Z_RAISE = 30;
    static constexpr int64_t SHEET_Z_INDEX = 20;
    static constexpr double GLIDE_SPEED = 400.0;
    static constexpr double HOVER_HEALTH_SEC = 2.0;
    static constexpr double SHOW_HEALTH_SEC = 1.0;
    // A dragged figure jumps to its target when farther than this (squared pixels), otherwise slides
    // toward it at this rate per second, and tilts with its speed, up to a limit.
    static constexpr float DRAG_JUMP_DISTANCE_SQ = 1000.0f;
    static constexpr double DRAG_FOLLOW_RATE = 25.0;
    static constexpr float DRAG_TILT_PER_PIXEL_DEG = 3.0f;
    static constexpr float DRAG_TILT_MAX_DEG = 20.0f;
    static constexpr double AURA_TWEEN_SEC = 0.25;
    static constexpr double AURA_SPRITE_MIN_SCALE = 0.1;
    static constexpr double AURA_SPRITE_MAX_SCALE = 0.75;
    static constexpr double DIMMED_SCALE = 0.75;
    static constexpr double DIMMED_ALPHA = 0.6;
    static constexpr double IN_AURA_ALPHA = 0.75;
    static constexpr int64_t SIMULACRUM_TICKS = 30;
    static constexpr double SUMMON_SCALE = 0.75;
    static constexpr double ASCENDED_SCALE = 0.9;
    static constexpr int64_t GLOW_PADDING = 12;
    static constexpr int DANGER_FRAME = 4;
    static constexpr const char* TAP_INDICATOR = "assets/ui/tap_indicator.png";
    static constexpr const char* VEZEVERADU_STRIP = "assets/sprites/monsters/mini_vezeveradu.png";
    static constexpr const char* WARG_CLASS_PATH = "resources/mobs/animals/warg";
    static constexpr const char* READY_EFFECT_SCENE = "scenes/objects/synergy_ready_effect";
    static constexpr const char* EVOLVE_EFFECT_SCENE = "scenes/objects/synergy_effect";
    static constexpr int64_t CHEAT_LEVELS = 10000000;
    // Synergy.
    static constexpr double THRESHOLD_MULT = 7.0;
    static constexpr double THRESHOLD_MIN_LEVEL_ADD = 20.0;
    static constexpr double HEAD_START_FRACTION = 0.1;
    static constexpr int64_t THREE_SYNERGY_PARTNERS = 3;
    static constexpr double EVOLVE_SHAKE = 0.65;
    static constexpr double AUTO_EVOLVE_MIN_SEC = 0.2;
    static constexpr double AUTO_EVOLVE_MAX_SEC = 0.4;
    static constexpr double APPRENTICE_BONUS = 0.25;
    static constexpr double GLOW_HIGH_ALPHA = 0.5;
    static constexpr double GLOW_LOW_ALPHA = 0.25;
    static constexpr double GLOW_STEP_MIN_SEC = 3.0;
    static constexpr double GLOW_STEP_MAX_SEC = 5.0;
    static constexpr double GLOW_FADE_SEC = 1.0;
    static constexpr double LABEL_GROW_SCALE = 1.2;
    static constexpr double LABEL_GROW_SEC = 0.2;
    static constexpr double LABEL_SETTLE_SEC = 0.3;
    static constexpr double LABEL_FADE_SEC = 2.5;
    static constexpr engine::Color SWAP_TINT{1.0f, 165.0f / 255.0f, 0.0f, 1.0f};
    static constexpr engine::Color AURA_GOLD{1.0f, 215.0f / 255.0f, 0.0f, 1.0f};
    static constexpr engine::Color SYNERGY_MAROON{128.0f / 255.0f, 0.0f, 0.0f, 1.0f};
    static constexpr engine::Color SIMULACRUM_TINT{123.0f / 255.0f, 104.0f / 255.0f, 238.0f / 255.0f, 1.0f};

    Hero();
    ~Hero() override;

    // --- set by the creator ---
    engine::Ref<CharClass> hero_resource;
    engine::Ref<CharClass> ascended_class1;
    engine::Ref<CharClass> ascended_class2;
    // The class strip when the creator has it loaded (the synergy sprite is made from it when the
    // class has none of its own).
    engine::Ref<engine::Texture> char_strip;
    bool prebuilt = false;
    // The id the hero's statistics are kept under from battle to battle ("hero_id" of its dictionary);
    // a new hero takes its first name and class, and keeps that id through any rename.
    std::string hero_id;
    bool first_summon = true;
    bool cheated_death = false;
    int64_t fleeting_duration = 0;
    HeroBattleHooks* battle_hooks = nullptr;

    // --- scene nodes (owned by the hero) ---
    engine::Node2D* scale_node = nullptr;
    engine::Node2D* sprite_holder = nullptr;
    // The image of the small icon that invites a look at the stats.
    std::string stats_sprite_image;
    // The unit's frames and the glow overlay of an emissive class (frame numbers kept in step).
    engine::AnimatedSprite2D* sprite = nullptr;
    engine::AnimatedSprite2D* glow_sprite = nullptr;
    engine::Ref<engine::Tween> glow_tween;
    engine::Node2D* synergy_label = nullptr;
    // A particle emitter for each special element (fire, ice, lightning, curse, doom), in that order;
    // only the hero's own element emits.
    std::vector<engine::CPUParticles2D*> special_emitters;
    engine::CPUParticles2D* evolve_emitter = nullptr;
    engine::CPUParticles2D* evolve_emitter_bg = nullptr;
    engine::Area2D* interact_area = nullptr;

    // --- pointer and placement ---
    engine::Color base_modulate{1.0f, 1.0f, 1.0f, 1.0f};
    int64_t default_z_index = 0;
    // The pointer over, pressing or dragging the hero, and its danger frame.
    HeroPointerState& pointer_state() { return pointer_state_; }
    const HeroPointerState& pointer_state() const { return pointer_state_; }
    HeroSpawnPoint* position_node = nullptr;
    engine::WeakRef<Hero> swap_character;
    // The gauges "gauge_setting" shows: the charge bar, the small and the large ultimate bar.
    const GaugeChoice& gauges() const { return gauges_; }

    // --- synergy ---
    HeroSynergyState& synergy_state() { return synergy_state_; }
    const HeroSynergyState& synergy_state() const { return synergy_state_; }
    // The synergy bar, the notices, the evolve effects and the glow of the evolved figure.
    const SynergyDisplay& synergy_display() const { return synergy_display_; }

    // --- auras: the one it gives, the line to a carried ally, the colours and auras it takes ---
    HeroAuraState& aura() { return aura_; }
    const HeroAuraState& aura() const { return aura_; }
    bool aura_emitter_on() const { return aura_emitter_on_; }

    // --- set-up (when the node enters the tree) and writing back ---
    engine::Dictionary convert_to_dict();

    // --- pointer ---
    void pointer_enter() override;
    void pointer_exit() override;
    void pointer_left_down() override;
    void pointer_left_up() override;
    void pointer_right_down() override;
    void picked_up();
    void sheet_closed();
    void drop_character(bool force_return = false);
    void return_home();
    void check_closest_points();
    void show_aura_area();
    void hide_aura_area();
    void in_aura_range(const engine::Color& added_color);
    void outside_aura_range(const engine::Color& added_color);
    void _on_hero_grabbed(engine::Node* who);
    void _on_hero_dropped(engine::Node* who);
    void _on_reposition_area_area_entered(engine::Area2D* area);
    void _on_reposition_area_area_exited(engine::Area2D* area);
    void _on_swap_area_area_entered(engine::Area2D* area);
    void _on_swap_area_area_exited(engine::Area2D* area);
    void _on_aura_area_area_entered(engine::Area2D* area);
    void _on_aura_area_area_exited(engine::Area2D* area);
    void _on_passive_timer_timeout();
    void health_check();
    void new_settings();
    void leave_map();
    void relax();
    void cheer();
    void _on_sprite_frame_changed();
    // The developer keys (only reached with GameManager::CHEAT_MODE): true when the action is one.
    bool apply_cheat_action(const engine::StringName& action);
    bool gives_auras() const;
    // A copy of src with red, green and blue multiplied by the tint's (alpha kept); src itself, with
    // an error, when its pixels cannot be read.
    static engine::Ref<engine::Texture> recolor_texture_multiply(const engine::Ref<engine::Texture>& src,
                                                                 const engine::Color& tint);
    // Whether the pointer (canvas position) is over this hero.
    bool is_under_pointer(engine::Vector2 pointer) const;
    // Whether the battle's pointer picker routes the pointer to the hero (its battle hooks say).
    bool picked_by_battle_input() const;

    // --- synergy (hero_synergy.cpp) ---
    void check_synergy(const std::vector<Hero*>& heroes);
    void add_synergy_exp(double amount);
    void start_evolve();
    void synergy_evolve(Hero* partner, bool quiet = false);
    void synergy_used_up();
    void disable_evolve_effects();
    void clicked();
    bool is_three_synergy() const { return synergy_state_.syn_from() == THREE_SYNERGIES; }
    static constexpr std::string_view THREE_SYNERGIES = "THREE_SYNERGIES";

    // --- auras (hero_aura.cpp) ---
    void send_aura_tags() override;
    void remove_aura_tags() override;
    void get_aura_effect(const engine::StringName& aura_name);
    void remove_all_auras();
    // The other heroes whose body area overlaps the aura area now.
    std::vector<Hero*> heroes_in_aura() const;
    static Hero* hero_of_area(const engine::Area2D* area);

protected:
    void _enter_tree() override;
    void _process(double delta) override;
    // The dragged figure jumps or slides toward where it is headed and tilts with its motion.
    void _slide_carried_figure(double delta);
    void _physics_process(double delta) override;
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    void _set_up();
    void _set_up_growth();
    void _set_up_abilities();
    void _set_up_special_type();
    void _set_up_frames();
    void _play_synergy_notice();
    void _place_effect(const char* scene_path, const engine::Variant& class_name,
                       const engine::Variant& strip);
    void _set_evolve_emitters(bool on);
    void _set_aura_emitter(bool on);
    void _become_ready();
    void _move_to_point(HeroSpawnPoint* point);
    void _undo_hover();
    void _set_visual_tint(const engine::Color& color);
    void _set_own_alpha(float alpha);
    void _forget_touched(HeroSpawnPoint* point);
    engine::Task _finish_set_up();
    engine::Task _drop_task();
    engine::Task _return_home_task();
    engine::Task _send_aura_task();
    engine::Task _auto_evolve_task(double delay);
    engine::Task _tamer_summon_task();

    // The hero's own scene nodes and its drag state.
    engine::Node2D* aura_sprite_ = nullptr;
    engine::Node2D* move_marker_ = nullptr;
    engine::Node2D* stats_indicator_ = nullptr;
    // The small icon that invites a look at the stats.
    engine::Node2D* stats_sprite_ = nullptr;
    engine::Line2D* aura_line_ = nullptr;
    engine::CPUParticles2D* aura_emitter_ = nullptr;
    engine::Area2D* body_area_ = nullptr;
    engine::Area2D* aura_area_ = nullptr;
    engine::Area2D* swap_area_ = nullptr;
    bool another_hero_carried_ = false;
    engine::Vector2 visual_move_to_position_;
    // Where the dragged figure stood last frame.
    engine::Vector2 last_carried_position_;
    HeroSpawnPoint* closest_spawn_node_ = nullptr;
    std::vector<HeroSpawnPoint*> points_touched_;
    engine::Vector2 pointer_position_;
    HeroAuraState aura_;
    HeroSynergyState synergy_state_;
    HeroPointerState pointer_state_;
    SynergyDisplay synergy_display_;
    GaugeChoice gauges_;
    bool aura_emitter_on_ = false;
    std::vector<engine::WeakRef<Hero>> syn_connected_;
};

} // namespace game
