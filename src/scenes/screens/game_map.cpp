/*
 * Runs the adventure's chart between battles: it draws the paths, lets the player pick an open
 * icon, walks the party there and plays out the node. A pick enables the enter button, which
 * starts a coroutine for the journey; enter_map then branches by node type, and the types other
 * than battles come back through finished_map, which opens the next nodes and stores the chart. A
 * battle leaves the scene instead, so its progress is stored first and _ready rebuilds the chart
 * from that store. While a journey or a window runs, camera_unlocked, travelling_ and the icons'
 * pickable flag hold input back. Rations and fatigue are tracked twice, as the value reached and
 * as the target of the changes already started.
 */
#include "scenes/screens/game_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/variant.h"
#include "engine/input/input_event.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/io/path.h"
#include "engine/nodes2d/camera2d.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/nodes2d/line2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/map_icon.h"
#include "scenes/screens/event_window.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/menu_support.h"
#include "scenes/screens/shop_window.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"
#include "services/node_map_state.h"

namespace game {

using engine::Color;
using engine::Ref;
using engine::StringName;
using engine::Tween;
using engine::Vector2;

namespace {

// Despite their names, the two zoom actions scroll the chart up and down in _unhandled_input; the
// camera's zoom is moved by tweens during travel and settling.
const StringName ZOOM_IN("zoom_in");
const StringName ZOOM_OUT("zoom_out");
const StringName UI_HOME("ui_home");
const StringName DAY_TO_NIGHT("day_to_night");
const StringName NIGHT_TO_DAY("night_to_day");
// The rations counter's colour at zero. change_rations compares the label's modulate with this
// exact value to decide whether to fade back to white, so each place that turns the counter red
// must use this constant.
const Color DARK_RED(0.545f, 0.0f, 0.0f, 1.0f);
const Color NIGHT_TINT(0.45f, 0.5f, 0.8f, 1.0f);
const Color PATH_COLOR(0.42f, 0.27f, 0.15f, 0.85f);
constexpr float CHANGE_WIDTH = 48.0f;

// A generator for a screen made without the game's state (reported when it is made).
engine::RandomNumberGenerator& generator_of(const GameMap::Collaborators& p) {
    // Static, so the reference handed out stays valid after the call, and shared by each screen
    // without a state: they draw from one sequence that starts at seed 1.
    static engine::RandomNumberGenerator spare(1);
    return p.state ? p.state->rng() : spare;
}

// The chart's ground, tiled under the paths over everything the camera can show.
class ChartBackdrop : public engine::Node2D {
public:
    explicit ChartBackdrop(engine::TextureCache* textures)
        : engine::Node2D("Backdrop"),
          texture_(baked_texture(textures, "res://assets/sprites/node_map/chart_ground.png")) {}

protected:
    void _draw(engine::CanvasDrawer& drawer) override {
        // Spans x from -320 to 320 and y from -1120 to 256. The chart climbs towards negative y,
        // so most of the area lies above the origin.
        const engine::Rect2 area(-320, -1120, 640, 1376);
        // Without the texture a flat green fills the same area, so the paths still have ground
        // under them.
        if (!texture_) {
            drawer.draw_rect(area, Color(0.55f, 0.7f, 0.42f, 1.0f));
            return;
        }
        // Steps by the texture's own size from the top left corner; the last column and row may
        // reach past the area rather than leave a gap.
        const float w = float(texture_->get_width()), h = float(texture_->get_height());
        for (float y = area.position.y; y < area.position.y + area.size.y; y += h)
            for (float x = area.position.x; x < area.position.x + area.size.x; x += w)
                drawer.draw_texture(texture_, Vector2(x, y));
    }

private:
    Ref<engine::Texture> texture_;
};

// Ignores the mouse, as the other decorations here do, so a press on the label can go on to the
// chart below.
engine::Label* counter_label(engine::Node* parent, const char* name, Vector2 at) {
    auto* label = parent->create_child<engine::Label>(name);
    label->set_position(at);
    label->set_size(Vector2(36, 14));
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return label;
}

// Gives "+3" for 3, "-3" for -3 and "0" for zero: std::to_string writes the minus itself, and only
// the plus has to be added.
std::string signed_text(int64_t amount) {
    return amount > 0 ? "+" + std::to_string(amount) : std::to_string(amount);
}

} // namespace

GameMap::GameMap(Collaborators collaborators, std::string name)
    : engine::Node2D(std::move(name)), collaborators_(std::move(collaborators)) {
    // Comes before build(), which already takes textures and translations from the services.
    collaborators_.services.require(ScreenServices::GAME | ScreenServices::AUDIO, "the node map");
    build();
}

GameMap::~GameMap() = default;

double GameMap::rations_change_seconds(int64_t amount) {
    const double d = std::max(double(std::llabs(amount)) / 10.0, 2.0);
    return std::clamp(d, 0.5, 3.0);
}

// The product is cut to a whole number by the cast, so a fraction of a ration is dropped, not
// rounded up.
int64_t GameMap::camp_rations(int64_t hero_count) {
    return int64_t(double(hero_count) * CAMP_RATIONS_PER_HERO);
}

// The HUD is held weakly because this screen does not own it; the result is null before find_hud
// has run, when none was supplied, or once the HUD is gone.
HUD* GameMap::hud() const {
    return hud_.get();
}

NodeMapState* GameMap::state() const {
    return collaborators_.state.get();
}

// --- Building the screen ---------------------------------------------------------------------------

void GameMap::build() {
    // Child order matters here: the backdrop is added before the chart, the lines before the icons
    // and the chart before the marker, so later ones draw over earlier ones. The canvas layers
    // further down are ordered by their numbers instead.
    backdrop_ = add_child(std::make_unique<ChartBackdrop>(collaborators_.services.textures));
    chart_ = create_child<engine::Node2D>("Chart");
    chart_->set_position(Vector2(CHART_X, 0));
    lines_ = chart_->create_child<engine::Node2D>("PathLines");
    icon_layer_ = chart_->create_child<engine::Node2D>("Icons");
    marker_ = create_child<engine::Sprite2D>("PartyMarker");
    marker_->set_texture(
        baked_texture(collaborators_.services.textures, "res://assets/sprites/node_map/party_banner.png"));
    // The offset lifts only the drawn banner; the marker's position stays on the node's own point,
    // which the travel code reads and tweens.
    marker_->set_offset(Vector2(0, -10));
    marker_->set_position(Vector2(0, START_Y));
    // A child of the marker, so it moves along with the party. It begins with alpha 0 and is faded
    // by the dusk and dawn tweens.
    campfire_ = marker_->create_child<engine::Sprite2D>("Campfire");
    campfire_->set_texture(
        baked_texture(collaborators_.services.textures, "res://assets/sprites/node_map/campfire.png"));
    campfire_->set_position(Vector2(12, -2));
    campfire_->set_modulate(Color(1, 1, 1, 0));
    camera_ = create_child<engine::Camera2D>("MapCamera");
    camera_->set_position(Vector2(0, 0));

    night_layer_ = create_child<engine::CanvasLayer>("NightLayer");
    night_layer_->set_layer(2);
    night_ = night_layer_->create_child<engine::ColorRect>("NightOverlay");
    // The colour's alpha of 0.62 is the full darkness of night. The fade runs on modulate, whose
    // alpha multiplies it: 0 by day, 1 at night, and half way through 0.31.
    night_->set_color(Color(0.03f, 0.03f, 0.12f, 0.62f));
    night_->set_size(Vector2(480, 270));
    night_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    night_->set_modulate(Color(1, 1, 1, 0));
    build_day_night();
    build_counters();

    window_layer_ = create_child<engine::CanvasLayer>("WindowLayer");
    // One above the HUD, so that an event, a shop or the reward screen covers it.
    window_layer_->set_layer(HUD::LAYER + 1);
    windows_ = window_layer_->create_child<engine::Control>("WindowContainer");
    windows_->set_size(Vector2(480, 270));
    windows_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    set_process(true);
    set_process_unhandled_input(true);
}

// Builds two mirrored animations of the backdrop's tint. Both last TRAVEL_TIME, the same as the
// travel tween and the overlay's fade, so sky, darkness and party arrive together.
void GameMap::build_day_night() {
    day_night_ = create_child<engine::AnimationPlayer>("DayNight");
    for (const bool to_night : {true, false}) {
        auto anim = engine::make_ref<engine::Animation>();
        anim->set_length(TRAVEL_TIME);
        const int sky =
            anim->add_value_track<Color>([this](const Color& c) { backdrop_->set_modulate(c); }, this);
        anim->value_track_insert_key(sky, 0.0, to_night ? Color::white() : NIGHT_TINT);
        anim->value_track_insert_key(sky, TRAVEL_TIME, to_night ? NIGHT_TINT : Color::white());
        day_night_->add_animation(to_night ? DAY_TO_NIGHT : NIGHT_TO_DAY, anim);
    }
}

void GameMap::build_counters() {
    engine::TranslationServer& texts = collaborators_.services.translations_for("GameMap");
    counter_layer_ = create_child<engine::CanvasLayer>("CounterLayer");
    // Above the night overlay's layer 2, so the counters keep their brightness when the chart goes
    // dark.
    counter_layer_->set_layer(3);
    auto* back = counter_layer_->create_child<engine::ColorRect>("CounterBackground");
    back->set_color(Color(0.1f, 0.08f, 0.13f, 0.7f));
    back->set_position(Vector2(COUNTER_X - 4, RATIONS_Y - 3));
    // Leaves 4 pixels free on both sides: the box starts at COUNTER_X - 4 and ends at CHANGE_X +
    // CHANGE_WIDTH + 4. A move of either counter's row or of the change column carries the box
    // with it.
    back->set_size(Vector2(CHANGE_X + CHANGE_WIDTH - COUNTER_X + 8, FATIGUE_Y - RATIONS_Y + 19));
    back->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    for (const bool rations : {true, false}) {
        const float y = rations ? RATIONS_Y : FATIGUE_Y;
        auto* icon =
            counter_layer_->create_child<engine::TextureRect>(rations ? "RationsIcon" : "FatigueIcon");
        icon->set_texture(baked_texture(collaborators_.services.textures,
                                        rations ? "res://assets/sprites/node_map/rations.png"
                                                : "res://assets/sprites/node_map/fatigue.png"));
        icon->set_position(Vector2(COUNTER_X, y + 2));
        icon->set_size(Vector2(10, 10));
        icon->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
        engine::Label* counter = counter_label(counter_layer_, rations ? "RationsLabel" : "FatigueLabel",
                                               Vector2(COUNTER_X + 14, y - 1));
        // The change slides in beside its counter and out again; it shows only while it moves.
        auto* clip = counter_layer_->create_child<engine::Control>(rations ? "RationsClip" : "FatigueClip");
        // The clip starts at x 0 of the layer, so CHANGE_X means the same place inside it as
        // outside, and slide() can use the constants unchanged.
        clip->set_position(Vector2(0, y - 1));
        clip->set_size(Vector2(CHANGE_X + CHANGE_WIDTH, 14));
        clip->set_clip_contents(true);
        clip->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
        engine::Label* change = counter_label(clip, rations ? "RationsChange" : "FatigueChange",
                                              Vector2(CHANGE_X + CHANGE_SLIDE_OUT, 0));
        change->set_size(Vector2(CHANGE_WIDTH, 14));
        if (rations) {
            rations_label_ = counter;
            rations_change_ = change;
        } else {
            fatigue_label_ = counter;
            fatigue_change_ = change;
        }
    }
    enter_button_ = menu_button(texts, counter_layer_, "EnterButton", "NODE_MAP_ENTER", Vector2(384, 244),
                                Vector2(88, 18));
    enter_button_->pressed.connect(this, [this] { _on_enter_map_button_pressed(); });
    // Stays disabled until _on_map_selected takes a pick, since there is nowhere to travel before
    // that.
    enter_button_->set_disabled(true);
}

// --- Entering the screen ---------------------------------------------------------------------------

void GameMap::find_hud() {
    HUD* live = collaborators_.run_hud ? collaborators_.run_hud(*this) : nullptr;
    // A missing HUD is reported but not fatal: hud_ stays empty and the rest of the screen goes
    // on.
    if (live == nullptr) {
        engine::push_error("The node map has no HUD: the party's coins are not shown");
        return;
    }
    hud_ = engine::WeakRef<HUD>(live);
    // Between battles: the resource row instead of the battle's bar, and the veil a battle's end laid
    // over the screen lifted, so the chart can be pressed.
    live->left_battle();
    live->uncover_ui(false);
    live->update_resources();
}

// Order matters: the game's run is put into adventure mode and given a party first, then the
// counters copy its rations and fatigue, and the chart comes last because rebuilding it may
// already start a rations change from those values.
void GameMap::_ready() {
    gm_ = collaborators_.services.game.get();
    if (!collaborators_.state)
        engine::push_error("The node map has no carry-over state: its charts do not last");
    if (gm_ != nullptr) {
        gm_->rations_changed.connect(this, [this](int64_t v) { rations_changed(v); });
        gm_->fatigue_changed.connect(this, [this](int64_t v) { fatigue_changed(v); });
        // The node map's battles are adventure battles of a few waves; the dice of its events roll at the
        // game's speed, which a battle's end left at 0.
        gm_->run().game_mode = GameManager::ADVENTURE;
        gm_->battle().in_battle = false;
        gm_->run().final_battle = false;
        if (gm_->run().difficulty_mod <= 0.0) gm_->run().difficulty_mod = 1.0;
        // The speed is written straight to the field, so the signal is emitted by hand to let its
        // listeners know.
        if (gm_->battle().game_speed == 0) {
            gm_->battle().game_speed = 1;
            gm_->game_speed_changed.emit(1);
        }
        // A party that already exists is kept; the starting party fills in only when the array is
        // empty.
        if (gm_->run().party_array.is_empty() && collaborators_.starting_party)
            gm_->run().party_array = collaborators_.starting_party();
    }
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->play_music(MUSIC);
    find_hud();
    camera_->make_current();
    // The distance from the first row to the last. The camera's y is kept between minus this value
    // and 0.
    camera_edge_y = MapGenerator::Y_DIST * float(MapGenerator::ROWS - 1);
    camera_target_y = camera_->get_position().y;
    current_rations = gm_ != nullptr ? gm_->run().rations : 0;
    current_fatigue = gm_ != nullptr ? gm_->run().fatigue : 0;
    // The targets start level with the values shown, so the first signal is measured from the
    // right amount.
    rations_target_ = current_rations;
    fatigue_target_ = current_fatigue;
    show_counter_values();
    // Set at once, without a fade: change_rations colours the label only when a change runs, and a
    // party that arrives with nothing has had none.
    if (current_rations == 0) rations_label_->set_modulate(DARK_RED);
    if (state() == nullptr || !state()->stored_map())
        new_chart();
    else
        rebuild_stored_chart();
}

void GameMap::show_counter_values() {
    rations_label_->set_text(std::to_string(current_rations));
    fatigue_label_->set_text(std::to_string(current_fatigue));
}

// Clears rows_passed before show_map(), which compares each node's row with it, and stores the
// chart last, once the icons' availability is settled.
void GameMap::new_chart() {
    rows_passed = 0;
    MapGenerator generator(generator_of(collaborators_));
    map_data = generator.generate_map();
    show_map();
    // The journey starts at the bottom: only row 0 can be picked until the first node is finished.
    for (MapIcon* icon : icons_)
        icon->set_available(icon->mapnode()->row == 0);
    store_map();
}

void GameMap::rebuild_stored_chart() {
    // A copy, so that a later store_map(), which replaces the state's chart, cannot change the
    // data being read here.
    const NodeMapState::StoredMap stored = *state()->stored_map();
    map_data = MapGenerator::dict_array_to_map(stored.chart);
    // Must be set before show_map(), which marks a selected node as visited only if its row is
    // below this count.
    rows_passed = stored.rows_passed;
    show_map();
    // The icons' availability in icon order; the picked node's icon is the party's place.
    for (size_t i = 0; i < icons_.size(); ++i)
        icons_[i]->set_available(i < stored.icon_availability.size() && stored.icon_availability[i]);
    // A new pick clears the flag of the one before, so the selected node is the latest pick. It
    // becomes last_map_selected again, from which the next nodes are worked out.
    for (MapIcon* icon : icons_) {
        if (!icon->mapnode()->selected) continue;
        last_icon = engine::WeakRef<MapIcon>(icon);
        last_map_selected = icon->mapnode();
        if (icon->mapnode()->row < rows_passed) icon->show_selected();
    }
    // The party and camera are put in place without a tween. The camera's target gets the same
    // clamped y, or _process would pull the view away again.
    if (MapIcon* icon = last_icon.get()) {
        marker_->set_global_position(icon->get_global_position());
        camera_target_y = std::clamp(icon->get_global_position().y, -camera_edge_y, 0.0f);
        camera_->set_position(Vector2(0, camera_target_y));
    }
    // Back from a battle: the reward screen first, the chart locked until it is left.
    camera_unlocked = false;
    set_icons_pickable(false);
    // With no reward screen to wait for, the chart is unlocked right away with a gain of zero.
    if (!collaborators_.make_reward_screen) {
        after_battle_screen_left(0);
        return;
    }
    // The callback may be called after this map is gone; the weak reference then yields null and
    // nothing happens.
    const engine::WeakRef<GameMap> self(this);
    std::unique_ptr<engine::Node> screen = collaborators_.make_reward_screen([self](int64_t rations) {
        if (GameMap* map = self.get()) map->after_battle_screen_left(rations);
    });
    if (screen) windows_->add_child(std::move(screen));
}

void GameMap::after_battle_screen_left(int64_t rations_gained) {
    // Not waited for: the chart can be used while the gained rations are still being counted up.
    start_task(change_rations(rations_gained));
    camera_unlocked = true;
    set_icons_pickable(true);
}

// Builds icons and lines anew from map_data. Icons are made row by row, and that order is part of
// the stored format: store_map() saves availability by position in icons_ and
// rebuild_stored_chart() reads it back the same way.
void GameMap::show_map() {
    for (engine::Node* child : icon_layer_->get_children())
        child->queue_free();
    for (engine::Node* child : lines_->get_children())
        child->queue_free();
    // queue_free() leaves the old icons alive for a while, so the list is emptied at once to keep
    // their raw pointers out of later loops.
    icons_.clear();
    for (const MapGenerator::Row& row : map_data)
        for (const Ref<MapNode>& node : row) {
            // A node without an exit lies on no route and gets no icon; the final battle is the
            // exception, as it ends the chart.
            if (!node || (node->next_nodes.empty() && node->type != MapNode::FINAL_BATTLE)) continue;
            auto* icon = icon_layer_->create_child<MapIcon>("MapIcon" + std::to_string(node->row) + "_" +
                                                                std::to_string(node->column),
                                                            collaborators_.services.textures);
            icon->set_mapnode(node);
            icon->selected.connect(this, [this](MapNode* n, MapIcon* i) { _on_map_selected(n, i); });
            icons_.push_back(icon);
            for (const Ref<MapNode>& next : node->next_nodes) {
                auto* line = lines_->create_child<engine::Line2D>("Path");
                line->set_points({node->position, next->position});
                line->set_width(2.0f);
                line->set_default_color(PATH_COLOR);
            }
            if (node->selected && node->row < rows_passed) icon->show_selected();
        }
}

// Saves the chart as it stands now, so callers must first update the selected flag, rows_passed
// and the icons' availability. Without a state nothing is kept.
void GameMap::store_map() {
    NodeMapState* s = state();
    if (s == nullptr) return;
    NodeMapState::StoredMap stored;
    stored.chart = MapGenerator::map_to_dict_array(map_data);
    for (MapIcon* icon : icons_)
        stored.icon_availability.push_back(icon->is_available());
    stored.rows_passed = rows_passed;
    s->store_map(std::move(stored));
}

// Gives null for a node that show_map() passed over, such as a dead end.
MapIcon* GameMap::icon_of(const MapNode* node) const {
    for (MapIcon* icon : icons_)
        if (icon->mapnode().get() == node) return icon;
    return nullptr;
}

// Where the icon appears on the screen, with the canvas transform applied; a node without an icon
// gives (0, 0).
Vector2 GameMap::screen_position_of(const MapNode* node) const {
    const MapIcon* icon = icon_of(node);
    return icon != nullptr ? icon->get_global_transform_with_canvas().origin : Vector2();
}

// A closed window stays a child until its deletion is carried out, so one queued for deletion
// counts as gone. Other children, such as a reward screen of another type, are passed over by the
// cast.
AdventureWindow* GameMap::open_window() const {
    for (engine::Node* child : windows_->get_children())
        if (auto* w = dynamic_cast<AdventureWindow*>(child); w != nullptr && !w->is_queued_for_deletion())
            return w;
    return nullptr;
}

void GameMap::set_icons_pickable(bool pickable) {
    for (MapIcon* icon : icons_)
        icon->set_pickable(pickable);
}

// --- Picking and travelling ------------------------------------------------------------------------

void GameMap::_on_map_selected(MapNode* target_map, MapIcon* sender) {
    // Pressing the node already picked does nothing. This also keeps the enter button disabled on
    // a node that has been finished, since it remains last_map_selected.
    if (target_map == nullptr || sender == nullptr || last_map_selected.get() == target_map) return;
    if (MapIcon* previous = last_icon.get()) {
        previous->deselect();
        if (previous->mapnode()) previous->mapnode()->selected = false;
    }
    last_icon = engine::WeakRef<MapIcon>(sender);
    last_map_selected = sender->mapnode();
    target_map->selected = true;
    // Stored after both selected flags have moved, so the saved chart names the new pick.
    store_map();
    // A new pick can be entered (a finished node never again).
    enter_button_->set_disabled(false);
}

void GameMap::_on_enter_map_button_pressed() {
    // travelling_ blocks a second journey until finished_map() has settled the camera. The icon is
    // checked as well because it is held weakly and may be gone.
    if (!last_map_selected || travelling_ || last_icon.get() == nullptr) return;
    enter_button_->set_disabled(true);
    travelling_ = true;
    set_icons_pickable(false);
    start_task(travel_to_picked());
}

// The first node is reached in one stretch by day. Later ones take two: half the way at dusk, a
// night's camp, then the rest at dawn.
engine::Task GameMap::travel_to_picked() {
    if (rows_passed == 0)
        co_await move_to_map_node(last_icon, true, false);
    else
        co_await move_to_map_node(last_icon, false, true);
}

// With direct_travel the party goes all the way and enters the node. Otherwise it stops half way
// and hands over to night_time(), which calls this again for the second half.
engine::Task GameMap::move_to_map_node(engine::WeakRef<MapIcon> target, bool direct_travel, bool sundown) {
    MapIcon* icon = target.get();
    if (icon == nullptr) co_return;
    // -1 marks the camera as not steered by _process, so that the travel tween alone moves it;
    // scrolling and dragging check for the same value.
    camera_target_y = -1.0f;
    const Vector2 place = icon->get_global_position();
    // With the marker at (0, 0) and the icon at (40, -60), a direct journey ends at (40, -60) and
    // a broken one at (20, -30).
    const Vector2 destination = direct_travel ? place : (marker_->get_global_position() + place) * 0.5f;
    AudioManager* audio = collaborators_.services.audio.get();
    if (sundown) {
        if (audio != nullptr) audio->play_music(NIGHT_MUSIC);
        day_night_->play(DAY_TO_NIGHT);
        Ref<Tween> dusk = create_tween();
        dusk->set_parallel(true);
        dusk->tween_property(night_->modulate_property(), Color(1, 1, 1, 1), TRAVEL_TIME);
        // The exponential ease-in keeps the campfire nearly invisible for most of the walk, and it
        // flares up as the party stops. At dawn the ease-out does the reverse and puts it out
        // early.
        dusk->tween_property(campfire_->modulate_property(), Color(1, 1, 1, 1), TRAVEL_TIME)
            ->set_trans(Tween::TRANS_EXPO)
            ->set_ease(Tween::EASE_IN);
    } else if (night_->get_modulate().a >= 1.0f) {
        // The overlay starts at 0 and reaches full alpha only through a dusk, so dawn plays on the
        // second half of a broken journey and not on the first trip.
        if (audio != nullptr) audio->play_music(MUSIC);
        day_night_->play(NIGHT_TO_DAY);
        Ref<Tween> dawn = create_tween();
        dawn->set_parallel(true);
        dawn->tween_property(night_->modulate_property(), Color(1, 1, 1, 0), TRAVEL_TIME);
        dawn->tween_property(campfire_->modulate_property(), Color(1, 1, 1, 0), TRAVEL_TIME)
            ->set_trans(Tween::TRANS_EXPO)
            ->set_ease(Tween::EASE_OUT);
    }
    camera_unlocked = false;
    Ref<Tween> travel = create_tween();
    travel->set_parallel(true);
    travel->tween_property(marker_->global_position_property(), destination, TRAVEL_TIME)
        ->set_trans(Tween::TRANS_CUBIC);
    travel->tween_property(camera_->position_property(), destination, TRAVEL_TIME)
        ->set_trans(Tween::TRANS_CUBIC);
    travel
        ->tween_property<Vector2>(
            camera_, [this](const Vector2& z) { camera_->set_zoom(z); },
            [this] { return camera_->get_zoom(); }, Vector2(TRAVEL_ZOOM, TRAVEL_ZOOM), TRAVEL_TIME)
        ->set_trans(Tween::TRANS_CUBIC);
    co_await engine::wait_signal(travel->finished);
    if (direct_travel) {
        // The wait may have outlived the icon, so it is looked up again. Setting the target gives
        // the camera back to _process at the place where the tween left it.
        if (MapIcon* reached = target.get()) camera_target_y = reached->get_global_position().y;
        enter_map();
    } else {
        co_await night_time();
    }
}

engine::Task GameMap::night_time() {
    const int64_t heroes = gm_ != nullptr ? gm_->get_party_hero_count() : 0;
    // Worked out before the meal, because change_rations() alters current_rations. With 3 rations
    // and 4 heroes it is -1 and fatigue grows by one; with 4 and 4 it is 0, everyone has eaten,
    // and existing fatigue falls by one.
    const int64_t shortfall = current_rations - heroes;
    co_await change_rations(-heroes);
    if (shortfall < 0)
        co_await change_fatigue(1);
    else if (current_fatigue > 0)
        co_await change_fatigue(-1);
    co_await move_to_map_node(last_icon, true, false);
}

// --- Entering and finishing a node ------------------------------------------------------------------

void GameMap::enter_map() {
    MapNode* node = last_map_selected.get();
    if (node == nullptr) return;
    // A positive debug value replaces the node's own type, so each picked node then plays as that
    // type.
    const int64_t type = debug > 0 ? debug : node->type;
    AudioManager* audio = collaborators_.services.audio.get();
    switch (type) {
        case MapNode::BATTLE:
        case MapNode::FINAL_BATTLE:
            enter_battle();
            return;
        case MapNode::EVENT:
            if (audio != nullptr) audio->play_tavern_music();
            camera_unlocked = false;
            open_event();
            return;
        case MapNode::SHOP:
            if (audio != nullptr) audio->play_tavern_music();
            camera_unlocked = false;
            open_shop();
            return;
        case MapNode::CAMP:
            if (audio != nullptr) audio->play_tavern_music();
            start_task(camp());
            return;
        default:
            finished_map();
            return;
    }
}

// Does the bookkeeping of finished_map() before the battle, since the scene is left here. The row
// is counted, then the next icons are opened, then the chart is stored, because the store reads
// both.
void GameMap::enter_battle() {
    MapNode* node = last_map_selected.get();
    if (gm_ == nullptr || node == nullptr) return;
    ++gm_->run().battles_entered;
    ++rows_passed;
    unlock_next_maps();
    store_map();
    gm_->run().current_map = node->biome;
    gm_->run().game_mode = GameManager::ADVENTURE;
    if (NodeMapState* s = state()) s->battle_pending = true;
    if (collaborators_.fade_to_scene)
        collaborators_.fade_to_scene(GameManager::BATTLE_SCENE);
    else
        engine::push_error("The node map has no screen fade: the battle cannot start");
}

engine::Task GameMap::camp() {
    const int64_t heroes = gm_ != nullptr ? gm_->get_party_hero_count() : 0;
    // The rest shows beside the meal; the meal is waited for.
    start_task(change_fatigue(-1));
    co_await change_rations(camp_rations(heroes));
    finished_map();
}

void GameMap::open_event() {
    const Collaborators& p = collaborators_;
    if (p.event_list.empty()) {
        // An empty list still finishes the node, so the party is not stuck with a locked chart.
        engine::push_error("The node map has no events: the event node is passed by");
        finished_map();
        return;
    }
    // Both ends of the range count, hence the size less one: five events give an index from 0 to
    // 4.
    const size_t pick = size_t(generator_of(p).randi_range(0, int64_t(p.event_list.size()) - 1));
    auto made = std::make_unique<EventWindow>(generator_of(p), p.services);
    made->dialogue_resource = p.event_list[pick];
    // Pictures are matched to events by index. A list shorter than the events, or an empty entry,
    // leaves the event without a picture.
    const std::string picture = pick < p.event_images.size() ? p.event_images[pick] : std::string();
    if (!picture.empty())
        made->event_texture = baked_texture(collaborators_.services.textures,
                                            engine::path::join(engine::path::RES_PREFIX, picture));
    // Added to the tree only now, after the dialogue and texture are set, as the window needs them
    // before it is shown.
    window_opened(windows_->add_child(std::move(made)));
}

void GameMap::open_shop() {
    const Collaborators& p = collaborators_;
    if (p.shops.empty()) {
        engine::push_error("The node map has no shops: the shop node is passed by");
        finished_map();
        return;
    }
    window_opened(
        windows_->add_child(std::make_unique<ShopWindow>(generator_of(p), p.services, state(), p.shops)));
}

void GameMap::window_opened(AdventureWindow* window) {
    if (window == nullptr) return;
    // The node counts as done only when its window reports that it is finished; until then the
    // chart stays locked.
    window->finished.connect(this, [this] { finished_map(); });
}

void GameMap::finished_map() {
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->resume_battle_music();
    ++rows_passed;
    // Has to run between the row count and the store: it sets the availability that store_map()
    // saves along with rows_passed.
    unlock_next_maps();
    store_map();
    Ref<Tween> settle = create_tween();
    settle->set_parallel(true);
    // Only x is tweened, with y read afresh at each step, because _process steers y again by now
    // and the two would otherwise overwrite each other.
    settle
        ->tween_property<float>(
            camera_, [this](const float& x) { camera_->set_position(Vector2(x, camera_->get_position().y)); },
            [this] { return camera_->get_position().x; }, 0.0f, FINISH_SECONDS)
        ->set_trans(Tween::TRANS_CUBIC);
    settle
        ->tween_property<Vector2>(
            camera_, [this](const Vector2& z) { camera_->set_zoom(z); },
            [this] { return camera_->get_zoom(); }, Vector2(1, 1), FINISH_SECONDS)
        ->set_trans(Tween::TRANS_CUBIC);
    // Chained behind the parallel tweens, so the chart unlocks only once the camera is back at x 0
    // and zoom 1.
    settle->chain()->tween_callback(
        [this] {
            camera_unlocked = true;
            travelling_ = false;
            set_icons_pickable(true);
        },
        this);
}

// Replaces the availability of every icon: those the last node leads to open and all others close,
// including its neighbours in the same row. Without a last node everything closes.
void GameMap::unlock_next_maps() {
    const MapNode* from = last_map_selected.get();
    for (MapIcon* icon : icons_)
        icon->set_available(from != nullptr && from->leads_to(icon->mapnode().get()));
    if (MapIcon* picked = last_icon.get(); picked != nullptr && from != nullptr && from->selected)
        picked->show_selected();
}

// --- Rations and fatigue ---------------------------------------------------------------------------

void GameMap::rations_changed(int64_t new_amount) {
    // An amount equal to the target is already shown or on its way. Otherwise the difference is
    // taken from the target, not from current_rations, which lags behind while changes wait: with
    // a target of 10, a new amount of 7 starts a change of -3.
    if (new_amount == rations_target_) return;
    start_task(change_rations(new_amount - rations_target_));
}

void GameMap::fatigue_changed(int64_t new_amount) {
    if (new_amount == fatigue_target_) return;
    start_task(change_fatigue(new_amount - fatigue_target_));
}

// Moves the label sideways only and returns when it has arrived; its y is kept.
engine::Task GameMap::slide(engine::Control* label, float to_x) {
    Ref<Tween> t = create_tween();
    t->tween_property(label->position_property(), Vector2(to_x, label->get_position().y), SLIDE_SECONDS);
    co_await engine::wait_signal(t->finished);
}

// Shows one change beside the counter while the counter runs to its new value. The target moves at
// once, before any waiting, so that signals arriving meanwhile are measured correctly.
engine::Task GameMap::change_rations(int64_t amount) {
    // Changes queue behind one another; each counts from where the ones before it end.
    rations_target_ = std::max<int64_t>(0, rations_target_ + amount);
    // A loop and not a single check, since one signal may wake several waiting changes and the
    // first to go on takes the turn again.
    while (rations_changing)
        co_await engine::wait_signal(ration_change_ready);
    rations_changing = true;
    rations_change_->set_text(signed_text(amount));
    rations_change_->set_position(Vector2(CHANGE_X + CHANGE_SLIDE_OUT, 0));
    const double d = rations_change_seconds(amount);
    // The part of a loss that could not be paid. With 5 rations and a change of -8 it is -3: the
    // counter runs from 5 to 0 while the change beside it runs from -8 and stops at -3. Otherwise
    // the change runs to 0.
    const int64_t shortfall =
        amount < 0 && current_rations - std::llabs(amount) < 0 ? current_rations - std::llabs(amount) : 0;
    const int64_t tick = amount < 0 ? 1 : 0;
    co_await slide(rations_change_, CHANGE_X);
    const int64_t reached = std::max<int64_t>(current_rations + amount, 0);
    // Receives the old value as its start, so it must be called before current_rations is
    // overwritten. It is not waited for; the change's own animation of the same length is.
    start_task(animate_label_change(rations_label_, current_rations, reached, false, tick, d));
    current_rations = reached;
    if (gm_ != nullptr) gm_->run().rations = current_rations;
    if (current_rations == 0) {
        Ref<Tween> t = create_tween();
        t->tween_property(rations_label_->modulate_property(), DARK_RED, d);
    } else if (rations_label_->get_modulate() == DARK_RED) {
        Ref<Tween> t = create_tween();
        t->tween_property(rations_label_->modulate_property(), Color::white(), 1.0);
    }
    // The index of -1 keeps this label silent, so that only the counter beside it ticks.
    co_await animate_label_change(rations_change_, amount, shortfall, true, -1, d);
    start_task(slide(rations_change_, CHANGE_X + CHANGE_SLIDE_OUT));
    // Cleared before the signal, so a change woken by it finds the turn free.
    rations_changing = false;
    ration_change_ready.emit();
}

// Runs like a rations change, but with a fixed length and other tick sounds. Fatigue stops at
// zero: a change of -1 at 0 still shows its "-1", while the counter stays at 0.
engine::Task GameMap::change_fatigue(int64_t amount) {
    fatigue_target_ = std::max<int64_t>(0, fatigue_target_ + amount);
    fatigue_change_->set_text(signed_text(amount));
    fatigue_change_->set_position(Vector2(CHANGE_X + CHANGE_SLIDE_OUT, 0));
    co_await slide(fatigue_change_, CHANGE_X);
    const int64_t tick = amount < 0 ? 3 : 2;
    const int64_t reached = std::max<int64_t>(current_fatigue + amount, 0);
    start_task(animate_label_change(fatigue_label_, current_fatigue, reached, false, tick, FATIGUE_SECONDS));
    current_fatigue = reached;
    if (gm_ != nullptr) gm_->run().fatigue = current_fatigue;
    co_await animate_label_change(fatigue_change_, amount, 0, true, -1, FATIGUE_SECONDS);
    start_task(slide(fatigue_change_, CHANGE_X + CHANGE_SLIDE_OUT));
}

engine::Task GameMap::animate_label_change(engine::Label* label, int64_t start_value, int64_t end_value,
                                           bool show_prefix, int64_t audio_index, double duration) {
    label->set_text(start_value > 0 && show_prefix ? "+" + std::to_string(start_value)
                                                   : std::to_string(start_value));
    // Shared, so the last number written lasts from one step of the tween to the next, even if the
    // callback is copied.
    auto shown = std::make_shared<int64_t>(start_value);
    Ref<Tween> t = create_tween();
    t->tween_method<double>(
         [label, shown, show_prefix, audio_index,
          audio_ref = collaborators_.services.audio](const double& v) {
             // The tween passes fractions; text and sound follow only when the rounded number
             // changes. From 3 down to 0 that is at most three ticks, and fewer if a frame skips a
             // number.
             const int64_t n = std::llround(v);
             if (n == *shown) return;
             *shown = n;
             label->set_text(show_prefix && n >= 1 ? "+" + std::to_string(n) : std::to_string(n));
             if (audio_index >= 0)
                 if (AudioManager* audio = audio_ref.get()) audio->play_resource_sfx(audio_index);
         },
         double(start_value), double(end_value), duration, label)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_IN_OUT);
    co_await engine::wait_signal(t->finished);
}

