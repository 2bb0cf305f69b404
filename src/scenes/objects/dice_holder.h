#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/physics/dice_world.h"
#include "engine/render/texture.h"

namespace game {

class AudioManagerInterface;
class RNG;

class Character;
class CharCollider;
class GameManager;
class DiceRolling;
class Die;

// The dice of the battle: a small 3D table in a rigid-body world, seen by a camera from above and
// shown over the battle canvas, with one proxy body per mob and boss placed where the unit is shown.
// Its table (group "dice_roller") throws the dice; the holder steps the world at the fixed rate and
// draws each die by its top face where the camera sees it.
class DiceHolder : public engine::Node2D {
public:
    // The battle's sound service, handed to the dice table and its dice.
    void set_audio(AudioManagerInterface* audio);
    // The game state whose speed the dice follow, handed to the dice table and its dice.
    void set_game_state(GameManager* game);
    // The game's random streams the throws and jostles draw from, handed to the table and its dice.
    void set_random(RNG* rng);
    static constexpr const char* FACES_TEXTURE = "res://assets/effects/die_faces.png";
    static constexpr float FACE_PIXELS = 12.0f;
    // The table: a floor at y = 0, walls around the part of it the camera sees and a lid on them
    // (below the camera), so that no throw, however fast, carries a die off the table.
    static constexpr float TABLE_HALF_X = 12.0f;
    static constexpr float TABLE_HALF_Z = 6.5f;
    static constexpr float WALL_HEIGHT = 4.0f;
    static constexpr float LID_HEIGHT = 2.0f * WALL_HEIGHT;

    DiceHolder();
    ~DiceHolder() override;
    const char* get_class_name() const override { return "DiceHolder"; }

    // --- Settings ---------------------------------------------------------------------------------
    engine::DiceCamera camera_3d;
    // The size of the control that shows the view on the canvas; the holder's own transform places it.
    engine::Vector2 container_size{480.0f, 270.0f};
    double depth_from_camera = 10.0;

    engine::DiceWorld& world() { return world_; }
    DiceRolling* get_table() const { return table_; }
    engine::Node* get_spawn_parent() const { return spawn_parent_; }

    // Places the proxy of a mob or boss where it is shown (a boss one frame later); the proxy, or
    // null for a boss (whose proxy comes next frame) or without a unit.
    CharCollider* spawn_3d_at_2d_node(Character* unit, engine::Vector2 local_point = engine::Vector2());
    // The battle-canvas position of a point of the dice world.
    engine::Vector2 get_screen_pos_from_3d(const engine::Vec3& point) const;
    // The world point a battle-canvas position stands for at depth_from_camera.
    engine::Vec3 world_point_for_screen(engine::Vector2 screen_point) const;
    // The same for a point of the holder's own frame (the display's).
    engine::Vec3 world_point_for_display(engine::Vector2 display_point) const;

    // Who owns a body of the world.
    void register_body(engine::DiceWorld::BodyId body, engine::Object* owner);
    void unregister_body(engine::DiceWorld::BodyId body);
    CharCollider* proxy_of(engine::DiceWorld::BodyId body) const;

    // A die struck the proxy of a unit in play, which takes a "Dice" hit.
    engine::Signal<Character*> unit_struck;
    Die* die_of(engine::DiceWorld::BodyId body) const;

    // One fixed tick while a die is on the table: the dice look at their motion, the world steps,
    // contacts are told, a die that has left the table (through a wall at a speed no substep caught)
    // ends as its fade-out would, and proxies of units no longer in play are removed. Without a die
    // the tick does nothing. The tree runs it; tests may too.
    void step_dice(double delta);
    // Whether a point of the world lies on the table, between its walls, floor and lid.
    static bool on_table(const engine::Vec3& point);

protected:
    void _enter_tree() override;
    void _physics_process(double delta) override;
    void _process(double delta) override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    engine::Task _spawn_boss_proxy(engine::WeakRef<Character> unit, engine::Vector2 local_point, int64_t id);
    CharCollider* place_proxy(Character* unit, engine::Vector2 local_point);
    void build_table();
    // Removes the proxies of units no longer in play.
    void sweep_proxies();

    engine::DiceWorld world_;
    std::vector<engine::DiceWorld::BodyId> table_bodies_;
    using Owners = std::unordered_map<engine::DiceWorld::BodyId, engine::WeakRef<engine::Object>>;
    Owners owners_;
    // Entries of bodies gone, kept for the next (a die is registered with every throw).
    std::vector<Owners::node_type> spare_owners_;
    DiceRolling* table_ = nullptr;
    engine::Node* spawn_parent_ = nullptr;
    engine::Ref<engine::Texture> faces_;
    // The tick's dice and its contacts, kept between ticks.
    std::vector<Die*> dice_;
    std::vector<std::pair<engine::DiceWorld::BodyId, engine::DiceWorld::BodyId>> started_;
};

} // namespace game
