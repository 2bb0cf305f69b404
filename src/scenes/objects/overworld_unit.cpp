/*
 * Walks figures over the strategy map one cell at a time. A move order finds a path and stores it
 * in next_grid and current_path; _process then moves the pixel position along the running step,
 * and when the step ends, step_finished takes the next cell through get_next_position. The base
 * class drives this loop, while the hero and the enemy decide through the virtual methods how long
 * a step takes, when grid_position changes and what the map is told. The map pointer is set from
 * outside; without it, entering a cell has no effect.
 */
#include "scenes/objects/overworld_unit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/string_name.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/ui/label.h"
#include "interfaces/strategy_map_interface.h"
#include "resources/building.h"
#include "scenes/objects/overworld_art.h"
#include "scenes/objects/path_arrow.h"
#include "tile_world/grid_utils.h"

namespace game {

using engine::Vector2;
using engine::Vector2i;

namespace {

// Centred in a 16-pixel cell, the circle spans pixels 3 to 13, so two units resting in
// neighbouring cells do not overlap.
constexpr float AREA_RADIUS = 5.0f;

// The cell under a pixel position, each coordinate divided by 16 and truncated toward zero.
Vector2i cell_of(const Vector2& p) {
    return Vector2i(int32_t(p.x / OverworldUnit::CELL), int32_t(p.y / OverworldUnit::CELL));
}

Vector2 pixel_of(Vector2i cell) {
    return Vector2(float(cell.x) * OverworldUnit::CELL, float(cell.y) * OverworldUnit::CELL);
}

engine::Area2D* make_area(engine::Node2D& owner) {
    auto* area = owner.create_child<engine::Area2D>("OverlapArea");
    // A unit's position is the top left corner of its cell, so (8, 8) is the middle.
    area->set_position(Vector2(8, 8));
    area->create_child<engine::CollisionShape2D>("Shape")->set_shape(engine::Shape2D::circle(AREA_RADIUS));
    return area;
}

std::string vector_text(const Vector2& v) {
    return "(" + std::to_string(int(v.x)) + ", " + std::to_string(int(v.y)) + ")";
}

std::string vector_text(const Vector2i& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

} // namespace

// --- Unit -------------------------------------------------------------------------------------------

OverworldUnit::OverworldUnit(std::string name, double base_speed)
    : engine::Node2D(std::move(name)), base_move_speed(base_speed), current_move_speed(base_speed) {
    sprite_ = create_child<engine::AnimatedSprite2D>("Sprite");
    sprite_->set_position(Vector2(8, 8));
    set_process(true);
}

OverworldUnit::~OverworldUnit() = default;

const char* OverworldUnit::animation_of(const std::string& direction) {
    if (direction == "Left") return "walk_left";
    if (direction == "Right") return "walk_right";
    if (direction == "Down") return "walk_down";
    if (direction == "Up") return "walk_up";
    return "idle";
}

void OverworldUnit::set_direction(const std::string& direction) {
    // Keeping the same direction returns early, so a straight walk does not start its animation
    // anew at each cell.
    if (direction == current_direction) return;
    current_direction = direction;
    if (sprite_->get_sprite_frames()) sprite_->play(engine::StringName(animation_of(direction)));
}

void OverworldUnit::teleport(Vector2i cell) {
    set_position(pixel_of(cell));
    // The cell must be set before entered_new_cell, which looks up the map by grid_position.
    grid_position = cell;
    entered_new_cell();
}

// The path must not be empty, since front() and begin() + 1 need an element; both move orders
// return earlier when no path is found.
void OverworldUnit::follow(const std::vector<Vector2i>& path) {
    current_path.assign(path.begin() + 1, path.end());
    next_grid = path.front();
}

void OverworldUnit::get_next_position() {
    if (!current_path.empty()) {
        next_grid = current_path.front();
        current_path.pop_front();
        return;
    }
    // The path is used up: with moving false and next_grid at NO_CELL, _process starts no further
    // step, and "None" brings back the idle animation.
    moving = false;
    next_grid = NO_CELL;
    set_direction("None");
}

void OverworldUnit::start_step() {
    const Vector2 target = pixel_of(next_grid);
    const Vector2 here = get_position();
    // The horizontal difference is tested first, so it decides when both differ. A step on the
    // spot matches no branch and keeps the current direction.
    if (target.x < here.x)
        set_direction("Left");
    else if (target.x > here.x)
        set_direction("Right");
    else if (target.y > here.y)
        set_direction("Down");
    else if (target.y < here.y)
        set_direction("Up");
    // A new step replaces a running one.
    step_ = Step{true, here, target, next_grid, 0.0, 0.0};
    step_.duration = step_time(double((target - here).length()));
}

void OverworldUnit::_process(double delta) {
    if (step_.running) {
        step_.elapsed += delta;
        // Testing the end first also keeps the division below valid: it is reached only when
        // elapsed is less than duration, so a duration of 0 never divides.
        if (step_.elapsed >= step_.duration) {
            set_position(step_.to);
            // The step is marked as ended before step_finished runs, so a hero's move order given
            // from in there starts at grid_position, not at next_grid.
            step_.running = false;
            step_finished();
        } else {
            const float t = float(step_.elapsed / step_.duration);
            set_position(step_.from + (step_.to - step_.from) * t);
        }
    }
    if (!moving || next_grid == NO_CELL) return;
    // Because cell_of truncates, a unit halfway between x = 32 and x = 48 counts as being in
    // column 2, whichever way it walks.
    if (tracks_cell()) grid_position = cell_of(get_position());
    if (step_.running) return;
    // The next step begins in the same frame in which the last one ended, but its first movement
    // comes with the next frame.
    start_step();
}

// --- Hero -------------------------------------------------------------------------------------------

OverworldHero::OverworldHero(std::string name, engine::TextureCache* textures)
    : OverworldUnit(std::move(name), BASE_MOVE_SPEED) {
    sprite()->set_sprite_frames(OverworldArt::walker_frames(OverworldArt::HERO_STRIP, textures));
    sprite()->play("idle");
    area_ = make_area(*this);
    // The hero's area only looks for others and the enemy's area is only found, so a contact is
    // reported once, on the hero's side.
    area_->set_collision_layer(0);
    area_->set_collision_mask(UNIT_LAYER);
    area_->area_entered.connect(this, [this](engine::Area2D* other) {
        // Areas whose parent is not an enemy are ignored. During a step the hero's grid_position
        // is still the cell being left, and that is the cell passed to the battle.
        auto* enemy = other != nullptr ? dynamic_cast<OverworldEnemy*>(other->get_parent()) : nullptr;
        if (enemy != nullptr && overworld_map != nullptr)
            overworld_map->start_battle(grid_position, enemy->grid_position, enemy);
    });
}

void OverworldHero::entered_new_cell() {
    if (!current_map || overworld_map == nullptr) return;
    overworld_map->hero_touched_point(grid_position);
    // Despite its name, this is a time per cell: a larger factor makes the hero slower. A factor
    // of 2 gives 0.5 * 2 = 1.0 for a full step.
    current_move_speed = base_move_speed * overworld_map->get_cell_move_speed(grid_position);
}

double OverworldHero::step_time(double distance) {
    // The time shrinks with the distance: 8 pixels take half of current_move_speed. The lower
    // bound keeps a step on the spot nearly instant but above 0, and the upper one stops a longer
    // distance from costing more than one cell.
    return current_move_speed * std::clamp(distance / double(CELL), 0.0001, 1.0);
}

void OverworldHero::step_finished() {
    // The cell is updated first, then entered, then the next one is taken, so the following step
    // is timed by the cost of the cell just reached.
    grid_position = step_target();
    entered_new_cell();
    get_next_position();
}

void OverworldHero::get_next_position() {
    // The arrow advances only while cells remain, and this must be asked before the base method
    // removes the front one.
    if (!current_path.empty() && movement_arrow != nullptr) movement_arrow->advance_arrow_path();
    OverworldUnit::get_next_position();
}

void OverworldHero::move_order(Vector2i target, const engine::Ref<MapData>& world,
                               const std::vector<uint8_t>& passable, const std::vector<float>& costs,
                               int64_t width, int64_t height) {
    current_map = world;
    // A running step always ends in its cell: the new path starts there.
    const Vector2i from = step_running() ? next_grid : grid_position;
    const std::vector<Vector2i> path = GridUtils::fastest_path(from, target, width, height, passable, costs);
    // No path: the arrow goes and the hero stops. A running step still ends in its cell, where the
    // empty path ends the move; a standing hero makes one nearly instant step on the spot with the
    // same result.
    if (path.empty()) {
        if (movement_arrow != nullptr) movement_arrow->remove_arrow();
        current_path.clear();
        next_grid = grid_position;
        moving = true;
        return;
    }
    if (movement_arrow != nullptr) movement_arrow->paint_arrow_path(path);
    const bool was_moving = moving;
    follow(path);
    // A standing hero at (3, 4) with the path (3, 4), (4, 4) is already in the first cell, so it
    // is skipped and next_grid becomes (4, 4). During a running step the first cell is that step's
    // target and is left in place, as step_finished will move on from it.
    if (!was_moving && grid_position == next_grid) get_next_position();
    moving = next_grid != NO_CELL;
}

void OverworldHero::_process(double delta) {
    OverworldUnit::_process(delta);
    // Each label may be null by itself. They are written after the base update and so show this
    // frame's state.
    if (debug_labels[0] != nullptr) debug_labels[0]->set_text("Pos:" + vector_text(get_position()));
    if (debug_labels[1] != nullptr) debug_labels[1]->set_text("Grid: " + vector_text(grid_position));
    if (debug_labels[2] != nullptr) debug_labels[2]->set_text("Next: " + vector_text(next_grid));
}

// --- Enemy ------------------------------------------------------------------------------------------

OverworldEnemy::OverworldEnemy(std::string name) : OverworldUnit(std::move(name), BASE_MOVE_SPEED) {
    area_ = make_area(*this);
    area_->set_monitoring(false);
    area_->set_collision_layer(OverworldHero::UNIT_LAYER);
    area_->set_collision_mask(0);
}

void OverworldEnemy::apply_record(const OverworldRoamer& record, engine::TextureCache* textures) {
    wave_size = record.wave_size;
    additional_difficulty = record.additional_difficulty;
    specific_biome = record.specific_biome;
    // Both lists are started afresh, so applying a second record replaces the first one's entries
    // instead of adding to them.
    buffs = engine::Array();
    for (const std::string& b : record.buffs)
        buffs.push_back(b);
    debuffs = engine::Array();
    for (const std::string& d : record.debuffs)
        debuffs.push_back(d);
    sprite()->set_sprite_frames(OverworldArt::walker_frames("res://" + record.roamer_texture, textures));
    sprite()->play("idle");
}

void OverworldEnemy::entered_new_cell() {
    if (!current_map || overworld_map == nullptr) return;
    current_move_speed = base_move_speed * overworld_map->get_cell_move_speed(grid_position);
}

// The distance is ignored, so a step on the spot also lasts the full time: with a cell factor of
// 1.5 it is 0.8 * 1.5 = 1.2.
double OverworldEnemy::step_time(double) {
    // The enemy enters the cell it is leaving first, then takes the whole step time.
    entered_new_cell();
    return current_move_speed;
}

void OverworldEnemy::step_finished() {
    get_next_position();
}

void OverworldEnemy::get_next_position() {
    // An empty path means the walk is over; the map is told while moving and next_grid still hold
    // their old values, which the base method then clears.
    if (current_path.empty() && overworld_map != nullptr)
        overworld_map->enemy_ended_at_point(target_location);
    OverworldUnit::get_next_position();
}

void OverworldEnemy::move_order(Vector2i target, const engine::Ref<MapData>& world,
                                const std::vector<uint8_t>& passable, const std::vector<float>& costs,
                                int64_t width, int64_t height) {
    if (grid_position == target_location) return;
    target_location = target;
    current_map = world;
    const std::vector<Vector2i> path =
        GridUtils::fastest_path(grid_position, target, width, height, passable, costs);
    if (path.empty()) {
        // A target out of reach: one full step on the spot, then the move ends there.
        current_path.clear();
        next_grid = grid_position;
        moving = true;
        return;
    }
    const bool was_moving = moving;
    follow(path);
    // Skipping the first cell matters more here than for the hero: a standing enemy would
    // otherwise wait a whole step time before setting off.
    if (!was_moving && grid_position == next_grid) get_next_position();
    moving = next_grid != NO_CELL;
}

void OverworldEnemy::move_to_location(Vector2i target) {
    if (overworld_map == nullptr) return;
    move_order(target, overworld_map->world(), overworld_map->passability_mask(), overworld_map->move_cost(),
               overworld_map->map_width(), overworld_map->map_height());
}

// The arrays are copied deeply, so later changes to the enemy do not reach the saved dictionary.
// The path and the running step are not stored; from_dict finds a path again from the target.
engine::Dictionary OverworldEnemy::to_dict() const {
    return engine::Dictionary{{"cell", grid_position},
                              {"wave_size", wave_size},
                              {"additional_difficulty", additional_difficulty},
                              {"specific_biome", specific_biome},
                              {"buffs", buffs.duplicate(true)},
                              {"debuffs", debuffs.duplicate(true)},
                              {"target_location", target_location}};
}

// Missing numbers and a missing cell keep their current values, while missing lists become empty
// and a missing target means none. Only grid_position is restored, not the pixel position.
// overworld_map must be set beforehand, or the walk to the target is not taken up again.
void OverworldEnemy::from_dict(const engine::Dictionary& d) {
    grid_position = d.get("cell", grid_position).as_vector2i();
    wave_size = d.get("wave_size", wave_size).as_int();
    additional_difficulty = d.get("additional_difficulty", additional_difficulty).as_int();
    specific_biome = d.get("specific_biome", specific_biome).as_int();
    const engine::Variant b = d.get("buffs"), db = d.get("debuffs");
    buffs = b.is_array() ? b.as_array().duplicate(true) : engine::Array();
    debuffs = db.is_array() ? db.as_array().duplicate(true) : engine::Array();
    target_location = d.get("target_location", NO_CELL).as_vector2i();
    if (target_location != NO_CELL) {
        // Set before the order, this makes move_order treat the enemy as under way, so a path that
        // is found keeps its first cell as the next one.
        moving = true;
        move_to_location(target_location);
    }
}

} // namespace game
