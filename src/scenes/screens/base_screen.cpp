/*
 * Runs the base: it paints the ground from a map file, places buildings against their costs,
 * applies what they yield and grant, and leads on to the route. The constructor makes the nodes,
 * _ready paints the map and limits the camera, and enter then starts the visit in an order its
 * later steps depend on. A construct button leads to start_placing, and a left click then goes
 * through try_place_at_cell to put_building. current_buildings and occupied_ change together there
 * and in remove_building, while the castle is only in occupied_. save_placements writes the
 * standing buildings into the run.
 */
#include "scenes/screens/base_screen.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/nodes2d/tile_map_layer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/v_box_container.h"
#include "resources/connection_faults.h"
#include "resources/item_resource.h"
#include "scenes/managers/item_manager.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/build_button.h"
#include "scenes/objects/building_scene.h"
#include "scenes/objects/overworld_art.h"
#include "scenes/objects/pan_zoom_camera.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/traverse_screen.h"
#include "services/adventure_manager.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;
using engine::Vector2i;
namespace parts = adventure_parts;

// Indexed by a record's tile_target; each list holds the atlas cells that target may stand on. The
// map can also paint (4, 13) and (4, 14), which are in no list, so nothing can be placed there.
const std::array<std::vector<Vector2i>, AdventureBuilding::TILE_TARGET_COUNT> BaseScreen::TARGET_TILES{{
    {Vector2i(0, 13), Vector2i(4, 15), Vector2i(5, 15), Vector2i(6, 15), Vector2i(7, 15), Vector2i(8, 15)},
    {Vector2i(7, 13), Vector2i(8, 13), Vector2i(7, 14)},
    {Vector2i(9, 15), Vector2i(10, 15)},
}};

namespace {

const StringName K_ID("id");
const StringName K_CELL("cell");
const StringName K_GRANTED("granted");

// The letters of the base's map file: the ground a letter stands for, as a tile source and atlas cell.
struct Ground {
    char letter;
    int source;
    Vector2i atlas;
};
// Water's atlas cell (0, 10) is in no list of TARGET_TILES, so no building can stand on it.
constexpr int WATER_SOURCE = 1;
// Letters are case-sensitive: 'f' and 'F' paint different tiles. The size is part of the type, so
// adding a row means raising the 14 as well.
constexpr std::array<Ground, 14> GROUNDS{{
    {'g', BaseScreen::GROUND_SOURCE, {0, 13}},
    {'a', BaseScreen::GROUND_SOURCE, {4, 15}},
    {'b', BaseScreen::GROUND_SOURCE, {5, 15}},
    {'c', BaseScreen::GROUND_SOURCE, {6, 15}},
    {'d', BaseScreen::GROUND_SOURCE, {7, 15}},
    {'e', BaseScreen::GROUND_SOURCE, {8, 15}},
    {'f', BaseScreen::GROUND_SOURCE, {7, 13}},
    {'F', BaseScreen::GROUND_SOURCE, {8, 13}},
    {'t', BaseScreen::GROUND_SOURCE, {7, 14}},
    {'h', BaseScreen::GROUND_SOURCE, {9, 15}},
    {'H', BaseScreen::GROUND_SOURCE, {10, 15}},
    {'m', BaseScreen::GROUND_SOURCE, {4, 13}},
    {'r', BaseScreen::GROUND_SOURCE, {4, 14}},
    {'w', WATER_SOURCE, {0, 10}},
}};

// Coins, wood and ore a building costs, in the record's order.
std::vector<std::pair<std::string, int64_t>> costs_of(const AdventureBuilding& record) {
    std::vector<std::pair<std::string, int64_t>> out;
    record.building_cost.for_each([&out, &record](const Variant& key, const Variant&) {
        const std::string resource = key.as_string();
        // The amount comes from cost_of rather than from the dictionary's value, so the check and
        // the payment use the same figures.
        out.emplace_back(resource, record.cost_of(resource));
    });
    return out;
}

// The adventure skills a building's build and destroy effects can grant and take.
bool is_skill_effect(const std::string& key) {
    // Build and destroy effects both pass through this list. Apart from supply, a key that is not
    // listed here is skipped without a message.
    return key == "barracks_boost" || key == "chapterhouse_exp_boost" || key == "dojo_boost";
}

} // namespace

BaseScreen::BaseScreen(Collaborators collaborators, std::string name)
    : engine::Node2D(std::move(name)), collaborators_(std::move(collaborators)) {
    // The services are checked before build(), which takes its texts and textures from them.
    collaborators_.services.require(ScreenServices::GAME | ScreenServices::AUDIO, "the base");
    if (!collaborators_.adventure) ConnectionFaults::missing("adventure state", "the base");
    if (!collaborators_.make_route) ConnectionFaults::missing("route screen", "the base");
    // The nodes are made here rather than in _ready, so methods can use members such as tiles_ and
    // button_holder_ without a null check.
    build();
}

