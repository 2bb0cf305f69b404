#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/tween.h"
#include "interfaces/scene_groups.h"

namespace engine {
class AnimationPlayer;
class CanvasItem;
class CPUParticles2D;
class Sprite2D;
class Timer;
} // namespace engine

namespace game {

class AudioManagerInterface;
class GameManager;

// The battle's backdrop (group "battle_background"): the art of the current map and its ambient
// features and events (fireflies, dust, bats, rain and lightning, smoke and embers, ashes, dripping
// water), map changes with a transition in endless runs, the final boss's tour through the map
// variants, the cosmos of the final fight with its warble, and the flashes of the final boss's death.
// The setting "reduce_bg_effects" thins the ambient events out. Runs on the engine clock.
class BattleBackground : public engine::Node2D {
public:
    static constexpr const char* GROUP = groups::BATTLE_BACKGROUND;
    static constexpr const char* ART_FOLDER = "assets/backgrounds/";
    static constexpr std::array<std::string_view, 12> foregrounds{
        "forest_background_final",   "forest_background_final",        "canyon_background_darker",
        "cave_background_final",     "temple_foreground_final",        "fortress_foreground_final",
        "fortress_foreground_final", "forest_background_burning",      "canyon_background_rough",
        "cave_background_frozen",    "temple_foreground_ruined_final", "dead_fortress_foreground_final"};
    static constexpr std::string_view debug_art = "debug_room";
    static constexpr std::string_view TEMPLE_BACKGROUND = "temple_background_final";
    static constexpr std::string_view FORTRESS_BACKGROUND = "fortress_background_final";
    static constexpr double MISSING_SETTING = 0.6;
    static constexpr double COSMOS_FADE_SEC = 6.0;
    static constexpr int LIGHTNING_SPAWNS = 4;

    // The switchable features of the maps.
    enum Feature : int {
        FIREFLIES,
        CANYON_ASSETS,
        DUST,
        DIRT,
        CAVE_ASSETS,
        WATER_DRIP,
        TEMPLE_ASSETS,
        TEMPLE_FG_ASSETS,
        BG_RAIN,
        FG_RAIN,
        FORTRESS_MIDGROUND,
        FORTRESS_BACKGROUND_ASSETS,
        FIRE_FG_ASSETS,
        SMOKE_1,
        SMOKE_2,
        EMBERS_LEFT,
        EMBERS_RIGHT,
        ASHES,
        FG_SHADER,
        FEATURE_COUNT
    };

    explicit BattleBackground(std::string name = "BattleBackground");
    ~BattleBackground() override;
    const char* get_class_name() const override { return "BattleBackground"; }

    int64_t debug_map = 0;
    int64_t current_map = -1;
    bool warbling = false;
    double map_effect_mult = 0.7;

    // The game state whose settings and flashes it follows (the tree's when not set).
    void set_game_manager(GameManager* gm);
    // The sound service the map's effects play on (none: silent).
    AudioManagerInterface* audio = nullptr;

    void set_background(int64_t map);
    void teleport_background(int64_t map);
    void prepare_for_transition();
    void transition_background(int64_t map);
    void transition_switch();
    void start_warble(int64_t cycles = 10, double amplitude = 1.0, double duration = 1.0);
    void stop_warble();
    void screen_flash(bool last_one);

    void change_background(int64_t map);
    void disable_other_feature(int64_t map);
    void _on_effect_timer_timeout();
    void new_settings();
    // Plays a map animation, or queues it behind a running "transition".
    void play_map_animation(std::string_view name);

    // --- what the stage shows now ---
    bool feature_on(Feature feature) const;
    const std::string& foreground_image() const { return foreground_; }
    // Empty when no background image is shown.
    const std::string& background_image() const { return background_; }
    float cosmos_alpha() const;
    bool transition_particles_on() const;
    bool boss_explosion_on() const;
    float rain_alpha() const;
    float temple_flash_alpha() const;
    engine::Timer* effect_timer() const { return effect_timer_; }
    engine::AnimationPlayer* animation_player() const { return animation_player_; }
    engine::Sprite2D* bolt() const { return bolt_; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    void build();
    void build_animations();
    void set_feature(Feature feature, bool on);
    void schedule(double seconds);
    double ambient_divisor() const;
    void switch_after_a_frame(int64_t map, bool teleport);
    void show_art(engine::Sprite2D* sprite, std::string_view image, std::string& keep);

    std::array<engine::CanvasItem*, FEATURE_COUNT> features_{};
    std::string foreground_;
    std::string background_;
    engine::Sprite2D* background_sprite_ = nullptr;
    engine::Sprite2D* foreground_sprite_ = nullptr;
    engine::Sprite2D* hazy_foreground_ = nullptr;
    engine::Sprite2D* cosmos_ = nullptr;
    engine::Sprite2D* bolt_ = nullptr;
    engine::Node2D* bats_ = nullptr;
    engine::Node2D* temple_flash_ = nullptr;
    engine::Node2D* ruined_temple_flash_ = nullptr;
    engine::CPUParticles2D* transition_particles_ = nullptr;
    engine::CPUParticles2D* boss_explosion_ = nullptr;
    std::vector<engine::Vector2> lightning_spawns_;
    engine::Timer* effect_timer_ = nullptr;
    engine::AnimationPlayer* animation_player_ = nullptr;
    engine::Ref<engine::Tween> warble_tween_;
    engine::Ref<engine::Tween> cosmos_tween_;
    uint64_t switch_generation_ = 0;
    GameManager* game_manager_ = nullptr;
    engine::Connection settings_changed_;
    engine::Connection screen_flash_;
};

} // namespace game
