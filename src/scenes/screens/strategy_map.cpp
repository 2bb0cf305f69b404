/*
 * Runs the overworld: builds the nodes once, generates a world or restores the carried one, and
 * keeps it going with timers for difficulty, roamers, income, sight and ruin. Cells tie the parts
 * together: the generator's masks are indexed row by row, and points_of_interest maps a cell to
 * its owner and building node. Hero and enemy arrivals change owners there, and the cells the
 * player gains feed the next fog pass. Before a battle the points and enemies go to the carry-over
 * state, from which spawn_map restores them. The map's size must be set before cells and indices
 * are converted.
 */
#include "scenes/screens/strategy_map.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/variant.h"
#include "engine/input/input_event.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/nodes2d/tile_map_layer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/building_node.h"
#include "scenes/objects/overworld_art.h"
#include "scenes/objects/overworld_unit.h"
#include "scenes/objects/pan_zoom_camera.h"
#include "scenes/objects/path_arrow.h"
#include "scenes/screens/hud.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"
#include "services/strategy_map_state.h"
#include "tile_world/grid_utils.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;
using engine::Vector2i;

namespace {

const StringName OVERWORLD_MOVE("overworld_move");
const StringName K_BUILDING("building");
const StringName K_OWNER("point_owner");
constexpr float CELL = 16.0f;

// A generator for a screen made without the game's state (reported when it is made).
engine::RandomNumberGenerator& generator_of(const StrategyMap::Collaborators& p) {
    // The spare generator is one static object with a fixed seed, shared by every caller without a
    // state; its sequence runs on from call to call instead of starting again.
    static engine::RandomNumberGenerator spare(1);
    return p.state ? p.state->world_rng() : spare;
}

// Measured on the steady clock, so a change of the system time cannot distort the printed
// durations.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Vector2 pixel_of(Vector2i cell) {
    return Vector2(float(cell.x) * CELL, float(cell.y) * CELL);
}

// One side of the frame round the world: the border picture repeated along it, 4 pixels thick.
class WorldBorder : public engine::Node2D {
public:
    // Only one part of the offset counts: its x for a vertical side, its y for a horizontal one.
    // The other coordinate comes from the loop in _draw.
    WorldBorder(std::string name, bool vertical, Vector2 offset, engine::TextureCache* textures)
        : engine::Node2D(std::move(name)), vertical_(vertical), offset_(offset),
          texture_(baked_texture(textures, OverworldArt::BORDER)) {}
    // The length is known only once a world is sized, long after the side is made, so a change has
    // to ask for a new drawing.
    void set_length(float length) {
        length_ = length;
        queue_redraw();
    }

protected:
    void _draw(engine::CanvasDrawer& drawer) override {
        if (!texture_) return;
        // The strip reaches 4 pixels past both ends to fill the corners. For a length of 160 it
        // runs from -4 to 164: ten pieces of 16 pixels, then a last one cut to 8 that starts at
        // 156.
        for (float along = -4.0f; along < length_ + 4.0f; along += CELL) {
            const float piece = std::min(CELL, length_ + 4.0f - along);
            const engine::Rect2 rect = vertical_ ? engine::Rect2(offset_.x, along, 4, piece)
                                                 : engine::Rect2(along, offset_.y, piece, 4);
            // The source is cut to the same size as the piece, so a shortened last piece is
            // cropped and not squeezed.
            const engine::Rect2 src =
                vertical_ ? engine::Rect2(6, 0, 4, piece) : engine::Rect2(0, 6, piece, 4);
            drawer.draw_texture_rect_region(texture_, rect, src);
        }
    }

private:
    bool vertical_;
    Vector2 offset_;
    float length_ = 0.0f;
    engine::Ref<engine::Texture> texture_;
};

// Sets the period without starting the timer. The handlers work on a world, so enter() starts four
// of the timers and spawn_map() starts the vision timer.
engine::Timer* make_timer(engine::Node* parent, const char* name, double seconds) {
    auto* timer = parent->create_child<engine::Timer>(name);
    timer->set_wait_time(seconds);
    return timer;
}

engine::Label* make_label(engine::Node* parent, const char* name, Vector2 at, Vector2 size) {
    auto* label = parent->create_child<engine::Label>(name);
    label->set_position(at);
    label->set_size(size);
    // Labels let the mouse through, so that a click on one can still become a move order on the
    // map below.
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return label;
}

} // namespace

// The generator is taken from the member collaborators_, because the parameter has already been
// moved from. It also means that collaborators_ must be declared ahead of gen_, as members are
// initialised in order of declaration.
StrategyMap::StrategyMap(Collaborators collaborators, std::string name)
    : engine::Node2D(std::move(name)), collaborators_(std::move(collaborators)),
      gen_(generator_of(collaborators_)) {
    collaborators_.services.require(ScreenServices::GAME | ScreenServices::AUDIO, "the strategy map");
    build();
}

StrategyMap::~StrategyMap() = default;

// Null until find_hud() has succeeded, and null again once the HUD is destroyed, as only a weak
// reference is held.
HUD* StrategyMap::hud() const {
    return hud_.get();
}

