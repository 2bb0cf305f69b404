/*
 * Spawns lingering zones and covers them with small visual cells, a few per frame. spawn_zone_at()
 * adds a zone and defers build_zone_visuals(), which scans a grid over the zone's shape, stores a
 * candidate for each accepted cell in visual_entries_ and queues its index. _process() works
 * through the queue, taking cells from a pool per scene or building new ones, and removal hands
 * them back to those pools. Processing switches itself off when there is nothing to place or
 * stock, so code that adds work has to switch it on again.
 */
#include "scenes/objects/zone_manager.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "resources/connection_faults.h"
#include "resources/rng.h"
#include "resources/tree_servers.h"
#include "scenes/characters/character.h"
#include "scenes/objects/lingering_zone.h"
#include "scenes/objects/zone_effect.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::Node2D;
using engine::StringName;
using engine::Variant;
using engine::Vector2;
using engine::WeakRef;

namespace {
// The node's instance id is the key shared by zones_, visual_entries_ and the spawn queue.
int64_t zone_id_of(const LingeringZone* zone) {
    return static_cast<int64_t>(zone->get_instance_id().value);
}

// Whether a point in the shape's local space lies inside it, and the shape's local bounds.
bool inside_shape(const engine::Shape2D& shape, Vector2 p) {
    switch (shape.type) {
        case engine::Shape2D::CIRCLE:
            return p.x * p.x + p.y * p.y <= shape.radius * shape.radius;
        case engine::Shape2D::RECTANGLE:
            return std::abs(p.x) <= shape.size.x / 2.0f && std::abs(p.y) <= shape.size.y / 2.0f;
        default:
            // Other shapes accept every point, so their cells fill the whole of their bounds.
            return true;
    }
}
// The keys of a cell's candidate, made once.
struct CandidateKeys {
    StringName zone_id{"zone_id"}, cell_key{"cell_key"}, cell_size{"cell_size"},
        global_position{"global_position"}, effect_scene{"effect_scene"}, effect_type{"effect_type"},
        scale{"scale"}, flip_x{"flip_x"}, rotation{"rotation"};
    static constexpr int64_t COUNT = 9;
};
const CandidateKeys& candidate_keys() {
    static const CandidateKeys keys;
    return keys;
}
// A shape of type NONE gets a square reaching OTHER_SHAPE_EXTENT each way from its centre, which
// gives the grid scan a finite area.
engine::Rect2 shape_bounds(const engine::Shape2D& shape) {
    if (shape.type == engine::Shape2D::NONE) {
        const auto e = static_cast<float>(ZoneManager::OTHER_SHAPE_EXTENT);
        return engine::Rect2(-e, -e, 2.0f * e, 2.0f * e);
    }
    return shape.get_rect();
}
} // namespace

ZoneManager::ZoneManager() : Node2D("ZoneManager") {
    lingering_zone_scene = &ZoneManager::make_default_zone;
    visual_root_ = create_child<Node2D>(VISUAL_ROOT_NAME);
    // The cells are made while the manager is in its tree, whose texture cache holds their art.
    register_cell_scene(LingeringZone::DEFAULT_CELL_SCENE, [this] {
        return std::unique_ptr<engine::Node>(std::make_unique<ZoneEffect>(tree_textures(*this, "the zones")));
    });
}

ZoneManager::~ZoneManager() = default;

// Turns a speed index into the factor for the zones' waits. Speeds from 2 up are divided by 1.25,
// so 2.0 gives 1.6 while 1.5 stays 1.5; an index outside GAME_SPEEDS gives 1.0.
double ZoneManager::zone_speed_factor(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(GameManager::GAME_SPEEDS.size())) return 1.0;
    const double s = GameManager::GAME_SPEEDS[static_cast<size_t>(index)];
    return s >= 2.0 ? s / 1.25 : s;
}

std::unique_ptr<engine::Node> ZoneManager::make_default_zone() {
    return std::make_unique<LingeringZone>();
}

