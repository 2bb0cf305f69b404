#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/dictionary.h"
#include "engine/core/object_id.h"
#include "engine/core/ref_counted.h"
#include "engine/core/string_name.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/area2d.h"
#include "interfaces/scene_groups.h"

namespace engine {
class CollisionShape2D;
class Sprite2D;
class Tween;
} // namespace engine

namespace game {

class Character;
class GameManager;
class RNG;
class ZoneManager;

// A patch of ground that lasts a few game seconds and gives its statuses, once, to every unit whose
// picking area (a direct child of the unit) walks into it. Its lifetime runs in game time (the zones'
// speed table) and stops while the game is paused; it fades out and frees itself at the end.
class LingeringZone : public engine::Area2D {
public:
    static constexpr const char* GROUP = groups::LINGERING_ZONES;
    static constexpr const char* DEFAULT_CELL_SCENE = "scenes/objects/zone_effect";
    static constexpr const char* SHADOW_TEXTURE = "res://assets/effects/zone_shadow.png";
    static constexpr double DEFAULT_LIFETIME = 5.0;
    static constexpr double STATUS_EXTRA_TICKS = 3.0;
    static constexpr double SHADOW_FADE_SEC = 0.35;
    static constexpr double FADE_OUT_SEC = 0.2;
    // The units' picking areas sit on the sixth layer.
    static constexpr uint32_t DETECTION_MASK = 32;
    static constexpr float DEFAULT_RADIUS = 30.0f;

    LingeringZone();
    const char* get_class_name() const override { return "LingeringZone"; }

    // --- Settings ---------------------------------------------------------------------------------
    engine::StringName effect_type;
    std::string effect_scene = DEFAULT_CELL_SCENE; // a cell scene of the manager; empty: no visuals
    double visual_cell_size = 12.0;
    double visual_density = -1.0;
    double visual_jitter = 6.0;
    int64_t max_visual_cells = 0;
    int64_t max_grid_checks = 0;
    bool random_rotation = false;
    bool random_flip_x = true;
    double scale_min = 0.9;
    double scale_max = 1.1;
    double lifetime = DEFAULT_LIFETIME;
    int64_t zone_targets = 0;
    // Which side the zone affects: -1 anyone, 0 mobs only, 1 heroes only, 2 both.
    int64_t side_filter = -1;
    engine::Dictionary zone_tags;

    // --- State ------------------------------------------------------------------------------------
    double remaining_lifetime = 0.0;
    bool is_dying = false;
    engine::WeakRef<Character> source;
    engine::WeakRef<ZoneManager> zone_manager;
    double game_speed_factor = 1.0;
    double drawn_scale = 1.0;

    void setup(const engine::Dictionary& in_tags, int64_t in_targets,
               const engine::StringName& in_effect_type, Character* who_cast);
    void fade_out();
    void _on_area_entered(engine::Area2D* area);

    // How many units the zone has affected.
    size_t affected_count() const { return seen_.size(); }
    engine::CollisionShape2D* get_shape_node() const { return shape_node_; }
    engine::Sprite2D* get_shadow() const { return shadow_; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;

private:
    GameManager* game_manager() const;
    // The game's random streams: its zone manager's, else its caster's (reported when neither has them).
    RNG* random() const;
    void _on_game_speed_changed(int64_t index);

    engine::CollisionShape2D* shape_node_ = nullptr;
    engine::Sprite2D* shadow_ = nullptr;
    std::vector<engine::ObjectId> seen_;
    engine::Connection speed_connection_;
    engine::Ref<engine::Tween> shadow_tween_;
    bool entered_once_ = false;
};

} // namespace game