StrategyMapState* StrategyMap::state() const {
    return collaborators_.state.get();
}

void StrategyMap::build() {
    world_ = create_child<engine::Node2D>("World");
    world_layer_ = world_->create_child<engine::TileMapLayer>("WorldLayer");
    engine::TextureCache* const textures = collaborators_.services.textures;
    world_layer_->set_tile_set(OverworldArt::world_tiles(textures));
    building_holder_ = world_->create_child<engine::Node2D>("Buildings");
    memory_layer_ = world_->create_child<engine::TileMapLayer>("MemoryLayer");
    memory_layer_->set_tile_set(OverworldArt::world_tiles(textures));
    arrow_ = world_->create_child<PathArrow>("MovementArrow", textures);
    units_ = world_->create_child<engine::Node2D>("Units");
    hero_ = units_->create_child<OverworldHero>("Hero", textures);
    hero_->movement_arrow = arrow_;
    // The fog is made after the buildings and the units, since later siblings are drawn over
    // earlier ones.
    fog_layer_ = world_->create_child<engine::TileMapLayer>("FogLayer");
    fog_layer_->set_tile_set(OverworldArt::fog_tiles(textures));
    // The order left, top, right, bottom is fixed: size_world() addresses the sides by index and
    // casts each back to WorldBorder.
    borders_ = {
        world_->add_child(std::make_unique<WorldBorder>("LeftBorder", true, Vector2(-4, 0), textures)),
        world_->add_child(std::make_unique<WorldBorder>("TopBorder", false, Vector2(0, -4), textures)),
        world_->add_child(std::make_unique<WorldBorder>("RightBorder", true, Vector2(16, 0), textures)),
        world_->add_child(std::make_unique<WorldBorder>("BottomBorder", false, Vector2(0, 0), textures))};
    camera_ = create_child<PanZoomCamera>("PanCamera");
    // Zooms at which a 16-pixel cell covers whole pixels, so the tiles meet without seams.
    camera_->min_zoom = 0.5f;
    camera_->max_zoom = 3.0f;
    // A cell measures 8, 16, 24, 32 and 48 pixels at these levels, whose ends match min_zoom and
    // max_zoom.
    camera_->zoom_levels = {0.5f, 1.0f, 1.5f, 2.0f, 3.0f};

    // The overlay is a canvas layer of its own, so the fade and the labels keep their screen
    // positions while the camera moves over the world.
    overlay_ = create_child<engine::CanvasLayer>("Overlay");
    overlay_->set_layer(5);
    fade_ = overlay_->create_child<engine::ColorRect>("FadeLayer");
    fade_->set_color(engine::Color(0.05f, 0.03f, 0.08f, 0.35f));
    fade_->set_size(Vector2(480, 270));
    fade_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    fade_->hide();
    magnification_ = make_label(overlay_, "Magnification", Vector2(436, 256), Vector2(40, 12));
    magnification_->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
    magnification_->set_text("100%");
    // The three labels stand at y 228, 241 and 254; the last ends at 266, just inside the
    // 270-pixel screen.
    for (int i = 0; i < 3; ++i)
        hero_->debug_labels[size_t(i)] = make_label(overlay_,
                                                    i == 0   ? "PosLabel"
                                                    : i == 1 ? "GridLabel"
                                                             : "NextLabel",
                                                    Vector2(4, 228.0f + 13.0f * float(i)), Vector2(110, 12));
    // The factor is cut to a whole percentage: 1.5 reads 150%.
    camera_->magnification_changed.connect(
        this, [this](double m) { magnification_->set_text(std::to_string(int64_t(m * 100.0)) + "%"); });

    difficulty_timer_ = make_timer(this, "DifficultyTimer", DIFFICULTY_SECONDS);
    // The difficulty stands still while the map is not active, for instance while the reward
    // window is open. The manager is made in enter(), later than this handler, hence the null
    // check.
    difficulty_timer_->timeout.connect(this, [this] {
        if (active && difficulty_ != nullptr) difficulty_->tick_difficulty();
    });
    spawn_timer_ = make_timer(this, "SpawnTimer", SPAWN_SECONDS);
    // One shot only, because each timeout works out the next period from the difficulty and starts
    // the timer again itself.
    spawn_timer_->set_one_shot(true);
    spawn_timer_->timeout.connect(this, [this] { _on_spawn_timer_timeout(); });
    resource_timer_ = make_timer(this, "ResourceTimer", RESOURCE_SECONDS);
    // The timer knows no buildings; spawn_map() connects the ones that yield something to this
    // signal.
    resource_timer_->timeout.connect(this, [this] { resource_tick.emit(); });
    vision_timer_ = make_timer(this, "VisionTimer", VISION_SECONDS);
    vision_timer_->timeout.connect(this, [this] { _update_fow(); });
    ruin_timer_ = make_timer(this, "RuinTimer", RUIN_SECONDS);
    ruin_timer_->timeout.connect(this, [this] { spread_ruin(); });
    set_process_unhandled_input(true);
}