BaseScreen::~BaseScreen() = default;

// Packs a cell into one map key, x in the upper 32 bits and y in the lower: (1, 2) gives
// 4294967298. The cast to uint32_t keeps a negative y inside the lower half, so its sign does not
// spill into x.
int64_t BaseScreen::cell_key(Vector2i cell) {
    return (int64_t(cell.x) << 32) ^ int64_t(uint32_t(cell.y));
}

// The HUD, the route and the item manager are held by weak references, so these getters give null
// before the node is set and after it is gone. Callers have to check.
HUD* BaseScreen::hud() const {
    return hud_.get();
}

TraverseScreen* BaseScreen::route_screen() const {
    return route_.get();
}

ItemManager* BaseScreen::item_manager() const {
    return items_.get();
}

std::vector<BuildButton*> BaseScreen::build_buttons() const {
    std::vector<BuildButton*> out;
    // A button queued for deletion stays a child until the engine frees it. It is left out here,
    // or a rebuilt list would show old and new buttons together.
    for (engine::Node* child : button_holder_->get_children())
        if (auto* b = dynamic_cast<BuildButton*>(child); b != nullptr && !b->is_queued_for_deletion())
            out.push_back(b);
    return out;
}

BuildButton* BaseScreen::build_button_for(const std::string& building_name) const {
    for (BuildButton* b : build_buttons())
        if (b->target_resource && b->target_resource->building_name == building_name) return b;
    return nullptr;
}

// --- Building the screen ----------------------------------------------------------------------------

void BaseScreen::build() {
    engine::TranslationServer& texts = collaborators_.services.translations_for("BaseScreen");
    tiles_ = create_child<engine::TileMapLayer>("TileMap");
    tiles_->set_tile_set(OverworldArt::world_tiles(collaborators_.services.textures));
    buildings_parent_ = create_child<engine::Node2D>("Buildings");
    preview_ = create_child<engine::Sprite2D>("Preview");
    // Not centred, so its position is the top-left corner of a cell;
    // update_preview_position_and_validity allows for that.
    preview_->set_centered(false);
    preview_->set_scale(Vector2(BuildingScene::SPRITE_SCALE, BuildingScene::SPRITE_SCALE));
    preview_->set_z_index(PREVIEW_Z);
    preview_->hide();
    camera_ = create_child<PanZoomCamera>("PanCamera");
    // One zoom, at which the 32-pixel building art keeps every pixel.
    camera_->min_zoom = ZOOM;
    camera_->max_zoom = ZOOM;
    camera_->zoom_levels = {ZOOM};

    hud_layer_ = create_child<engine::CanvasLayer>("BaseHud");
    hud_layer_->set_layer(HUD_LAYER);
    hud_root_ = parts::box(hud_layer_, "Controls", Vector2(0, 0), Vector2(480, 270));
    construct_ =
        parts::button(texts, hud_root_, "ConstructButton", "Construct", Vector2(4, 248), Vector2(80, 18));
    construct_->pressed.connect(this, [this] { _on_construct_button_pressed(); });
    venture_ =
        parts::button(texts, hud_root_, "VentureButton", "BASE_VENTURE", Vector2(396, 248), Vector2(80, 18));
    venture_->pressed.connect(this, [this] { _on_venture_button_pressed(); });
    construct_panel_ =
        parts::panel(hud_root_, "ConstructPanel", Vector2(4, 30), Vector2(BuildButton::WIDTH + 8, 214));
    // The panel stops clicks, so pressing on it does not also reach _unhandled_input as a click on
    // the map.
    construct_panel_->set_mouse_filter(engine::Control::MOUSE_FILTER_STOP);
    button_holder_ = construct_panel_->create_child<engine::VBoxContainer>("BuildButtons");
    button_holder_->set_position(Vector2(4, 4));
    button_holder_->set_size(Vector2(BuildButton::WIDTH, 206));
    button_holder_->add_theme_constant_override("separation", 2);
    button_holder_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    // A layer of its own for the route, so the venture button can hide hud_layer_ without hiding
    // the route.
    route_layer_ = create_child<engine::CanvasLayer>("RouteLayer");
    route_layer_->set_layer(ROUTE_LAYER);
    set_process(true);
    set_process_unhandled_input(true);
}

