#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2i.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "interfaces/strategy_map_interface.h"
#include "resources/building.h"
#include "scenes/screens/screen_services.h"
#include "tile_world/map_data.h"
#include "tile_world/map_gen.h"

namespace engine {
class CanvasLayer;
class ColorRect;
class InputEvent;
class Label;
class SceneRegistry;
class TileMapLayer;
class Timer;
} // namespace engine

namespace game {

class BuildingNode;
class DifficultyManager;
class GameManager;
class HUD;
class OverworldEnemy;
class OverworldHero;
class PanZoomCamera;
class PathArrow;
class SaveSystem;
class StrategyMapState;

// The strategy map: a playable tile world. The hero walks where the player sends it ("overworld_move"
// on a cell) and takes the buildings it steps on; held collection buildings pay coins, wood or ore on
// the resource timer; roaming enemies leave the temples and the fortress to take points back, and
// meeting one starts a battle in the battle scene, which leads back here. Ruin spreads from the
// temples and the fortress, a difficulty clock rises, and fog of war hides what the hero, the home
// castle and the held points cannot see.
//
// Entered without a carry-over world it generates a new one (80 x 60, one temple); entered with one
// (after a battle, or from the main menu's slot loader) it shows that world and writes the save slot.
class StrategyMap : public engine::Node2D, public StrategyMapInterface {
public:
    static constexpr const char* PATH = "scenes/screens/strategy_map";
    // The name a developer opens it by: `rowguard --scene strategy_map`.
    static constexpr const char* SHORT_PATH = "strategy_map";
    static constexpr const char* MUSIC = "Map Screen";
    static constexpr int64_t hero_vision = 5;
    static constexpr int64_t castle_vision = 4;
    static constexpr int64_t captured_vision = 3;
    static constexpr std::array<engine::Vector2i, 3> map_sizes{{{80, 60}, {120, 80}, {160, 100}}};
    static constexpr int64_t chosen_map_size = 0;
    static constexpr int64_t min_initial_enemies = 10;
    static constexpr int64_t max_initial_enemies = 30;
    static constexpr int64_t FOG_FACTION = 0;
    // The timers' periods in seconds (the spawn timer's first; later ones are 30 - the difficulty tier).
    static constexpr double DIFFICULTY_SECONDS = 10.0;
    static constexpr double SPAWN_SECONDS = 30.0;
    static constexpr double RESOURCE_SECONDS = 5.0;
    static constexpr double VISION_SECONDS = 0.25;
    static constexpr double RUIN_SECONDS = 20.0;
    static constexpr int64_t BATTLE_SCENE_TRANSITION = 0;

    // What the composition root hands the screen as it makes it.
    struct Collaborators {
        ScreenServices services;
        std::shared_ptr<StrategyMapState> state;
        SaveSystem* saves = nullptr;
        // The record of every building type a world can hold, and the roaming enemies' record.
        std::vector<engine::Ref<Building>> building_resources;
        engine::Ref<OverworldRoamer> enemy_record;
        // The run's HUD (made under the given parent when the run has none yet).
        std::function<HUD*(engine::Node&)> run_hud;
        // The party a new world starts with when the game state has none.
        std::function<engine::Array()> starting_party;
        // The after-battle reward screen; it calls the given function once when the player leaves it.
        std::function<std::unique_ptr<engine::Node>(std::function<void()>)> make_reward_screen;
        std::function<void(std::string_view)> fade_to_scene;
    };
    explicit StrategyMap(Collaborators collaborators, std::string name = "StrategyMap");
    ~StrategyMap() override;
    const char* get_class_name() const override { return "StrategyMap"; }

    // --- State ----------------------------------------------------------------------------------
    int64_t width() const { return map_width_; }
    int64_t height() const { return map_height_; }
    engine::Ref<MapData> current_map;
    std::vector<uint8_t> opaque_mask;
    engine::Dictionary points_of_interest;
    std::vector<engine::Vector2i> temple_cells;
    engine::Vector2i home_castle{0, 0};
    std::vector<engine::WeakRef<BuildingNode>> buildings;
    std::vector<engine::WeakRef<OverworldEnemy>> enemies;
    std::vector<engine::Vector2i> initial_spawn_points;
    std::vector<engine::Vector2i> revealing_tiles;
    bool active = false;
    engine::Signal<> ready_to_continue;
    engine::Signal<> resource_tick;