// --- Entering the screen ----------------------------------------------------------------------------

void StrategyMap::_ready() {
    enter();
}

void StrategyMap::find_hud() {
    // The opener supplies the HUD for this very screen. Without one hud_ stays null, and
    // building_clicked() turns every click away.
    HUD* live = collaborators_.run_hud ? collaborators_.run_hud(*this) : nullptr;
    if (live == nullptr) {
        engine::push_error("The strategy map has no HUD: buildings cannot be opened");
        return;
    }
    hud_ = engine::WeakRef<HUD>(live);
    // Between battles: the resource row instead of the battle's bar.
    live->left_battle();
    live->update_resources();
}

// The order matters: the game manager is looked up first because later steps test it, the
// difficulty manager exists before its timer starts, and the timers start only after a world has
// been spawned.
void StrategyMap::enter() {
    gm_ = collaborators_.services.game.get();
    if (!collaborators_.state)
        engine::push_error("The strategy map has no carry-over state: its worlds do not last");
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->play_music(MUSIC);
    if (gm_ != nullptr) {
        gm_->register_camera(camera_);
        // The map's battles are fought as adventure battles of a few waves, at the map's difficulty.
        gm_->run().game_mode = GameManager::ADVENTURE;
        gm_->battle().in_battle = false;
        gm_->run().final_battle = false;
        // A run whose modifier was never set, or is not positive, is played at the neutral 1.0.
        if (gm_->run().difficulty_mod <= 0.0) gm_->run().difficulty_mod = 1.0;
        // A speed of 0 would leave the game standing still, so it becomes 1, and the signal tells
        // listeners about a change they did not ask for.
        if (gm_->battle().game_speed == 0) {
            gm_->battle().game_speed = 1;
            gm_->game_speed_changed.emit(1);
        }
    }
    difficulty_ = create_child<DifficultyManager>(gm_, gm_ != nullptr ? gm_->rng() : nullptr,
                                                  collaborators_.services.records.get());
    difficulty_->adventure = state();
    active = false;
    find_hud();
    // Difficulty catch-up with the map's run.
    if (StrategyMapState* s = state()) {
        // The gap is taken once, before the loop, so the ticks cannot alter their own count. With
        // the map at 5 and the manager at 2 there are three ticks; a gap of zero or less gives
        // none.
        const int64_t behind = s->current_difficulty() - difficulty_->difficulty_increment;
        for (int64_t i = 0; i < behind; ++i)
            difficulty_->tick_difficulty();
    }
    // A map set beforehand, such as by load_map(), wins over the one kept in the run. A new world
    // is made only when neither exists.
    if (gm_ != nullptr && !current_map) current_map = gm_->run().current_map_data.as_ref<MapData>();
    if (!current_map) {
        new_world();
    } else {
        // The size comes before spawn_map(), which needs map_width_ to find the hero's cell.
        size_world(current_map->width, current_map->height);
        spawn_map();
        // The task may wait for the reward window, but enter() does not wait for the task: the
        // timers below start while the window can still be open.
        start_task(enter_stored_world());
    }
    difficulty_timer_->start();
    spawn_timer_->start(SPAWN_SECONDS);
    resource_timer_->start();
    ruin_timer_->start();
}

// Takes the size in cells and gives the camera its limits in pixels: a world 50 cells wide ends at
// x 800. Vertical sides get the height as their length, horizontal ones the width.
void StrategyMap::size_world(int64_t width, int64_t height) {
    map_width_ = width;
    map_height_ = height;
    camera_->min_x = 0.0f;
    camera_->min_y = 0.0f;
    camera_->max_x = float(width) * CELL;
    camera_->max_y = float(height) * CELL;
    static_cast<WorldBorder*>(borders_[0])->set_length(float(height) * CELL);
    static_cast<WorldBorder*>(borders_[1])->set_length(float(width) * CELL);
    static_cast<WorldBorder*>(borders_[2])->set_length(float(height) * CELL);
    static_cast<WorldBorder*>(borders_[3])->set_length(float(width) * CELL);
    borders_[2]->set_position(gen_.right_border_position);
    borders_[3]->set_position(gen_.bottom_border_position);
}