// Ignores an empty path or builder. Registering a path again replaces its builder, but cells
// already pooled under that path stay in use.
void ZoneManager::register_cell_scene(const std::string& path, SceneBuilder builder) {
    if (path.empty() || !builder) return;
    cell_scenes_[path] = std::move(builder);
}

bool ZoneManager::has_cell_scene(const std::string& path) const {
    return cell_scenes_.count(path) != 0;
}

// Reports a missing game state as a connection fault and still returns null, so the caller has to
// check the result.
GameManager* ZoneManager::speed_source() const {
    if (game_manager == nullptr) ConnectionFaults::missing("game state", "the zones");
    return game_manager;
}

void ZoneManager::_enter_tree() {
    add_to_group(StringName(GROUP));
    if (GameManager* gm = speed_source()) {
        // Dropping the former connection first keeps the manager from listening twice. The direct
        // call below then fetches the speed already in force, as the signal only tells of later
        // changes.
        speed_connection_.disconnect();
        speed_connection_ = gm->game_speed_changed.connect(this, &ZoneManager::_on_game_speed_changed);
        _on_game_speed_changed(gm->battle().game_speed);
    }
}

void ZoneManager::_exit_tree() {
    speed_connection_.disconnect();
    // The placed cells leave with the visual root; nothing is queued or pooled any more.
    visual_entries_.clear();
    spawn_queue_.clear();
    cell_scene_of_.clear();
    clear_effect_pools();
    set_process(false);
}

void ZoneManager::_on_game_speed_changed(int64_t index) {
    speed_index_ = index;
    speed_factor_ = zone_speed_factor(index);
}

// Only keys present in config replace the zone's values. Where keys overlap, the later line wins:
// sprite_scene over effect_scene, scale_min and scale_max over the range made from size, and
// max_visual_cells over max_visual_sprites.
void ZoneManager::apply_config(LingeringZone& zone, const Dictionary& config) const {
    const auto has = [&config](const char* key) { return config.has(StringName(key)); };
    const auto num = [&config](const char* key) { return config.get(StringName(key), 0.0).as_float(); };
    const auto scene = [this, &config](const char* key, std::string& out) {
        const Variant v = config.get(StringName(key), Variant());
        if (v.is_nil()) return;
        const std::string path = v.as_string();
        // A path without a registered builder is dropped and the zone keeps the scene it had.
        if (has_cell_scene(path)) out = path;
    };
    if (has("lifetime")) zone.lifetime = num("lifetime");
    if (has("sides")) zone.side_filter = static_cast<int64_t>(num("sides"));
    scene("effect_scene", zone.effect_scene);
    scene("sprite_scene", zone.effect_scene);
    if (has("cell_size")) zone.visual_cell_size = num("cell_size");
    if (has("density")) zone.visual_density = num("density");
    if (has("jitter")) zone.visual_jitter = num("jitter");
    // A size of 2.0 gives a scale range of 1.8 to 2.2.
    if (has("size")) {
        zone.scale_min = 0.9 * num("size");
        zone.scale_max = 1.1 * num("size");
    }
    if (has("scale_min")) zone.scale_min = num("scale_min");
    if (has("scale_max")) zone.scale_max = num("scale_max");
    if (has("random_rotation"))
        zone.random_rotation = config.get(StringName("random_rotation"), false).as_bool();
    if (has("random_flip_x")) zone.random_flip_x = config.get(StringName("random_flip_x"), false).as_bool();
    if (has("max_visual_sprites")) zone.max_visual_cells = static_cast<int64_t>(num("max_visual_sprites"));
    if (has("max_visual_cells")) zone.max_visual_cells = static_cast<int64_t>(num("max_visual_cells"));
    if (has("max_grid_checks")) zone.max_grid_checks = static_cast<int64_t>(num("max_grid_checks"));
}

