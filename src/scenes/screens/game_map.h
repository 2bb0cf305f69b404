#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "resources/dialogue.h"
#include "resources/map_generator.h"
#include "resources/map_node.h"
#include "scenes/screens/screen_services.h"
#include "scenes/screens/shop_window.h"

namespace engine {
class AnimationPlayer;
class Camera2D;
class CanvasLayer;
class ColorRect;
class Control;
class InputEvent;
class Label;
class SceneRegistry;
class Sprite2D;
class Tween;
} // namespace engine

namespace game {

class AdventureWindow;
class AudioButton;
class GameManager;
class HUD;
class MapIcon;
class NodeMapState;

// The node map: a chart of places joined by climbing paths (MapGenerator's), shown as icons and
// lines. The player picks one of the nodes the party can reach and presses the enter button; the
// party travels there (through a night, eating its rations, after the first step), and the node opens
// what it holds: a battle in the battle scene (which leads back here), an event window with its dice,
// a shop window, or a camp that feeds and rests the party. Two counters show the party's rations and
// fatigue and count every change; the chart scrolls with the wheel and by dragging.
//
// Entered with no stored chart it makes a new one; entered with one (after a battle) it rebuilds it,
// shows the after-battle reward screen and goes on from the node the party fought on.
class GameMap : public engine::Node2D {
public:
    static constexpr const char* PATH = "scenes/screens/game_map";
    // The name a developer opens it by: `rowguard --scene node_map --seed N`.
    static constexpr const char* SHORT_PATH = "node_map";
    static constexpr const char* MUSIC = "Map Screen";
    static constexpr const char* NIGHT_MUSIC = "Night Ambience";
    static constexpr float SCROLL_SPEED = 25.0f;
    static constexpr double TRAVEL_TIME = 3.0;
    static constexpr float TRAVEL_ZOOM = 1.2f;
    static constexpr double FINISH_SECONDS = 1.0;
    static constexpr double SLIDE_SECONDS = 0.5;
    static constexpr float CHANGE_SLIDE_OUT = 120.0f;
    static constexpr double FATIGUE_SECONDS = 1.0;
    static constexpr double CAMP_RATIONS_PER_HERO = 1.5;
    // Where the chart stands in the world: its middle column over x = 0.
    static constexpr float CHART_X = -MapGenerator::X_DIST * float(MapGenerator::MAP_WIDTH / 2);
    // Where the party waits before its first step.
    static constexpr float START_Y = 48.0f;
    // The counters' resting places on the screen and the change labels' stop beside them.
    static constexpr float COUNTER_X = 8.0f;
    static constexpr float RATIONS_Y = 228.0f;
    static constexpr float FATIGUE_Y = 246.0f;
    static constexpr float CHANGE_X = 56.0f;

    // What the composition root hands the screen as it makes it.
    struct Collaborators {
        ScreenServices services;
        std::shared_ptr<NodeMapState> state;
        // The events' dialogues and their pictures, in the same order.
        std::vector<engine::Ref<Dialogue>> event_list;
        std::vector<std::string> event_images;
        // The shops a shop node can open, each with its stock.
        std::vector<ShopStock> shops;
        // The run's HUD (made under the given parent when the run has none yet).
        std::function<HUD*(engine::Node&)> run_hud;
        // The party a new chart starts with when the game state has none.
        std::function<engine::Array()> starting_party;
        // The after-battle reward screen; it calls the given function once, with the rations it gained,
        // when the player leaves it.
        std::function<std::unique_ptr<engine::Node>(std::function<void(int64_t)>)> make_reward_screen;
        std::function<void(std::string_view)> fade_to_scene;
    };
    explicit GameMap(Collaborators collaborators, std::string name = "GameMap");
    ~GameMap() override;
    const char* get_class_name() const override { return "GameMap"; }

    // --- State ------------------------------------------------------------------------------------
    MapGenerator::Chart map_data;
    int64_t rows_passed = 0;
    engine::Ref<MapNode> last_map_selected;
    engine::WeakRef<MapIcon> last_icon;
    float camera_edge_y = MapGenerator::Y_DIST * float(MapGenerator::ROWS - 1);
    // -1: no target (the follow stops).
    float camera_target_y = -1.0f;
    bool camera_unlocked = true;
    int64_t current_rations = 0;
    int64_t current_fatigue = 0;
    bool rations_changing = false;
    bool held_down = false;
    float input_saved_y = 0.0f;
    // A node type above 0: every node entered acts as that type (a developer's setting).
    int64_t debug = 0;

