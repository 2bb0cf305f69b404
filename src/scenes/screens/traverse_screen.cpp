/*
 * Runs the route between battles: a step offers cards to travel by, and the last step offers the
 * boss or another loop. The constructor loads the records and builds the controls; _ready joins
 * the HUD and item manager and starts opening(), which tells new, loaded and returning runs apart
 * and deals the cards. A first start reaches show_screen through the intro, a return through
 * window_finished, with the reward window before it when there is loot. Cards and boss both
 * prepare the battle in apply_new_battle_settings. Progress lives in adventure_->run, and
 * current_battle is this screen's copy of the step.
 */
#include "scenes/screens/traverse_screen.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/string_name.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "resources/connection_faults.h"
#include "resources/difficulty_names.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "scenes/managers/item_manager.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/route_map.h"
#include "scenes/objects/traverse_option.h"
#include "scenes/screens/after_battle_screen.h"
#include "scenes/screens/hud.h"
#include "services/adventure_manager.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::StringName;
using engine::Variant;
using engine::Vector2;
namespace parts = adventure_parts;

namespace {

constexpr std::array<float, TraverseScreen::CARDS> CARD_X{8.0f, 166.0f, 324.0f};
constexpr float CARD_Y = 36.0f;
// The chosen card glides to this x, the same as the second entry of CARD_X, so the middle card
// does not move sideways.
constexpr float ROUTE_MIDDLE_X = 166.0f;

// Clicks on the intro jump it to its end.
class IntroArea : public engine::Control {
public:
    explicit IntroArea(TraverseScreen* screen) : engine::Control("IntroArea"), screen_(screen) {}
    const char* get_class_name() const override { return "IntroArea"; }

protected:
    void _gui_input(const engine::InputEvent& event) override {
        const auto* button = dynamic_cast<const engine::InputEventMouseButton*>(&event);
        // Only the press of the left button counts, so one click skips once and its release is
        // ignored.
        if (button == nullptr || !button->pressed || button->button_index != engine::MOUSE_BUTTON_LEFT)
            return;
        accept_event();
        screen_->_on_intro_clicked();
    }

private:
    // Not owned: the area is a child of this screen.
    TraverseScreen* screen_;
};

} // namespace

// Steps outside the table do not fail. A negative step gives the first target and a step past the
// end gives 0.
float TraverseScreen::scroll_target(int64_t step) {
    if (step < 0) return scroll_targets[0];
    if (step >= static_cast<int64_t>(scroll_targets.size())) return 0.0f;
    return scroll_targets[static_cast<size_t>(step)];
}

TraverseScreen::TraverseScreen(Collaborators collaborators)
    : engine::Control("TraverseScreen"), collaborators_(std::move(collaborators)) {
    // Both pointers must be read from the member, since the parameter has just been moved from.
    // They are plain views, and collaborators_ keeps what they point to.
    adventure_ = collaborators_.adventure.get();
    game_manager_ = collaborators_.services.game.get();
    collaborators_.services.require(ScreenServices::GAME | ScreenServices::AUDIO, "the route screen");
    // A missing adventure is reported here and construction goes on; _ready then returns before
    // anything is opened.
    if (adventure_ == nullptr) ConnectionFaults::missing("adventure state", "the route screen");
    // The run's seed, as the screen is made.
    if (adventure_ != nullptr) {
        if (const RNG* rng = GameManager::rng_of(game_manager_, "the route screen")) {
            adventure_->run.latest_seed = rng->base_seed;
            adventure_->run.latest_hero_index = rng->hero_name_index;
        }
    }
    // The lists come before the controls, because make_card hands them to the cards as it makes
    // them.
    load_lists();
    build();
}

TraverseScreen::~TraverseScreen() = default;

void TraverseScreen::load_lists() {
    RecordLoader* loader = collaborators_.services.records_for("the route screen's lists");
    // Without a loader all lists stay empty. A record that does not load is left out too, so a
    // list may be shorter than its table of paths, and code has to go by its size.
    if (loader == nullptr) return;
    RecordLoader& records = *loader;
    for (const char* path : POSSIBLE_MAPS)
        if (auto m = records.load<AdventureMap>(path)) possible_maps.push_back(m);
    for (const char* path : POSSIBLE_EXTRA_MAPS)
        if (auto m = records.load<AdventureMap>(path)) possible_extra_maps.push_back(m);
    // These go to the cards themselves; the map of a newly dealt card is drawn from possible_maps
    // and possible_extra_maps instead.
    for (const char* path : AdventureMap::BATTLE_MAPS)
        if (auto m = records.load<AdventureMap>(path)) card_maps_.push_back(m);
    for (const char* tag : CARD_MODS)
        if (auto m = records.load<MapMod>(std::string(MAP_MODS_FOLDER) + "/" + tag)) card_mods_.push_back(m);
    for (const char* file : CARD_REWARDS)
        if (auto r = records.load<MapReward>(std::string(MAP_REWARDS_FOLDER) + "/" + file))
            card_rewards_.push_back(r);
    for (std::string_view key : AdventureManager::all_blueprints)
        if (auto b = records.load<AdventureBuilding>(std::string(BUILDINGS_FOLDER) + "/" + std::string(key)))
            adventure_building_resources.push_back(b);
    for (const char* path : BASE_ALLOWED_HEROES)
        if (auto c = records.load<CharClass>(path)) base_allowed_heroes.push_back(c);
}