// The manager owns the new zone as its child, so the returned pointer is only borrowed. The result
// is null when no zone maker is set, when it makes nothing, or when it makes a node of another
// type, which is freed here with an error logged.
LingeringZone* ZoneManager::spawn_zone_at(Vector2 global_pos, const Dictionary& zone_tags,
                                          int64_t zone_targets, const StringName& effect_type,
                                          Character* from, const Dictionary& config) {
    if (!lingering_zone_scene) return nullptr;
    std::unique_ptr<engine::Node> made = lingering_zone_scene();
    if (made == nullptr) return nullptr;
    auto* zone = dynamic_cast<LingeringZone*>(made.get());
    if (zone == nullptr) {
        engine::push_error(NOT_A_ZONE_ERROR);
        return nullptr;
    }
    zone->zone_manager = this;
    // The tags are copied deep, so zones spawned from one dictionary share no nested values.
    zone->setup(zone_tags.duplicate(true), zone_targets, effect_type, from);
    // Runs after setup() so that the config has the last word, and before add_child() so that the
    // zone enters the tree with these values.
    apply_config(*zone, config);
    add_child(std::move(made));
    zone->set_global_position(global_pos);
    const int64_t id = zone_id_of(zone);
    zones_[id] = zone;
    if (engine::SceneTree* tree = get_tree()) {
        // The build is deferred, so changes the caller makes to the returned zone right away still
        // count. The zone may die or leave the tree before then, hence the weak reference and the
        // checks in the callback.
        const WeakRef<LingeringZone> ref(zone);
        tree->call_deferred(
            [this, ref] {
                LingeringZone* z = ref.get();
                if (z == nullptr || z->is_dying || !z->is_inside_tree()) return;
                build_zone_visuals(z);
            },
            this);
    }
    return zone;
}

// Spots are held weakly: the marker's owner may free it at will, and the next refill drops the
// dead entry.
void ZoneManager::add_marker(Node2D* marker) {
    if (marker != nullptr) spots_.emplace_back(marker);
}

// Rebuilds the draw list from the spots that are alive and in the tree, in shuffled order. Spawns
// pop entries off its back, so with spots A, B and C three zones land on three different spots
// before any comes up again.
void ZoneManager::refill_markers() {
    markers_.clear();
    if (get_tree() == nullptr) return;
    std::erase_if(spots_, [](const WeakRef<Node2D>& spot) { return spot.get() == nullptr; });
    std::vector<Node2D*> nodes;
    for (const WeakRef<Node2D>& spot : spots_)
        if (Node2D* m = spot.get(); m->is_inside_tree()) nodes.push_back(m);
    // The shuffle works on an Array, so indices are shuffled in place of the nodes: 0, 1, 2 may
    // become 2, 0, 1, and nodes is then read in that order. A single spot skips the shuffle and so
    // draws nothing from the combat stream; without rng the order stays as added.
    engine::Array order;
    for (size_t i = 0; i < nodes.size(); ++i)
        order.push_back(Variant(static_cast<int64_t>(i)));
    if (order.size() > 1) {
        if (rng != nullptr)
            rng->shuffle(RNG::COMBAT, order);
        else
            ConnectionFaults::missing("random streams", "the zones");
    }
    for (const Variant& i : order)
        markers_.emplace_back(nodes[static_cast<size_t>(i.as_int())]);
}

