#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "interfaces/boss_bar_interface.h"

namespace engine {
class AnimationPlayer;
class Label;
class ProgressBar;
class TextureCache;
class TranslationServer;
class Tween;
} // namespace engine

namespace game {

class GameManager;

class LocalizedLabel;

// One boss's health bar in the HUD: its name with the level, the health as "current / max" and a
// bar in percent. It comes in with an intro and goes with an exit, after which it removes itself; it
// is large while it is the only boss bar and, beside others, as large (see SMALL_SCALE). The pointer over it
// fades it out.
class BossBar : public engine::Control, public BossBarInterface {
public:
    static constexpr float WIDTH = 200.0f;
    static constexpr float HEIGHT = 18.0f;
    // Beside other bars a bar keeps its size: its pixel text is drawn in whole sizes and would run out
    // of a shrunken frame, so the bars stack a frame apart instead.
    static constexpr float SMALL_SCALE = 1.0f;
    static constexpr float HOVER_OPACITY = 0.2f;
    // The text line over the bar: the name from the left, the numbers ("12.2k / 25.0k") on the right.
    static constexpr float NAME_LEFT = 14.0f;
    static constexpr float HP_WIDTH = 64.0f;
    static constexpr float TEXT_GAP = 4.0f;
    static constexpr float TEXT_HEIGHT = 10.0f;
    static constexpr int TEXT_SIZE = 8;
    static constexpr const char* FRAME_TEXTURE = "res://assets/sprites/ui/hud/boss_bar_frame.png";

    // textures: where the frame's art is loaded.
    BossBar(engine::TranslationServer& translations, std::string name, engine::TextureCache* textures);
    ~BossBar() override;
    const char* get_class_name() const override { return "BossBar"; }

    // The game state, whose number style the bar's own counting writes in (set by the HUD).
    const GameManager* game_manager = nullptr;
    bool is_big = true;
    bool arriving = true;
    bool leaving = false;

    void show_up();
    void leave();
    void get_small();
    void get_big();
    void _on_area_2d_mouse_entered();
    void _on_area_2d_mouse_exited();

    // --- BossBarInterface
    void set_name(const std::string& key, const std::string& suffix) override;
    void set_health_text(const std::string& text) override;
    void set_health_percent(double percent) override;
    void tween_two_numbers(double a_from, double b_from, double a_to, double b_to, double duration) override;

    engine::ProgressBar* health_bar() const { return health_bar_; }
    LocalizedLabel* boss_name() const { return boss_name_; }
    engine::Label* boss_hp() const { return boss_hp_; }
    engine::AnimationPlayer* intro_player() const { return intro_player_; }
    engine::AnimationPlayer* size_player() const { return size_player_; }

    // Emitted when the exit has finished, just before the bar removes itself.
    engine::Signal<> hp_bar_left;

protected:
    void _mouse_entered() override { _on_area_2d_mouse_entered(); }
    void _mouse_exited() override { _on_area_2d_mouse_exited(); }

private:
    void on_intro_finished(const engine::StringName& name);
    std::string pair_text(double a, double b) const;

    engine::ProgressBar* health_bar_ = nullptr;
    LocalizedLabel* boss_name_ = nullptr;
    engine::Label* boss_hp_ = nullptr;
    engine::AnimationPlayer* intro_player_ = nullptr;
    engine::AnimationPlayer* size_player_ = nullptr;
    engine::Ref<engine::Tween> counter_tween_;
};

} // namespace game
