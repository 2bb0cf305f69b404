#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"
#include "interfaces/notification_hud_interface.h"
#include "interfaces/scene_groups.h"
#include "interfaces/service_ref.h"

namespace engine {
class AnimationPlayer;
class Button;
class CPUParticles2D;
class TextureCache;
class TextureRect;
class Timer;
class TranslationServer;
} // namespace engine

namespace game {

class AudioManagerInterface;

class GameManager;

class CharIcon;
class CombatLogBuffer;
class LocalizedLabel;

// One toast card: an icon, a title, a description, a tint by sentiment and a time-out. A card that
// carries a hero's combat log opens it when the player clicks the card.
class NotificationItem : public engine::Node2D {
public:
    enum NotificationSize : int64_t { SMALL = 0, LARGE = 1 };
    static constexpr int64_t SENTIMENT_NEGATIVE = -1;
    static constexpr int64_t SENTIMENT_NEUTRAL = 0;
    static constexpr int64_t SENTIMENT_POSITIVE = 1;
    static constexpr int64_t SENTIMENT_ACHIEVEMENT = 2;
    static constexpr double SMALL_STACK_HEIGHT = 24.0;
    static constexpr double LARGE_STACK_HEIGHT = 48.0;
    static constexpr int ACHIEVEMENT_PARTICLES = 18;
    static constexpr double ACHIEVEMENT_SHAKE = 0.5;
    static constexpr float FINAL_BOSS_ALPHA = 0.35f;
    static constexpr int MOBILE_TITLE_SIZE = 15;
    static constexpr int MOBILE_DESC_SIZE = 10;
    static constexpr float MOBILE_DESC_MIN_WIDTH = 130.0f;
    static constexpr float SMALL_PARTICLE_SCALE = 0.6f;
    static constexpr float SMALL_ICON_SCALE = 0.75f;
    static constexpr float SMALL_DESC_SCALE = 0.65f;
    static constexpr float SMALL_DESC_RAISE = 4.0f;
    // The card of create(): its size, where its texts start and its plate.
    static constexpr float CARD_WIDTH = 200.0f;
    static constexpr float CARD_HEIGHT = 48.0f;
    static constexpr float TEXT_X = 46.0f;
    static constexpr int DESC_FONT_SIZE = 8;
    static constexpr const char* BACKGROUND = "res://assets/ui/notification_card.png";

    explicit NotificationItem(std::string name = "NotificationItem");
    ~NotificationItem() override;
    const char* get_class_name() const override { return "NotificationItem"; }

    // The card's scene: background, glow "Nova", icon, title, description, particles, the dismiss
    // button "Button" and the "AnimationPlayer" with its "enter" animation.
    static std::unique_ptr<NotificationItem> create(engine::TranslationServer& translations,
                                                    engine::TextureCache* textures);
    // What the toast works with, handed over by the HUD that makes it: the game state (the shake, the
    // final boss's faded look, the mobile sizes), the sound service and the HUD a click opens the
    // combat log on.
    GameManager* game_manager = nullptr;
    AudioManagerInterface* audio = nullptr;
    ServiceRef<NotificationHudInterface> hud;

    // --- Settings ----------------------------------------------------------------------------------
    engine::Vector2 small_bg_size{1.0f, 0.5f};
    engine::Vector2 large_bg_size{1.0f, 1.0f};
    engine::Color tint_achievement{1, 1, 1, 1};
    engine::Color tint_positive{1, 1, 1, 1};
    engine::Color tint_neutral{1, 1, 1, 1};
    engine::Color tint_negative{1, 1, 1, 1};
    LocalizedLabel* name_label = nullptr;
    LocalizedLabel* desc_label = nullptr;
    engine::TextureRect* bg = nullptr;
    CharIcon* icon_rect = nullptr;
    engine::CPUParticles2D* particles = nullptr;

    engine::Signal<> dismissed;
    engine::Signal<> expired;

    // --- Operations the manager calls ----------------------------------------------------------------
    void configure(const engine::Ref<engine::Texture>& icon, const std::string& title,
                   const std::string& description, int64_t sentiment, int64_t size_type, double timeout,
                   const engine::Ref<CombatLogBuffer>& new_log);
    void entered_screen();
    double get_stack_width() const;
    double get_stack_height() const;
    void play_dismiss();
    // The dismiss button's handler.
    void _on_button_pressed();

    int64_t get_size_type() const { return size_; }
    int64_t get_sentiment() const { return sentiment_; }
    double get_timeout() const { return timeout_; }
    const engine::Ref<CombatLogBuffer>& get_combat_log() const { return combat_log_; }
    engine::Timer* get_timeout_timer() const { return timer_; }

protected:
    void _enter_tree() override;

private:
    void bind_children();

    int64_t size_ = LARGE;
    double timeout_ = 0.0;
    int64_t sentiment_ = 0;
    engine::Ref<CombatLogBuffer> combat_log_;
    engine::Timer* timer_ = nullptr;
    bool bound_ = false;
};

} // namespace game