void StrategyMap::new_world() {
    const Vector2i size = map_sizes[size_t(chosen_map_size)];
    // The carried state is emptied first, because spawn_map() copies its points and enemies into
    // the world and would otherwise bring in those of the previous one.
    if (StrategyMapState* s = state()) s->reset();
    current_map = gen_.generate_map(size.x, size.y, 1);
    // Fog data has to exist before spawn_map(), which ends with a first fog pass.
    current_map->fow_init(1);
    size_world(size.x, size.y);
    if (gm_ != nullptr && gm_->run().party_array.is_empty() && collaborators_.starting_party)
        gm_->run().party_array = collaborators_.starting_party();
    spawn_map();
    engine::RandomNumberGenerator& rng = generator_of(collaborators_);
    std::vector<Vector2i> candidates = gen_.possible_enemy_spawns;
    // The full list is kept here, since the loop below removes cells from its own copy.
    initial_spawn_points = candidates;
    // Draws without replacement: a chosen cell leaves the candidates, so no listed spawn is used
    // twice. With more enemies wanted than candidates, the loop ends when the list is empty.
    const int64_t count = rng.randi_range(min_initial_enemies, max_initial_enemies);
    for (int64_t i = 0; i < count && !candidates.empty(); ++i) {
        const size_t pick = size_t(rng.randi_range(0, int64_t(candidates.size()) - 1));
        const Vector2i cell = candidates[pick];
        candidates.erase(candidates.begin() + std::ptrdiff_t(pick));
        spawn_enemy(cell);
    }
    // Each temple and fortress also gets a guard. The loop walks a copy, so it stays valid should
    // the list change while an enemy is being placed.
    for (const Vector2i& cell : std::vector<Vector2i>(temple_cells))
        spawn_enemy(cell);
    // Kept in the run so that the next enter() finds this map and restores it instead of
    // generating another.
    if (gm_ != nullptr) gm_->run().current_map_data = Variant(current_map);
    active = true;
}

engine::Task StrategyMap::enter_stored_world() {
    bool loot = false;
    // One positive amount is enough to count as loot; an empty list or one of zeros opens no
    // window.
    if (StrategyMapState* s = state())
        for (const Variant& amount : s->current_loot())
            loot = loot || amount.as_int() > 0;
    if (loot) {
        battle_finished();
        co_await engine::wait_signal(ready_to_continue);
    }
    // With loot, the slot is written only after the player has closed the reward window, not while
    // it is open.
    save_game();
}

// Tries the carried cell, then the cell below the castle, then the first open one. It reads the
// passability mask, so the generator must have been given the map before.
Vector2i StrategyMap::hero_start_cell() const {
    const auto open = [this](Vector2i c) {
        // The bounds test must come first, as it guards the index. In a world 20 cells wide, cell
        // (3, 2) is entry 2 * 20 + 3 = 43.
        return current_map->in_bounds(c.x, c.y) && gen_.passability_mask[size_t(c.y * map_width_ + c.x)] != 0;
    };
    const Vector2i stored = state() != nullptr ? state()->adventure_hero_cell : OverworldUnit::NO_CELL;
    if (stored != OverworldUnit::NO_CELL && open(stored)) return stored;
    const Vector2i below = home_castle + Vector2i(0, 1);
    // This step undoes the row-by-row index: with a width of 20, entry 43 gives column 43 % 20 = 3
    // and row 43 / 20 = 2.
    if (home_castle != OverworldUnit::NO_CELL && open(below)) return below;
    // A world without a castle (or with the castle's cell below blocked): the first open cell.
    for (int64_t i = 1; i < map_width_ * map_height_; ++i)
        if (gen_.passability_mask[size_t(i)] != 0)
            return Vector2i(int32_t(i % map_width_), int32_t(i / map_width_));
    return below;
}

// The first record of the type wins; an empty result makes spawn_map() report the site and leave
// it out.
engine::Ref<Building> StrategyMap::record_for(int64_t type) const {
    for (const engine::Ref<Building>& record : collaborators_.building_resources)
        if (record && record->associated_map_type == type) return record;
    return {};
}