TraverseOption* TraverseScreen::make_card(int64_t index) {
    auto* card = add_child(std::make_unique<TraverseOption>(
        adventure_, game_manager_, collaborators_.services.translations_for("TraverseScreen"),
        "Card" + std::to_string(index)));
    card->possible_maps = card_maps_;
    card->possible_map_mods = card_mods_;
    card->possible_map_rewards = card_rewards_;
    card->fade_to_scene = collaborators_.fade_to_scene;
    card->set_position(Vector2(CARD_X[static_cast<size_t>(index)], CARD_Y));
    // A card stays hidden until slide_cards_in brings it up.
    card->hide();
    return card;
}

void TraverseScreen::build() {
    engine::TranslationServer& texts = collaborators_.services.translations_for("TraverseScreen");
    set_size(Vector2(480, 270));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    parts_.background =
        parts::rect(this, "Background", Vector2(0, 0), Vector2(480, 270), Color(0.05f, 0.04f, 0.08f, 1.0f));
    parts_.route_visuals = parts::box(this, "RouteVisuals", Vector2(0, 0), Vector2(480, 270));
    // The route map is moved about inside this box to scroll it, and clipping keeps the rest of it
    // from showing outside.
    parts_.route_visuals->set_clip_contents(true);
    parts_.route_map = parts_.route_visuals->add_child(std::make_unique<RouteMap>());
    // Needs the route map made on the line before, as scrolling moves that node.
    set_scroll(scroll_target(0));
    for (int64_t i = 0; i < CARDS; ++i)
        parts_.active_buttons[static_cast<size_t>(i)] = make_card(i);
    build_final_view();
    build_buildings();
    parts_.free_item_holder = parts::box(this, "FreeItemHolder", Vector2(0, 0), Vector2(480, 270));
    // The item panel: the HUD's item button shows the run's items.
    parts_.item_panel = parts::panel(this, "ItemPanel", Vector2(96, 40), Vector2(288, 60));
    parts_.item_panel->set_mouse_filter(MOUSE_FILTER_STOP);
    parts::label(texts, parts_.item_panel, "ItemTitle", Vector2(4, 2), Vector2(200, 12), "Items",
                 engine::HorizontalAlignment::LEFT);
    AudioButton* close_items =
        parts::button(texts, parts_.item_panel, "CloseItems", "X", Vector2(270, 2), Vector2(14, 12));
    // Closes the panel and the manager's item bar together. The manager is made only in _ready and
    // may be absent, hence the check at the time of the click.
    close_items->pressed.connect(this, [this] {
        parts_.item_panel->hide();
        if (parts_.item_manager != nullptr) parts_.item_manager->set_item_bar_visible(false);
    });
    parts_.item_panel->hide();
    // Right of the HUD's coin strip, above the cards.
    parts_.back_button = parts::button(texts, this, "BackButton", "Back", Vector2(250, 25), Vector2(56, 11));
    parts_.back_button->pressed.connect(this, [this] { go_away(); });
    // Stays hidden unless someone listens to went_back; slide_cards_in decides that.
    parts_.back_button->hide();
    parts_.travel_overlay =
        parts::rect(this, "TravelOverlay", Vector2(0, 0), Vector2(480, 270), Color(0, 0, 0, 0.35f));
    parts_.travel_overlay->hide();
    parts_.popout_layer = parts::box(this, "PopoutLayer", Vector2(0, 0), Vector2(480, 270));
    parts_.intro = add_child(std::make_unique<IntroArea>(this));
    parts_.intro->set_size(Vector2(480, 270));
    parts::rect(parts_.intro, "Veil", Vector2(0, 0), Vector2(480, 270), Color(0.02f, 0.02f, 0.05f, 0.7f));
    parts::label(texts, parts_.intro, "IntroTitle", Vector2(40, 100), Vector2(400, 30),
                 "ADVENTURE_INTRO_TITLE");
    parts::label(texts, parts_.intro, "IntroHint", Vector2(40, 140), Vector2(400, 14),
                 "ADVENTURE_INTRO_HINT");
    parts_.intro->hide();
}