// Starts the spawning task and returns a list shared with it. The zones come one after another
// with waits between them, so the list may hold fewer than count at first and grow later. It stays
// empty when count is zero or less or no marker is in the tree.
std::shared_ptr<const ZoneManager::ZoneList>
ZoneManager::spawn_zones_random(int64_t count, const Dictionary& zone_tags, int64_t zone_targets,
                                const StringName& effect_type, Character* from, const Dictionary& config) {
    auto out = std::make_shared<ZoneList>();
    if (count <= 0) return out;
    if (markers_.empty()) refill_markers();
    if (markers_.empty()) return out;
    start_task(_spawn_random(count, zone_tags, zone_targets, effect_type, WeakRef<Character>(from),
                             from != nullptr, config, out));
    return out;
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references to the caller's arguments could dangle after the first wait.
engine::Task ZoneManager::_spawn_random(int64_t count, Dictionary zone_tags, int64_t zone_targets,
                                        StringName effect_type, WeakRef<Character> from, bool had_source,
                                        Dictionary config, std::shared_ptr<ZoneList> out) {
    // The cap is what is left in the current draw list, not the number of spots: with 2 of 5 left,
    // a count of 4 spawns 2.
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(markers_.size()));
    int64_t spawned = 0;
    while (spawned < n) {
        if (!is_inside_tree()) co_return;
        // Spawning tasks share markers_, so another one may have emptied it during a wait.
        if (markers_.empty()) refill_markers();
        if (markers_.empty()) co_return;
        Node2D* marker = markers_.back().get();
        markers_.pop_back();
        // A freed marker is passed over without counting as a spawn or costing a wait.
        if (marker == nullptr) continue;
        // had_source tells a caster that has since gone, which ends the run, from a call that
        // never named one, which goes on with null.
        if (had_source && from.get() == nullptr) co_return;
        if (LingeringZone* z = spawn_zone_at(marker->get_global_position(), zone_tags, zone_targets,
                                             effect_type, from.get(), config))
            out->emplace_back(z);
        // Counts the attempt even when no zone was made, so the loop ends after n markers at the
        // latest.
        ++spawned;
        if (spawned < n) {
            // A wait in game seconds: frame time times the zones' factor, still while paused.
            double waited = 0.0;
            // With a delay of 0.3 and a factor of 1.6 the wait takes about 0.19 seconds of engine
            // frame time. The factor is read anew each frame, so a speed change acts in the middle
            // of a wait. The epsilon keeps a rounding error from costing one more frame.
            while (waited < random_spawn_delay - engine::TIME_EPSILON) {
                co_await engine::next_frame();
                engine::SceneTree* tree = get_tree();
                if (tree == nullptr) co_return;
                waited += tree->get_frame_time().engine * speed_factor_;
            }
        }
    }
}

// Gives null both for an unknown id and for a zone that was freed while still registered.
LingeringZone* ZoneManager::get_zone(int64_t zone_id) const {
    auto it = zones_.find(zone_id);
    return it != zones_.end() ? it->second.get() : nullptr;
}

void ZoneManager::unregister_zone(LingeringZone* zone) {
    if (zone != nullptr) unregister_zone_by_id(zone_id_of(zone));
}

void ZoneManager::unregister_zone_by_id(int64_t zone_id) {
    zones_.erase(zone_id);
    remove_zone_visuals(zone_id, true);
}

// Unregisters before emitting, so a listener that looks the id up no longer finds the zone.
void ZoneManager::notify_zone_removing(int64_t removed_id) {
    unregister_zone_by_id(removed_id);
    zone_removed.emit(removed_id);
}

size_t ZoneManager::visual_entry_count(int64_t zone_id) const {
    auto it = visual_entries_.find(zone_id);
    return it != visual_entries_.end() ? it->second.size() : 0;
}

size_t ZoneManager::placed_cell_count(int64_t zone_id) const {
    auto it = visual_entries_.find(zone_id);
    if (it == visual_entries_.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(),
                                             [](const VisualEntry& e) { return e.node.get() != nullptr; }));
}

size_t ZoneManager::pooled_cell_count(const std::string& scene) const {
    auto it = pools_.find(scene);
    return it != pools_.end() ? it->second.size() : 0;
}