void StrategyMap::spawn_map() {
    const auto start = std::chrono::steady_clock::now();
    world_layer_->clear();
    // The generator takes the map before anything else here, because the hero's start, the opaque
    // mask and the enemies' paths are all read from its masks.
    gen_.init_map(current_map);
    current_map->meta_cell_changed.connect(
        this, [this](Vector2i cell, Dictionary data) { meta_cell_changed(cell, data); });
    OverworldArt::paint_world(*world_layer_, *current_map);
    StrategyMapState* s = state();
    // Carried points keep their owners. The loop below creates a point only for a site that has
    // none yet.
    if (s != nullptr) points_of_interest = s->points_of_interest;
    const Array keys = current_map->meta.keys();
    for (const Variant& key : keys) {
        // Only entries keyed by a cell describe sites; others are passed over.
        if (key.get_type() != Variant::VECTOR2I) continue;
        const Vector2i cell = key.as_vector2i();
        const Dictionary record = current_map->meta.get(key).as_dictionary();
        const int64_t type = record.get("type").as_int();
        // These cells do double duty: new_world() posts guards on them, and try_to_spawn_roamer()
        // sends roamers out from them.
        if (type == MapData::TEMPLE || type == MapData::FORTRESS) temple_cells.push_back(cell);
        if (type == MapData::CASTLE) home_castle = cell;
        engine::Ref<Building> resource = record_for(type);
        if (!resource) {
            engine::push_error("No building record for the tile type {}: the site at ({}, {}) is not shown",
                               type, cell.x, cell.y);
            continue;
        }
        // Set up before it enters the world, where it reads its type and record.
        auto made = std::make_unique<BuildingNode>("Building" + std::to_string(cell.x) + "_" +
                                                   std::to_string(cell.y));
        // A position stored with the site is preferred; without one the cell's corner is used, so
        // cell (3, 2) lands at pixel (48, 32).
        const Variant position = record.get("position");
        made->set_position(position.get_type() == Variant::VECTOR2 ? position.as_vector2() : pixel_of(cell));
        made->building_type = type;
        // Each building gets its own copy of the record, so that a change to one site does not
        // reach the others of its type.
        made->building_resource = resource->duplicate();
        made->game_manager = gm_;
        BuildingNode* building = building_holder_->add_child(std::move(made));
        building->building_clicked.connect(this, [this](BuildingNode* b) { building_clicked(b); });
        if (type == MapData::TOWN || type == MapData::TAVERN || type == MapData::MINE ||
            type == MapData::LUMBERYARD) {
            // The signal can outlive a building that ruin has removed, so the handler holds it
            // weakly and checks it at each tick.
            const engine::WeakRef<BuildingNode> weak(building);
            resource_tick.connect(building, [weak] {
                if (BuildingNode* b = weak.get()) b->collect_resource();
            });
        }
        buildings.emplace_back(building);
        if (!points_of_interest.has(cell)) points_of_interest.set(cell, StrategyMapState::new_point());
        Dictionary point = points_of_interest.get(cell).as_dictionary();
        // Set for carried points too: their building belonged to an earlier screen, and the node
        // made here takes its place.
        point.set(K_BUILDING, Variant(static_cast<engine::Object*>(building)));
        if (cell == home_castle) point.set(K_OWNER, BuildingNode::OWNER_PLAYER);
    }
    // Sight is blocked by terrain, so this mask has to be ready before the fog pass at the end.
    opaque_mask = GridUtils::build_opaque_from_terrain(gen_.terrain_mask);
    hero_->overworld_map = this;
    hero_->teleport(hero_start_cell());
    if (s != nullptr) {
        // Walks a copy of the carried list, so that the loop does not depend on the state's own
        // list staying unchanged.
        const Array carried = s->adventure_enemies.duplicate(false);
        for (const Variant& e : carried) {
            const Dictionary d = e.as_dictionary();
            spawn_enemy(d.get("cell").as_vector2i(), OverworldUnit::NO_CELL, d);
        }
    }
    // Runs after the enemies are placed, because an enemy standing on a point takes it over. What
    // is still the player's then reveals its surroundings, and the new building node is told its
    // owner.
    points_of_interest.for_each([this](const Variant& cell, const Variant& point) {
        if (point.as_dictionary().get(K_OWNER).as_int() != BuildingNode::OWNER_PLAYER) return;
        revealing_tiles.push_back(cell.as_vector2i());
        if (auto* b = point.as_dictionary().get(K_BUILDING).as_object<BuildingNode>())
            b->change_owner(BuildingNode::OWNER_PLAYER);
    });
    // Half a cell is added to aim at the middle of the hero's 16-pixel cell, not at its corner.
    camera_->move_to(hero_->get_position() + Vector2(8, 8), 1.0f);
    // Zero means no tile, which agrees with the layer cleared next. If the two disagreed, the fog
    // pass would skip cells it takes to be up to date.
    fog_shown_.assign(size_t(current_map->cell_count()), 0);
    fog_layer_->clear();
    // A pass is made at once, so that the world is not shown without fog until the vision timer
    // first fires.
    _update_fow();
    vision_timer_->start();
    engine::print("Seconds to complete: " + std::to_string(seconds_since(start)));
}

// --- Units ------------------------------------------------------------------------------------------

OverworldEnemy* StrategyMap::spawn_enemy(Vector2i cell, Vector2i target, const Dictionary& dictionary) {
    // Used for guards, roamers and carried enemies alike. The saved values are read before the
    // teleport, so the cell passed in is the one the enemy is put on; a move order comes last,
    // from that cell.
    auto* enemy = units_->create_child<OverworldEnemy>("Enemy");
    if (collaborators_.enemy_record)
        enemy->apply_record(*collaborators_.enemy_record, collaborators_.services.textures);
    else
        engine::push_error("The strategy map has no roamer record: its enemies have no look");
    enemy->overworld_map = this;
    enemies.emplace_back(enemy);
    if (!dictionary.is_empty()) enemy->from_dict(dictionary);
    enemy->teleport(cell);
    // An enemy placed on a point owns it from the start, without having walked there.
    if (points_of_interest.has(cell)) mark_point(cell, BuildingNode::OWNER_ENEMY, true);
    if (target != OverworldUnit::NO_CELL)
        enemy->move_order(target, current_map, gen_.passability_mask, gen_.move_cost, map_width_,
                          map_height_);
    return enemy;
}

