#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/connection.h"
#include "engine/core/ref_counted.h"
#include "engine/nodes2d/node2d.h"
#include "resources/adventure_map.h"
#include "resources/char_class.h"
#include "resources/item_resource.h"
#include "resources/map_mod.h"
#include "scenes/screens/screen_services.h"
#include "services/game_manager.h"

namespace engine {
class CanvasLayer;
class CheckBox;
class ColorRect;
class Control;
class HSlider;
class SceneRegistry;
class GridContainer;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class AudioButton;
class QuestBox;
class DiffMeter;
class EndlessPreview;
class MapDifficultyIndicator;
class GameManager;
class ItemIcon;
class LocalizedLabel;
class StartingParty;
class SteamManager;

// Where every run is set up: battle or adventure; in battle the map (the normal maps, the endless map,
// the daily run), the difficulty step and the options turbo, boss rush and automatic mode, with a
// preview of what they change; the starting party and its five loadouts; the item disables. Start
// writes the run's set-up into the game state, creates the starting heroes and fades to the battle.
//
// The daily run is the same for every player on one UTC day: its seed is the date, its difficulty and
// its two modifiers are the first draws of the seeded battle stream.
class PartyScreen : public engine::Node2D {
public:
    static constexpr const char* PATH = "scenes/screens/party_screen";
    static constexpr const char* LISTS_PATH = "res://resources/party/party_lists.json";
    static constexpr const char* BATTLE_SCENE = "scenes/screens/battle_scene";
    static constexpr const char* ROUTE_SCENE = "scenes/screens/traverse_screen";
    static constexpr const char* MUSIC = "Main Menu Relaxed";
    // Why the Adventure toggle is locked: the game has no route screen to start one on.
    static constexpr const char* ADVENTURE_LOCKED_TOOLTIP = "PARTY_ADVENTURE_LOCKED";
    static constexpr int64_t STARTING_LEVEL = 3;
    static constexpr int64_t ENDLESS_MAP = 99;
    static constexpr int64_t DAILY_MAP = 100;
    static constexpr const std::array<int64_t, 10>& STEP_ADDITIONS = GameManager::DIFFICULTY_STEP_ADDITIONS;
    static constexpr int64_t NORMAL_STEPS = GameManager::BATTLE_STEPS;
    static constexpr int64_t ENDLESS_STEPS = GameManager::ENDLESS_STEPS;
    static constexpr int64_t FIRST_DAILY_GEM_BONUS = 5;
    static constexpr int64_t START_COINS = 100;
    static constexpr int64_t ADVENTURE_COINS = 150;
    static constexpr int64_t BASE_SUPPLY = GameManager::RUN_BASE_SUPPLY;
    // Classes that only come into a battle as summons: never in the roster.
    static constexpr std::array<std::string_view, 1> SUMMON_ONLY{"TURRET_CLASS_NAME"};

    // One map lock: the achievement that opens the map and the tooltip of its locked button.
    struct MapLock {
        int64_t map_id;
        const char* achievement;
        const char* tooltip;
    };
    static constexpr std::array<MapLock, 10> MAP_LOCKS{{
        {2, "map_1_quest2", "MAP2_UNLOCK_REQUIREMENT"},
        {3, "map_2_quest2", "MAP3_UNLOCK_REQUIREMENT"},
        {4, "map_3_quest2", "MAP4_UNLOCK_REQUIREMENT"},
        {5, "map_4_quest2", "MAP5_UNLOCK_REQUIREMENT"},
        {7, "map_5_quest2", "MAP6_UNLOCK_REQUIREMENT"},
        {8, "map_7_quest2", "MAP7_UNLOCK_REQUIREMENT"},
        {9, "map_8_quest2", "MAP8_UNLOCK_REQUIREMENT"},
        {10, "map_9_quest2", "MAP9_UNLOCK_REQUIREMENT"},
        {11, "map_10_quest2", "MAP10_UNLOCK_REQUIREMENT"},
        {1, "", ""},
    }};
    // The achievements that open difficulty steps 2 to 5.
    static constexpr std::array<const char*, 4> STEP_LOCKS{"map_2_quest2", "map_4_quest2", "map_7_quest2",
                                                           "map_9_quest2"};
    static constexpr std::array<int64_t, 10> DAILY_WEIGHTS{4, 4, 4, 3, 2, 2, 1, 1, 1, 1};