// Chooses the zone's cells without making any nodes; _process() does that later from the stored
// candidates. It may run again for the same zone, whose former cells are then replaced.
void ZoneManager::build_zone_visuals(LingeringZone* zone) {
    if (zone == nullptr || zone->effect_scene.empty() || !has_cell_scene(zone->effect_scene)) return;
    engine::CollisionShape2D* shape_node = zone->get_shape_node();
    if (shape_node == nullptr) return;
    const engine::Shape2D& shape = shape_node->get_shape();
    const int64_t id = zone_id_of(zone);
    // Also drops the zone's queued indices, which would otherwise point into the new entries.
    remove_zone_visuals(id, false);

    const engine::Transform2D xf = shape_node->get_global_transform();
    const engine::Rect2 bounds = xf.xform(shape_bounds(shape));
    double c = zone->visual_cell_size > 0.0 ? zone->visual_cell_size : visual_grid_size;
    // The lower bound keeps a tiny cell size from splitting the bounds into a huge number of grid
    // steps.
    c = std::max(c, MIN_CELL_SIZE);
    // A negative density means unset and takes the default, while zero is kept as a value of its
    // own.
    const double density =
        std::clamp(zone->visual_density < 0.0 ? default_density : zone->visual_density, 0.0, 1.0);
    const int64_t max_cells =
        zone->max_visual_cells > 0 ? zone->max_visual_cells : default_max_visual_cells_per_zone;
    const int64_t max_checks =
        zone->max_grid_checks > 0 ? zone->max_grid_checks : default_max_grid_checks_per_zone;

    // The grid is anchored at the world origin, not at the zone, so zones with equal cell sizes
    // share cell centres. With c = 16, bounds from -10 to 20 give columns -1 to 1; floor turns
    // -0.625 into -1, where a plain cast would give 0 and miss that column.
    const auto x0 = static_cast<int64_t>(std::floor(bounds.position.x / c));
    const auto x1 = static_cast<int64_t>(std::floor((bounds.position.x + bounds.size.x) / c));
    const auto y0 = static_cast<int64_t>(std::floor(bounds.position.y / c));
    const auto y1 = static_cast<int64_t>(std::floor((bounds.position.y + bounds.size.y) / c));
    const double lo = std::min(zone->scale_min, zone->scale_max);
    const double hi = std::max(zone->scale_min, zone->scale_max);
    engine::RandomNumberGenerator& rng = engine::global_rng();

    const CandidateKeys& keys = candidate_keys();
    std::vector<VisualEntry> entries;
    int64_t examined = 0;
    bool stop = false;
    for (int64_t y = y0; y <= y1 && !stop; ++y) {
        for (int64_t x = x0; x <= x1; ++x) {
            ++examined;
            // Every grid cell visited counts towards max_checks, also those rejected below. Rows
            // are scanned from the smallest y, so a zone that reaches either limit has its cells
            // in the first rows only.
            if (examined > max_checks || static_cast<int64_t>(entries.size()) >= max_cells) {
                stop = true;
                break;
            }
            if (rng.randf() > density) continue;
            const Vector2 centre(static_cast<float>((static_cast<double>(x) + 0.5) * c),
                                 static_cast<float>((static_cast<double>(y) + 0.5) * c));
            if (!inside_shape(shape, shape_node->to_local(centre))) continue;
            Vector2 pos = centre;
            // Jitter is added after the shape test, so a cell may end up outside the edge by as
            // much as visual_jitter on each axis.
            if (zone->visual_jitter > 0.0) {
                pos.x += static_cast<float>(rng.randf_range(-zone->visual_jitter, zone->visual_jitter));
                pos.y += static_cast<float>(rng.randf_range(-zone->visual_jitter, zone->visual_jitter));
            }
            // A range whose upper end is zero or less falls back to a scale of 1.0.
            const double scale = hi > 0.0 ? rng.randf_range(lo, hi) : 1.0;
            const bool flip = zone->random_flip_x && rng.randf() < 0.5;
            const double rotation =
                zone->random_rotation ? rng.randf_range(0.0, 2.0 * std::numbers::pi) : 0.0;
            Dictionary cand;
            cand.reserve(CandidateKeys::COUNT);
            cand[keys.zone_id] = Variant(id);
            cand[keys.cell_key] = Variant(engine::Vector2i(static_cast<int>(x), static_cast<int>(y)));
            cand[keys.cell_size] = Variant(c);
            cand[keys.global_position] = Variant(pos);
            cand[keys.effect_scene] = Variant(zone->effect_scene);
            cand[keys.effect_type] = Variant(zone->effect_type);
            cand[keys.scale] = Variant(scale);
            cand[keys.flip_x] = Variant(flip);
            cand[keys.rotation] = Variant(rotation);
            entries.push_back({std::move(cand), {}});
        }
    }
    std::vector<VisualEntry>& stored = visual_entries_[id];
    stored = std::move(entries);
    // Items hold an id and an index, not a pointer, so _process() can tell when the entry behind
    // one has gone.
    for (size_t i = 0; i < stored.size(); ++i)
        spawn_queue_.push_back({id, i});
    if (!spawn_queue_.empty()) set_process(true);
}

