#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/task.h"
#include "interfaces/battle_hud_interface.h"
#include "interfaces/hud_interface.h"
#include "interfaces/notification_hud_interface.h"
#include "interfaces/pickup_services_interface.h"
#include "interfaces/scene_groups.h"
#include "interfaces/tavern_interface.h"
#include "interfaces/tavern_services_interface.h"

namespace engine {
class AnimationPlayer;
class BaseButton;
class Button;
class CheckBox;
class ColorRect;
class Control;
class CPUParticles2D;
class Label;
class ProgressBar;
class Sprite2D;
class TextureCache;
class TextureButton;
class TextureRect;
class Timer;
class TranslationServer;
class Tween;
} // namespace engine

namespace game {

class AudioManagerInterface;

class BattleScene;
class BossBar;
class BuildingMenu;
class BuildingNode;
class Character;
class CharacterManager;
class GameManager;
class NotificationManager;
class LocalizedLabel;
class StrategyMapInterface;

// The run's on-screen overlay: resources, consumables and the speed steps; the tavern it slides open
// and shut; the ascension bar, skill gems, idol button and boss bars; the defeat screen. It is the
// bottom window of the window stack and owns the two ways play stops: pausing the game tree and speed
// index 0. It keeps running while the tree is paused, and moves itself to the root of the tree one
// frame after it starts so that it outlives the scene changes of a run.
class HUD : public engine::CanvasLayer,
            public BattleHudInterface,
            public HudInterface,
            public PickupHudInterface,
            public NotificationHudInterface,
            public RosterSheetHost {
public:
    static constexpr const char* GROUP = groups::HUD;
    static constexpr int LAYER = 10;
    static constexpr double TOAST_BOTTOM_MARGIN = 24.0;
    static constexpr int64_t MAX_STEP = 4;
    static constexpr int64_t NORMAL_MAX_STEP = 2;
    static constexpr int64_t BOSS_SLOTS = 5;
    static constexpr double TAVERN_SLIDE_SEC = 0.5;
    static constexpr float TOP_BUTTON_WIDTH = 68.0f;
    static constexpr double TAVERN_CLOSED_DELAY_SEC = 0.5;
    static constexpr int64_t RESTOCK_SECONDS = 60;
    static constexpr const char* TAVERN_PATH = "scenes/screens/tavern";
    static constexpr const char* MAIN_MENU_PATH = "scenes/screens/Main_Menu";
    inline static const engine::Vector2 TOME_IN{0.0f, 0.0f};
    inline static const engine::Vector2 TOME_OUT{0.0f, 100.0f};

    // The run's HUD, held by the composition root: a HUD handed the slot takes it as it first enters
    // the tree, and a second HUD made while the first lives removes itself.
    using RunSlot = std::shared_ptr<engine::WeakRef<HUD>>;
    // The run's HUD in `slot`, or else the one `make` builds, added under `parent`; null when neither
    // gives one.
    static HUD* live_or_made(const RunSlot& slot, engine::Node& parent,
                             const std::function<std::unique_ptr<engine::Node>()>& make);

    // What the HUD works with: the game state (coins, party, windows, the run), the sound service and
    // the run's HUD slot.
    struct Services {
        GameManager* game = nullptr;
        AudioManagerInterface* audio = nullptr;
        RunSlot run;
        // Where the HUD's art is loaded as it is built.
        engine::TextureCache* textures = nullptr;
        // The game's texts, which the HUD's labels translate through (not owned).
        engine::TranslationServer* translations = nullptr;
    };
    explicit HUD(Services services);
    // A HUD with no game state or sound (a screen's own test).
    HUD();
    ~HUD() override;
    const char* get_class_name() const override { return "HUD"; }

    // --- state: the tavern and the game speed
    bool showing_tavern = false;
    int64_t current_speed = 0;
    int64_t max_speed = NORMAL_MAX_STEP;
    engine::Vector2 tavern_origin{0.0f, -245.0f};
    engine::Vector2 tavern_extended{0.0f, 0.0f};
    // --- state: the battle's bars and readouts
    double ascension_value_speed = 10.0;
    double ascension_alpha_speed = 10.0;
    double ascension_target_value = 0.0;
    double ascension_target_alpha = 1.0;
    bool ascended_once = false;
    bool ascension_ready = false;
    int64_t display_skill_points = 0;
    std::array<engine::WeakRef<BossBar>, BOSS_SLOTS> current_boss_bars;
    std::array<engine::Vector2, BOSS_SLOTS> boss_bar_markers;

    // --- resources
    void coins_changed(int64_t new_coins);
    void wood_changed(int64_t new_wood);
    void ore_changed(int64_t new_ore);
    void supply_changed(int64_t new_current_supply, int64_t new_supply_max);
    void update_resources();
    void update_coins(int64_t new_amount);
    void show_coins(int64_t coins);
    void show_pending_coins();
    // --- consumables
    void refresh_consumables();
    void update_consumable(int64_t index, bool available) override;
    void _on_consumable_pressed(int64_t index);
    // --- speed, pause and veil
    void on_game_speed_pressed(int64_t speed_target) override;
    void on_pause_speed_toggled(bool toggled_on);
    void speed_button_left();
    void speed_button_right();
    void new_settings();
    void pause_game(bool show_pause_screen = false) override;
    void unpause_game() override;
    void cover_ui(int64_t set_speed = -1) override;
    void uncover_ui(bool restore_speed = false) override;
    void esc_pressed() override;
    void reset_pause_focus() override {}
    // --- tavern
    void show_tavern(bool skip_to_roster = false);
    void hide_tavern();
    void _on_hire_button_pressed();
    void _on_roster_button_pressed();
    void _on_tavern_new_time(int64_t total_time);
    void update_heroes(const std::vector<std::string>& hero_list, bool force_refresh = false);
    std::vector<std::string> get_possible_heroes() const;
    void update_refreshes(int64_t amount);
    void fade_in(bool with_refresh = false);
    TavernInterface* tavern() const;
    // --- windows and run transitions
    void show_character_sheet(Character* target_hero_node);
    // A hero pressed on the battlefield.
    void show_character_sheet(Hero* unit) override;
    void show_combat_log(CombatLogBuffer* target_log) override;
    // A sheet the tavern's roster opens over the open tavern: it becomes the sheet Escape closes.
    void show_roster_sheet(std::unique_ptr<engine::Node> sheet) override;
    void entered_battle() override;
    void left_battle();
    void show_game_over() override;
    // The battle this HUD shows (it outlives the battle scene); its director, results and items are
    // the ones the end of the run and the tavern's closing reach.
    void set_battle(BattleScene* battle);
    // The item manager of the screen the HUD is shown on outside battle (the route screen's, the
    // base's), handed over by that screen: its bar shows as the tavern closes, and the tavern's bought
    // items go to it.
    template <class T> void set_screen_items(T* items) {
        set_screen_items(ServiceRef<ItemManagerInterface>(items));
    }
    void set_screen_items(ServiceRef<ItemManagerInterface> items);
    void show_stats();
    void on_quit_button_pressed();
    ServiceRef<NotificationInterface> toasts() override;
    bool leave_run() override {
        on_quit_button_pressed();
        return true;
    }
    void _pause_menu_closed();
    void set_autoplay_panel(bool on);
    // --- ascension bar, fly-ins, idols, boss bars
    void set_ascension_progress(double total) override;
    void ascension_over() override;
    void hide_ascension() override;
    void ascension_cancelled() override;
    void _on_ascension_button_pressed();
    void got_skill_gem(engine::Vector2 location, int64_t amount) override;
    void got_boss_idol_blueprint(engine::Vector2 location, bool reveal_idol_button) override;
    void idol_ready() override;
    void idol_done() override;
    void update_idols_remaining(int64_t count) override;
    void _on_idol_button_pressed();
    BossBarInterface* get_new_bossbar() override;
    void field_cover(std::vector<engine::Rect2>& out) const override;
    void boss_arrived(BossBarInterface* target_boss_bar) override;
    void boss_left(BossBarInterface* target_boss_bar) override;

    // --- the strategy map's building window: it pauses the game while it is open
    void show_building_menu(BuildingNode* building, StrategyMapInterface* map);
    void _on_upgrade_button_pressed(int64_t slot);
    void _on_purchase_upgrade_button_pressed();
    void hide_building_menu();
    BuildingMenu* building_menu() const { return building_menu_; }

    // --- what tests and the layout look at
    engine::Control* ui_block() const { return ui_block_; }
    engine::Button* pause_speed_button() const { return pause_speed_button_; }
    engine::TextureButton* speed_button() const { return speed_button_; }
    int64_t speed_icon_step() const { return speed_icon_step_; }
    engine::Button* hire_button() const { return hire_button_; }
    engine::Button* roster_button() const { return roster_button_; }
    engine::ProgressBar* refresh_progress() const { return refresh_progress_; }
    engine::Label* coin_label() const { return coin_label_; }
    engine::Label* hero_count_label() const { return hero_count_label_; }
    engine::Label* resource_label(int index) const { return resource_labels_[static_cast<size_t>(index)]; }
    engine::Button* consumable_button(int index) const {
        return consumable_buttons_[static_cast<size_t>(index)];
    }
    engine::Control* consumable_row() const { return consumable_row_; }
    engine::Control* tavern_holder() const { return tavern_holder_; }
    engine::Control* defeat_screen() const { return defeat_screen_; }
    engine::Button* items_button() const { return items_button_; }
    engine::Button* quit_button() const { return quit_button_; }
    // The toast stack over the battle (achievements and other notices).
    NotificationManager* notifications() const { return notifications_; }
    engine::Control* window_layer() const { return window_layer_; }
    engine::Control* pause_screen() const { return pause_screen_; }
    engine::AnimationPlayer* animation_player() const { return anim_; }
    engine::ProgressBar* ascension_bar() const { return ascension_bar_; }
    engine::CPUParticles2D* ascension_particles() const { return ascension_particles_; }
    engine::Button* ascension_button() const { return ascension_button_; }
    engine::Control* skill_tome() const { return skill_tome_; }
    LocalizedLabel* skill_gem_count() const { return skill_gem_count_; }
    engine::Button* idol_button() const { return idol_button_; }
    engine::Label* idol_count() const { return idol_count_; }
    engine::Control* boss_holder() const { return boss_holder_; }
    engine::Node* current_sheet() const { return current_sheet_.get(); }
    engine::Node* pause_menu() const { return pause_menu_.get(); }
    // Times the defeat screen was started, and the screen shakes of full ascension bars.
    int64_t defeat_plays = 0;
    int64_t ascension_ready_plays = 0;
    int64_t gems_landed = 0;
    int64_t blueprints_landed = 0;

    // Signals of the HUD (the idol and ascension buttons' and the tavern's are the battle's).
    engine::Signal<> item_toggle;

    // The tavern is open, a sheet, the pause menu or the combat log: the pause key does nothing then.
    bool is_tree_paused() const;

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _input(const engine::InputEvent& event) override;
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    // The texts handed over in the services (none: the fault, and an empty catalogue).
    engine::TranslationServer& texts() const;
    // The layout's parts, in drawing order: the consumable row, the route screen's resource row and
    // items button, the bars, the tavern board, the top bar with its autoplay switches and speed
    // buttons, the pause and window layers, and the defeat screen.
    void build_layout();
    void build_consumable_row();
    void build_route_parts();
    void build_bars();
    void build_tavern_board();
    void build_menu_bar();
    void build_autoplay_switches();
    void build_speed_buttons();
    void build_overlays();
    void build_defeat_screen();
    void build_animations();
    void connect_game_manager(GameManager* gm);
    void set_game_speed(int64_t index);
    void show_speed_icon(int64_t step);
    void pause_tavern_clocks(bool paused);
    void slide_tavern(engine::Vector2 to, bool ease_in);
    void set_hire_text(const std::string& key);
    void copy_hover_style(engine::BaseButton* button);
    void focus_pause();
    void lay_out_boss_bars();
    void _on_bar_left(BossBar* bar);
    void set_boss_bar_opacity(float opacity);
    void collect_skill_gem(engine::Vector2 direction, int64_t amount);
    void show_skill_points();
    engine::Task move_to_root();
    engine::Task after_seconds_real(double seconds, std::function<void()> then);
    engine::Task after_frames(int frames, std::function<void()> then);
    std::unique_ptr<engine::Node> instantiate(const char* path) const;
    // A still copy of a hero's sprite at its place and scale on screen.
    static std::unique_ptr<engine::Node> copy_hero_sprite(const Hero& hero);

    Services services_;
    GameManager* game_manager_ = nullptr;
    bool removing_ = false;
    bool entered_ = false;
    std::unique_ptr<NullTavern> null_tavern_;
    TavernInterface* tavern_ = nullptr;
    engine::WeakRef<engine::Node> tavern_node_;
    engine::WeakRef<engine::Node> current_sheet_;
    engine::WeakRef<engine::Node> roster_sheet_;
    engine::WeakRef<BattleScene> battle_;
    ServiceRef<ItemManagerInterface> screen_items_;
    engine::WeakRef<CharacterManager> stats_shown_for_;
    engine::WeakRef<engine::Node> sheet_sprite_;
    engine::WeakRef<engine::Node> pause_menu_;
    engine::WeakRef<engine::Node> autoplay_panel_;
    engine::Ref<engine::Tween> tavern_tween_;
    engine::Ref<engine::Tween> tome_tween_;
    int64_t speed_icon_step_ = 0;

    engine::Control* layout_ = nullptr;
    engine::Control* menu_bar_ = nullptr;
    engine::Control* battle_ui_ = nullptr;
    engine::Control* adventure_ui_ = nullptr;
    engine::Control* overworld_elements_ = nullptr;
    engine::Button* items_button_ = nullptr;
    engine::Control* ui_block_ = nullptr;
    engine::Control* pause_screen_ = nullptr;
    engine::Button* pause_speed_button_ = nullptr;
    engine::TextureButton* speed_button_ = nullptr;
    engine::Button* hire_button_ = nullptr;
    LocalizedLabel* hire_label_ = nullptr;
    engine::Button* roster_button_ = nullptr;
    LocalizedLabel* roster_label_ = nullptr;
    engine::ProgressBar* refresh_progress_ = nullptr;
    engine::Label* coin_label_ = nullptr;
    engine::Label* hero_count_label_ = nullptr;
    std::array<engine::Label*, 4> resource_labels_{};
    engine::Control* consumable_row_ = nullptr;
    std::array<engine::Button*, 3> consumable_buttons_{};
    engine::Control* auto_holder_ = nullptr;
    engine::CheckBox* auto_hero_toggle_ = nullptr;
    engine::CheckBox* auto_item_toggle_ = nullptr;
    engine::Button* idle_panel_button_ = nullptr;
    engine::Button* pause_menu_button_ = nullptr;
    engine::Button* menu_button_ = nullptr;
    engine::Control* tavern_holder_ = nullptr;
    engine::Control* defeat_screen_ = nullptr;
    engine::Button* quit_button_ = nullptr;
    engine::Control* window_layer_ = nullptr;
    engine::AnimationPlayer* anim_ = nullptr;
    // The ascension bar and its parts.
    engine::Control* ascension_holder_ = nullptr;
    engine::ProgressBar* ascension_bar_ = nullptr;
    engine::CPUParticles2D* ascension_particles_ = nullptr;
    LocalizedLabel* ascension_label_ = nullptr;
    engine::Button* ascension_button_ = nullptr;
    engine::Control* skill_tome_ = nullptr;
    LocalizedLabel* skill_gem_count_ = nullptr;
    engine::Control* tome_emitter_ = nullptr;
    engine::Timer* skill_timer_ = nullptr;
    engine::Button* idol_button_ = nullptr;
    engine::Label* idol_count_ = nullptr;
    engine::Control* idol_blueprint_target_ = nullptr;
    engine::Control* boss_holder_ = nullptr;
    engine::Control* fly_layer_ = nullptr;
    BuildingMenu* building_menu_ = nullptr;
    NotificationManager* notifications_ = nullptr;
    // Coins told while a frame runs, shown once at its end: the last amount told, and whether it waits.
    int64_t pending_coins_ = 0;
    bool coins_pending_ = false;
};

} // namespace game