void TraverseScreen::build_final_view() {
    engine::TranslationServer& texts = collaborators_.services.translations_for("TraverseScreen");
    parts_.final_view = parts::box(this, "FinalView", Vector2(0, 0), Vector2(480, 270));
    parts::panel(parts_.final_view, "BossPanel", Vector2(140, 70), Vector2(200, 110));
    parts::label(texts, parts_.final_view, "BossTitle", Vector2(150, 76), Vector2(180, 16),
                 "ADVENTURE_FINAL_BOSS");
    // Made without a text; set_final_battle_text fills in the name and colour of the boss
    // difficulty each time the final view is shown.
    parts_.boss_label =
        parts::label(texts, parts_.final_view, "BossLabel", Vector2(150, 94), Vector2(180, 16));
    parts_.boss_button = parts::button(texts, parts_.final_view, "BossButton", "ADVENTURE_FIGHT_BOSS",
                                       Vector2(160, 114), Vector2(160, 22));
    parts_.boss_button->pressed.connect(this, [this] { _on_boss_button_pressed(); });
    parts_.loop_button = parts::button(texts, parts_.final_view, "LoopButton", "ADVENTURE_LOOP_ROUTE",
                                       Vector2(160, 142), Vector2(160, 22));
    parts_.loop_button->pressed.connect(this, [this] { _on_loop_button_pressed(); });
    parts_.final_view->hide();
}

void TraverseScreen::set_scroll(float value) {
    // The value says how far the route is scrolled, and the map moves the other way: 120 puts it
    // at y -120.
    parts_.route_map->set_position(Vector2(0, -value));
}

void TraverseScreen::scroll_to(float value, double seconds) {
    // A scroll still under way is stopped first, or two tweens would pull the map to different
    // places. The tween is kept in a member because loop_route waits for it.
    if (scroll_tween_) scroll_tween_->kill();
    scroll_tween_ = create_tween();
    scroll_tween_->tween_property(parts_.route_map->position_property(), Vector2(0, -value), seconds)
        ->set_trans(engine::Tween::TRANS_CUBIC);
}

void TraverseScreen::play_music(std::string_view name) {
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->play_music(name);
}

// --- opening -------------------------------------------------------------------------------------

void TraverseScreen::_ready() {
    engine::Control::_ready();
    // opened_ keeps a second call from connecting the signals and starting the opening again.
    if (opened_ || adventure_ == nullptr || game_manager_ == nullptr) return;
    opened_ = true;
    // 1. The saving hook, the mode, the HUD and its item button.
    adventure_->saving_game.connect(this, [this] { _on_saving_game(); });
    game_manager_->run().game_mode = GameManager::ADVENTURE;
    // The HUD is not this screen's own, so it is held weakly and asked for again before each use.
    if (collaborators_.run_hud) hud_ = engine::WeakRef<HUD>(collaborators_.run_hud(*get_tree()->get_root()));
    if (hud_.get() == nullptr) engine::push_error("The route screen has no HUD.");
    if (HUD* hud = hud_.get())
        hud->item_toggle.connect(this, [this] {
            // The new state is read from the panel once and given to both, so the panel and the
            // item bar cannot drift apart.
            const bool show = !parts_.item_panel->is_visible();
            parts_.item_panel->set_visible(show);
            if (parts_.item_manager != nullptr) parts_.item_manager->set_item_bar_visible(show);
        });
    if (collaborators_.make_item_manager) {
        std::unique_ptr<ItemManager> items = collaborators_.make_item_manager();
        parts_.item_manager = add_child(std::move(items));
        parts_.item_manager->set_item_bar_visible(false);
        if (HUD* hud = hud_.get()) hud->set_screen_items(parts_.item_manager);
    } else {
        engine::push_error("The route screen has no item manager.");
    }
    // Comes last, because the opening already uses the HUD and the item manager set up above.
    start_task(opening());
}