void BaseScreen::paint_map() {
    std::string text;
    const std::string file = engine::path::join(engine::path::data_dir(), MAP_FILE);
    // Stays empty if the file cannot be read, so one check covers a missing file, broken JSON and
    // JSON that is not a dictionary. In each case castle_cell_ keeps the value it had.
    std::optional<Variant> parsed;
    if (engine::FileSystem::read_text(file, text) == engine::OK) parsed = engine::JSON::parse(text);
    if (!parsed || !parsed->is_dictionary()) {
        engine::push_error("The base's map {} cannot be read: the base has no ground", file);
        return;
    }
    const Dictionary map = parsed->as_dictionary();
    const Variant rows = map.get(StringName("rows"), Variant());
    if (rows.is_array()) {
        int32_t y = 0;
        // The row's index is y and the letter's index is x: the third letter of the second row
        // paints cell (2, 1). A letter that is not in GROUNDS leaves its cell empty but still
        // takes up its column.
        for (const Variant& row : rows.as_array()) {
            const std::string line = row.as_string();
            for (int32_t x = 0; x < int32_t(line.size()); ++x) {
                const auto ground =
                    std::find_if(GROUNDS.begin(), GROUNDS.end(),
                                 [c = line[size_t(x)]](const Ground& g) { return g.letter == c; });
                if (ground != GROUNDS.end()) tiles_->set_cell(Vector2i(x, y), ground->source, ground->atlas);
            }
            ++y;
        }
    }
    const Variant castle = map.get(StringName("castle"), Variant());
    if (castle.is_array() && castle.as_array().size() == 2)
        castle_cell_ =
            Vector2i(int32_t(castle.as_array()[0].as_int()), int32_t(castle.as_array()[1].as_int()));
    else
        engine::push_error("The base's map {} places no castle", file);
}

// --- Entering ---------------------------------------------------------------------------------------

void BaseScreen::_ready() {
    engine::Node2D::_ready();
    // Without this guard a second _ready would start the visit again and add a second castle.
    if (entered_) return;
    entered_ = true;
    paint_map();
    // The used area is only known once the map is painted, so paint_map has to run first.
    const engine::Rect2i used = tiles_->get_used_rect();
    const Vector2 world(float(used.size.x * CELL), float(used.size.y * CELL));
    const Vector2 half_view(240.0f / ZOOM, 135.0f / ZOOM);
    // Keeps the view's edges inside the map. If the map is smaller than the view, both limits fall
    // on its middle: with half a view of 120 and a map 200 wide, min_x is min(120, 100) = 100 and
    // max_x is max(80, 100) = 100.
    camera_->min_x = std::min(half_view.x, world.x * 0.5f);
    camera_->max_x = std::max(world.x - half_view.x, world.x * 0.5f);
    camera_->min_y = std::min(half_view.y, world.y * 0.5f);
    camera_->max_y = std::max(world.y - half_view.y, world.y * 0.5f);
    camera_->move_to(tiles_->map_to_local(castle_cell_), ZOOM);
    enter();
}

