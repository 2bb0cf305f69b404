#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "resources/adventure_building.h"
#include "resources/adventure_map.h"
#include "resources/map_mod.h"
#include "resources/map_reward.h"
#include "scenes/screens/screen_services.h"

namespace engine {
class ColorRect;
class Tween;
} // namespace engine

namespace game {

class AdventureManager;
class AudioButton;
class BuildButton;
class BuildingInfoPanel;
class DisplayBuilding;
class GameManager;
class HUD;
class ItemManager;
class LocalizedLabel;
class RouteMap;
class TraverseOption;

// The adventure's hub between battles: the route picture with the current step lit, the three option
// cards of the step, the hub's building slots with their construction menu, and a panel of the items
// the party owns, under the HUD in its between-battles form. After a battle it first opens the reward
// screen; it rolls and saves the cards, sends the party to the chosen battle, offers the final boss at
// the last step, and can loop the route for another circuit at a higher difficulty.
class TraverseScreen : public engine::Control {
public:
    static constexpr const char* PATH = "scenes/screens/traverse_screen";
    static constexpr int64_t CARDS = 3;
    static constexpr int64_t FINAL_STEP = 9;
    static constexpr int64_t SLOTS = 6;
    static constexpr int64_t FINAL_MAP = 5;
    static constexpr int64_t MIN_BOSS_DIFFICULTY = 10;
    static constexpr int64_t BOSS_DIFFICULTY_STEP = 5;
    static constexpr double DIFFICULTY_MOD_PER_BATTLE = 0.08;
    static constexpr double DIFFICULTY_MOD_PER_LOOP = 1.25;
    static constexpr float CARD_SLIDE = 208.0f;
    static constexpr double INTRO_SEC = 8.0;
    static constexpr double INTRO_SKIP_TO_SEC = 7.99;
    static constexpr double FREE_ITEM_GAP_SEC = 0.15;
    static constexpr int FREE_ITEM_PLACES = 5;
    static constexpr std::array<float, 8> scroll_targets{242, 242, 222, 182, 142, 92, 50, 0};
    static constexpr std::string_view MAP_MUSIC = "Map Screen";
    static constexpr std::string_view FINAL_MUSIC = "Traverse Theme";

    // The route's authored lists.
    static constexpr std::array<const char*, 4> POSSIBLE_MAPS{
        "resources/maps/map_01_deep_woods", "resources/maps/map_02_dusty_canyon",
        "resources/maps/map_03_lost_caverns", "resources/maps/map_04_forgotten_temple"};
    static constexpr std::array<const char*, 5> POSSIBLE_EXTRA_MAPS{
        "resources/maps/map_07_blazing_forest", "resources/maps/map_08_ashen_cliffs",
        "resources/maps/map_09_frozen_caves", "resources/maps/map_10_ruined_temple",
        "resources/maps/map_11_dead_stronghold"};
    static constexpr std::array<const char*, 27> CARD_MODS{
        "lethal_enemies",   "thorny_enemies", "reduced_healing", "scary_enemies",        "doom_enemies",
        "freezing_enemies", "cursed_enemies", "burning_enemies", "shielded_enemies",     "tougher_waves",
        "extra_bosses",     "reduced_stats",  "added_waves",     "increased_difficulty", "no_ascensions",
        "no_back_row",      "starters_only",  "only_def_heroes", "only_str_heroes",      "only_mag_heroes",
        "only_dex_heroes",  "better_healing", "less_waves",      "get_resource_coins",   "mana_frenzy",
        "ultimate_rush",    "idol_sale"};
    static constexpr std::array<const char*, 13> CARD_REWARDS{
        "hero",  "synergy_hero", "ascended_hero", "common_item", "uncommon_item", "rare_item", "boss_idol",
        "skill", "keystone",     "refreshes",     "blueprint",   "wood",          "ore"};
    static constexpr std::array<const char*, 5> BASE_ALLOWED_HEROES{
        "resources/heroes/warrior", "resources/heroes/rogue", "resources/heroes/ranger",
        "resources/heroes/wizard", "resources/heroes/cleric"};
    static constexpr std::string_view BUILDINGS_FOLDER = "resources/buildings";
    static constexpr std::string_view MAP_MODS_FOLDER = "resources/map_mods";
    static constexpr std::string_view MAP_REWARDS_FOLDER = "resources/map_rewards";

    // What the composition root hands every route screen as it makes it.
    struct Collaborators {
        ScreenServices services;
        engine::WeakRef<AdventureManager> adventure;
        // The run's HUD (made under the given parent when the run has none yet; it moves itself to the
        // tree's root).
        std::function<HUD*(engine::Node&)> run_hud;
        // The screen's own item manager, over the run's item list.
        std::function<std::unique_ptr<ItemManager>()> make_item_manager;
        std::function<void(std::string_view)> fade_to_scene;
    };