engine::Task TraverseScreen::opening() {
    AdventureRun& run = adventure_->run;
    // 2. A new run, a loaded run, or the return from a battle.
    if (run.just_started) {
        // A new run starts with three draws of random_building_unlock. The map needs no scrolling
        // here, since build() has set it to step 0.
        first_start = true;
        for (int i = 0; i < 3; ++i)
            adventure_->random_building_unlock();
    } else if (run.just_loaded) {
        first_start = true;
        // A deep copy, so that spawn_buttons can use up and empty loaded_maps without touching the
        // cards stored in the run.
        loaded_maps = run.saved_maps.duplicate(true);
        current_battle = run.current_battle;
        set_scroll(scroll_target(current_battle));
        restore_buildings();
    } else {
        // Coming back from a battle means the step is done, so the route moves on by one and stops
        // at FINAL_STEP. The run and this screen's copy are kept equal.
        run.current_battle = std::min<int64_t>(run.current_battle + 1, FINAL_STEP);
        current_battle = run.current_battle;
        // travel_selected noted this gain before the battle. It is set back to zero once paid, so
        // that it is not granted again on the next return.
        if (run.latest_supply_up > 0) {
            game_manager_->change_resource("supply_max", run.latest_supply_up);
            run.latest_supply_up = 0;
        }
        set_scroll(scroll_target(current_battle));
        restore_buildings();
        const int64_t free_items =
            game_manager_->progress().active_skill_tags.get(StringName("building_item"), int64_t{0}).as_int();
        // The opening waits here until all free items are handed out, so the cards and the rewards
        // come after them.
        if (free_items > 0) co_await add_free_items(free_items);
    }
    // The intro is started and not waited for. The rest of the opening prepares the step behind
    // it, and the intro calls show_screen when it ends.
    if (first_start) start_task(intro_sequence());
    // 3.
    play_music(current_battle < FINAL_STEP ? MAP_MUSIC : FINAL_MUSIC);
    // The route starts transparent and stays so until show_screen or show_final_view sets its
    // alpha to 1.
    parts_.route_visuals->set_modulate(Color(1, 1, 1, 0));
    parts_.background->set_color(Color(0.05f, 0.04f, 0.08f, 0.0f));
    // 4.
    current_difficulty = run.adventure_difficulty;
    // 5.
    for (TraverseOption* card : parts_.active_buttons)
        card->traverse_pressed.connect(this, [this](TraverseOption* c) { travel_selected(c); });
    // Must follow the line that sets current_difficulty, because newly dealt cards roll their
    // difficulty around it.
    spawn_buttons(CARDS);
    // 6.
    bool loot = false;
    for (int64_t i = 0; i < run.current_loot.size(); ++i)
        if (run.current_loot[i].as_int() > 0) loot = true;
    // Loot or map rewards open the reward window, which later calls window_finished. A return
    // without either calls it directly. A first start does neither, as the intro will show the
    // step, so only the items are generated here.
    if (loot || !run.current_map_rewards.empty()) {
        battle_finished();
    } else if (!first_start) {
        window_finished();
    } else if (parts_.item_manager != nullptr) {
        parts_.item_manager->generate_items();
    }
    // 7.
    build_construction_menu();
    check_allowed_heroes(false);
}

engine::Task TraverseScreen::add_free_items(int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        // Without an item manager no item comes, yet the loop still waits its gap for each one.
        engine::Ref<ItemResource> item = parts_.item_manager != nullptr
                                             ? parts_.item_manager->add_random_item()
                                             : engine::Ref<ItemResource>();
        if (item) {
            // More items than places: the pictures wrap around to the first place.
            const int64_t place = free_items_shown % FREE_ITEM_PLACES;
            engine::Ref<engine::Texture> art = parts::record_texture(*this, item->item_texture);
            if (art) {
                auto* picture = parts::picture(parts_.free_item_holder, "FreeItem",
                                               Vector2(140.0f + 42.0f * static_cast<float>(place), 196),
                                               Vector2(32, 32), art);
                // Each picture holds for 1.2 s, fades for 0.6 s and then removes itself, without
                // holding up the loop.
                engine::Ref<engine::Tween> t = create_tween();
                t->tween_interval(1.2);
                t->tween_property(picture->modulate_property(), Color(1, 1, 1, 0), 0.6);
                t->tween_callback([picture] { picture->queue_free(); }, picture);
            }
            // Counts items and not pictures: one whose art is missing still uses up its place.
            // Place 2 lies at x 140 + 84 = 224.
            ++free_items_shown;
        }
        co_await engine::wait_seconds(FREE_ITEM_GAP_SEC);
    }
}