void BaseScreen::enter() {
    const Collaborators& p = collaborators_;
    // Kept as raw pointers for the other methods, while collaborators_ keeps the references. If
    // either is missing, the visit stops below with no castle, no construct buttons and no item
    // manager.
    adventure_ = p.adventure.get();
    gm_ = p.services.game.get();
    if (adventure_ == nullptr || gm_ == nullptr) {
        engine::push_error("The base has no adventure run or game state: nothing can be built");
        return;
    }
    gm_->register_camera(camera_);
    // An empty party alone is not enough to begin a run: one that was just started or loaded is
    // left as it is. This comes before step 3, which reads the run's flags.
    if (gm_->run().party_array.is_empty() && !adventure_->run.just_started && !adventure_->run.just_loaded) {
        if (p.begin_run)
            p.begin_run();
        else
            engine::push_error("The base was opened without a run and has no way to begin one");
    }
    // 1. The mode, the music, and the game leaves battle.
    gm_->run().game_mode = GameManager::ADVENTURE;
    gm_->battle().in_battle = false;
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->play_music(MUSIC);
    gm_->left_battle.emit();
    // 2. The HUD; its tavern covers the screen's own controls while open.
    HUD* live = p.run_hud ? p.run_hud(*this) : nullptr;
    if (live == nullptr) {
        engine::push_error("The base has no HUD: the tavern cannot take its heroes");
    } else {
        // Held weakly because the HUD is handed over by run_hud as a plain pointer; later code
        // looks it up again and copes with null.
        hud_ = engine::WeakRef<HUD>(live);
        live->left_battle();
        live->update_resources();
        live->fade_in(false);
        live->tavern_opened.connect(this, [this] { tavern_opened(); });
        live->tavern_closed.connect(this, [this] { tavern_closed(); });
    }
    // 3. A run's first visit brings no blueprint; every return from a battle brings one. A resumed run
    // goes on with the turn it was saved in.
    AdventureRun& run = adventure_->run;
    // Read before just_started is cleared below. The venture button needs it later, when the flag
    // itself is already gone.
    run_begun_here_ = run.just_started;
    // Also used in step 10: a resumed run gets neither another blueprint nor another yield, so
    // loading a save does not repeat them.
    const bool resumed = run.just_loaded;
    if (run.just_started)
        run.just_started = false;
    else if (!resumed)
        adventure_->random_building_unlock();
    run.set_out_from_base = false;
    // 4. The lookup of the offered buildings.
    building_lookup_.clear();
    // Keyed by building_name, the same text save_placements stores as the id. If two records share
    // a name, the later one wins.
    for (const engine::Ref<AdventureBuilding>& record : p.adventure_building_resources)
        if (record) building_lookup_[record->building_name] = record;
    // 5. The construct buttons.
    build_building_buttons();
    // 7. The castle stands on its cell.
    if (!p.castle) engine::push_error("The base has no castle record");
    // The castle does not go through put_building: it stays out of current_buildings, so it yields
    // nothing, is not saved and does not count in check_allowed_heroes.
    auto castle = std::make_unique<BuildingScene>("Castle");
    castle->building_resource = p.castle;
    castle_ = buildings_parent_->add_child(std::move(castle));
    castle_->set_position(Vector2(float(castle_cell_.x * CELL), float(castle_cell_.y * CELL)));
    castle_->cell = castle_cell_;
    castle_->can_destroy = false;
    castle_->card_parent = hud_root_;
    castle_->card_top_margin = HUD_TOP_CLEAR;
    castle_->adventure = adventure_;
    castle_->game_manager = gm_;
    // Claimed before the saved buildings are put down, so a saved entry on the castle's cell is
    // skipped.
    occupied_[cell_key(castle_cell_)] = castle_;
    // 8. The buildings placed before.
    spawn_saved_buildings();
    // The screen's item manager over the run's items.
    if (p.make_item_manager) {
        // Made before the turn's yields in step 10, because a building may add a free item to it.
        std::unique_ptr<ItemManager> made = p.make_item_manager();
        if (made) items_ = engine::WeakRef<ItemManager>(add_child(std::move(made)));
    }
    if (items_.get() == nullptr) engine::push_error("The base has no item manager: its free items are lost");
    if (HUD* shown = hud_.get(); shown != nullptr && items_.get() != nullptr)
        shown->set_screen_items(items_.get());
    // 9. Loot waiting from the last battle: the reward screen first.
    bool loot = false;
    for (const Variant& tier : run.current_loot)
        loot = loot || tier.as_int() > 0;
    // The reward screen locks the controls but does not hold up this method: the steps below run
    // at once, while it is still open.
    if (loot) open_reward_screen();
    // 10. The standing buildings yield their turn.
    if (!current_buildings.empty() && !resumed) run_buildings();
    // 11. The run's items.
    if (ItemManager* items = items_.get()) {
        // The names are read back after generating, so the run's list matches what the manager now
        // holds.
        items->generate_items();
        run.item_array = items->get_item_names();
    }
    // 12. The tavern's heroes, restocked.
    check_allowed_heroes(true);
}

void BaseScreen::build_building_buttons() {
    engine::TranslationServer& texts = collaborators_.services.translations_for("BaseScreen");
    for (BuildButton* old : build_buttons())
        old->queue_free();
    const std::vector<std::string>& owned = adventure_->run.current_blueprints;
    for (const engine::Ref<AdventureBuilding>& record : collaborators_.adventure_building_resources) {
        if (!record) continue;
        auto button = std::make_unique<BuildButton>(texts, "Build" + record->unlock_tag);
        button->target_resource = record;
        button->hud_parent = hud_root_;
        button->card_top_margin = HUD_TOP_CLEAR;
        // Ownership goes by unlock_tag, whereas saved buildings are matched by building_name. A
        // locked record still gets a button.
        button->locked = std::find(owned.begin(), owned.end(), record->unlock_tag) == owned.end();
        // Added at the end, then moved to the top if unlocked. With A unlocked, B locked and C
        // unlocked, the list grows from A to A, B and then to C, A, B.
        BuildButton* raw = button_holder_->add_child(std::move(button));
        raw->pressed.connect(this, [this](BuildButton* b) { start_placing(b); });
        // The unlocked buttons come first, the latest of the list at the top.
        if (!raw->locked) button_holder_->move_child(raw, 0);
    }
}