// Reuses the newest live cell in the scene's pool and builds one only when there is none. A pool
// entry either owns a detached node or points weakly to one resting under the visual root. The
// result is null when the scene has no builder or its builder makes no Node2D.
engine::Node2D* ZoneManager::take_cell(const std::string& scene) {
    std::vector<PooledCell>& pool = pools_[scene];
    std::unique_ptr<Node2D> node;
    Node2D* placed = nullptr;
    // A resting cell may have been freed since it was pooled; its entry then yields neither
    // pointer, is popped, and the search goes on.
    while (!pool.empty() && node == nullptr && placed == nullptr) {
        PooledCell& last = pool.back();
        node = std::move(last.outside);
        placed = last.resting.get();
        pool.pop_back();
    }
    if (placed != nullptr) {
        // A resting cell stays in the tree: it only moves to the end of the cells, where a cell
        // entering the tree would stand.
        visual_root_->move_child(placed, -1);
        if (auto* cell = dynamic_cast<ZoneEffect*>(placed)) cell->wake_in_tree();
    } else if (node == nullptr) {
        auto it = cell_scenes_.find(scene);
        if (it == cell_scenes_.end()) return nullptr;
        std::unique_ptr<engine::Node> made = it->second();
        auto* as2d = dynamic_cast<Node2D*>(made.get());
        if (as2d == nullptr) return nullptr;
        node.reset(as2d);
        static_cast<void>(made.release()); // owned by `node` now
    }
    if (placed == nullptr) placed = visual_root_->add_child(std::move(node));
    // Lets clear_all_zone_visuals() find the right pool for a cell that is still fading after its
    // entry was erased.
    cell_scene_of_[placed] = scene;
    placed->show();
    engine::Color c = placed->get_modulate();
    c.a = 1.0f;
    placed->set_modulate(c);
    placed->set_process_mode(PROCESS_MODE_INHERIT);
    if (auto* cell = dynamic_cast<ZoneEffect*>(placed)) cell->on_pool_taken();
    return placed;
}

void ZoneManager::place_cell(int64_t /*zone_id*/, VisualEntry& entry) {
    const CandidateKeys& keys = candidate_keys();
    // These are static because value() returns references to them when a key is absent.
    static const Variant no_scene{""}, no_position{Vector2()}, no_rotation{0.0}, no_scale{1.0},
        no_flip{false};
    const Dictionary& cand = entry.candidate;
    // Read in place: a cell placed copies nothing out of its candidate.
    const auto value = [&cand](const StringName& key, const Variant& absent) -> const Variant& {
        const Variant* v = cand.getptr(key);
        return v != nullptr ? *v : absent;
    };
    const Variant& scene_value = value(keys.effect_scene, no_scene);
    const std::string* scene_text = scene_value.get_if<std::string>();
    Node2D* node = scene_text != nullptr ? take_cell(*scene_text) : take_cell(scene_value.as_string());
    // The entry then stays empty and is not queued again.
    if (node == nullptr) return;
    node->set_global_position(value(keys.global_position, no_position).as_vector2());
    node->set_rotation(static_cast<float>(value(keys.rotation, no_rotation).as_float()));
    const auto s = static_cast<float>(value(keys.scale, no_scale).as_float());
    // A flip is a negative x scale: 1.2 becomes (-1.2, 1.2).
    node->set_scale(Vector2(value(keys.flip_x, no_flip).as_bool() ? -s : s, s));
    if (auto* cell = dynamic_cast<ZoneEffect*>(node)) cell->setup_from_zone_candidate(cand);
    entry.node = node;
}

// Sets the level to which _process() fills the stock scene's pool. A negative count becomes zero,
// and lowering the level frees no cell already pooled.
void ZoneManager::keep_spare_cells(int64_t count) {
    spare_cells_ = std::max<int64_t>(count, 0);
    if (spare_cells_ > 0) set_process(true);
}