void StrategyMap::try_to_spawn_roamer() {
    std::vector<Vector2i> targets;
    points_of_interest.for_each([this, &targets](const Variant& cell, const Variant& point) {
        // A return here skips just this point. Points the enemy holds and points some living enemy
        // is already heading for are left out, so two roamers are not sent to one target.
        if (point.as_dictionary().get(K_OWNER).as_int() == BuildingNode::OWNER_ENEMY) return;
        const Vector2i c = cell.as_vector2i();
        for (const engine::WeakRef<OverworldEnemy>& e : enemies)
            if (const OverworldEnemy* enemy = e.get(); enemy != nullptr && enemy->target_location == c)
                return;
        targets.push_back(c);
    });
    // Once every temple and fortress is claimed, no more roamers appear. The test also keeps the
    // draws below from indexing an empty list.
    if (targets.empty() || temple_cells.empty()) return;
    engine::RandomNumberGenerator& rng = generator_of(collaborators_);
    const Vector2i target = targets[size_t(rng.randi_range(0, int64_t(targets.size()) - 1))];
    const Vector2i from = temple_cells[size_t(rng.randi_range(0, int64_t(temple_cells.size()) - 1))];
    spawn_enemy(from, target);
}

void StrategyMap::_on_spawn_timer_timeout() {
    try_to_spawn_roamer();
    // A period that would not be positive keeps the last one.
    const double next = SPAWN_SECONDS - double(difficulty_ != nullptr ? difficulty_->difficulty : 0);
    spawn_timer_->start(next > 0.0 ? next : spawn_timer_->get_wait_time());
}

Array StrategyMap::enemies_to_array() const {
    Array out;
    // Enemies already destroyed leave an empty weak reference behind, which is skipped and not
    // saved.
    for (const engine::WeakRef<OverworldEnemy>& e : enemies)
        if (const OverworldEnemy* enemy = e.get()) out.push_back(enemy->to_dict());
    return out;
}

double StrategyMap::get_cell_move_speed(Vector2i cell) const {
    const int64_t i = int64_t(cell.y) * map_width_ + cell.x;
    // A cell outside the world costs the neutral 1.0. The column needs its own test, because the
    // index alone would accept it: with a width of 20, cell (25, 1) would read entry 45, which is
    // cell (5, 2).
    if (cell.x < 0 || cell.y < 0 || cell.x >= map_width_ || i >= int64_t(gen_.move_cost.size())) return 1.0;
    return gen_.move_cost[size_t(i)];
}

// --- Points -----------------------------------------------------------------------------------------

void StrategyMap::mark_point(Vector2i cell, int64_t owner, bool mark_building) {
    // Callers make sure that the cell has a point. With mark_building false only the record
    // changes and the building node keeps its look.
    Dictionary point = points_of_interest.get(cell).as_dictionary();
    point.set(K_OWNER, owner);
    if (!mark_building) return;
    if (auto* b = point.get(K_BUILDING).as_object<BuildingNode>()) b->change_owner(owner);
}

void StrategyMap::hero_touched_point(Vector2i cell) {
    if (!points_of_interest.has(cell)) return;
    // Leaving early on an owned point keeps the cell from being added to revealing_tiles again at
    // every visit.
    if (points_of_interest.get(cell).as_dictionary().get(K_OWNER).as_int() == BuildingNode::OWNER_PLAYER)
        return;
    mark_point(cell, BuildingNode::OWNER_PLAYER, true);
    revealing_tiles.push_back(cell);
}

void StrategyMap::enemy_ended_at_point(Vector2i cell) {
    if (!points_of_interest.has(cell)) return;
    if (points_of_interest.get(cell).as_dictionary().get(K_OWNER).as_int() == BuildingNode::OWNER_ENEMY)
        return;
    mark_point(cell, BuildingNode::OWNER_ENEMY, true);
    // The lost site stops revealing; the next fog pass puts its surroundings under the shroud
    // unless something else sees them.
    std::erase(revealing_tiles, cell);
}

void StrategyMap::meta_cell_changed(Vector2i cell, const Dictionary& data) {
    if (!points_of_interest.has(cell) || data.get("type").as_int() != MapData::RUIN) return;
    // Ruin overran the site: its building and point go; a cell the player held keeps revealing.
    if (auto* b = points_of_interest.get(cell).as_dictionary().get(K_BUILDING).as_object<BuildingNode>()) {
        // The building leaves the list at once, while queue_free() only removes the node later;
        // the fog pass thus no longer touches a node about to go.
        std::erase_if(buildings, [b](const engine::WeakRef<BuildingNode>& w) { return w.get() == b; });
        b->queue_free();
    }
    points_of_interest.erase(cell);
}

void StrategyMap::claim_temple(Vector2i cell) {
    current_map->ruins_capture_at(cell);
    // A claimed temple sends out no further roamers, since they start from this list.
    std::erase(temple_cells, cell);
}

// --- Battles ----------------------------------------------------------------------------------------

int64_t StrategyMap::battle_map_for(int32_t type) {
    switch (type) {
        case MapData::GRASS:
        case MapData::TOWN:
        case MapData::TAVERN:
        case MapData::FOREST:
        case MapData::LUMBERYARD:
            return 1;
        case MapData::HILLS:
            // Hills draw between two maps, so a second call may answer differently; start_battle()
            // asks once and keeps the result.
            return generator_of(collaborators_).randi_range(2, 3);
        case MapData::MINE:
            return 3;
        case MapData::TEMPLE:
            return 4;
        case MapData::FORTRESS:
            return 5;
        default:
            // Fields, ruin, farms, wizard towers and the castle are fought in the forest: the index 0 names
            // no map.
            return 1;
    }
}

