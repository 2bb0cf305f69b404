#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/scene/task.h"
#include "resources/adventure_map.h"
#include "resources/map_mod.h"
#include "resources/map_reward.h"
#include "resources/route_roll.h"
#include "scenes/objects/audio_button.h"

namespace engine {
class ColorRect;
class Control;
class TextureRect;
class Tween;
class VBoxContainer;
} // namespace engine

namespace game {

class AdventureManager;
class GameManager;
class LocalizedLabel;

// A route option card: one of the three choices of a route step. It shows a battle map, the
// difficulty's name in its colour, the waves, the map modifiers and the rewards with their amounts,
// and a supply increase. It rolls its own package from budgets that grow with its difficulty, writes
// itself as a dictionary (which the adventure save keeps), and when chosen saves the run and, 1.5
// seconds later, hands its map, difficulty, waves, modifiers and rewards to the battle.
class TraverseOption : public AudioButton {
public:
    static constexpr float WIDTH = 148.0f;
    static constexpr float HEIGHT = 176.0f;
    // The width of the card's texts and picture.
    static constexpr float INNER_WIDTH = WIDTH - 8.0f;
    static constexpr double TRAVEL_DELAY_SEC = 1.5;
    static constexpr int DRAW_ORDER_RAISE = 5;
    static constexpr double DARK_LUMINANCE = 0.15;
    static constexpr float NAME_BACK_SHADE = 0.75f;
    static constexpr const char* WAVES_KEY = "Total Waves";
    static constexpr const char* OVERRUN_KEY = "Overrun!";

    TraverseOption(AdventureManager* adventure, GameManager* game_manager,
                   engine::TranslationServer& translations, std::string name = "TraverseOption");
    const char* get_class_name() const override { return "TraverseOption"; }

    // --- authored settings
    std::vector<engine::Ref<AdventureMap>> possible_maps;
    std::vector<engine::Ref<MapMod>> possible_map_mods;
    std::vector<engine::Ref<MapReward>> possible_map_rewards;
    std::string mod_1_override, mod_2_override, reward_1_override, reward_2_override;
    // Where the chosen card leads (the screen fade); set by the route screen.
    std::function<void(std::string_view)> fade_to_scene;

    // --- state
    engine::Ref<AdventureMap> map_resource;
    bool active = true;
    int64_t difficulty = 1;
    int64_t waves = RouteRoll::DEFAULT_WAVES;
    bool overrun = false;
    int64_t base_difficulty_budget = 10;
    int64_t base_reward_budget = 20;
    engine::Dictionary mod_tags;
    std::vector<RouteRoll::RolledMod> rolled_mods;
    std::vector<RouteRoll::RolledReward> rolled_rewards;
    int64_t supply_up = 0;
    std::string saved_diff;
    engine::Color saved_color{1.0f, 1.0f, 1.0f, 1.0f};

    engine::Signal<TraverseOption*> traverse_pressed;

    // --- operations
    void set_map(const engine::Ref<AdventureMap>& new_map);
    void set_difficulty(const std::string& new_text, engine::Color diff_color);
    void roll_map_package();
    engine::Dictionary to_dict() const;
    void load_from_dict(const engine::Dictionary& data);
    void set_overrun();
    void traverse_selected();
    // Hands the card's values to the battle (the end of the travel).
    void apply_to_run();

    // --- shown nodes (tests read them)
    struct Parts {
        LocalizedLabel* name_label = nullptr;
        LocalizedLabel* difficulty_label = nullptr;
        engine::ColorRect* name_background = nullptr;
        LocalizedLabel* wave_label = nullptr;
        LocalizedLabel* overrun_label = nullptr;
        engine::Control* supply_badge = nullptr;
        LocalizedLabel* supply_label = nullptr;
        engine::ColorRect* supply_back = nullptr;
        engine::Control* modifier_area = nullptr;
        engine::Control* reward_area = nullptr;
        engine::VBoxContainer* mod_lines = nullptr;
        engine::VBoxContainer* reward_lines = nullptr;
        engine::TextureRect* map_picture = nullptr;
        engine::ColorRect* background = nullptr;
        engine::Control* army_effect = nullptr;
    };
    const Parts& parts() const { return parts_; }
    // The lines shown now (the template lines are not among them).
    std::vector<LocalizedLabel*> shown_mod_lines() const;
    std::vector<LocalizedLabel*> shown_reward_lines() const;

protected:
    void _setup_button() override;
    void _enter_tree() override;

private:
    void build();
    void reset_roll_state();
    void rebuild_lines();
    // Places the lines, and again on the next frame until a pass changes nothing.
    void place_line_areas();
    void show_waves();
    void show_supply();
    void play_scale(float to, double seconds);
    void on_hovered(bool entered);
    engine::Task travel();

    AdventureManager* adventure_;
    GameManager* game_manager_;
    Parts parts_;
    LocalizedLabel* mod_template_ = nullptr;
    LocalizedLabel* reward_template_ = nullptr;
    engine::Ref<engine::Tween> scale_tween_;
    bool overrides_applied_ = false;
    bool lines_placed_ = false;
};

} // namespace game