void ZoneManager::_process(double) {
    int64_t placed = 0;
    // At least one cell is placed per frame even if the setting is zero or less, so the queue
    // always drains. Stale items, such as those of a dying zone, are skipped without using up the
    // budget.
    const int64_t budget = std::max<int64_t>(1, visual_spawns_per_frame);
    while (!spawn_queue_.empty() && placed < budget) {
        const QueueItem item = spawn_queue_.front();
        spawn_queue_.pop_front();
        auto it = visual_entries_.find(item.zone_id);
        if (it == visual_entries_.end() || item.entry_index >= it->second.size()) continue;
        VisualEntry& entry = it->second[item.entry_index];
        if (entry.node.get() != nullptr) continue;
        LingeringZone* zone = get_zone(item.zone_id);
        if (zone == nullptr || zone->is_dying) continue;
        place_cell(item.zone_id, entry);
        ++placed;
    }
    std::vector<PooledCell>& spares = pools_[LingeringZone::DEFAULT_CELL_SCENE];
    const bool wants_spare = static_cast<int64_t>(spares.size()) < spare_cells_;
    // Spares are built one per frame, and only in a frame that placed nothing and has nothing
    // queued, so stocking never adds to the cost of placing cells.
    if (wants_spare && placed == 0 && spawn_queue_.empty()) {
        auto it = cell_scenes_.find(LingeringZone::DEFAULT_CELL_SCENE);
        std::unique_ptr<engine::Node> made = it != cell_scenes_.end() ? it->second() : nullptr;
        if (auto* resting = dynamic_cast<ZoneEffect*>(made.get()); resting != nullptr && is_inside_tree()) {
            // A stock spare joins the tree now, in a quiet frame, and waits there as a cell given back.
            static_cast<void>(made.release());
            rest_cell(visual_root_->add_child(std::unique_ptr<ZoneEffect>(resting)), spares);
        } else if (auto* cell = dynamic_cast<Node2D*>(made.get())) {
            spares.push_back({std::unique_ptr<Node2D>(cell), {}});
            static_cast<void>(made.release()); // owned by the pool now
        } else {
            spare_cells_ = 0; // the stock scene makes nothing
        }
    }
    // wants_spare was read before a spare was added, so processing runs one frame past the last
    // spare and then stops.
    if (spawn_queue_.empty() && !wants_spare) set_process(false);
}

// A ZoneEffect under the visual root rests where it is, another cell is detached and kept by the
// pool, and a cell with no scene or a full pool is freed. Callers must not use node afterwards, as
// they can't tell which of these happened.
void ZoneManager::return_cell_to_pool(Node2D* node, const std::string& scene) {
    if (node == nullptr) return;
    auto* resting = dynamic_cast<ZoneEffect*>(node);
    // The same cell may come back twice, once from clear_all_zone_visuals() and again when its
    // fade ends; this keeps it from being pooled twice.
    if (resting != nullptr && resting->is_resting()) return; // already waiting
    // A stock cell waits where it stands, hidden and out of the per-frame lists, so that taking it
    // again does not put a whole cell back into the tree in a busy frame. It keeps its scene's entry
    // meanwhile (taken again, the entry is only written over).
    if (resting != nullptr && !scene.empty() && node->get_parent() == visual_root_ && is_inside_tree()) {
        std::vector<PooledCell>& pool = pools_[scene];
        if (static_cast<int64_t>(pool.size()) < pooled_effect_limit_per_scene) {
            rest_cell(resting, pool);
            return;
        }
    }
    cell_scene_of_.erase(node);
    std::unique_ptr<engine::Node> owned;
    // remove_child() hands over ownership, so from here on each early return frees the cell.
    if (node->get_parent() != nullptr) owned = node->get_parent()->remove_child(node);
    if (scene.empty() || owned == nullptr) return; // a cell of no scene is freed with `owned`
    if (auto* cell = dynamic_cast<ZoneEffect*>(node)) cell->on_pool_returned();
    engine::Color c = node->get_modulate();
    c.a = 1.0f;
    node->set_modulate(c);
    node->hide();
    node->set_process_mode(PROCESS_MODE_DISABLED);
    std::vector<PooledCell>& pool = pools_[scene];
    if (static_cast<int64_t>(pool.size()) >= pooled_effect_limit_per_scene) return; // freed with `owned`
    pool.push_back({std::unique_ptr<Node2D>(node), {}});
    static_cast<void>(owned.release()); // owned by the pool now
}

