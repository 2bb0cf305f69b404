#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/service_ref.h"

namespace engine {
class AnimationPlayer;
class Button;
class ColorRect;
class InputEvent;
class Node2D;
class TranslationServer;
} // namespace engine

namespace game {

class GameManager;
class LocalizedLabel;
class SkillNodeArt;

// The open-ended stat upgrades of the skill screen, shown once the skill tree is complete. Five
// upgrades have no top level; each purchase raises one by a level at a price that grows
// geometrically, and a level sells back for exactly what it cost. Levels live in
// `infinite_skill_levels` of the game state and reach the battle through the skill tags.
class SkillPanel : public engine::Control {
public:
    static constexpr std::string_view ALL_STATS_KEY = "all_stats_up";
    static constexpr std::string_view SPEED_UP_KEY = "action_speed_up";
    static constexpr std::string_view ULT_UP_KEY = "ult_speed_up";
    static constexpr std::string_view DMG_RED_KEY = "all_dmg_red";
    static constexpr std::string_view EXTRA_KEYSTONES_KEY = "extra_keystones";
    static constexpr std::string_view COIN_GAIN_KEY = "coins_up";
    static constexpr std::array<std::string_view, 5> SKILL_KEYS{ALL_STATS_KEY, SPEED_UP_KEY, ULT_UP_KEY,
                                                                DMG_RED_KEY, EXTRA_KEYSTONES_KEY};
    static constexpr std::array<std::string_view, 5> CAPTION_KEYS{
        "STATUP_ALL_STATS", "STATUP_ACTION_SPEED", "STATUP_ULT_SPEED", "STATUP_DAMAGE_REDUCTION",
        "STATUP_EXTRA_KEYSTONE"};
    static constexpr double BASE_COST = 500.0;
    static constexpr double RATE = 1.1;
    static constexpr double KEYSTONE_BASE_COST = 50000.0;
    static constexpr double KEYSTONE_RATE = 10.0;
    static constexpr double DEFAULT_DISPLAY_PER_LEVEL_PERCENT = 1.0;
    static constexpr double SMALL_DISPLAY_PER_LEVEL_PERCENT = 0.2;
    static constexpr int DISPLAY_MODE_PERCENT = 0;
    static constexpr int DISPLAY_MODE_COUNT = 1;
    static constexpr double PER_LEVEL_BONUS = 0.01;
    static constexpr double HOLD_START_DELAY = 0.25;
    static constexpr double HOLD_INITIAL_INTERVAL = 0.25;
    static constexpr double HOLD_ACCEL_AFTER = 2.0;
    static constexpr double HOLD_FAST_INTERVAL = 0.08;
    static constexpr int RIGHT_CLICK_STEP = 10;
    static constexpr double EFFECT_SHAKE = 0.5;

    // `game`, `audio`: the game state and the sounds the panel levels and saves with.
    SkillPanel(engine::WeakRef<GameManager> game, ServiceRef<AudioManagerInterface> audio,
               engine::TranslationServer& translations, std::string name = "InfiniteStatUp");
    ~SkillPanel() override;
    const char* get_class_name() const override { return "SkillPanel"; }

    struct Row {
        LocalizedLabel* percent = nullptr;
        LocalizedLabel* cost = nullptr;
        engine::Button* down = nullptr;
        engine::Button* up = nullptr;
    };
    std::map<std::string, Row, std::less<>> ui;
    engine::ColorRect* disable_rect = nullptr;
    engine::Node2D* nova_holder = nullptr;
    SkillNodeArt* nova_sprite = nullptr;
    engine::AnimationPlayer* loop_player = nullptr;

    // Hold state.
    bool hold_active_ = false;
    std::string hold_skill_key_;
    int hold_dir_ = 0;
    double hold_elapsed_ = 0.0;
    double hold_until_next_ = 0.0;

    engine::Signal<int64_t> extra_keystones_changed;

    void enable();
    void disable();
    bool is_covered() const;
    int64_t skill_level(std::string_view skill_key) const;
    void skill_set_level(std::string_view skill_key, int64_t level);
    static int64_t cost_for_level(std::string_view skill_key, int64_t level);
    bool level_up_skill(std::string_view skill_key);
    bool level_down_skill(std::string_view skill_key);
    bool refund_skill_all(std::string_view skill_key);
    void refund_all_skills_all();
    void refund_legacy_coin_gain_if_present();
    void refresh_skill_ui(std::string_view skill_key);
    void refresh_all_ui();
    void show_effect();
    // The shared handler of the ten buttons' raw pointer events.
    void on_step_button_input(const std::string& skill_key, int dir, const engine::InputEvent& event);
    int _apply_steps(std::string_view skill_key, int dir, int steps);
    void _stop_hold();
    // One frame of the hold clock (also callable by tests).
    void advance_hold(double delta);
    static std::string _format_percent(double value, int decimals, std::string_view locale);
    static double display_per_level(std::string_view skill_key);
    static int display_decimals(std::string_view skill_key);
    static int display_mode(std::string_view skill_key);
    int get_effects_shown() const { return effects_shown_; }

protected:
    void _ready() override;
    void _process(double delta) override;
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    engine::WeakRef<GameManager> game_;
    ServiceRef<AudioManagerInterface> audio_;
    void build(engine::TranslationServer& texts);
    bool step(std::string_view skill_key, int dir);

    int effects_shown_ = 0;
};

} // namespace game