engine::Task TraverseScreen::intro_sequence() {
    intro_running = true;
    intro_skipped_ = false;
    parts_.intro->show();
    parts_.intro->set_modulate(Color(1, 1, 1, 1));
    double elapsed = 0.0;
    // Time is added up frame by frame instead of in one long wait, so that a click can move it
    // forward.
    while (elapsed < INTRO_SEC) {
        co_await engine::next_frame();
        elapsed += get_tree() != nullptr ? get_tree()->get_frame_time().engine : 0.0;
        // A click jumps ahead to INTRO_SKIP_TO_SEC. Taking the larger value keeps a later click
        // from turning the time back.
        if (intro_skipped_) elapsed = std::max(elapsed, INTRO_SKIP_TO_SEC);
    }
    parts_.intro->hide();
    intro_running = false;
    show_screen();
}

void TraverseScreen::_on_intro_clicked() {
    if (!intro_running) return;
    // Only leaves a note for intro_sequence, which reads it on its next frame. The route stays
    // hidden until show_screen shows it again.
    intro_skipped_ = true;
    parts_.route_visuals->hide();
}

// --- the reward screen ---------------------------------------------------------------------------

void TraverseScreen::battle_finished() {
    // Blocks building and the boss and loop buttons until window_finished clears it.
    busy = true;
    auto screen =
        std::make_unique<AfterBattleScreen>(adventure_, collaborators_.services, parts_.item_manager);
    // The callback holds the HUD weakly and the game manager by pointer. If the HUD has gone by
    // the time it is asked, it answers with an empty list.
    const engine::WeakRef<HUD> run_hud = hud_;
    GameManager* gm = game_manager_;
    screen->possible_heroes = [run_hud, gm]() {
        std::vector<engine::Ref<CharClass>> classes;
        HUD* hud = run_hud.get();
        if (hud == nullptr || gm == nullptr) return classes;
        // Names that give no class are dropped, so the list holds no empty entries.
        for (const std::string& name : hud->get_possible_heroes())
            if (engine::Ref<CharClass> c = gm->get_char_resource(name)) classes.push_back(c);
        return classes;
    };
    screen->screen_left.connect(this, [this](int64_t rations) { window_finished(rations); });
    // The HUD stays veiled while the rewards are handed out: the window lies on a layer above it.
    if (engine::Node* old_layer = reward_layer_.get()) old_layer->queue_free();
    auto layer = std::make_unique<engine::CanvasLayer>("RewardLayer");
    layer->set_layer(HUD::LAYER + 1);
    // The layer owns the screen and this node owns the layer, so freeing the layer removes both.
    // Only weak references are kept, and they come up empty afterwards.
    reward_screen_ = engine::WeakRef<engine::Node>(layer->add_child(std::move(screen)));
    reward_layer_ = engine::WeakRef<engine::Node>(add_child(std::move(layer)));
}

void TraverseScreen::window_finished(int64_t) {
    busy = false;
    // There is no layer when the opening calls this directly, after a battle without loot.
    if (engine::Node* layer = reward_layer_.get()) layer->queue_free();
    if (HUD* hud = hud_.get()) hud->uncover_ui();
    if (current_battle < FINAL_STEP)
        show_screen();
    else
        show_final_view();
    if (parts_.item_manager != nullptr) parts_.item_manager->generate_items();
    // The saving comes after the step is shown and the items are generated, so that the run is
    // saved in its finished state.
    adventure_->save_adventure();
}

// --- showing a step ------------------------------------------------------------------------------

void TraverseScreen::show_screen() {
    // Steps 1 to 6 glide to their place in 2 s. Step 0 is left alone, because build() or
    // loop_route has already put the map there.
    if (current_battle >= 1 && current_battle <= 6) scroll_to(scroll_target(current_battle), 2.0);
    parts_.route_map->active_location(current_battle);
    // opening() branches on these two flags. If they stayed set, the return from the first battle
    // would be taken for another start and the step would not advance.
    if (first_start) {
        adventure_->run.just_loaded = false;
        adventure_->run.just_started = false;
        if (HUD* hud = hud_.get()) hud->fade_in(true);
    }
    parts_.route_visuals->show();
    parts_.route_visuals->set_modulate(Color(1, 1, 1, 1));
    parts_.final_view->hide();
    parts_.back_button->hide();
    // Puts the cards back in their columns, since travelling moves them away.
    for (size_t i = 0; i < parts_.active_buttons.size(); ++i)
        parts_.active_buttons[i]->set_position(Vector2(CARD_X[i], CARD_Y));
    // A loaded run can stand on the final step already and gets here through the intro, so this
    // check is needed beside the one in window_finished.
    if (current_battle >= FINAL_STEP) {
        show_final_view();
        return;
    }
    show();
    parts_.background->set_color(Color(0.05f, 0.04f, 0.08f, 0.0f));
    engine::Ref<engine::Tween> t = create_tween();
    t->tween_property(
        engine::TweenProperty<Color>{[this](const Color& c) { parts_.background->set_color(c); },
                                     [this] { return parts_.background->get_color(); }, parts_.background},
        Color(0.05f, 0.04f, 0.08f, 1.0f), 1.0);
    start_task(slide_cards_in());
}