void StrategyMap::start_battle(Vector2i hero_cell, Vector2i enemy_cell, engine::Node* enemy_node) {
    auto* met = dynamic_cast<OverworldEnemy*>(enemy_node);
    // The flag lets a second contact during the fade pass without effect, as a battle has already
    // been started. A node that is not an enemy starts none either.
    if (battle_started_ || met == nullptr || gm_ == nullptr) return;
    battle_started_ = true;
    StrategyMapState* s = state();
    // The ground under the enemy, not under the hero, decides where the battle is fought.
    const int64_t map_index = battle_map_for(current_map->type_at(0, enemy_cell.x, enemy_cell.y));
    if (s != nullptr) {
        s->adventure_hero_cell = hero_cell;
        s->points_of_interest = points_of_interest;
        s->adventure_enemies = enemies_to_array();
    }
    gm_->run().current_map = map_index;
    // The slot holds the world as it was before the battle: the enemy is in it, its cell untaken.
    save_game();
    // Only the record changes hands here. The building node is left alone, as the next spawn_map()
    // sets its owner from the carried point.
    if (points_of_interest.has(enemy_cell) &&
        points_of_interest.get(enemy_cell).as_dictionary().get(K_OWNER).as_int() !=
            BuildingNode::OWNER_PLAYER)
        mark_point(enemy_cell, BuildingNode::OWNER_PLAYER, false);
    // The enemy must leave the list before the second enemies_to_array(), or it would be standing
    // on the map again after the battle.
    std::erase_if(enemies, [met](const engine::WeakRef<OverworldEnemy>& e) { return e.get() == met; });
    if (s != nullptr) {
        s->adventure_enemies = enemies_to_array();
        s->points_of_interest = points_of_interest;
        s->battle_pending = true;
    }
    gm_->run().game_mode = GameManager::ADVENTURE;
    if (collaborators_.fade_to_scene)
        collaborators_.fade_to_scene(GameManager::BATTLE_SCENE);
    else
        engine::push_error("The strategy map has no screen fade: the battle cannot start");
}

void StrategyMap::battle_finished() {
    if (!collaborators_.make_reward_screen) {
        engine::push_error("The strategy map has no after-battle reward screen to open");
        window_finished(0);
        return;
    }
    // The reward screen may call back after this map is gone, so the callback holds the map
    // weakly.
    const engine::WeakRef<StrategyMap> self(this);
    std::unique_ptr<engine::Node> screen = collaborators_.make_reward_screen([self] {
        if (StrategyMap* map = self.get()) map->window_finished(0);
    });
    if (screen) add_child(std::move(screen));
}

void StrategyMap::window_finished(int64_t) {
    // The map is active before the signal goes out, so whoever was waiting resumes on a running
    // map.
    active = true;
    ready_to_continue.emit();
}

bool StrategyMap::save_game() {
    StrategyMapState* s = state();
    // All four are needed for a slot; if one is missing the error is logged, false is returned and
    // nothing is written.
    if (s == nullptr || collaborators_.saves == nullptr || !current_map || gm_ == nullptr) {
        engine::push_error("The strategy map cannot write its save slot");
        return false;
    }
    s->points_of_interest = points_of_interest;
    return s->save_slot(*collaborators_.saves, *current_map, *gm_, hero_->grid_position, enemies_to_array());
}

// --- Ruin and worlds --------------------------------------------------------------------------------

void StrategyMap::spread_ruin() {
    if (!current_map) return;
    const auto start = std::chrono::steady_clock::now();
    // The callback repaints just the cells the ruin takes, which spares a repaint of the whole
    // layer on each tick.
    gen_.spread_ruin([this](Vector2i cell, const MapGen::Tile& tile) {
        world_layer_->set_cell(cell, tile.source, tile.atlas, 0);
    });
    engine::print("Seconds to Spread Ruin: " + std::to_string(seconds_since(start)));
}

// Replaces only the map and the generator's view of it; no node is made. Sizing and spawning are
// left to enter(), which uses a map that is already set.
void StrategyMap::load_map(const Dictionary& world) {
    const auto start = std::chrono::steady_clock::now();
    current_map = MapData::from_dict(world);
    if (current_map) gen_.init_map(current_map);
    engine::print("Seconds to Load map from dict: " + std::to_string(seconds_since(start)));
}

void StrategyMap::erase_map() {
    // The timers are not stopped here. With no map, the fog pass, the ruin and the hero's orders
    // return at once.
    current_map = engine::Ref<MapData>();
    points_of_interest = Dictionary();
    temple_cells.clear();
    for (const engine::WeakRef<BuildingNode>& b : buildings)
        if (BuildingNode* building = b.get()) building->queue_free();
    buildings.clear();
    world_layer_->clear();
}

// --- Fog of war -------------------------------------------------------------------------------------