    explicit TraverseScreen(Collaborators collaborators);
    ~TraverseScreen() override;
    const char* get_class_name() const override { return "TraverseScreen"; }

    // --- authored lists
    std::vector<engine::Ref<AdventureMap>> possible_maps;
    std::vector<engine::Ref<AdventureMap>> possible_extra_maps;
    std::vector<engine::Ref<AdventureBuilding>> adventure_building_resources;
    std::vector<engine::Ref<CharClass>> base_allowed_heroes;

    // --- state
    int64_t current_battle = 0;
    int64_t current_difficulty = 2;
    int64_t boss_difficulty = MIN_BOSS_DIFFICULTY;
    std::vector<TraverseOption*> current_buttons;
    bool busy = false;
    bool first_start = false;
    engine::Array loaded_maps;
    std::vector<std::string> built_buildings;
    DisplayBuilding* target_building_icon = nullptr;
    // The step has been shown (the cards slid in, or the final view).
    bool step_shown = false;
    bool intro_running = false;

    engine::Signal<> went_back;
    engine::Signal<> traversing;

    // --- operations
    void show_screen();
    void window_finished(int64_t ignored = 0);
    void battle_finished();
    void spawn_buttons(int64_t count);
    int64_t get_difficulty();
    void set_difficulty_text(int64_t target_difficulty, TraverseOption* target_button);
    void set_final_battle_text(int64_t target_difficulty);
    void travel_selected(TraverseOption* target_button);
    void apply_new_battle_settings();
    void go_away();
    void _on_boss_button_pressed();
    void _on_loop_button_pressed();
    void _on_intro_clicked();
    void _on_saving_game();
    // --- buildings
    void restore_buildings();
    void get_building_tags();
    void build_construction_menu();
    void check_allowed_heroes(bool force_update);
    void select_building(DisplayBuilding* slot, bool forced = false, bool after_demolish = false);
    void build_requested(BuildButton* button);
    void show_blueprints();
    void building_demolished(const engine::Ref<AdventureBuilding>& record);
    void close_construction_menu();

    // The screen's difficulty scroll position of a step.
    static float scroll_target(int64_t step);

    // --- parts (tests read them)
    // The screen's child nodes, made as it is built.
    struct Parts {
        RouteMap* route_map = nullptr;
        engine::Control* route_visuals = nullptr;
        std::array<TraverseOption*, CARDS> active_buttons{};
        AudioButton* boss_button = nullptr;
        AudioButton* loop_button = nullptr;
        LocalizedLabel* boss_label = nullptr;
        engine::Control* final_view = nullptr;
        AudioButton* back_button = nullptr;
        engine::ColorRect* background = nullptr;
        engine::ColorRect* travel_overlay = nullptr;
        engine::Control* intro = nullptr;
        engine::Control* building_row = nullptr;
        std::array<DisplayBuilding*, SLOTS> current_buildings{};
        engine::Control* construction_menu = nullptr;
        std::vector<BuildButton*> build_buttons;
        engine::Control* blueprint_list = nullptr;
        BuildingInfoPanel* info_panel = nullptr;
        engine::Control* item_panel = nullptr;
        engine::Control* free_item_holder = nullptr;
        engine::Control* popout_layer = nullptr;
        ItemManager* item_manager = nullptr;
    };
    const Parts& parts() const { return parts_; }

    engine::Node* reward_screen() const { return reward_screen_.get(); }
    int64_t free_items_shown = 0;

protected:
    void _ready() override;

private:
    Parts parts_;
    void build();
    void build_final_view();
    void build_buildings();
    void load_lists();
    engine::Task opening();
    engine::Task add_free_items(int64_t count);
    engine::Task intro_sequence();
    engine::Task slide_cards_in();
    engine::Task loop_route();
    void show_final_view();
    void set_scroll(float value);
    void scroll_to(float value, double seconds);
    void play_music(std::string_view name);
    TraverseOption* make_card(int64_t index);

    const Collaborators collaborators_;
    AdventureManager* adventure_ = nullptr;
    GameManager* game_manager_ = nullptr;
    engine::WeakRef<HUD> hud_;
    engine::WeakRef<engine::Node> reward_screen_;
    engine::WeakRef<engine::Node> reward_layer_;
    engine::Ref<engine::Tween> scroll_tween_;
    std::vector<engine::Ref<MapMod>> card_mods_;
    std::vector<engine::Ref<MapReward>> card_rewards_;
    std::vector<engine::Ref<AdventureMap>> card_maps_;
    bool intro_skipped_ = false;
    bool opened_ = false;
};

} // namespace game