engine::Task TraverseScreen::slide_cards_in() {
    step_shown = false;
    for (size_t i = 0; i < parts_.active_buttons.size(); ++i) {
        TraverseOption* card = parts_.active_buttons[i];
        card->set_position(Vector2(CARD_X[i], CARD_Y + CARD_SLIDE));
        // A card takes no clicks while it is still moving; the last callback of its tween gives
        // them back.
        card->set_mouse_filter(MOUSE_FILTER_IGNORE);
        card->hide();
    }
    for (size_t i = 0; i < parts_.active_buttons.size(); ++i) {
        const engine::WeakRef<TraverseOption> card(parts_.active_buttons[i]);
        const size_t index = i;
        engine::Ref<engine::Tween> t = create_tween();
        // The cards follow each other by 0.5 s and slide for 0.4 s, so they land 0.4, 0.9 and 1.4
        // s after the start.
        t->tween_interval(0.5 * static_cast<double>(i));
        t->tween_callback(
            [card] {
                if (TraverseOption* c = card.get()) c->show();
            },
            this);
        t->tween_property(parts_.active_buttons[i]->position_property(), Vector2(CARD_X[index], CARD_Y), 0.4)
            ->set_trans(engine::Tween::TRANS_CUBIC)
            ->set_ease(engine::Tween::EASE_OUT);
        t->tween_callback(
            [card] {
                // Looked at only on landing: a card that is overrun, or was made inactive by
                // travel_selected meanwhile, stays unclickable.
                if (TraverseOption* c = card.get(); c != nullptr && !c->overrun && c->active)
                    c->set_mouse_filter(MOUSE_FILTER_STOP);
            },
            this);
    }
    co_await engine::wait_seconds(0.75);
    // Going back hides this screen, so the button is offered only if something is connected that
    // can take over.
    if (parts_.back_button != nullptr && went_back.connection_count() > 0) {
        parts_.back_button->set_modulate(Color(1, 1, 1, 0));
        parts_.back_button->show();
        engine::Ref<engine::Tween> t = create_tween();
        t->tween_property(parts_.back_button->modulate_property(), Color(1, 1, 1, 1), 1.0);
    }
    adventure_->save_adventure();
    co_await engine::wait_seconds(0.5);
    // Set 0.75 + 0.5 = 1.25 s after the cards began to come in.
    step_shown = true;
}

void TraverseScreen::show_final_view() {
    parts_.route_map->active_location(FINAL_STEP);
    parts_.route_visuals->show();
    parts_.route_visuals->set_modulate(Color(1, 1, 1, 1));
    for (TraverseOption* card : parts_.active_buttons)
        card->hide();
    // The boss is harder than the route by a fixed step, and the minimum takes over where the
    // route's difficulty is still low. The value is kept for _on_boss_button_pressed, so the fight
    // matches the label.
    boss_difficulty = std::max(current_difficulty + BOSS_DIFFICULTY_STEP, MIN_BOSS_DIFFICULTY);
    set_final_battle_text(boss_difficulty);
    // "final_battle": the boss and loop controls come up.
    parts_.final_view->set_modulate(Color(1, 1, 1, 0));
    parts_.final_view->show();
    // Both buttons may still be disabled from an earlier choice, for instance after a loop of the
    // route, so each showing enables them again.
    parts_.boss_button->set_disabled(false);
    parts_.loop_button->set_disabled(false);
    parts_.boss_button->set_modulate(Color(1, 1, 1, 1));
    engine::Ref<engine::Tween> t = create_tween();
    t->tween_property(parts_.final_view->modulate_property(), Color(1, 1, 1, 1), 1.0);
    step_shown = true;
}

void TraverseScreen::set_final_battle_text(int64_t target_difficulty) {
    const DifficultyNames::Named named = DifficultyNames::name_of(target_difficulty);
    parts_.boss_label->set_key(named.name);
    parts_.boss_label->add_theme_color_override("font_color", named.color);
}

// --- cards ---------------------------------------------------------------------------------------

