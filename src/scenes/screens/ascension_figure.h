#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"
#include "engine/scene/task.h"
#include "engine/scene/tween.h"

namespace engine {
class AnimatedSprite2D;
class TranslationServer;
class Variant;
} // namespace engine

namespace game {

class AscensionStandPoint;
class Hero;
class LocalizedLabel;

// The draggable figure of a hero on the ascension screen. It shows the hero's evolved strip, its name
// and level, walks to its home point, and is moved by the player: a left press held for a moment picks
// it up, it follows the pointer, and the release drops it one frame later onto another pickable figure
// it overlaps (the two swap homes), else onto the nearest open drop zone it touched, else back home.
// The screen's pointer node calls the pointer_* handlers.
class AscensionFigure : public engine::Node2D {
public:
    static constexpr double PICK_UP_SEC = 0.15;
    static constexpr double WALK_SPEED = 400.0;
    // Half the width of the pickable box and its top and bottom, around the figure's feet-centre.
    static constexpr float PICK_HALF_WIDTH = 12.0f;
    static constexpr float PICK_TOP = -16.0f;
    static constexpr float PICK_BOTTOM = 14.0f;
    // Dropped this close to another pickable figure, the two swap homes.
    static constexpr float SWAP_RADIUS = 12.0f;
    static constexpr double HOVER_BRIGHTEN = 1.3;
    static constexpr int CARRIED_Z_INDEX = 30;

    explicit AscensionFigure(engine::TranslationServer& translations, std::string name = "AscensionFigure");
    const char* get_class_name() const override { return "AscensionFigure"; }

    // Set before the figure enters the tree; a drop changes the home point.
    AscensionStandPoint* position_node = nullptr;
    engine::WeakRef<Hero> assigned_character;
    int64_t input_layer = 0;
    bool another_hero_carried = false;
    bool can_pick_up = true;
    // The screen's other figures (for swaps) and its points (for drops).
    std::vector<AscensionFigure*>* figures = nullptr;
    std::vector<AscensionStandPoint*>* points = nullptr;

    engine::Signal<> grabbed;
    engine::Signal<> dropped;

    void pointer_enter();
    void pointer_exit();
    void pointer_left_down();
    void pointer_left_up();
    // Ends the hover look whatever is carried.
    void undo_hover();

    bool is_carried() const { return carried_; }
    bool is_hovered() const { return hovered_; }
    bool is_walking() const { return walking_; }
    // Not carried, not walking and allowed to be picked up.
    bool is_pickable() const { return can_pick_up && !walking_ && !carried_; }
    bool is_under_pointer(engine::Vector2 global_point) const;
    void walk_home();

    engine::AnimatedSprite2D* sprite = nullptr;
    LocalizedLabel* name_label = nullptr;
    LocalizedLabel* level_label = nullptr;

    // A texture from a hero's sprite field: the texture itself, or a path whose file exists, loaded
    // through the texture cache of node's tree; else null.
    static engine::Ref<engine::Texture> texture_of(const engine::Node& node,
                                                   const engine::Variant& sprite_value);

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    void show_hero();
    void pick_up();
    void update_touched_points();
    engine::Task hold_task();
    engine::Task drop_task();

    bool carried_ = false;
    bool hovered_ = false;
    bool walking_ = false;
    bool pressed_ = false;
    bool dropping_ = false;
    int64_t press_serial_ = 0;
    std::vector<AscensionStandPoint*> points_touched_;
    engine::Ref<engine::Tween> walk_tween_;
};

} // namespace game