void BaseScreen::spawn_saved_buildings() {
    for (const Variant& entry : adventure_->run.placed_buildings) {
        // An entry that is not a dictionary is read as an empty one, so the lookups below need no
        // special case.
        const Dictionary d = entry.is_dictionary() ? entry.as_dictionary() : Dictionary();
        const Vector2i cell = d.get(K_CELL, Variant()).as_vector2i();
        // The first entry for a cell wins; a later one for the same cell is passed over without a
        // message.
        if (occupied_.count(cell_key(cell)) != 0) continue;
        const std::string id = d.get(K_ID, Variant()).as_string();
        const auto found = building_lookup_.find(id);
        if (found == building_lookup_.end()) {
            std::string message = MISSING_RESOURCE;
            // MISSING_RESOURCE has to contain %s: otherwise find returns npos and replace throws
            // std::out_of_range.
            message.replace(message.find("%s"), 2, id);
            engine::push_warning(message);
            // A building skipped here is not in current_buildings, so the next save_placements
            // drops it from the run.
            continue;
        }
        BuildingScene* building = put_building(found->second, cell);
        // Only the record of what the building gave is restored. apply_build_effect is not run
        // again, or every visit would grant the effect once more.
        const Variant granted = d.get(K_GRANTED, Variant());
        if (granted.is_dictionary()) building->granted = granted.as_dictionary().duplicate(true);
    }
}

// Creates and registers a building, both for new placements and for saved ones. Paying, build
// effects and saving are left to the caller, because a restored building needs none of them. The
// cell must be free: an earlier entry in occupied_ would be overwritten.
BuildingScene* BaseScreen::put_building(const engine::Ref<AdventureBuilding>& record, Vector2i cell) {
    auto made = std::make_unique<BuildingScene>("Building" + record->unlock_tag);
    made->building_resource = record;
    made->card_parent = hud_root_;
    made->card_top_margin = HUD_TOP_CLEAR;
    made->adventure = adventure_;
    made->game_manager = gm_;
    BuildingScene* building = buildings_parent_->add_child(std::move(made));
    current_buildings.push_back(building);
    building->set_position(Vector2(float(cell.x * CELL), float(cell.y * CELL)));
    occupied_[cell_key(cell)] = building;
    building->cell = cell;
    building->destroyed.connect(this, [this, building] { remove_building(building); });
    return building;
}

void BaseScreen::open_reward_screen() {
    if (!collaborators_.make_reward_screen) {
        engine::push_error("The base has no reward screen: the last battle's loot waits");
        return;
    }
    // Set before the window is made, so a window that finishes at once can clear it again. Set
    // afterwards, it would stay on and block placing.
    busy = true;
    camera_->camera_unlocked = false;
    // The callback may be called after this screen is gone, so it holds a weak reference and then
    // does nothing.
    const engine::WeakRef<BaseScreen> self(this);
    std::unique_ptr<engine::Node> screen = collaborators_.make_reward_screen([self] {
        if (BaseScreen* base = self.get()) base->window_finished();
    });
    if (!screen) {
        // Without a window nothing would call back, so the lock is lifted here.
        window_finished();
        return;
    }
    reward_ = engine::WeakRef<engine::Node>(add_child(std::move(screen)));
}

void BaseScreen::window_finished() {
    busy = false;
    camera_->camera_unlocked = true;
    // Emitted last, so listeners already find the screen unlocked.
    continue_ready.emit();
}

// --- The turn ---------------------------------------------------------------------------------------

void BaseScreen::run_buildings() {
    // Every coin building pays on the coins held before any of them.
    const int64_t c0 = gm_->resources().coins;
    HUD* live = hud_.get();
    for (BuildingScene* building : current_buildings) {
        if (!building->building_resource) continue;
        for (const auto& [key, amount] :
             AdventureBuilding::amounts(building->building_resource->turn_yield)) {
            if (key == "coins") {
                // Multiplied before dividing, because whole-number division drops the fraction: 55
                // coins at 10 percent give 550 / 100 = 5, while 10 / 100 first would give 0.
                gm_->change_resource("coins", c0 * amount / 100);
            } else if (key == "wood" || key == "ore") {
                gm_->change_resource(key, amount);
            } else if (key == "free_item") {
                if (amount <= 0) continue;
                if (ItemManager* items = items_.get())
                    items->add_random_item();
                else
                    engine::push_error("The base has no item manager: a free item is lost");
            } else if (key == "rerolls") {
                if (live != nullptr) live->update_refreshes(amount);
            }
        }
    }
}

void BaseScreen::check_allowed_heroes(bool force_update) {
    // Gathered afresh from what stands now, so the same call serves entering, placing and
    // demolishing.
    std::vector<const AdventureBuilding*> standing;
    for (const BuildingScene* building : current_buildings)
        standing.push_back(building->building_resource.get());
    allowed_heroes = AdventureBuilding::allowed_heroes(standing, collaborators_.base_allowed_heroes);
    if (HUD* live = hud_.get()) live->update_heroes(allowed_heroes, force_update);
}