// --- Scrolling -------------------------------------------------------------------------------------

void GameMap::_process(double delta) {
    if (camera_target_y == -1.0f) return;
    Vector2 at = camera_->get_position();
    // Compared without fractions: -40.7 and -40.2 both give -40 and count as arrived, which ends
    // the easing.
    if (int64_t(at.y) != int64_t(camera_target_y)) {
        // Closes a share of the remaining gap each frame. At 60 frames a second and the rate of 5
        // the share is about 0.083, so a gap of 120 shrinks by 10. The cap of 1 keeps a long frame
        // from overshooting.
        const float fraction = std::min(1.0f, float(delta) * (held_down ? SCROLL_SPEED : 5.0f));
        at.y += (camera_target_y - at.y) * fraction;
    }
    at.y = std::clamp(at.y, -camera_edge_y, 0.0f);
    // The target is held to the limits too. With an edge of 600, scrolling on to -650 is set back
    // to -600, so the first step the other way moves the view at once.
    camera_target_y = std::clamp(camera_target_y, -camera_edge_y, 0.0f);
    camera_->set_position(at);
}

void GameMap::_unhandled_input(const engine::InputEvent& event) {
    if (event.is_action_pressed(UI_HOME)) {
        if (collaborators_.fade_to_scene) collaborators_.fade_to_scene(PATH);
        set_input_as_handled();
        return;
    }
    // Scroll actions count only while the chart is unlocked and _process steers the camera; a
    // target set during a journey would end the -1 mark and disturb the tween.
    if (camera_unlocked && camera_target_y != -1.0f) {
        if (event.is_action_pressed(ZOOM_IN)) {
            camera_target_y -= SCROLL_SPEED;
            set_input_as_handled();
            return;
        }
        if (event.is_action_pressed(ZOOM_OUT)) {
            camera_target_y += SCROLL_SPEED;
            set_input_as_handled();
            return;
        }
    }
    if (const auto* button = event.as<engine::InputEventMouseButton>()) {
        if (button->button_index != engine::MOUSE_BUTTON_LEFT) return;
        // Dragging waits while the camera is locked, as the scroll actions do.
        if (button->pressed && camera_unlocked) {
            held_down = true;
            // The sum of pointer and camera stays constant during a drag, so the chart follows the
            // pointer. Pressed at 200 with the camera at -50 this is 150; moving down to 220 sets
            // the target to -70.
            input_saved_y = button->position.y + camera_->get_position().y;
        } else if (!button->pressed) {
            // A release counts even while the camera is locked, so a drag cut short by a journey
            // does not resume afterwards.
            held_down = false;
        }
        return;
    }
    if (const auto* motion = event.as<engine::InputEventMouseMotion>()) {
        if (held_down && camera_unlocked && camera_target_y != -1.0f)
            camera_target_y = input_saved_y - motion->position.y;
    }
}

} // namespace game
