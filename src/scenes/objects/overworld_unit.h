#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/core/vector2i.h"
#include "engine/nodes2d/node2d.h"
#include "tile_world/map_data.h"

namespace engine {
class AnimatedSprite2D;
class Area2D;
class Label;
class TextureCache;
} // namespace engine

namespace game {

class OverworldRoamer;
class PathArrow;
class StrategyMapInterface;

// A figure of the strategy map standing on one cell of the world at a time (its pixel position is
// 16 x its cell). It walks from cell to cell along a cheapest path, one step at a time: a step moves it
// linearly to the next cell over a step time taken from the cost of the cell it leaves, and it plays
// the walk animation of the step's direction. The cell (0, 0) stands for no cell: a unit whose next
// cell would be (0, 0) stops before it.
class OverworldUnit : public engine::Node2D {
public:
    static constexpr engine::Vector2i NO_CELL{0, 0};
    static constexpr float CELL = 16.0f;

    OverworldUnit(std::string name, double base_speed);
    ~OverworldUnit() override;

    // --- State (the Part's fields) ------------------------------------------------------------
    StrategyMapInterface* overworld_map = nullptr;
    double base_move_speed;
    double current_move_speed;
    engine::Vector2i grid_position{1, 1};
    bool moving = false;
    std::deque<engine::Vector2i> current_path;
    engine::Vector2i next_grid = NO_CELL;
    std::string current_direction = "None";
    // The world, from the first move order on; until then entering a cell does nothing.
    engine::Ref<MapData> current_map;

    // Sets the pixel position and the cell, then counts as entering the cell.
    void teleport(engine::Vector2i cell);
    virtual void move_order(engine::Vector2i target, const engine::Ref<MapData>& world,
                            const std::vector<uint8_t>& passable, const std::vector<float>& costs,
                            int64_t width, int64_t height) = 0;

    bool step_running() const { return step_.running; }
    // The step in progress: its cell and its time.
    engine::Vector2i step_target() const { return step_.target; }
    double step_duration() const { return step_.duration; }
    engine::AnimatedSprite2D* sprite() const { return sprite_; }
    // The animation of a direction name ("Left" -> "walk_left", ..., "None" -> "idle").
    static const char* animation_of(const std::string& direction);

protected:
    void _process(double delta) override;
    virtual void entered_new_cell() = 0;
    virtual void step_finished() = 0;
    virtual double step_time(double distance) = 0;
    // The enemy works out its cell from its position each frame while it walks; the hero does not.
    virtual bool tracks_cell() const { return false; }
    // Takes the next cell of the path, or ends the move.
    virtual void get_next_position();
    void set_direction(const std::string& direction);
    // The cells of a found path after the first (which becomes next_grid).
    void follow(const std::vector<engine::Vector2i>& path);

private:
    struct Step {
        bool running = false;
        engine::Vector2 from, to;
        engine::Vector2i target;
        double duration = 0.0;
        double elapsed = 0.0;
    };
    void start_step();
    Step step_;
    engine::AnimatedSprite2D* sprite_ = nullptr;
};

// The player's hero: moved by the player, it shows its planned path with the path arrow, takes each
// point it steps on, and starts a battle when it touches a roaming enemy.
class OverworldHero : public OverworldUnit {
public:
    static constexpr double BASE_MOVE_SPEED = 0.5;
    static constexpr uint32_t UNIT_LAYER = 1 << 1;

    // textures: where the figure's art is loaded.
    OverworldHero(std::string name, engine::TextureCache* textures);
    const char* get_class_name() const override { return "OverworldHero"; }

    // The path arrow layer (a setting: the screen hands it over).
    PathArrow* movement_arrow = nullptr;
    // The three developer labels, "Pos:", "Grid: " and "Next: " (optional).
    std::array<engine::Label*, 3> debug_labels{};

    void move_order(engine::Vector2i target, const engine::Ref<MapData>& world,
                    const std::vector<uint8_t>& passable, const std::vector<float>& costs, int64_t width,
                    int64_t height) override;
    engine::Area2D* overlap_area() const { return area_; }

protected:
    void _process(double delta) override;
    void entered_new_cell() override;
    void step_finished() override;
    double step_time(double distance) override;
    void get_next_position() override;

private:
    engine::Area2D* area_ = nullptr;
};

// A roaming enemy group: sent to a target point by the screen, it takes the point when its path is used
// up. Without a target it stands guard. Its dictionary form is what the save slot keeps.
class OverworldEnemy : public OverworldUnit {
public:
    static constexpr double BASE_MOVE_SPEED = 0.8;

    explicit OverworldEnemy(std::string name = "Enemy");
    const char* get_class_name() const override { return "OverworldEnemy"; }

    // Settings, carried in the dictionary; no battle reads them.
    int64_t wave_size = 4;
    int64_t additional_difficulty = 0;
    int64_t specific_biome = -1;
    engine::Array buffs;
    engine::Array debuffs;
    engine::Vector2i target_location = NO_CELL;

    // The look and settings of a roamer record.
    void apply_record(const OverworldRoamer& record, engine::TextureCache* textures);
    void move_order(engine::Vector2i target, const engine::Ref<MapData>& world,
                    const std::vector<uint8_t>& passable, const std::vector<float>& costs, int64_t width,
                    int64_t height) override;
    // move_order with the map's own world, masks and size.
    void move_to_location(engine::Vector2i target);
    engine::Dictionary to_dict() const;
    void from_dict(const engine::Dictionary& d);
    engine::Area2D* overlap_area() const { return area_; }

protected:
    void entered_new_cell() override;
    void step_finished() override;
    double step_time(double distance) override;
    bool tracks_cell() const override { return true; }
    void get_next_position() override;

private:
    engine::Area2D* area_ = nullptr;
};

} // namespace game
