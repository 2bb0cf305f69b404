#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/core/vector2i.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "resources/adventure_building.h"
#include "resources/char_class.h"
#include "scenes/screens/screen_services.h"

namespace engine {
class CanvasLayer;
class Control;
class InputEvent;
class SceneRegistry;
class Sprite2D;
class TileMapLayer;
class VBoxContainer;
} // namespace engine

namespace game {

class AdventureManager;
class AudioButton;
class BuildButton;
class BuildingScene;
class GameManager;
class HUD;
class ItemManager;
class PanZoomCamera;
class TraverseScreen;

// The party's base: a tile map around its castle where the player places buildings from the run's
// blueprints on ground of the right kind, pays for them, collects what they yield each time the party
// comes back, and tears them down again. The buildings widen the tavern's hero classes. From here the
// party sets out through the route screen, which the base holds.
//
// A developer opens it on its own: `rowguard --scene base`. Without a run going it resumes the saved
// adventure, or starts a new run.
class BaseScreen : public engine::Node2D {
public:
    static constexpr const char* PATH = "scenes/screens/base_screen";
    static constexpr const char* SHORT_PATH = "base";
    static constexpr const char* MUSIC = "Map Screen";
    static constexpr const char* VENTURE_MUSIC = "Traverse Theme";
    static constexpr const char* MAP_FILE = "resources/json/base_map.json";
    static constexpr const char* MISSING_RESOURCE = "Missing building resource for id: %s";
    static constexpr const char* CONTINUE_PLACING = "continue_placing";
    // A press that moves this many pixels or more is a drag (the camera pans), not a click.
    static constexpr float CLICK_DRAG_THRESHOLD_PX = 8.0f;
    // Only tiles of this source count as ground to build on.
    static constexpr int GROUND_SOURCE = 0;
    static constexpr int CELL = 16;
    static constexpr float ZOOM = 2.0f;
    static constexpr int PREVIEW_Z = 100;
    // The screen's own controls lie on this layer, and under the tavern while it is open.
    static constexpr int HUD_LAYER = 3;
    static constexpr int HUD_LAYER_UNDER_TAVERN = 1;
    static constexpr int ROUTE_LAYER = 2;
    // The HUD's bars take the top of the screen down to here: cards open below.
    static constexpr float HUD_TOP_CLEAR = 38.0f;
    // The preview's tint where the building cannot stand.
    static constexpr float REFUSED_G = 0.3f;
    static constexpr float REFUSED_B = 0.3f;
    // For each tile target (AdventureBuilding::TileTarget) the atlas cells that count as that ground.
    static const std::array<std::vector<engine::Vector2i>, AdventureBuilding::TILE_TARGET_COUNT> TARGET_TILES;

    // What the composition root hands the screen as it makes it.
    struct Collaborators {
        ScreenServices services;
        engine::WeakRef<AdventureManager> adventure;
        // The buildings offered, in order, and the castle that already stands.
        std::vector<engine::Ref<AdventureBuilding>> adventure_building_resources;
        engine::Ref<AdventureBuilding> castle;
        // The hero classes the tavern always offers.
        std::vector<engine::Ref<CharClass>> base_allowed_heroes;
        // The run's HUD (made under the given parent when the run has none yet), and the screen's item
        // manager over the run's items.
        std::function<HUD*(engine::Node&)> run_hud;
        std::function<std::unique_ptr<ItemManager>()> make_item_manager;
        // The after-battle reward screen; it calls the given function once, when the player leaves it.
        std::function<std::unique_ptr<engine::Node>(std::function<void()>)> make_reward_screen;
        // Called on entering when no run is going (the developer's entry): resumes or starts one.
        std::function<void()> begin_run;
        // The route screen the party ventures out on.
        std::function<std::unique_ptr<TraverseScreen>()> make_route;
    };

    explicit BaseScreen(Collaborators collaborators, std::string name = "BaseScreen");
    const Collaborators& collaborators() const { return collaborators_; }
    ~BaseScreen() override;
    const char* get_class_name() const override { return "BaseScreen"; }

    // --- Settings ----------------------------------------------------------------------------------
    // The base's size in cells; (0, 0): the used area of the tile map.
    engine::Vector2i map_size_tiles{0, 0};

    // --- State --------------------------------------------------------------------------------------
    // The placed buildings in order of placing (the castle is not among them).
    std::vector<BuildingScene*> current_buildings;
    bool placing() const { return placing_; }
    const engine::Ref<AdventureBuilding>& selected_building() const { return selected_building_; }
    engine::Vector2i hover_cell() const { return hover_cell_; }
    bool holding_shift = false;
    // The reward screen is open: no placing starts.
    bool busy = false;
    std::vector<std::string> allowed_heroes;

