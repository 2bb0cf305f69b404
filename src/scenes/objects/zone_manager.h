#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "interfaces/scene_groups.h"

namespace game {

class Character;
class GameManager;
class LingeringZone;
class RNG;
class ZoneEffect;

// The battle's zones (group "zone_manager"): spawns them at a point or on random markers, keeps them
// by instance id, and draws their ground as a grid of small pooled cells, a few placed per frame.
class ZoneManager : public engine::Node2D {
public:
    static constexpr const char* GROUP = groups::ZONE_MANAGER;
    static constexpr const char* VISUAL_ROOT_NAME = "ZoneVisualRoot";
    static constexpr const char* NOT_A_ZONE_ERROR = "Lingering zone scene root must be LingeringZone.";
    static constexpr double MIN_CELL_SIZE = 2.0;
    static constexpr double OTHER_SHAPE_EXTENT = 128.0;

    using SceneBuilder = std::function<std::unique_ptr<engine::Node>()>;
    using ZoneList = std::vector<engine::WeakRef<LingeringZone>>;

    ZoneManager();
    ~ZoneManager() override;
    const char* get_class_name() const override { return "ZoneManager"; }

    // --- Settings ---------------------------------------------------------------------------------
    SceneBuilder lingering_zone_scene; // the stock zone unless the battle sets another
    double visual_fade_out_time = 0.5;
    double visual_grid_size = 12.0;
    double default_density = 0.5;
    int64_t default_max_visual_cells_per_zone = 72;
    int64_t default_max_grid_checks_per_zone = 800;
    int64_t visual_spawns_per_frame = 24;
    int64_t pooled_effect_limit_per_scene = 256;
    double random_spawn_delay = 0.15;
    // Where the game speed comes from: the battle's game state, handed over by the battle that makes
    // the zones (zones that enter the tree without one report it and keep their own speed).
    GameManager* game_manager = nullptr;
    // The game's random streams the zones' draws take, handed over with the game state.
    RNG* rng = nullptr;

    // The zones' own game-speed factor for a speed index: the speed, divided by 1.25 from 2.0 up
    // (0, 1.0, 1.5, 1.6, 2.8, 4.0); 1.0 for an index outside the table.
    static double zone_speed_factor(int64_t speed_index);
    // The stock zone: a circle of DEFAULT_RADIUS with a shadow.
    static std::unique_ptr<engine::Node> make_default_zone();

    // Cell scenes by path (the zones' `effect_scene`); the stock ZoneEffect is registered.
    void register_cell_scene(const std::string& path, SceneBuilder builder);
    bool has_cell_scene(const std::string& path) const;
    // Keeps up to `count` cells of the stock scene waiting in its pool, made one a frame in frames
    // that place no cells: a zone that appears in a busy moment then takes made cells rather than
    // making them all in that frame. Stock cells, spare or given back, wait hidden in the visual root
    // and out of the per-frame lists, so taking one puts nothing into the tree. 0 (the default) makes
    // none ahead.
    void keep_spare_cells(int64_t count);

    LingeringZone* spawn_zone_at(engine::Vector2 global_pos, const engine::Dictionary& zone_tags,
                                 int64_t zone_targets, const engine::StringName& effect_type, Character* from,
                                 const engine::Dictionary& config = engine::Dictionary());
    // A spot random zones may fall on, handed over by the battle as it lays out the field; a marker
    // that is freed drops out of the list, one outside the scene tree is passed over.
    void add_marker(engine::Node2D* marker);
    // Spawns count zones on random markers over several frames; the list fills as they come.
    std::shared_ptr<const ZoneList>
    spawn_zones_random(int64_t count, const engine::Dictionary& zone_tags, int64_t zone_targets,
                       const engine::StringName& effect_type, Character* from,
                       const engine::Dictionary& config = engine::Dictionary());

    void unregister_zone(LingeringZone* zone);
    void unregister_zone_by_id(int64_t zone_id);
    void notify_zone_removing(int64_t removed_id);
    void clear_all_zone_visuals();
    void clear_effect_pools();

    engine::Signal<int64_t> zone_removed;

    // --- Readouts -----------------------------------------------------------------------------------
    double game_speed_factor() const { return speed_factor_; }
    size_t zone_count() const { return zones_.size(); }
    LingeringZone* get_zone(int64_t zone_id) const;
    size_t visual_entry_count(int64_t zone_id) const;
    size_t placed_cell_count(int64_t zone_id) const;
    size_t queued_cell_count() const { return spawn_queue_.size(); }
    size_t pooled_cell_count(const std::string& scene) const;
    engine::Node2D* get_visual_root() const { return visual_root_; }
    // Builds a zone's visuals now (the manager does it at the end of the spawning frame).
    void build_zone_visuals(LingeringZone* zone);
    // Gives a visual node back to its scene's pool (freed above the pool limit).
    void return_cell_to_pool(engine::Node2D* node, const std::string& scene);

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;

private:
    struct VisualEntry {
        engine::Dictionary candidate;
        engine::WeakRef<engine::Node2D> node;
    };
    struct QueueItem {
        int64_t zone_id;
        size_t entry_index;
    };

    GameManager* speed_source() const;
    void _on_game_speed_changed(int64_t index);
    void apply_config(LingeringZone& zone, const engine::Dictionary& config) const;
    void remove_zone_visuals(int64_t zone_id, bool fade);
    void place_cell(int64_t zone_id, VisualEntry& entry);
    engine::Node2D* take_cell(const std::string& scene);
    void refill_markers();
    engine::Task _spawn_random(int64_t count, engine::Dictionary zone_tags, int64_t zone_targets,
                               engine::StringName effect_type, engine::WeakRef<Character> from,
                               bool had_source, engine::Dictionary config, std::shared_ptr<ZoneList> out);

    std::map<std::string, SceneBuilder> cell_scenes_;
    int64_t spare_cells_ = 0;
    std::vector<engine::WeakRef<engine::Node2D>> markers_;
    std::vector<engine::WeakRef<engine::Node2D>> spots_;
    engine::Node2D* visual_root_ = nullptr;
    std::unordered_map<int64_t, engine::WeakRef<LingeringZone>> zones_;
    // A cell waiting in its scene's pool: made ahead or given back outside the tree (owned here), or
    // a stock cell given back that rests hidden in the visual root, which owns it. The last given
    // back is taken first.
    struct PooledCell {
        std::unique_ptr<engine::Node2D> outside;
        engine::WeakRef<engine::Node2D> resting;
    };
    std::map<std::string, std::vector<PooledCell>> pools_;
    // Hides a stock cell standing in the visual root and keeps it in the pool there.
    void rest_cell(ZoneEffect* cell, std::vector<PooledCell>& pool);
    std::unordered_map<int64_t, std::vector<VisualEntry>> visual_entries_;
    std::deque<QueueItem> spawn_queue_;
    std::unordered_map<const engine::Node2D*, std::string> cell_scene_of_;
    int64_t speed_index_ = 1;
    double speed_factor_ = 1.0;
    engine::Connection speed_connection_;
};

} // namespace game
