#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/connection.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/scene/task.h"
#include "interfaces/boss_bar_interface.h"
#include "interfaces/scene_groups.h"
#include "resources/char_class.h"
#include "scenes/characters/character.h"

namespace game {

class StoreStatsInterface;

// Every enemy of a battle: the ordinary mobs of a wave, bosses and their sidekicks, and the final
// boss. The creator sets the preset fields and calls define_mob; the mob's animation tracks call the
// hooks (boss_fall, leave_via_running_away, play_boss_sfx, screen_flash, shake_screen,
// spawn_explosions, change_background, teleport_out, phase_one_end) and report the end of every
// animation through animation_ended.
class Mob : public Character {
public:
    const char* get_class_name() const override { return "Mob"; }

    // A boss bar of the HUD.
    using BossBar = BossBarInterface;

    // What a mob asks of its battle beyond the director's common view: the HUD, the sound service, the
    // party spawner and the explosion effect.
    class Battle {
    public:
        virtual ~Battle() = default;
        // A free boss bar, or null when all are in use.
        virtual BossBar* get_new_bossbar() = 0;
        virtual void boss_arrived(BossBar* bar) = 0;
        virtual void boss_left(BossBar* bar) = 0;
        virtual double average_hero_level() const = 0;
        virtual void spawn_hero_from_dict(const engine::Dictionary& hero) = 0;
        // The HUD's slowest game speed.
        virtual void set_slowest_game_speed() = 0;
        virtual void cover_ui() = 0;
        virtual void fadeout_music() = 0;
        virtual void play_boss_sfx(int64_t index) = 0;
        virtual void play_boss_died() = 0;
        // One explosion effect as a child of the mob at a local position.
        virtual void spawn_explosion(Mob* mob, engine::Vector2 local_position) = 0;
        virtual void change_background(int64_t map_index) = 0;
    };

    // --- constants ---
    static constexpr double TOUGH_SCALE = 1.1;
    static constexpr double NORMAL_SCALE = 0.9;
    static constexpr double SIDEKICK_SCALE = 0.85;
    static constexpr double BOSS_SCALE = 1.0;
    static constexpr double BOSS_HP_MULT = 8.0;
    static constexpr double SIDEKICK_HP_MULT = 6.0;
    static constexpr double FINAL_BATTLE_BOSS_HP_MULT = 6.0;
    static constexpr double FINAL_BOSS_BATTLE_HP_MULT = 15.0;
    static constexpr double FINAL_BOSS_HP_MULT = 10.0;
    static constexpr double INFERNAL_STRENGTH_MULT = 1.3;
    static constexpr double FINAL_BATTLE_ULT_SPEED_MULT = 2.5;
    static constexpr int64_t JUMP_IN_ROLL_MAX = 5;
    static constexpr int64_t GRADE_RAISE_ROLL_MAX = 9;
    static constexpr int64_t GRADE_A = 4;
    static constexpr int64_t GRADE_S = 5;
    static constexpr int64_t STAT_ROLL_MIN = 1;
    static constexpr int64_t STAT_ROLL_MAX = 10;
    static constexpr double GLOW_PADDING = 12.0;
    static constexpr engine::Vector2 FINAL_BOSS_TEXT_OFFSET{-60.0f, -60.0f};
    static constexpr double FINAL_BOSS_SHADOW_WIDTH = 1.8;
    static constexpr double BOSS_FALL_SHAKE = 0.8;
    static constexpr double BATTLE_ENDER_HEALTH = 999999999999.0;
    static constexpr double BATTLE_ENDER_LEVEL_BONUS = 50.0;
    static constexpr double BATTLE_ENDER_LEVEL_MULT = 3.0;
    static constexpr double FINAL_BOSS_LEVEL_BONUS = 100.0;
    static constexpr double TELEPORT_PROTECTION_SEC = 5.0;
    static constexpr double TELEPORT_HEALTH_MULT = 1.5;
    static constexpr double TELEPORT_SHAKE = 0.5;
    static constexpr int64_t LAST_PHASE = 6;
    static constexpr int64_t PHASE_BEFORE_LAST = 5;
    static constexpr double THIRD_PHASE_TWEEN_SEC = 5.0;
    static constexpr double THIRD_PHASE_CHARGE = 75.0;
    static constexpr double THIRD_PHASE_ULT = 100.0;
    static constexpr double THIRD_PHASE_ULT_SPEED = 0.5;
    static constexpr double THIRD_PHASE_HEALTH_MULT = 2.0;
    static constexpr double BOSS_ATTACK_WAIT_SEC = 1.5;
    static constexpr double BOSS_ATTACK_ULT = 75.0;
    static constexpr int64_t RUMBLE_SFX = 4;
    static constexpr int64_t SHAKE_COUNT = 15;
    static constexpr double SHAKE_INTERVAL_SEC = 0.2;
    static constexpr double SHAKE_STRENGTH = 0.4;
    static constexpr int64_t EXPLOSION_COUNT = 45;
    static constexpr int64_t EXPLOSIONS_AT_FIRST_WAIT = 11;
    static constexpr double EXPLOSION_WAIT_SEC = 0.1;
    static constexpr double EXPLOSION_WAIT_STEP_SEC = 0.01;
    static constexpr int64_t EXPLOSION_X_MIN = -26;
    static constexpr int64_t EXPLOSION_X_MAX = 26;
    static constexpr int64_t EXPLOSION_Y_MIN = -60;
    static constexpr int64_t EXPLOSION_Y_MAX = 5;
    static constexpr double POINTER_BRIGHTEN = 1.4;
    static constexpr double POINTER_HEALTH_SEC = 2.0;
    static constexpr std::string_view UNKNOWN_HEALTH_TEXT = "??? / ???";
    static constexpr std::string_view NO_SYNERGY_TEXTURE_MESSAGE = "how";
    static constexpr std::string_view DIRECTOR_GROUP = groups::CHARACTER_MANAGER;