// The pool gets only a weak reference, since the visual root goes on owning the cell.
void ZoneManager::rest_cell(ZoneEffect* cell, std::vector<PooledCell>& pool) {
    cell->rest_in_tree();
    engine::Color c = cell->get_modulate();
    c.a = 1.0f;
    cell->set_modulate(c);
    cell->hide();
    cell->set_process_mode(PROCESS_MODE_DISABLED);
    pool.push_back({nullptr, WeakRef<Node2D>(cell)});
}

void ZoneManager::remove_zone_visuals(int64_t zone_id, bool fade) {
    auto it = visual_entries_.find(zone_id);
    if (it != visual_entries_.end()) {
        // The entries are taken out of the map first, so the zone counts as having no cells while
        // the old ones fade, and a new build under the same id can't mix with them.
        std::vector<VisualEntry> entries = std::move(it->second);
        visual_entries_.erase(it);
        for (VisualEntry& e : entries) {
            Node2D* node = e.node.get();
            if (node == nullptr) continue;
            const std::string scene = e.candidate.get(candidate_keys().effect_scene, "").as_string();
            if (!fade || visual_fade_out_time <= 0.0 || !is_inside_tree()) {
                return_cell_to_pool(node, scene);
                continue;
            }
            engine::Ref<engine::Tween> t = node->create_tween();
            engine::Color clear = node->get_modulate();
            clear.a = 0.0f;
            t->tween_property(node->modulate_property(), clear, visual_fade_out_time);
            const WeakRef<Node2D> ref(node);
            // Returning the cell may detach or free the node whose tween is running this callback,
            // so it is put off to a deferred call. The cell may be gone by then, hence the weak
            // reference.
            t->tween_callback(
                [this, ref, scene] {
                    get_tree()->call_deferred(
                        [this, ref, scene] {
                            if (Node2D* n = ref.get()) return_cell_to_pool(n, scene);
                        },
                        this);
                },
                this);
        }
    }
    spawn_queue_.erase(std::remove_if(spawn_queue_.begin(), spawn_queue_.end(),
                                      [zone_id](const QueueItem& q) { return q.zone_id == zone_id; }),
                       spawn_queue_.end());
}

void ZoneManager::clear_all_zone_visuals() {
    // The ids are copied first because remove_zone_visuals() erases from visual_entries_, which
    // would break a loop over the map itself.
    std::vector<int64_t> ids;
    for (const auto& [id, entries] : visual_entries_)
        ids.push_back(id);
    for (int64_t id : ids)
        remove_zone_visuals(id, false);
    // Cells still fading go back too.
    std::vector<Node2D*> fading;
    // The children are copied as well, since a return may take a child out of the root. Resting
    // cells are among them and are left as they are by return_cell_to_pool().
    for (engine::Node* child : visual_root_->get_children())
        if (auto* n = dynamic_cast<Node2D*>(child)) fading.push_back(n);
    for (Node2D* n : fading) {
        auto s = cell_scene_of_.find(n);
        return_cell_to_pool(n, s != cell_scene_of_.end() ? s->second : std::string());
    }
    spawn_queue_.clear();
    set_process(false);
}

void ZoneManager::clear_effect_pools() {
    // The resting cells leave the visual root with their pool (queued: this may run while the
    // manager leaves the tree).
    for (auto& [scene, pool] : pools_)
        for (PooledCell& cell : pool)
            if (Node2D* node = cell.resting.get()) {
                // The map is keyed by address, so the entry has to go before the node does; a
                // later node could get the same address.
                cell_scene_of_.erase(node);
                node->queue_free();
            }
    // Detached cells are owned by their pool entries and are freed here.
    pools_.clear();
}

} // namespace game