int64_t TraverseScreen::get_difficulty() {
    RNG* rng = GameManager::rng_of(game_manager_, "the route screen");
    if (rng == nullptr) return current_difficulty;
    // The roll runs from one below the current difficulty to three above, both ends included, and
    // not below 0: difficulty 5 gives 4 to 8, difficulty 0 gives 0 to 3.
    return rng->randi_range(RNG::ADVENTURE, std::max<int64_t>(current_difficulty - 1, 0),
                            current_difficulty + 3);
}

void TraverseScreen::set_difficulty_text(int64_t target_difficulty, TraverseOption* target_button) {
    const DifficultyNames::Named named = DifficultyNames::name_of(target_difficulty);
    target_button->difficulty = target_difficulty;
    target_button->set_difficulty(named.name, named.color);
}

void TraverseScreen::spawn_buttons(int64_t count) {
    // A copy, because drawn maps are taken out of it below. That way one deal does not use the
    // same entry twice, and the full list is there for the next.
    std::vector<engine::Ref<AdventureMap>> pool = possible_maps;
    // The extra maps join in after the first loop, or past step 6 of the route.
    if (adventure_->run.loops > 0 || adventure_->run.current_battle > 6)
        pool.insert(pool.end(), possible_extra_maps.begin(), possible_extra_maps.end());
    for (TraverseOption* card : parts_.active_buttons)
        card->hide();
    current_buttons.clear();
    // Saved cards are restored without a roll, so loading a run again cannot change what it
    // offers. An entry that is not a dictionary is passed on as an empty one.
    if (!loaded_maps.is_empty()) {
        for (int64_t i = 0; i < count && i < static_cast<int64_t>(parts_.active_buttons.size()); ++i) {
            TraverseOption* card = parts_.active_buttons[static_cast<size_t>(i)];
            const Variant saved = loaded_maps.get(i);
            card->load_from_dict(saved.is_dictionary() ? saved.as_dictionary() : engine::Dictionary());
            current_buttons.push_back(card);
        }
        // The saved cards serve once: a loop of this screen rolls new ones.
        loaded_maps = engine::Array();
        return;
    }
    engine::Array saved;
    RNG* streams = GameManager::rng_of(game_manager_, "the route screen");
    // Without the random streams no card is dealt, and the run keeps the cards saved before.
    if (streams == nullptr) return;
    RNG& rng = *streams;
    for (int64_t i = 0; i < count && i < static_cast<int64_t>(parts_.active_buttons.size()); ++i) {
        TraverseOption* card = parts_.active_buttons[static_cast<size_t>(i)];
        // The map is drawn from the seeded route stream, so a seed replays the route.
        engine::Ref<AdventureMap> map;
        if (!pool.empty()) {
            // The map and then the difficulty are drawn from the same stream for each card.
            // Swapping these draws or adding one would change the route a given seed produces.
            const int64_t pick = rng.randi_range(RNG::ADVENTURE, 0, static_cast<int64_t>(pool.size()) - 1);
            map = pool[static_cast<size_t>(pick)];
            pool.erase(pool.begin() + pick);
        }
        const int64_t d = get_difficulty();
        card->set_map(map);
        set_difficulty_text(d, card);
        current_buttons.push_back(card);
        // Rolled after the map and difficulty are set and before the card is stored, so the saved
        // cards carry their package with them.
        card->roll_map_package();
        saved.push_back(card->to_dict());
    }
    adventure_->run.saved_maps = saved;
}

void TraverseScreen::apply_new_battle_settings() {
    AdventureRun& run = adventure_->run;
    // Tops up an empty stock and does not add to one: 0 becomes 1, while 2 stays 2.
    if (run.free_refreshes == 0) adventure_->add_free_refreshes(1);
    game_manager_->run().difficulty_mod += DIFFICULTY_MOD_PER_BATTLE;
    // Emptied before get_building_tags fills it again, so a demolished building leaves no tag
    // behind. The merge into the active skill tags needs the refilled set and must come after
    // both.
    run.building_tags = engine::Dictionary();
    get_building_tags();
    game_manager_->progress().active_skill_tags = adventure_->merge_building_tags();
    if (parts_.item_manager != nullptr) run.item_array = parts_.item_manager->get_item_names();
}