    Mob();
    ~Mob() override;

    // --- preset by the creator ---
    engine::Ref<CharClass> mob_resource;
    bool is_tough = false;
    double hp_multiplier = 1.0;
    Battle* battle = nullptr;

    // --- set by define_mob ---
    BossBar* boss_hp_bar = nullptr;
    bool glow_visible = false;
    engine::Color glow_color = engine::Color::black();
    double glow_padding = 0.0;
    engine::Vector2 ability_text_offset;
    double shadow_width = 1.0;
    bool main_sprite_visible = true;
    double sprite_holder_alpha = 1.0;
    bool sprite_holder_visible = true;
    // The emitter of the special type (index in SPC_TYPES order); the others are stopped.
    int64_t emitting_index = SPC_NONE;
    engine::Color special_tint = engine::Color::white();
    double unit_scale = 1.0;
    bool is_clicked = false;
    double click_timer = 0.0;
    int64_t glow_frame = 0;
    int64_t sprite_frame = 0;
    int64_t explosions_spawned = 0;

    // --- signals ---
    engine::Signal<> final_boss_dying;
    // The mob's scene reports the end of each animation by name.
    engine::Signal<std::string> animation_finished;

    void define_mob();
    void new_settings();
    void leave_via_running_away();
    void boss_fall();
    void boss_die(bool play_anim = true) override;
    void teleport_in();
    void battle_ender_ready(const std::string& anim_name = std::string());
    void phase_change();
    void phase_one_end();
    void teleport_out();
    void change_boss_attack(bool random = true);
    void play_boss_sfx(int64_t index);
    void shake_screen();
    void screen_flash(bool last_one);
    void spawn_explosions();
    void change_background(int64_t target);
    void _on_passive_timer_timeout();
    // Drops (mob_drops.cpp): coins, adventure loot and gem attempts; potions; items; the flight.
    void drop_potion(int64_t kind, int64_t count);
    void drop_item(int64_t count = 1);
    void running_away(bool partial_exp = false) override;
    void pointer_enter() override;
    void pointer_exit() override;
    void pointer_left_down() override;
    void pointer_left_up() override;
    void pointer_right_down() override {}
    void _on_sprite_frame_changed() { glow_frame = sprite_frame; }
    // Called by the scene when an animation ends.
    void animation_ended(const std::string& name) { animation_finished.emit(name); }

    // Growth grades of a mob from the class grades (a boss adds one; an A becomes S one time in ten).
    static engine::Array roll_grades(RNG& rng, const CharClass& cls, bool boss);
    // The same into `out`, in the room it has when nobody else holds it (else into a new list).
    static void roll_grades_into(engine::Array& out, RNG& rng, const CharClass& cls, bool boss);
    // The boss health multiplier before "infernal_strength" and the difficulty.
    static double boss_health_multiplier(bool final_boss, bool battle_mode, bool sidekick,
                                         bool final_boss_active);

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    void _define_from_class(const CharClass& cls);
    // The entrance roll of a walking mob (SPAWNING): whether it jumps in rather than runs.
    bool jumps_in() const;
    void _apply_special_type(const CharClass& cls);
    void _evolve_quietly();
    void _take_boss_bar(const std::string& name_key, const std::string& suffix);
    void _release_boss_bar();
    void _raise_level_to(double target_level);
    void _scale_health_base(double factor);
    void _clear_statuses();
    engine::Task _wait_animation(std::string name);
    engine::Task _boss_die_sequence(bool play_anim);
    engine::Task _phase_change_sequence();
    engine::Task _change_boss_attack_sequence();
    engine::Task _shake_sequence();
    engine::Task _explosion_sequence();
    GameManager* _gm() const { return game_state(); }
    engine::Connection intro_connection_;
    engine::Connection attack_rotation_;
    engine::Connection phase_connection_;
    engine::Connection director_connection_;
    std::string mirrored_health_text_;
    double mirrored_health_percent_ = -1.0;
};

} // namespace game
