#pragma once

#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2i.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "resources/adventure_building.h"

namespace engine {
class Control;
class CPUParticles2D;
class Polygon2D;
class Sprite2D;
class Tween;
} // namespace engine

namespace game {

class AdventureManager;
class BuildingPopout;
class GameManager;

// One building standing on the base: its picture over a ring, standing on its cell's top-left corner,
// with a burst of dust when it is placed or torn down. Under the pointer it lifts a little; a press
// opens its card beside it, from which every building but the castle can be demolished.
class BuildingScene : public engine::Node2D {
public:
    // The picture's scale in the world: the 32-pixel art covers one 16-pixel cell, and the base's camera
    // shows the world at twice its size, so the art keeps every pixel.
    static constexpr float SPRITE_SCALE = 0.5f;
    static constexpr float CELL = 16.0f;
    static constexpr double RING_FADE_SEC = 0.5;
    static constexpr double PLACED_SHAKE = 0.4;
    static constexpr double FREE_DELAY_SEC = 1.0;
    static constexpr double HOVER_SEC = 0.05;
    static constexpr float HOVER_LIFT = 1.0f;
    // Where a card opens, from the building's position (on the screen).
    static constexpr float CARD_OFFSET_X = 40.0f;
    static constexpr float CARD_OFFSET_Y = 16.0f;
    static constexpr const char* CASTLE_TAG = "castle";

    explicit BuildingScene(std::string name = "BuildingScene");
    ~BuildingScene() override;
    const char* get_class_name() const override { return "BuildingScene"; }

    engine::Ref<AdventureBuilding> building_resource;
    engine::Vector2i cell;
    bool disabled = false;
    bool can_destroy = true;
    // What its build effect gave when it was placed, by effect key: demolishing takes back this much.
    engine::Dictionary granted;
    // Where its card goes (the screen's HUD layer) and the run that keeps the one open card (not owned).
    engine::Control* card_parent = nullptr;
    AdventureManager* adventure = nullptr;
    GameManager* game_manager = nullptr;
    // The highest its card may open.
    float card_top_margin = 8.0f;

    engine::Signal<> destroyed;

    // The placing flourish: the ring fades in, the dust bursts and the screen shakes.
    void placed();
    // The demolition: the building stops answering, says it is destroyed, bursts, hides and is freed a
    // second later.
    void destroy();
    // The pointer's handlers (the screen finds the building under the pointer).
    void pointer_entered();
    void pointer_exited();
    void pointer_pressed();
    bool hovered() const { return hovered_; }
    // The world rectangle it covers (its cell).
    engine::Rect2 world_rect() const;

    BuildingPopout* pop_window() const;
    engine::Sprite2D* sprite() const { return sprite_; }
    engine::Polygon2D* ring() const { return ring_; }
    engine::CPUParticles2D* particles() const { return particles_; }

protected:
    void _enter_tree() override;

private:
    engine::Task free_later();

    engine::Sprite2D* sprite_ = nullptr;
    engine::Polygon2D* ring_ = nullptr;
    engine::CPUParticles2D* particles_ = nullptr;
    engine::WeakRef<BuildingPopout> pop_window_;
    engine::Ref<engine::Tween> ring_tween_;
    engine::Ref<engine::Tween> hover_tween_;
    bool shown_ = false;
    bool hovered_ = false;
};

} // namespace game