// --- Placing ----------------------------------------------------------------------------------------

bool BaseScreen::costs_met(const AdventureBuilding& record) const {
    // A negative cost makes the building unaffordable, so it never reaches spend_resource, where
    // it would be a negative payment.
    for (const auto& [resource, amount] : costs_of(record))
        if (amount < 0 || !gm_->check_resource(resource, amount)) return false;
    return true;
}

void BaseScreen::start_placing(BuildButton* building_button) {
    if (busy || building_button == nullptr || !building_button->target_resource || gm_ == nullptr) return;
    if (!costs_met(*building_button->target_resource)) {
        building_button->cant_afford();
        return;
    }
    // Pressing another button while placing simply replaces the choice; no cancel is needed in
    // between.
    selected_building_ = building_button->target_resource;
    placing_ = true;
    preview_seconds_ = 0.0;
    preview_->set_texture(parts::record_texture(*this, selected_building_->building_sprite));
    preview_->set_modulate(Color(1, 1, 1, 1));
    // Placed before it is shown, so the preview does not appear for a moment at its last position.
    update_preview_position_and_validity();
    preview_->show();
}

// Works with nothing selected too, which the venture button relies on when it calls this every
// time.
void BaseScreen::cancel_placing() {
    selected_building_ = {};
    placing_ = false;
    preview_->hide();
}

bool BaseScreen::can_place_on_cell(Vector2i cell) const {
    if (!selected_building_) return false;
    // If map_size_tiles is positive both ways it replaces the painted area as the limit: 20 by 10
    // allows x from 0 to 19 and y from 0 to 9.
    if (map_size_tiles.x > 0 && map_size_tiles.y > 0) {
        if (cell.x < 0 || cell.y < 0 || cell.x >= map_size_tiles.x || cell.y >= map_size_tiles.y)
            return false;
    } else if (!tiles_->get_used_rect().has_point(cell)) {
        return false;
    }
    if (occupied_.count(cell_key(cell)) != 0) return false;
    if (tiles_->get_cell_source_id(cell) != GROUND_SOURCE) return false;
    const int64_t target = selected_building_->tile_target;
    // Checked before the index is used; a record whose target lies outside the table can be placed
    // nowhere.
    if (target < 0 || target >= AdventureBuilding::TILE_TARGET_COUNT) return false;
    const std::vector<Vector2i>& cells = TARGET_TILES[size_t(target)];
    // For target 2, a cell painted with atlas (9, 15) is accepted and one with (5, 15) is refused.
    return std::find(cells.begin(), cells.end(), tiles_->get_cell_atlas_coords(cell)) != cells.end();
}

bool BaseScreen::try_place_at_cell(Vector2i cell) {
    if (!can_place_on_cell(cell)) return false;
    // Checked again although start_placing did so: with the continue key held, earlier placements
    // may have used up the resources. Nothing is spent until both checks pass.
    if (!costs_met(*selected_building_)) return false;
    for (const auto& [resource, amount] : costs_of(*selected_building_))
        gm_->spend_resource(resource, amount);
    BuildingScene* building = put_building(selected_building_, cell);
    building->placed();
    // Fills granted, which save_placements stores below, so the effect has to come before the
    // save. cancel_placing clears selected_building_ and therefore follows its last use.
    apply_build_effect(*building);
    check_allowed_heroes(false);
    if (!holding_shift) cancel_placing();
    // Every placement is kept at once: its costs are paid.
    save_placements();
    return true;
}

void BaseScreen::apply_build_effect(BuildingScene& building) {
    building.granted = Dictionary();
    for (const auto& [key, amount] : AdventureBuilding::amounts(building.building_resource->build_effect)) {
        if (key == "supply") {
            // What the cap really rose by, which is what demolishing takes back.
            const int64_t before = gm_->resources().supply_max;
            // If the cap stood at 95 and could rise only to 100, an amount of 10 would be recorded
            // as 5, and demolishing would take back 5.
            gm_->change_resource("supply_max", amount);
            building.granted.set(StringName(key), gm_->resources().supply_max - before);
        } else if (is_skill_effect(key) && amount > 0) {
            // Only amounts above zero are granted and recorded, so granted lists just the skills
            // that were really given.
            adventure_->unlock_skill(key, amount, "");
            building.granted.set(StringName(key), amount);
        }
    }
}