void StrategyMap::update_sources() {
    // Adds to what is visible, so _update_fow() clears the old sight first. The hero, the castle
    // and captured sites each have their own range.
    current_map->fow_reveal_from_source(FOG_FACTION, hero_->grid_position, double(hero_vision), opaque_mask,
                                        false);
    if (home_castle != OverworldUnit::NO_CELL)
        current_map->fow_reveal_from_source(FOG_FACTION, home_castle, double(castle_vision), opaque_mask,
                                            false);
    for (const Vector2i& cell : revealing_tiles)
        current_map->fow_reveal_from_source(FOG_FACTION, cell, double(captured_vision), opaque_mask, false);
}

void StrategyMap::fow_render_and_sync_layers() {
    const engine::PackedByteArray* visible = current_map->fow_visible_array(FOG_FACTION);
    const engine::PackedByteArray* seen = current_map->fow_seen_array(FOG_FACTION);
    if (visible == nullptr || seen == nullptr) return;
    // Fog on cells never seen, shroud on cells seen before but not in sight; only changed cells are
    // rewritten.
    for (int64_t i = 0; i < current_map->cell_count(); ++i) {
        // The codes are 0 for in sight, 1 for never seen and 2 for seen before. A cell that drops
        // out of sight goes from 0 to 2 and gets the shroud tile.
        const uint8_t want = (*visible)[i] ? 0 : ((*seen)[i] ? 2 : 1);
        uint8_t& shown = fog_shown_[size_t(i)];
        if (want == shown) continue;
        shown = want;
        const Vector2i cell(int32_t(i % map_width_), int32_t(i / map_width_));
        if (want == 0)
            fog_layer_->erase_cell(cell);
        else
            fog_layer_->set_cell(cell, 0, want == 2 ? OverworldArt::SHROUD : OverworldArt::FOG, 0);
    }
}

void StrategyMap::update_visibility() {
    // Enemies are looked up by their grid cell, buildings by the cell under their pixel position.
    // Both are hidden as soon as their cell is out of sight, even if it was seen before.
    for (const engine::WeakRef<OverworldEnemy>& e : enemies)
        if (OverworldEnemy* enemy = e.get())
            enemy->set_visible(current_map->fow_is_visible(FOG_FACTION, enemy->grid_position));
    for (const engine::WeakRef<BuildingNode>& b : buildings)
        if (BuildingNode* building = b.get())
            building->set_visible(
                current_map->fow_is_visible(FOG_FACTION, cell_at(building->get_position())));
}

void StrategyMap::_update_fow() {
    if (!current_map) return;
    const auto start = std::chrono::steady_clock::now();
    // The four steps build on each other: clear the old sight, reveal from the sources, redraw the
    // fog that changed, then show or hide the nodes by the result.
    current_map->fow_clear_visible(FOG_FACTION);
    update_sources();
    fow_render_and_sync_layers();
    update_visibility();
    engine::print("FoW Time: " + std::to_string(seconds_since(start)));
}

// --- Input and the building window ------------------------------------------------------------------

Vector2i StrategyMap::cell_at(Vector2 p) {
    // Dividing by the cell size and dropping the fraction gives the cell: point (40, 17) lies in
    // cell (2, 1).
    return Vector2i(int32_t(p.x / CELL), int32_t(p.y / CELL));
}

void StrategyMap::order_hero_to(Vector2 world_point) {
    const Vector2i cell = cell_at(world_point);
    // Orders beyond the world are dropped here, before the path search gets a target its masks do
    // not cover.
    if (cell.x < 0 || cell.x >= map_width_ || cell.y < 0 || cell.y >= map_height_ || !current_map) return;
    hero_->move_order(cell, current_map, gen_.passability_mask, gen_.move_cost, map_width_, map_height_);
}

// Receives only what the interface did not use, so a click on a button does not also send the hero
// off.
void StrategyMap::_unhandled_input(const engine::InputEvent& event) {
    if (!event.is_action_pressed(OVERWORLD_MOVE)) return;
    order_hero_to(get_global_mouse_position());
    set_input_as_handled();
}

void StrategyMap::building_clicked(BuildingNode* building) {
    HUD* hud = hud_.get();
    // Without a HUD nothing may change: the camera would be locked with no menu whose closing
    // could release it.
    if (building == nullptr || hud == nullptr) return;
    camera_->pan_to_target(building->get_position() + Vector2(8, 8), 2.0f);
    camera_->camera_unlocked = false;
    units_->set_modulate(units_->get_modulate().with_alpha(0.1f));
    fade_->show();
    hud->show_building_menu(building, this);
}

// Undoes each step of building_clicked() and has to follow it when the menu closes. A node that is
// no building skips only its own zoom_out(); the units, the fade and the camera are restored all
// the same.
void StrategyMap::building_exited(engine::Node* node) {
    units_->set_modulate(units_->get_modulate().with_alpha(1.0f));
    camera_->zoom_target = Vector2(1, 1);
    fade_->hide();
    if (auto* building = dynamic_cast<BuildingNode*>(node)) building->zoom_out();
    camera_->camera_unlocked = true;
}

} // namespace game