void TraverseScreen::travel_selected(TraverseOption* target_button) {
    apply_new_battle_settings();
    // Only noted here; opening() pays it out as supply_max when the run comes back from the
    // battle.
    adventure_->run.latest_supply_up = target_button->supply_up;
    traversing.emit();
    parts_.travel_overlay->show();
    parts_.boss_button->set_modulate(Color(0.5f, 0.5f, 0.5f, 1.0f));
    parts_.boss_button->set_mouse_filter(MOUSE_FILTER_IGNORE);
    if (HUD* hud = hud_.get()) hud->cover_ui();
    // Clears a selected building slot and its pop-outs before the journey starts.
    close_construction_menu();
    engine::Ref<engine::Tween> move = create_tween();
    move->tween_property(target_button->position_property(), Vector2(ROUTE_MIDDLE_X, CARD_Y), 1.0)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    double delay = 0.0;
    for (TraverseOption* other : current_buttons) {
        // The other cards leave one after another, the first at once and the second 0.2 s later,
        // while the chosen one moves to the middle.
        if (other == target_button) continue;
        other->set_modulate(Color(0.5f, 0.5f, 0.5f, 1.0f));
        other->set_mouse_filter(MOUSE_FILTER_IGNORE);
        // Also keeps a card that is still sliding in from becoming clickable when its tween ends,
        // since slide_cards_in checks this flag.
        other->active = false;
        engine::Ref<engine::Tween> slide = create_tween();
        slide->tween_interval(delay);
        slide
            ->tween_property(other->position_property(), other->get_position() + Vector2(0, CARD_SLIDE), 0.25)
            ->set_trans(engine::Tween::TRANS_CUBIC)
            ->set_ease(engine::Tween::EASE_IN);
        delay += 0.2;
    }
}

// --- the final step ------------------------------------------------------------------------------

void TraverseScreen::_on_boss_button_pressed() {
    if (busy) return;
    // Both buttons are locked at once, so a second press cannot prepare the battle twice or start
    // a loop on top of it.
    parts_.boss_button->set_disabled(true);
    parts_.loop_button->set_disabled(true);
    // Done before the fade begins, so the battle scene finds the tags, items and difficulty
    // already in place.
    apply_new_battle_settings();
    game_manager_->run().final_battle = true;
    game_manager_->run().current_map = FINAL_MAP;
    adventure_->run.current_difficulty = boss_difficulty;
    // The final battle is fought without the last card's modifiers, however the run got here.
    adventure_->run.current_map_mods = engine::Dictionary();
    game_manager_->run().active_map_mods = engine::Dictionary();
    if (HUD* hud = hud_.get()) hud->cover_ui();
    if (collaborators_.fade_to_scene) collaborators_.fade_to_scene(GameManager::BATTLE_SCENE);
}

void TraverseScreen::_on_loop_button_pressed() {
    if (busy) return;
    // The step is shown again once the route has come round.
    step_shown = false;
    parts_.boss_button->set_disabled(true);
    parts_.loop_button->set_disabled(true);
    // The run's step and this screen's copy go back together; a save made from now on belongs to
    // the start of the route.
    adventure_->run.current_battle = 0;
    current_battle = 0;
    parts_.route_map->loop(4.0);
    start_task(loop_route());
}

engine::Task TraverseScreen::loop_route() {
    engine::Ref<engine::Tween> hide_final = create_tween();
    hide_final->tween_property(parts_.final_view->modulate_property(), Color(1, 1, 1, 0), 1.0);
    // Jumps to 0 and then glides to the first step's place in 4.5 s. Waiting for that tween also
    // outlasts the 1 s fade of the final view and the 4 s given to the map's loop.
    set_scroll(0.0f);
    scroll_to(scroll_target(0), 4.5);
    co_await engine::wait_signal(scroll_tween_->finished);
    parts_.final_view->hide();
    play_music(MAP_MUSIC);
    // A loop multiplies the modifier, whereas each battle adds to it.
    game_manager_->run().difficulty_mod *= DIFFICULTY_MOD_PER_LOOP;
    adventure_->run.adventure_difficulty += 1;
    // The loop counts itself: the extra maps stay in the pool from now on.
    adventure_->run.loops += 1;
    check_allowed_heroes(true);
    // The loop has been counted and the step reset by now, so this deal already includes the extra
    // maps. The new cards are dealt before the save, which therefore holds them.
    spawn_buttons(CARDS);
    adventure_->save_adventure();
    show_screen();
}

void TraverseScreen::go_away() {
    engine::Ref<engine::Tween> t = create_tween();
    t->tween_property(parts_.route_visuals->modulate_property(), Color(1, 1, 1, 0), 0.5);
    t->tween_callback(
        [this] {
            hide();
            went_back.emit();
        },
        this);
}

void TraverseScreen::_on_saving_game() {
    // Brings the buildings and items in the run up to date when the adventure signals a save. The
    // step and the dealt cards need no such care, as they are written to the run whenever they
    // change.
    get_building_tags();
    if (parts_.item_manager != nullptr) adventure_->run.item_array = parts_.item_manager->get_item_names();
}

} // namespace game