    // --- Operations -----------------------------------------------------------------------------
    void spawn_map();
    OverworldEnemy* spawn_enemy(engine::Vector2i cell, engine::Vector2i target = engine::Vector2i(0, 0),
                                const engine::Dictionary& dictionary = engine::Dictionary());
    void try_to_spawn_roamer();
    void battle_finished();
    void window_finished(int64_t rations_change = 0);
    void building_clicked(BuildingNode* building);
    void meta_cell_changed(engine::Vector2i cell, const engine::Dictionary& data);
    bool save_game();
    engine::Array enemies_to_array() const;
    void spread_ruin();
    void claim_temple(engine::Vector2i cell);
    void load_map(const engine::Dictionary& world);
    void erase_map();
    // Refreshes the fog from every sight source.
    void _update_fow();
    // The battle map a battle on a cell of this tile type is fought on.
    int64_t battle_map_for(int32_t tile_type);
    // The cell under a point of the world's pixels, each coordinate divided by 16 toward zero.
    static engine::Vector2i cell_at(engine::Vector2 world_point);
    // The hero's order to the cell under the pointer, as "overworld_move" gives it.
    void order_hero_to(engine::Vector2 world_point);

    // --- StrategyMapInterface -------------------------------------------------------------------
    double get_cell_move_speed(engine::Vector2i cell) const override;
    void hero_touched_point(engine::Vector2i cell) override;
    void enemy_ended_at_point(engine::Vector2i cell) override;
    void start_battle(engine::Vector2i hero_cell, engine::Vector2i enemy_cell, engine::Node* enemy) override;
    void building_exited(engine::Node* building) override;
    engine::Ref<MapData> world() const override { return current_map; }
    const std::vector<uint8_t>& passability_mask() const override { return gen_.passability_mask; }
    const std::vector<float>& move_cost() const override { return gen_.move_cost; }
    int64_t map_width() const override { return map_width_; }
    int64_t map_height() const override { return map_height_; }

    // --- Parts (tests, the window test) ----------------------------------------------------------
    MapGen& generator() { return gen_; }
    OverworldHero* hero() const { return hero_; }
    PathArrow* arrow() const { return arrow_; }
    PanZoomCamera* camera() const { return camera_; }
    engine::TileMapLayer* world_layer() const { return world_layer_; }
    engine::TileMapLayer* fog_layer() const { return fog_layer_; }
    engine::TileMapLayer* memory_layer() const { return memory_layer_; }
    engine::Node2D* units() const { return units_; }
    engine::Node2D* building_holder() const { return building_holder_; }
    engine::Timer* difficulty_timer() const { return difficulty_timer_; }
    engine::Timer* spawn_timer() const { return spawn_timer_; }
    engine::Timer* resource_timer() const { return resource_timer_; }
    engine::Timer* vision_timer() const { return vision_timer_; }
    engine::Timer* ruin_timer() const { return ruin_timer_; }
    engine::Label* magnification_label() const { return magnification_; }
    engine::ColorRect* fade_layer() const { return fade_; }
    DifficultyManager* difficulty_manager() const { return difficulty_; }
    HUD* hud() const;
    StrategyMapState* state() const;
    const Collaborators& collaborators() const { return collaborators_; }
    bool battle_started() const { return battle_started_; }

protected:
    void _ready() override;
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    void build();
    void enter();
    void new_world();
    engine::Task enter_stored_world();
    void find_hud();
    void update_sources();
    void fow_render_and_sync_layers();
    void update_visibility();
    void _on_spawn_timer_timeout();
    void size_world(int64_t width, int64_t height);
    engine::Vector2i hero_start_cell() const;
    engine::Ref<Building> record_for(int64_t type) const;
    void mark_point(engine::Vector2i cell, int64_t owner, bool mark_building);

    const Collaborators collaborators_;
    int64_t map_width_ = 80;
    int64_t map_height_ = 60;
    MapGen gen_;
    bool battle_started_ = false;
    GameManager* gm_ = nullptr;
    engine::WeakRef<HUD> hud_;
    DifficultyManager* difficulty_ = nullptr;
    engine::Node2D* world_ = nullptr;
    engine::TileMapLayer* world_layer_ = nullptr;
    engine::TileMapLayer* memory_layer_ = nullptr;
    engine::TileMapLayer* fog_layer_ = nullptr;
    engine::Node2D* building_holder_ = nullptr;
    engine::Node2D* units_ = nullptr;
    PathArrow* arrow_ = nullptr;
    OverworldHero* hero_ = nullptr;
    std::array<engine::Node2D*, 4> borders_{};
    PanZoomCamera* camera_ = nullptr;
    engine::CanvasLayer* overlay_ = nullptr;
    engine::ColorRect* fade_ = nullptr;
    engine::Label* magnification_ = nullptr;
    engine::Timer* difficulty_timer_ = nullptr;
    engine::Timer* spawn_timer_ = nullptr;
    engine::Timer* resource_timer_ = nullptr;
    engine::Timer* vision_timer_ = nullptr;
    engine::Timer* ruin_timer_ = nullptr;
    // What the fog layer shows on each cell (0 nothing, 1 fog, 2 shroud), so a refresh rewrites only the
    // cells that changed.
    std::vector<uint8_t> fog_shown_;
};

} // namespace game