void BaseScreen::apply_destroy_effect(BuildingScene& building) {
    // First what the placing gave is taken back, no more.
    for (const auto& [key, amount] : AdventureBuilding::amounts(building.granted)) {
        if (key == "supply")
            gm_->change_resource("supply_max", -amount);
        else if (is_skill_effect(key))
            adventure_->remove_skill(key, amount);
    }
    // Emptied once it is taken back, so the same grant cannot be taken twice.
    building.granted = Dictionary();
    // Then what demolishing the record does beyond that.
    for (const auto& [key, amount] : AdventureBuilding::amounts(building.building_resource->destroy_effect)) {
        // The signs differ: a supply amount is added as written, so -5 lowers the cap by 5, while
        // a skill amount says how much to remove, so 5 takes 5 away.
        if (key == "supply")
            gm_->change_resource("supply_max", amount);
        else if (is_skill_effect(key))
            adventure_->remove_skill(key, amount);
    }
}

void BaseScreen::remove_building(BuildingScene* target_building) {
    const auto at = std::find(current_buildings.begin(), current_buildings.end(), target_building);
    // A building that is not in the list changes no effects, cells or save. This also stops a
    // repeated call from undoing a building twice.
    if (at != current_buildings.end()) {
        if (target_building->building_resource) apply_destroy_effect(*target_building);
        occupied_.erase(cell_key(target_building->cell));
        current_buildings.erase(at);
        // Saved after the building has left the list, or the run would bring it back on the next
        // visit.
        save_placements();
    }
    check_allowed_heroes(false);
}

void BaseScreen::save_placements() {
    if (adventure_ == nullptr) return;
    engine::Array placed;
    // The list is written anew from current_buildings, in order of placing. granted is copied
    // deeply, so later changes to a building do not reach into the saved data.
    for (const BuildingScene* building : current_buildings)
        placed.push_back(Dictionary{{K_ID, Variant(building->building_resource->building_name)},
                                    {K_CELL, Variant(building->cell)},
                                    {K_GRANTED, Variant(building->granted.duplicate(true))}});
    adventure_->run.placed_buildings = placed;
    adventure_->save_adventure();
}

BuildingScene* BaseScreen::building_at(Vector2i cell) const {
    const auto found = occupied_.find(cell_key(cell));
    return found != occupied_.end() ? found->second : nullptr;
}

Vector2i BaseScreen::cell_at_screen(Vector2 screen) const {
    // Undoes the canvas transform first, which carries the camera's position and zoom, then goes
    // from world to map coordinates and on to a cell. screen_position_of goes the opposite way.
    const Vector2 world = get_canvas_transform().affine_inverse().xform(screen);
    return tiles_->local_to_map(tiles_->to_local(world));
}

Vector2 BaseScreen::screen_position_of(Vector2i cell) const {
    return get_canvas_transform().xform(tiles_->to_global(tiles_->map_to_local(cell)));
}

void BaseScreen::update_preview_position_and_validity() {
    // Without a tree there is no pointer to read, so screen position (0, 0) is used instead.
    hover_cell_ =
        cell_at_screen(get_tree() != nullptr ? get_tree()->get_input().get_mouse_position() : Vector2());
    // map_to_local gives the middle of a cell, while the preview is drawn from its top-left
    // corner, hence half a cell less each way.
    preview_->set_position(tiles_->to_global(tiles_->map_to_local(hover_cell_)) -
                           Vector2(float(CELL) * 0.5f, float(CELL) * 0.5f));
    // The pulse runs on the screen's own process time since the placing began, so a fixed-step run
    // draws the same preview every time.
    const float pulse = 0.55f + 0.35f * std::sin(8.0f * float(preview_seconds_));
    preview_->set_modulate(can_place_on_cell(hover_cell_) ? Color(1, 1, 1, pulse)
                                                          : Color(1, REFUSED_G, REFUSED_B, pulse));
}

void BaseScreen::update_hover() {
    // Stays null while placing, so a building that was hovered gets its pointer_exited and no
    // other is entered.
    BuildingScene* under = nullptr;
    if (!placing_ && get_tree() != nullptr)
        under = building_at(cell_at_screen(get_tree()->get_input().get_mouse_position()));
    BuildingScene* was = hovered_.get();
    if (under == was) return;
    if (was != nullptr) was->pointer_exited();
    if (under != nullptr) under->pointer_entered();
    // A weak reference, so a building that has been freed reads as null on the next frame and is
    // not sent pointer_exited.
    hovered_ = engine::WeakRef<BuildingScene>(under);
}

void BaseScreen::_process(double delta) {
    engine::Node2D::_process(delta);
    if (placing_) {
        preview_seconds_ += delta;
        // Done every frame, not only on mouse motion: the pulse goes on, and a camera move can
        // bring another cell under a resting pointer.
        update_preview_position_and_validity();
    }
    update_hover();
}