    engine::Signal<> ration_change_ready;

    // --- Operations -------------------------------------------------------------------------------
    // The game state's notices.
    void rations_changed(int64_t new_amount);
    void fatigue_changed(int64_t new_amount);
    void _on_map_selected(MapNode* target_map, MapIcon* sender);
    void _on_enter_map_button_pressed();
    void after_battle_screen_left(int64_t rations_gained);
    // A signed change shown on a counter, stored in the game state's rations or fatigue.
    engine::Task change_rations(int64_t amount);
    engine::Task change_fatigue(int64_t amount);
    engine::Task move_to_map_node(engine::WeakRef<MapIcon> target, bool direct_travel, bool sundown);
    engine::Task night_time();
    void enter_map();
    void finished_map();
    void unlock_next_maps();
    // Counts a label from one number to another, with the tick sound of audio_index (-1: none).
    engine::Task animate_label_change(engine::Label* label, int64_t start_value, int64_t end_value,
                                      bool show_prefix, int64_t audio_index, double duration);
    // The counting time of a rations change: |amount| / 10 s, from 2 up to 3.
    static double rations_change_seconds(int64_t amount);
    // The rations a camp gives a party of hero_count.
    static int64_t camp_rations(int64_t hero_count);

    // --- Parts (tests, the window test) ------------------------------------------------------------
    const std::vector<MapIcon*>& icons() const { return icons_; }
    MapIcon* icon_of(const MapNode* node) const;
    engine::Camera2D* camera() const { return camera_; }
    engine::Sprite2D* party_marker() const { return marker_; }
    engine::Sprite2D* campfire() const { return campfire_; }
    engine::ColorRect* night_overlay() const { return night_; }
    engine::AnimationPlayer* day_night() const { return day_night_; }
    engine::Label* rations_counter() const { return rations_label_; }
    engine::Label* fatigue_counter() const { return fatigue_label_; }
    engine::Label* rations_change_label() const { return rations_change_; }
    engine::Label* fatigue_change_label() const { return fatigue_change_; }
    AudioButton* enter_button() const { return enter_button_; }
    engine::Control* window_container() const { return windows_; }
    engine::Node2D* path_lines() const { return lines_; }
    AdventureWindow* open_window() const;
    HUD* hud() const;
    NodeMapState* state() const;
    const Collaborators& collaborators() const { return collaborators_; }
    bool travelling() const { return travelling_; }
    // The screen position of a node's icon (where a click picks it).
    engine::Vector2 screen_position_of(const MapNode* node) const;

protected:
    void _ready() override;
    void _process(double delta) override;
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    void build();
    void build_counters();
    void build_day_night();
    void find_hud();
    void new_chart();
    void rebuild_stored_chart();
    void show_map();
    void store_map();
    void set_icons_pickable(bool pickable);
    void show_counter_values();
    engine::Task travel_to_picked();
    engine::Task camp();
    void open_event();
    void open_shop();
    void window_opened(AdventureWindow* window);
    void enter_battle();
    engine::Task slide(engine::Control* label, float to_x);
    MapNode* node_for(int64_t type) const;

    const Collaborators collaborators_;
    GameManager* gm_ = nullptr;
    engine::WeakRef<HUD> hud_;
    bool travelling_ = false;
    int64_t rations_target_ = 0;
    int64_t fatigue_target_ = 0;
    engine::Node2D* chart_ = nullptr;
    engine::Node2D* lines_ = nullptr;
    engine::Node2D* icon_layer_ = nullptr;
    engine::Node2D* backdrop_ = nullptr;
    engine::Sprite2D* marker_ = nullptr;
    engine::Sprite2D* campfire_ = nullptr;
    engine::Camera2D* camera_ = nullptr;
    engine::CanvasLayer* night_layer_ = nullptr;
    engine::ColorRect* night_ = nullptr;
    engine::AnimationPlayer* day_night_ = nullptr;
    engine::CanvasLayer* counter_layer_ = nullptr;
    engine::Label* rations_label_ = nullptr;
    engine::Label* fatigue_label_ = nullptr;
    engine::Label* rations_change_ = nullptr;
    engine::Label* fatigue_change_ = nullptr;
    AudioButton* enter_button_ = nullptr;
    engine::CanvasLayer* window_layer_ = nullptr;
    engine::Control* windows_ = nullptr;
    std::vector<MapIcon*> icons_;
};

} // namespace game