    // The reward screen has been left.
    engine::Signal<> continue_ready;

    // --- Operations -------------------------------------------------------------------------------
    void _on_venture_button_pressed();
    void _on_construct_button_pressed();
    void _on_traverse_screen_traversing();
    void _on_traverse_screen_went_back();
    void tavern_opened();
    void tavern_closed();
    void window_finished();
    void start_placing(BuildButton* building_button);
    void remove_building(BuildingScene* target_building);
    void cancel_placing();
    bool can_place_on_cell(engine::Vector2i cell) const;
    // Places the chosen building on a cell: false when it cannot stand there or cannot be paid.
    bool try_place_at_cell(engine::Vector2i cell);
    // The standing buildings' yields of one turn.
    void run_buildings();
    void check_allowed_heroes(bool force_update);
    // Writes the placed buildings into the run and saves the adventure.
    void save_placements();
    // The building standing on a cell (the castle too), or null.
    BuildingScene* building_at(engine::Vector2i cell) const;
    // The cell under a point of the screen, and the screen point of a cell's middle.
    engine::Vector2i cell_at_screen(engine::Vector2 screen) const;
    engine::Vector2 screen_position_of(engine::Vector2i cell) const;

    // --- Parts (tests) ------------------------------------------------------------------------------
    engine::TileMapLayer* tile_map() const { return tiles_; }
    BuildingScene* castle_building() const { return castle_; }
    engine::Sprite2D* preview() const { return preview_; }
    PanZoomCamera* camera() const { return camera_; }
    engine::CanvasLayer* hud_layer() const { return hud_layer_; }
    engine::Control* construct_panel() const { return construct_panel_; }
    std::vector<BuildButton*> build_buttons() const;
    BuildButton* build_button_for(const std::string& building_name) const;
    AudioButton* venture_button() const { return venture_; }
    AudioButton* construct_button() const { return construct_; }
    TraverseScreen* route_screen() const;
    ItemManager* item_manager() const;
    engine::Node* reward_screen() const { return reward_.get(); }
    HUD* hud() const;

protected:
    void _ready() override;
    void _process(double delta) override;
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    void build();
    void paint_map();
    void enter();
    void build_building_buttons();
    void spawn_saved_buildings();
    BuildingScene* put_building(const engine::Ref<AdventureBuilding>& record, engine::Vector2i cell);
    void update_preview_position_and_validity();
    void update_hover();
    void apply_build_effect(BuildingScene& building);
    void apply_destroy_effect(BuildingScene& building);
    void open_reward_screen();
    bool costs_met(const AdventureBuilding& record) const;
    static int64_t cell_key(engine::Vector2i cell);

    const Collaborators collaborators_;
    AdventureManager* adventure_ = nullptr;
    GameManager* gm_ = nullptr;
    engine::WeakRef<HUD> hud_;
    std::map<std::string, engine::Ref<AdventureBuilding>> building_lookup_;
    std::map<int64_t, BuildingScene*> occupied_;
    bool placing_ = false;
    engine::Ref<AdventureBuilding> selected_building_;
    engine::Vector2i hover_cell_{0, 0};
    bool lmb_down_ = false;
    bool lmb_dragging_ = false;
    engine::Vector2 lmb_down_pos_;
    engine::Vector2i lmb_down_cell_{0, 0};
    engine::Vector2 drag_camera_start_;
    engine::Vector2i castle_cell_{0, 0};
    engine::WeakRef<BuildingScene> hovered_;

    engine::TileMapLayer* tiles_ = nullptr;
    engine::Node2D* buildings_parent_ = nullptr;
    BuildingScene* castle_ = nullptr;
    engine::Sprite2D* preview_ = nullptr;
    PanZoomCamera* camera_ = nullptr;
    engine::CanvasLayer* hud_layer_ = nullptr;
    engine::Control* hud_root_ = nullptr;
    engine::Control* construct_panel_ = nullptr;
    engine::VBoxContainer* button_holder_ = nullptr;
    AudioButton* venture_ = nullptr;
    AudioButton* construct_ = nullptr;
    engine::CanvasLayer* route_layer_ = nullptr;
    engine::WeakRef<TraverseScreen> route_;
    engine::WeakRef<ItemManager> items_;
    engine::WeakRef<engine::Node> reward_;
    bool run_begun_here_ = false;
    bool entered_ = false;
    // The screen's process time since the placing began: the preview's pulse.
    double preview_seconds_ = 0.0;
};

} // namespace game