    // Whether a map button is open, and the tooltip of a locked one ("" when open or without one).
    struct MapAccess {
        bool open;
        std::string tooltip;
    };
    static MapAccess map_access(int64_t map_id, const engine::Dictionary& achievements, bool store_ready);
    // The highest difficulty step the achievements open (1 to 5).
    static int64_t max_step_for(const engine::Dictionary& achievements);

    explicit PartyScreen(ScreenServices services);
    ~PartyScreen() override;
    const char* get_class_name() const override { return "PartyScreen"; }

    // --- Lists of the layout ----------------------------------------------------------------------
    std::vector<engine::Ref<AdventureMap>> maps;
    engine::Ref<AdventureMap> endless_map;
    // The items the disable screen offers, in display order (their names are listed in the data file).
    std::vector<engine::Ref<ItemResource>> item_disable_list;
    std::vector<engine::Ref<CharClass>> all_heroes;
    std::vector<engine::Ref<CharClass>> unlocked_heroes;
    std::vector<engine::Ref<MapMod>> daily_mods_override;
    std::vector<engine::Ref<MapMod>> daily_mods_negative;
    std::vector<engine::Ref<MapMod>> daily_mods_neutral;

    // --- Working state ----------------------------------------------------------------------------
    engine::Ref<AdventureMap> current_map_resource;
    int64_t current_map = 1;
    int64_t max_difficulty_unlocked = 1;
    std::vector<engine::Ref<CharClass>> locked_heroes;
    int64_t max_item_disables = 0;
    int64_t item_disables_remaining = 0;
    engine::Array disabled_item_list;
    int64_t daily_diff = 1;
    bool first_daily = false;
    std::array<engine::Ref<MapMod>, 2> daily_mods;
    std::array<std::string, 2> daily_mod_texts;
    bool showing_party = false;

    // --- Operations --------------------------------------------------------------------------------
    void new_map_selected(const engine::Ref<AdventureMap>& target_map);
    void get_max_diff();
    void set_stats();
    void set_item_disables();
    void item_disable_or_enable(bool new_request, ItemIcon* target_icon);
    void generate_heroes();
    void got_player_rank(bool found, int64_t rank, int64_t score);
    static void remove_duplicates(engine::Array& arr);
    // The daily difficulty and modifiers of the seeded streams (the draws of a daily map choice).
    void draw_daily();
    // The description of a daily modifier translated in texts: "amt" becomes twice its default value.
    static std::string daily_mod_description(const engine::TranslationServer& texts, const MapMod& mod);

    void _on_start_button_pressed();
    void _on_back_button_pressed();
    void _on_battle_toggled(bool toggled_on);
    void _on_adventure_toggled(bool toggled_on);
    void _on_turbo_checkbox_toggled(bool toggled_on);
    void _on_boss_rush_checkbox_toggled(bool toggled_on);
    void _on_automode_toggled(bool toggled_on);
    void _on_diff_slider_value_changed(double value);
    void _on_return_to_map_list_pressed();
    void _on_show_quests_toggled(bool toggled_on);
    void _on_show_leaderboard_pressed();
    void _on_expand_party_button_pressed();
    void _on_close_button_pressed();
    void _on_new_starting_party_is_roster_valid(bool valid, bool modded);
    void _on_new_starting_party_disabled_items_changed(engine::Array new_list);