void BaseScreen::_unhandled_input(const engine::InputEvent& event) {
    const StringName continue_placing(CONTINUE_PLACING);
    // Both key checks come before the mouse branches, which return early.
    if (event.is_action_pressed(continue_placing)) holding_shift = true;
    if (event.is_action_released(continue_placing)) holding_shift = false;
    if (const auto* mb = event.as<engine::InputEventMouseButton>()) {
        if (mb->button_index == engine::MOUSE_BUTTON_RIGHT && mb->pressed) {
            if (placing_) cancel_placing();
            return;
        }
        if (mb->button_index != engine::MOUSE_BUTTON_LEFT) return;
        if (mb->pressed) {
            lmb_down_ = true;
            lmb_dragging_ = false;
            lmb_down_pos_ = mb->position;
            // The cell is fixed at the press, and the release places there. A slip over a cell's
            // edge that stays below the drag threshold does not change the target.
            lmb_down_cell_ = cell_at_screen(mb->position);
            drag_camera_start_ = camera_->get_position();
            if (!placing_ && !busy)
                if (BuildingScene* building = building_at(lmb_down_cell_)) building->pointer_pressed();
            return;
        }
        // Placing waits for the release, because only then is it clear that the press was a click
        // and not the start of a drag.
        if (lmb_down_ && !lmb_dragging_ && placing_) try_place_at_cell(lmb_down_cell_);
        lmb_down_ = false;
        lmb_dragging_ = false;
        return;
    }
    if (const auto* motion = event.as<engine::InputEventMouseMotion>()) {
        if (!lmb_down_) return;
        // Once the threshold is reached the press stays a drag, even if the pointer comes back.
        // This holds while the camera is locked too, so its release places nothing.
        if (!lmb_dragging_ && (motion->position - lmb_down_pos_).length() >= CLICK_DRAG_THRESHOLD_PX)
            lmb_dragging_ = true;
        // Measured from the press rather than from the last motion, so the map stays under the
        // pointer. At a zoom of 2, dragging 30 pixels to the right moves the camera 15 units to
        // the left.
        if (lmb_dragging_ && camera_->camera_unlocked)
            camera_->move_to(drag_camera_start_ - (motion->position - lmb_down_pos_) / ZOOM);
    }
}

// --- The controls -----------------------------------------------------------------------------------

void BaseScreen::_on_construct_button_pressed() {
    construct_panel_->set_visible(!construct_panel_->is_visible());
}

void BaseScreen::tavern_opened() {
    // Only the layer changes: the controls stay visible, drawn lower, until tavern_closed puts
    // them back.
    hud_layer_->set_layer(HUD_LAYER_UNDER_TAVERN);
}

void BaseScreen::tavern_closed() {
    hud_layer_->set_layer(HUD_LAYER);
}

void BaseScreen::_on_venture_button_pressed() {
    if (busy || adventure_ == nullptr) return;
    cancel_placing();
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->play_music(VENTURE_MUSIC);
    camera_->camera_unlocked = false;
    hud_layer_->hide();
    // A later venture shows the route made before, so the hand-over of items below happens only
    // when no route exists yet.
    if (TraverseScreen* route = route_.get()) {
        route->show();
        route->show_screen();
        return;
    }
    // The route's own item manager takes over the run's items.
    if (ItemManager* items = items_.get()) {
        // The names are copied out before the manager goes. queue_free removes it later, but the
        // reset makes item_manager() return null at once.
        adventure_->run.item_array = items->get_item_names();
        items->queue_free();
        items_.reset();
    }
    // A run that began on this visit is at its first step: the route shows it as it stands.
    if (run_begun_here_) adventure_->run.just_loaded = true;
    std::unique_ptr<TraverseScreen> route = collaborators_.make_route ? collaborators_.make_route() : nullptr;
    if (route == nullptr) return;
    // Connected before the route enters the tree, so a signal raised on entering is not missed.
    route->traversing.connect(this, [this] { _on_traverse_screen_traversing(); });
    route->went_back.connect(this, [this] { _on_traverse_screen_went_back(); });
    route_ = engine::WeakRef<TraverseScreen>(route_layer_->add_child(std::move(route)));
}

void BaseScreen::_on_traverse_screen_traversing() {
    // Set before saving, so the save records that the party has left; enter clears it on the next
    // visit.
    adventure_->run.set_out_from_base = true;
    save_placements();
}

void BaseScreen::_on_traverse_screen_went_back() {
    // Reverses what the venture button did: the music, the camera lock and the hidden controls.
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->play_music(MUSIC);
    camera_->camera_unlocked = true;
    hud_layer_->show();
}

} // namespace game