    // --- Layout -------------------------------------------------------------------------------------
    // The screen's child nodes, made as it is built.
    struct Parts {
        StartingParty* starting_party = nullptr;
        AudioButton* battle_toggle = nullptr;
        AudioButton* adventure_toggle = nullptr;
        AudioButton* start_button = nullptr;
        AudioButton* back_button = nullptr;
        engine::Control* battle_content = nullptr;
        engine::Control* adventure_content = nullptr;
        engine::Control* map_list = nullptr;
        engine::Control* map_panel = nullptr;
        engine::Control* mode_options = nullptr;
        engine::Control* daily_panel = nullptr;
        // The daily battle's panel: its date, time left, rank, difficulty and modifiers.
        struct Daily {
            LocalizedLabel* date_label = nullptr;
            LocalizedLabel* time_label = nullptr;
            LocalizedLabel* rank_label = nullptr;
            LocalizedLabel* diff_label = nullptr;
            DiffMeter* diff_meter = nullptr;
            std::array<LocalizedLabel*, 2> mod_labels{};
            std::array<engine::TextureRect*, 2> mod_icons{};
        };
        Daily daily;
        engine::ColorRect* block_box = nullptr;
        std::vector<AudioButton*> map_buttons;
        // The chosen map's panel: its name and picture, the difficulty and the battle modes.
        struct SelectedMap {
            LocalizedLabel* map_name_label = nullptr;
            engine::TextureRect* map_picture = nullptr;
            engine::HSlider* diff_slider = nullptr;
            LocalizedLabel* diff_label = nullptr;
            std::array<engine::Control*, 4> diff_locks{};
            engine::CheckBox* turbo_box = nullptr;
            engine::CheckBox* boss_rush_box = nullptr;
            engine::CheckBox* automode_box = nullptr;
            std::array<engine::Control*, 3> mode_locks{};
        };
        SelectedMap selected_map;
        AudioButton* return_to_map_list = nullptr;
        AudioButton* show_quests = nullptr;
        AudioButton* show_leaderboard = nullptr;
        QuestBox* quest_box = nullptr;
        std::array<LocalizedLabel*, 6> stat_labels{};
        MapDifficultyIndicator* map_difficulty_indicator = nullptr;
        EndlessPreview* endless_preview = nullptr;
        // The screen that takes items out of the run's shop: its grid of item icons and its allowance.
        struct ItemDisable {
            engine::Control* screen = nullptr;
            engine::GridContainer* grid = nullptr;
            LocalizedLabel* allowance_label = nullptr;
            std::vector<ItemIcon*> icons;
        };
        ItemDisable item_disable;
    };
    const Parts& parts() const { return parts_; }

protected:
    void _ready() override;
    void _exit_tree() override;

private:
    Parts parts_;
    GameManager* gm() const;
    SteamManager* steam() const;
    void load_lists();
    void build_layout();
    // The backdrop, the party strip and the party with its roster.
    void build_party();
    // The mode toggles, Back and Start, and the two modes' content areas.
    void build_top_bar(engine::Control* root);
    // The chosen map's picture, name and buttons.
    void build_map_panel();
    // The difficulty slider with its locks and the turbo, boss-rush and automode boxes.
    void build_mode_options();
    // The daily run's date, time, rank, difficulty and mods.
    void build_daily_panel();
    // What the difficulty and turbo change, veiled until a map is chosen.
    void build_stats_preview();
    void build_map_and_quest_lists();
    // The item-disable window over the dimmed screen.
    void build_item_disable_screen(engine::Control* root);
    void add_map_button(const engine::Ref<AdventureMap>& map, bool open, const std::string& tooltip);
    void set_start(bool enabled, const std::string& tooltip);
    bool party_ready() const;
    void restore_boxes(bool with_difficulty);
    void fade_to(const std::string& path);
    void show_preview();
    int64_t slider_step() const;
    // Disables or enables one icon's item within the allowance; false when nothing changed.
    bool toggle_item(bool disable, ItemIcon* icon);
    void show_item_allowance();

    const ScreenServices services_;
    // The game's catalogue, handed over with the services.
    const engine::TranslationServer& texts() const;
    bool started_ = false;
    engine::Control* ui_root_ = nullptr;
    engine::Control* stats_preview_ = nullptr;
    engine::Connection rank_connection_;
};

} // namespace game
